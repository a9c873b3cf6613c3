// libFuzzer target: the scene file reader on arbitrary bytes. A damaged file must be refused
// through the fatal path and never read outside the file's buffer; a good one must free cleanly.

#include <cstdint>

#include "fuzz_refusal.h"
#include "fuzz_scratch.h"
#include "quarry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzScratchFile("scene", ".qry", data, size);
  if (path.empty()) return 0;
  _qry_scene scene{};
  FuzzGuard([&] { _qry_load(scene, Text(path)); });
  _qry_free(scene);  // also what a refused file had allocated by then
  return 0;
}
