// Speed of the Windows modules against the bare libraries they are built on, in one process under
// Wine: txLoad of the show's JPEG against plain stb_image, v_open of the show's track against a
// plain stb_vorbis decode. Google Benchmark has no mingw build here, so this repeats each pair and
// prints the medians; the figures are read, not judged.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#include <stb_image.h>
#include <stb_vorbis.h>

#include "oggfile.h"
#include "pxbitmap.h"

namespace {

double MedianMs(int repeats, const std::function<void()>& run) {
  std::vector<double> ms;
  for (int i = 0; i < repeats; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void Report(const char* what, double module, double bare) {
  std::printf("%-28s module %9.2f ms   bare %9.2f ms   ratio %.3f\n", what, module, bare, module / bare);
}

template <typename Proc>
Proc Entry(HMODULE lib, const char* name) {
  Proc p = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
  if (!p) {
    std::fprintf(stderr, "entry point %s missing\n", name);
    std::exit(1);
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = argc > 1 ? std::atoi(argv[1]) : 9;
  const char* jpeg = NW_RUN_DIR "/Textures/3d.jpg";
  const char* track = NW_RUN_DIR "/Music/music.ogg";
  HMODULE ksttl = LoadLibraryA(NW_RUN_DIR "/Modules/ksttl.dll");
  HMODULE vorbis = LoadLibraryA(NW_RUN_DIR "/Modules/Vorbis.dll");
  if (!ksttl || !vorbis) {
    std::fprintf(stderr, "cannot load the modules from %s/Modules\n", NW_RUN_DIR);
    return 1;
  }
  auto txLoad = Entry<TxLoadProc>(ksttl, "txLoad");
  auto txFree = Entry<TxFreeProc>(ksttl, "txFree");
  auto vOpen = Entry<POggFile (*)(const char*)>(vorbis, "v_open");
  auto vClose = Entry<void (*)(POggFile)>(vorbis, "v_close");

  bool ok = true;
  double module = MedianMs(repeats, [&] {
    PXBitmap b = txLoad(jpeg);
    ok = ok && b;
    if (b) txFree(b);
  });
  double bare = MedianMs(repeats, [&] {
    int w, h, n;
    stbi_uc* px = stbi_load(jpeg, &w, &h, &n, 3);
    ok = ok && px;
    stbi_image_free(px);
  });
  Report("txLoad Textures/3d.jpg", module, bare);

  module = MedianMs(repeats, [&] {
    POggFile ogg = vOpen(track);
    ok = ok && ogg;
    if (ogg) vClose(ogg);
  });
  bare = MedianMs(repeats, [&] {
    int channels, rate;
    short* pcm = nullptr;
    ok = ok && stb_vorbis_decode_filename(track, &channels, &rate, &pcm) > 0;
    std::free(pcm);
  });
  Report("v_open Music/music.ogg", module, bare);
  if (!ok) std::fprintf(stderr, "a load failed: the figures are not comparable\n");
  return ok ? 0 : 1;
}
