#pragma once
// Control over the fake platform layer that unit tests link instead of a real front end.

#include <cstdint>
#include <string>

#include "kstdl.h"

struct FakeWm {
  int32_t width = 640;
  int32_t height = 480;
  int32_t quality = 0;
  int32_t fullscreen = 0;
  int32_t nosound = 1;
  int32_t loop = 0;
  int32_t quit = 0;
  bool open = false;        // between wmInit and wmDone
  int init_calls = 0;
  int update_calls = 0;
  int done_calls = 0;        // every call, also those that found no window
  bool register_procs = true;  // wm_unit_init registers the two registry entries
  DLLib gl_library = nullptr;  // what glxGetLibrary hands out
  std::string last_message;    // the last msgBoxShow text
};

extern FakeWm fakeWm;
void FakeWmReset();
