/*
 * Opens the first OpenGL library from a list of names that loads, keeps its handle and fills six
 * function pointers in the glx namespace by name lookup, logging each step through dprintf.
 * glxInit tries glxLibraryNames in order and stops at the first that opens; when none opens it
 * shows the message box and exits with status 2. glxGetProc serves later lookups from the same
 * handle.
 */
#include "glx_loader.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>

#include "dprintf.h"
#include "platform.h"

namespace glx {
XVisualInfo* (*glXChooseVisual)(Display*, int, int*);
GLXContext (*glXCreateContext)(Display*, XVisualInfo*, GLXContext, Bool);
Bool (*glXMakeCurrent)(Display*, GLXDrawable, GLXContext);
void (*glXSwapBuffers)(Display*, GLXDrawable);
Bool (*glXIsDirect)(Display*, GLXContext);
void (*glViewport)(int, int, int, int);
}  // namespace glx

// Replaced by each glxLoadLibrary call and null after a failed one.
DLLib glxLibrary = nullptr;
// Nonzero adds an "unresolved symbol" line after each lookup that finds nothing.
int glxVerbose = 1;

namespace {
const char* const kLibraryNames[] = {"libGL.so", "libGL.so.1", "libMesaGL.so", "libMesaGL.so.3"};

struct EntryPoint {
  const char* name;
  void** slot;
};

// Filled in this order; the log lines follow it.
const EntryPoint kEntryPoints[] = {
    {"glXChooseVisual", reinterpret_cast<void**>(&glx::glXChooseVisual)},
    {"glXCreateContext", reinterpret_cast<void**>(&glx::glXCreateContext)},
    {"glXMakeCurrent", reinterpret_cast<void**>(&glx::glXMakeCurrent)},
    {"glXSwapBuffers", reinterpret_cast<void**>(&glx::glXSwapBuffers)},
    {"glXIsDirect", reinterpret_cast<void**>(&glx::glXIsDirect)},
    {"glViewport", reinterpret_cast<void**>(&glx::glViewport)},
};

// The address is printed whole: a 64-bit address cut to 32 bits would name the wrong place.
void* LookUp(const char* name) {
  // With no library open the lookup gives null but is still logged.
  void* address = glxLibrary ? dlsym(glxLibrary, name) : nullptr;
  dprintf("[glx] load sym: %s ( 0x%lx )\n", name, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
  if (!address && glxVerbose) dprintf("[glx]    unresolved symbol ...\n");
  return address;
}
}  // namespace

const char* const* glxLibraryNames = kLibraryNames;
// Must match the length of whatever array glxLibraryNames points to; 4 fits kLibraryNames.
int glxLibraryNameCount = 4;

int glxLoadLibrary(const char* name) {
  dprintf("[glx] libname: %s", name);
  // RTLD_GLOBAL makes the library's symbols visible to libraries loaded after it; RTLD_LAZY
  // resolves functions on first call.
  glxLibrary = dlopen(name, RTLD_LAZY | RTLD_GLOBAL);
  if (!glxLibrary) {
    dprintf(" -- failed.\n");
    return 1;
  }
  dprintf(" -- ok.\n");
  for (const EntryPoint& entry : kEntryPoints) *entry.slot = LookUp(entry.name);
  return 0;
}

int glxInit() {
  for (int i = 0; i < glxLibraryNameCount; ++i)
    if (glxLoadLibrary(glxLibraryNames[i]) == 0) return 0;
  msgBoxShow("Cannot initialize OpenGL subsystem.\nPlease check XFree (/etc/X11/XF86Config) config.");
  // _Exit skips atexit handlers and stdio flushing; the log is unaffected because dprintf closes
  // its file after every line.
  std::_Exit(2);
}

DLLib glxGetLibrary() { return glxLibrary; }

void* glxGetProc(const char* name) { return LookUp(name); }
