/*
 * Binds every GLU entry in glu_procs.inc, from glu32.dll on Windows or elsewhere from the first of
 * four shared-object names that opens. It logs the name used and checks the three calls the scene
 * engine makes; SysGLUDone closes the handle.
 */
#include "glu.h"

#include <string>

#include "bind_util.h"
#include "kstlog.h"
#include "kstutils.h"

#define NW_GLU_PROC(ret, name, params, args) ret(NW_APIENTRY* name) params = nullptr;
#include "glu_procs.inc"
#undef NW_GLU_PROC

DLLib LibGLU = nullptr;
bool GLUInitialized = false;

namespace {

void BindList() {
#define NW_GLU_PROC(ret, name, params, args) \
  name = reinterpret_cast<ret(NW_APIENTRY*) params>(dlGetProc(LibGLU, #name));
#include "glu_procs.inc"
#undef NW_GLU_PROC
}

#ifndef _WIN32
constexpr const char* kLibraryNames[] = {"libGLU.so", "libGLU.so.1", "libMesaGLU.so",
                                         "libMesaGLU.so.1"};
#endif

// The scene engine's calls through this binding.
void RequireCalledProcs() {
  const RequiredProc procs[] = {
      {"gluLookAt", gluLookAt != nullptr},
      {"gluPerspective", gluPerspective != nullptr},
      {"gluBuild2DMipmaps", gluBuild2DMipmaps != nullptr},
  };
  // The count is written out, so it must change along with the array.
  RequireProcs(procs, 3, "the GLU library");
}

}  // namespace

bool InitGLUFromLibrary(const char* name) {
  // Each failed attempt overwrites LibGLU, so after the loop it holds the first library that
  // opened.
  LibGLU = dlOpen(name);
  if (!LibGLU) return false;
  Log(std::string("[glu] libname: ").append(name).append(" -- ok."));
  BindList();
  GLUInitialized = true;
  return true;
}

#ifdef _WIN32
// Windows has a single name and no fallback.
bool InitGLU() { return InitGLUFromLibrary("glu32.dll"); }
#else
bool InitGLU() {
  for (const char* name : kLibraryNames) {
    if (InitGLUFromLibrary(name)) return true;
  }
  MsgBox("Sorry, OpenGL Utils lib not loaded. Please check your XFree configuraion.");
}
#endif

void SysGLUInit() {
  InitGLU();
  RequireCalledProcs();
}

void SysGLUDone() { dlClose(LibGLU); }

void glu_unit_init() {
  RegisterInitProc("Initialize GLU unit ...", SysGLUInit);
  RegisterExitProc("Uninit GLU unit ...", SysGLUDone);
}
