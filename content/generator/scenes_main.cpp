// Writes the six scenes of the show and their settings files into the runnable tree, through the
// engine's own scene writer.
//
// usage: nw_scenes_gen RUN_DIR   (writes RUN_DIR/3DData/*.qry and *.cfg)

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "images.h"
#include "scene_build.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RUN_DIR\n", argv[0]);
    return 2;
  }
  std::string dir = std::string(argv[1]) + "/3DData";
  std::filesystem::create_directories(dir);
  std::set<std::string> drawn;
  for (const ImageSpec& spec : AllImages()) drawn.insert(spec.file);
  SceneDef (*const builders[])() = {BuildCso, BuildParticles, BuildFolyoso, BuildSelf, BuildFej, BuildNova};
  for (auto build : builders) {
    SceneDef scene = build();
    for (const std::string& t : TexturesOf(scene))
      if (!drawn.count(t)) {
        std::fprintf(stderr, "scene %s names the texture %s, which nothing draws\n", scene.name.c_str(), t.c_str());
        return 1;
      }
    Save(scene, dir);
  }
  return 0;
}
