// A texture-loader module of another version, or one that cannot tell its version, for the
// binding's fatal paths. It exports only txInit and (unless told otherwise) txGetVersion.
#include <cstdio>

#include "pxbitmap.h"

#define STALE_EXPORT extern "C" __attribute__((visibility("default")))

STALE_EXPORT int32_t txInit(PXFunctions) {
  std::fputs("stale module: txInit\n", stderr);
  return 7;
}

#ifndef STALE_WITHOUT_VERSION
STALE_EXPORT int32_t txGetVersion() { return STALE_VERSION; }
#endif
