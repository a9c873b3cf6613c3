// The top of the program: unit load order, start-up, the main loop and the shutdown.

#include "al.h"
#include "args.h"
#include "demo.h"
#include "gl.h"
#include "glu.h"
#include "kstlog.h"
#include "kstmem.h"
#include "kstsoundsystem.h"
#include "kstutils.h"
#include "spline_qry.h"
#include "txman.h"
#include "vorbis.h"
#include "wm.h"

_qry_scene Scene, Scene1, Scene2, Scene3, Scene4, Scene5;
uint32_t Timer = 0;
int32_t Frame = 0;
bool Quit = false;
int32_t I = 0;

namespace {

_qry_scene* const kScenes[] = {&Scene, &Scene1, &Scene2, &Scene3, &Scene4, &Scene5};

// Every later clear goes through _qry_clear, which sets its own colour.
void SetGLDefaults() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glClearColor(0.1f, 0.1f, 0.1f, 0);
  glClearDepth(1.0);
  glDepthFunc(GL_LESS);
  glEnable(GL_DEPTH_TEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_NORMALIZE);
  glEnable(GL_LIGHTING);
}

// A module may lack an entry point; its procedure variable is then nil and the call is skipped.
void SetTextureLoaderOptions() {
  if (txSetQuality != nullptr) txSetQuality(wmQuality());
  if (txSetByteOrder != nullptr) txSetByteOrder(1);
}

}  // namespace

// The registry's slot order is this order.
void LoadUnits(int argc, char** argv) {
  SetArgs(argc, argv);
  kstlog_unit_init();
  wm_unit_init();
  kstutils_unit_init();
  gl_unit_init();
  kstmem_unit_init();
  spline_qry_unit_init();
  glu_unit_init();
  txman_unit_init();
  quarry_unit_init();
  al_unit_init();
  vorbis_unit_init();
  kstsoundsystem_unit_init();
}

void DemoStartup() {
  PP = 0;
  SysInit();
  wmInit(kWindowTitle);
  txman_init();
  SetTextureLoaderOptions();
  SetGLDefaults();
  // Before any scene gets its textures: materials that name the frame buffer take its handle.
  _qry_initframebuffer();
  LoadShow();
  ssPlay();
  Timer = timeGetTime();
}

// The end test uses the Frame of the pass before, so the last frame drawn lies at or a little past
// the end of the show. Escape is the key's held state as the last wmUpdate left it.
void DemoLoop() {
  while (!Quit && Frame < kShowLength) {
    if (wmKeyTable[27] != 0) Quit = true;
    Frame = static_cast<int32_t>(timeGetTime() - Timer);
    DrawFrame();
    wmUpdate();
  }
}

void DemoShutdown() {
  for (_qry_scene* scene : kScenes) _qry_releasetextures(*scene);
  for (_qry_scene* scene : kScenes) _qry_free(*scene);
  UnloadImages();
  wmDone();
}

void DemoMain() {
  DemoStartup();
  DemoLoop();
  DemoShutdown();
  SysExit(0);
}
