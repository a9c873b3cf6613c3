// libFuzzer target: the scene file reader on arbitrary bytes. A damaged file must be refused
// through the fatal path and never read outside the file's buffer; a good one must free cleanly.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_refusal.h"
#include "quarry.h"

namespace {

std::string ScratchFile() {
  static std::string name = "nw-fuzz-scene-" + std::to_string(getpid()) + ".qry";
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = ScratchFile();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  _qry_scene scene{};
  FuzzGuard([&] { _qry_load(scene, Text(path)); });
  _qry_free(scene);  // also what a refused file had allocated by then
  return 0;
}
