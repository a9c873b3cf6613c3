/*
 * Stands in for the window-manager platform layer. Each wm* entry point counts its calls in the
 * global fakeWm and answers from its fields, so a test sets fakeWm (or calls FakeWmReset) before
 * the code under test and reads the counters after it.
 */
#include "fake_platform.h"

#include <cstdio>

#include "kstutils.h"
#include "platform.h"
#include "wm.h"

FakeWm fakeWm;

void FakeWmReset() { fakeWm = FakeWm(); }

int32_t wmInit(const char*) {
  ++fakeWm.init_calls;
  fakeWm.open = true;
  return 0;
}

int32_t wmUpdate() {
  ++fakeWm.update_calls;
  // Clears the mouse deltas, so each update reports no movement.
  wmMouseDX = wmMouseDY = 0;
  return 0;
}

int32_t wmDone() {
  ++fakeWm.done_calls;
  fakeWm.open = false;
  return 0;
}

int32_t wmGetWidth() { return fakeWm.width; }
int32_t wmGetHeight() { return fakeWm.height; }
int32_t wmQuality() { return fakeWm.quality; }
int32_t wmFullscreen() { return fakeWm.fullscreen; }
int32_t wmNoSound() { return fakeWm.nosound; }
int32_t wmLoop() { return fakeWm.loop; }
int32_t wmExitRequest() { return fakeWm.quit; }
bool wmDirectRendering() { return true; }

namespace {
void FakeSysWMInit() {}
// The exit proc goes through wmDone, so a registry-driven shutdown shows up in done_calls and
// clears open.
void FakeSysWMDone() { wmDone(); }
}  // namespace

void wm_unit_init() {
  if (!fakeWm.register_procs) return;
  RegisterInitProc("Initialize window manager ...", FakeSysWMInit);
  RegisterExitProc("Uninit window manager ...", FakeSysWMDone);
}

void msgBoxShow(const char* text) {
  fakeWm.last_message = text;
  std::fprintf(stderr, "box: %s (window %s)\n", text, fakeWm.open ? "open" : "closed");
}

DLLib glxGetLibrary() { return fakeWm.gl_library; }
