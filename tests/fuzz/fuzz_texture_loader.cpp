// libFuzzer target: the texture-loader module on arbitrary bytes, reached as the program reaches
// it: the base services bind Modules/ksttl.so and TXLoad hands it the file name. An image that
// comes back must hold every pixel its record claims; anything else must come back as nil.

#include <cstdint>
#include <cstdlib>

#include "fuzz_scratch.h"
#include "kstutils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BaseDir = Text(NW_RUN_DIR "/");
  TXInit(nullptr);  // a missing or stale module ends here, before any input
  txSetByteOrder(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzScratchFile("texture", ".img", data, size);
  if (path.empty()) return 0;
  // As stored, and with the sides above 128 halved (the lowest quality).
  for (int32_t quality : {0, 2}) {
    txSetQuality(quality);
    PXBitmap b = TXLoad(path);
    if (!b) continue;
    if (b->width <= 0 || b->height <= 0 || b->depth != 32 || b->pitch < b->width * 4 || !b->pixels) std::abort();
    // Touch the last byte of every row, so a pixel block shorter than its record says is seen.
    volatile uint8_t sink = 0;
    for (int32_t y = 0; y < b->height; ++y) sink = sink ^ b->pixels[static_cast<size_t>(y) * b->pitch + b->width * 4 - 1];
    txFree(b);
  }
  return 0;
}
