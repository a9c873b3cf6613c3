// libFuzzer target: the Vorbis module's whole decode (v_open) on arbitrary bytes, over the decoder
// it was built with (NW_VORBIS_MODULE). A track that comes back must be one the player can use:
// stereo samples for every frame it counts, at a rate a sound device plays.

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz_scratch.h"
#include "oggfile.h"

namespace {

POggFile (*vOpen)(const char*) = nullptr;
void (*vClose)(POggFile) = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  void* module = dlopen(NW_VORBIS_MODULE, RTLD_LAZY);
  if (!module) std::abort();
  vOpen = reinterpret_cast<POggFile (*)(const char*)>(dlsym(module, "v_open"));
  vClose = reinterpret_cast<void (*)(POggFile)>(dlsym(module, "v_close"));
  if (!vOpen || !vClose) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzScratchFile("vorbis", ".ogg", data, size);
  if (path.empty()) return 0;
  POggFile ogg = vOpen(path.c_str());
  if (!ogg) return 0;
  if (ogg->frames <= 0 || ogg->pcmSize != ogg->frames * 4 || !ogg->pcmData || ogg->sampleRate < 8000 ||
      ogg->sampleRate > 192000)
    std::abort();
  volatile int16_t sink = ogg->pcmData[0] ^ ogg->pcmData[2 * static_cast<size_t>(ogg->frames) - 1];
  (void)sink;
  vClose(ogg);
  return 0;
}
