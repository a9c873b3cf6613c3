/*
 * Binds every OpenGL entry in gl_procs.inc to a null-initialized pointer. On Windows the library
 * is opengl32.dll; elsewhere it comes from a handle supplied by the GLX layer or, failing that,
 * from the first of four shared-object names that opens. Binding also records whether both
 * array-locking extension calls exist. SysGLInit then checks the entry points the shared units
 * call, and SysGLDone closes whatever handle LibGL holds.
 */
#include "gl.h"

#include <string_view>

#include "bind_util.h"
#include "kstlog.h"
#include "kstutils.h"
#ifndef _WIN32
#include "platform.h"
#endif

#define NW_GL_PROC(ret, name, params, args) ret(NW_APIENTRY* name) params = nullptr;
#include "gl_procs.inc"
#undef NW_GL_PROC

DLLib LibGL = nullptr;
bool GLInitialized = false;
bool GLHaveArrayLocking = false;

namespace {

void NoteArrayLocking() {
  if (glLockArraysEXT && glUnlockArraysEXT) GLHaveArrayLocking = true;
}

// Binds the list in its order; the array-locking flag is decided right after its second name.
void BindList() {
// The name test runs after each assignment, so glLockArraysEXT is seen only if gl_procs.inc lists
// it before glUnlockArraysEXT; reordering them leaves GLHaveArrayLocking false.
#define NW_GL_PROC(ret, name, params, args)                           \
  name = reinterpret_cast<ret(NW_APIENTRY*) params>(dlGetProc(LibGL, #name)); \
  if (std::string_view(#name) == "glUnlockArraysEXT") NoteArrayLocking();
#include "gl_procs.inc"
#undef NW_GL_PROC
}

#ifndef _WIN32
// Tried in this order and the first that opens wins, e.g. with only libGL.so.1 installed the
// second attempt binds.
constexpr const char* kLibraryNames[] = {"libGL.so", "libGL.so.1", "libMesaGL.so", "libMesaGL.so.1"};
#endif

#define NW_REQUIRED(name) {#name, name != nullptr}

// The calls the shared units (and on Windows the front end) make through this binding.
void RequireCalledProcs() {
  const RequiredProc procs[] = {
      NW_REQUIRED(glClearColor), NW_REQUIRED(glClear), NW_REQUIRED(glAlphaFunc),
      NW_REQUIRED(glBlendFunc), NW_REQUIRED(glCullFace), NW_REQUIRED(glPointSize),
      NW_REQUIRED(glEnable), NW_REQUIRED(glDisable), NW_REQUIRED(glGetFloatv),
      NW_REQUIRED(glHint), NW_REQUIRED(glClearDepth), NW_REQUIRED(glDepthFunc),
      NW_REQUIRED(glDepthMask), NW_REQUIRED(glMatrixMode), NW_REQUIRED(glViewport),
      NW_REQUIRED(glPushMatrix), NW_REQUIRED(glPopMatrix), NW_REQUIRED(glLoadIdentity),
      NW_REQUIRED(glScalef), NW_REQUIRED(glTranslatef), NW_REQUIRED(glBegin),
      NW_REQUIRED(glEnd), NW_REQUIRED(glVertex3f), NW_REQUIRED(glColor3f),
      NW_REQUIRED(glColor4f), NW_REQUIRED(glTexCoord2f), NW_REQUIRED(glRasterPos3f),
      NW_REQUIRED(glShadeModel), NW_REQUIRED(glLightf), NW_REQUIRED(glLightfv),
      NW_REQUIRED(glMateriali), NW_REQUIRED(glMaterialfv), NW_REQUIRED(glReadPixels),
      NW_REQUIRED(glTexGeni), NW_REQUIRED(glTexParameteri), NW_REQUIRED(glTexImage2D),
      NW_REQUIRED(glEnableClientState), NW_REQUIRED(glDisableClientState),
      NW_REQUIRED(glVertexPointer), NW_REQUIRED(glNormalPointer), NW_REQUIRED(glColorPointer),
      NW_REQUIRED(glTexCoordPointer), NW_REQUIRED(glDrawElements), NW_REQUIRED(glGenTextures),
      NW_REQUIRED(glDeleteTextures), NW_REQUIRED(glBindTexture), NW_REQUIRED(glCopyTexImage2D),
#ifdef _WIN32
      NW_REQUIRED(glGetString), NW_REQUIRED(wglCreateContext), NW_REQUIRED(wglDeleteContext),
      NW_REQUIRED(wglMakeCurrent),
#endif
  };
  // Windows builds check four more names than other builds.
  RequireProcs(procs, static_cast<int>(sizeof procs / sizeof procs[0]), "the OpenGL library");
}
#undef NW_REQUIRED

}  // namespace

// Returns false only when the named library fails to open; absent symbols still count as success
// and set GLInitialized, leaving RequireCalledProcs to catch the ones that matter.
bool InitGLFromLibrary(const char* name) {
  if (name) {
    LibGL = dlOpen(name);
    if (!LibGL) return false;
  }
  BindList();
  GLInitialized = true;
  return true;
}

#ifdef _WIN32
bool InitGL(DLLib) { return InitGLFromLibrary("opengl32.dll"); }
#else
bool InitGL(DLLib lib) {
  if (lib) {
    Log("[gl] initialize from external library.");
    // An adopted handle is closed by SysGLDone just like one opened here.
    LibGL = lib;
    InitGLFromLibrary(nullptr);
    return true;
  }
  for (const char* name : kLibraryNames) {
    if (InitGLFromLibrary(name)) return true;
  }
  MsgBox("Sorry, OpenGL lib not loaded. Please check your XFree configuraion.");
}
#endif

void SysGLInit() {
#ifdef _WIN32
  InitGL(nullptr);
#else
  InitGL(glxGetLibrary());
#endif
  // Runs after binding, so it sees the pointers that the chosen library filled.
  RequireCalledProcs();
}

void SysGLDone() { dlClose(LibGL); }

void gl_unit_init() {
  RegisterInitProc("Initialize GL unit ...", SysGLInit);
  RegisterExitProc("Uninit GL unit ...", SysGLDone);
}
