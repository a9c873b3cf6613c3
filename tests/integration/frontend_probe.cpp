// Stands in for the program body in the front end's integration tests: starts the log, window
// manager and OpenGL units, runs the setup dialog through wmInit, clears frames to a colour and
// reports what the wm interface says on standard output.
//
//   nw_frontend_probe [--gl-names a:b:...] [--msgbox TEXT] [--frames N] [--clear R,G,B]
//                     [--after-quit N] [--grab-timeout MS]
// --frames 0 (the default) runs until wmQuit is set, then --after-quit more frames (default 0).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "args.h"
#include "gl.h"
#include "glx_loader.h"
#include "kstlog.h"
#include "kstutils.h"
#include "wm.h"
#include "wm_linux.h"

namespace {
struct Options {
  std::vector<std::string> glNames;
  const char* msgbox = nullptr;
  int frames = 0;
  int afterQuit = 0;
  float clear[3] = {0.0f, 0.5f, 1.0f};
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; ++i) {
    std::string a = argv[i];
    const char* v = argv[i + 1];
    if (a == "--gl-names") {
      std::string names = v;
      for (size_t start = 0; start <= names.size();) {
        size_t end = names.find(':', start);
        if (end == std::string::npos) end = names.size();
        o.glNames.push_back(names.substr(start, end - start));
        start = end + 1;
      }
    } else if (a == "--msgbox") {
      o.msgbox = v;
    } else if (a == "--frames") {
      o.frames = std::atoi(v);
    } else if (a == "--after-quit") {
      o.afterQuit = std::atoi(v);
    } else if (a == "--grab-timeout") {
      wmGrabTimeoutMs = std::atoi(v);
    } else if (a == "--clear") {
      std::sscanf(v, "%f,%f,%f", &o.clear[0], &o.clear[1], &o.clear[2]);
    } else {
      continue;
    }
    ++i;
  }
  return o;
}

void Report(const char* format, int a = 0, int b = 0) {
  std::printf(format, a, b);
  std::printf("\n");
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  SetArgs(argc, argv);
  Options o = Parse(argc, argv);
  std::vector<const char*> names;
  for (const std::string& n : o.glNames) names.push_back(n.c_str());
  if (!names.empty()) {
    glxLibraryNames = names.data();
    glxLibraryNameCount = static_cast<int>(names.size());
  }

  kstlog_unit_init();
  wm_unit_init();
  gl_unit_init();
  SysInit();
  if (o.msgbox) MsgBox(o.msgbox);

  wmInit("nightwane probe");
  Report("size %d %d", wmGetWidth(), wmGetHeight());
  Report("direct %d fullscreen %d", wmDirectRendering() ? 1 : 0, wmFullscreen());
  Report("quality %d loop %d", wmQuality(), wmLoop());
  Report("nosound %d", wmNoSound());
  Report("gl-from-loader %d", glxGetLibrary() != nullptr && glClear != nullptr ? 1 : 0);

  int frame = 0, quitFrame = -1;
  while (o.frames == 0 || frame < o.frames) {
    glClearColor(o.clear[0], o.clear[1], o.clear[2], 1.0f);
    glClear(0x00004000);  // GL_COLOR_BUFFER_BIT
    wmUpdate();
    ++frame;
    if (wmExitRequest() && quitFrame < 0) {
      quitFrame = frame;
      Report("quit key27 %d open %d", wmKeyTable[27], wsFindWindow(wmMainWindow.xid) >= 0 ? 1 : 0);
    }
    if (quitFrame >= 0 && o.frames == 0 && frame - quitFrame >= o.afterQuit) break;
  }
  Report("frames %d key27 %d", frame, wmKeyTable[27]);
  Report("open-after-loop %d", wsFindWindow(wmMainWindow.xid) >= 0 ? 1 : 0);
  wmDone();
  wmDone();
  Report("done %d", wmInitialized);
  SysExit(0);
}
