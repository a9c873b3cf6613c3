#pragma once
// The GL library loader: opens the system's OpenGL library once at start-up, binds the six entry
// points the window layer needs itself and hands the library handle to the OpenGL binding.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "kstdl.h"

// The loader's own procedure variables live in their own namespace: the OpenGL binding declares
// variables of the same names for the whole program.
namespace glx {
using GLXContext = struct __GLXcontextRec*;
using GLXDrawable = XID;

extern XVisualInfo* (*glXChooseVisual)(Display* dpy, int screen, int* attribList);
extern GLXContext (*glXCreateContext)(Display* dpy, XVisualInfo* vis, GLXContext shareList, Bool direct);
extern Bool (*glXMakeCurrent)(Display* dpy, GLXDrawable drawable, GLXContext ctx);
extern void (*glXSwapBuffers)(Display* dpy, GLXDrawable drawable);
extern Bool (*glXIsDirect)(Display* dpy, GLXContext ctx);
extern void (*glViewport)(int x, int y, int width, int height);
}  // namespace glx

extern DLLib glxLibrary;
extern int glxVerbose;

// The names glxInit tries, in order. Set before the window manager starts, it loads another library.
extern const char* const* glxLibraryNames;
extern int glxLibraryNameCount;

int glxLoadLibrary(const char* name);  // 0 opened (even with entry points missing), 1 not opened
int glxInit();                         // 0; when no library opens: message box, exit status 2
DLLib glxGetLibrary();
void* glxGetProc(const char* name);
