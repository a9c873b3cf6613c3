// libFuzzer target: the scene settings reader on arbitrary text, applied to a fixed small scene.
// It must never write outside the scene's records; values it refuses end through the fatal path.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_refusal.h"
#include "fuzz_scratch.h"
#include "quarry.h"

namespace {

// Two materials, two objects, the eight lights; the first object has no material arrays at all.
struct Scene {
  std::vector<_qry_material> materials = std::vector<_qry_material>(2);
  std::vector<_qry_object> objects = std::vector<_qry_object>(2);
  _qry_scene scene{};
  Scene() {
    materials[0].name = Text("a");
    materials[1].name = Text("b");
    objects[0].name = Text("o");
    objects[1].name = Text("p");
    for (int i = 0; i < 8; i++) scene.lights[i].name = Text(std::string(1, char('0' + i)));
    scene.materials = materials.data();
    scene.material_count = 2;
    scene.objects = objects.data();
    scene.object_count = 2;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzScratchFile("settings", ".cfg", data, size);
  if (path.empty()) return 0;
  Scene s;
  FuzzGuard([&] { _qry_loadcfg(s.scene, Text(path)); });
  // Scenes without materials or objects take the same lines without touching anything.
  _qry_scene bare{};
  FuzzGuard([&] { _qry_loadcfg(bare, Text(path)); });
  return 0;
}
