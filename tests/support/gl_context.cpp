#include "gl_context.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "gl.h"
#include "glu.h"
#include "kstdl.h"

namespace {

Display* display = nullptr;
Window window = 0;
Colormap colormap = 0;
GLXContext context = nullptr;
bool bound = false;

bool Fail(std::string* error, const std::string& why) {  // leaves nothing half open
  if (error) *error = why;
  GLContextClose();
  return false;
}

// Through the bindings' own Linux path: the handle goes to InitGL as the front end's would.
bool BindLibraries(std::string* error) {
  if (bound) return true;
  DLLib lib = dlOpen("libGL.so.1");
  if (!lib) return Fail(error, "libGL.so.1 does not load");
  InitGL(lib);
  if (!InitGLUFromLibrary("libGLU.so.1")) return Fail(error, "libGLU.so.1 does not load");
  bound = true;
  return true;
}

}  // namespace

bool GLContextOpen(int width, int height, std::string* error) {
  if (!BindLibraries(error)) return false;
  if (!display) display = XOpenDisplay(nullptr);
  if (!display) return Fail(error, "cannot open the X display (DISPLAY unset?)");
  int screen = DefaultScreen(display);
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                      GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, 0};
  auto* visual = static_cast<XVisualInfo*>(glXChooseVisual(display, screen, attributes));
  if (!visual) return Fail(error, "no GLX visual");
  Window root = RootWindow(display, screen);
  colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  XSetWindowAttributes wa = {};
  wa.colormap = colormap;
  wa.event_mask = StructureNotifyMask | ExposureMask;
  window = XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                         visual->visual, CWColormap | CWEventMask, &wa);
  context = glXCreateContext(display, visual, nullptr, True);
  XFree(visual);
  if (!context) return Fail(error, "no GLX context");
  XMapWindow(display, window);
  for (XEvent ev;;) {
    XNextEvent(display, &ev);
    if (ev.type == MapNotify && ev.xmap.window == window) break;
  }
  if (!glXMakeCurrent(display, window, context)) return Fail(error, "glXMakeCurrent failed");
  glViewport(0, 0, width, height);
  return true;
}

void GLContextClose() {
  if (!display) return;
  if (context) {
    glXMakeCurrent(display, 0, nullptr);
    // glXDestroyContext is not in the binding's list; the library holds it under its own name.
    using DestroyProc = void (*)(Display*, GLXContext);
    if (auto destroy = reinterpret_cast<DestroyProc>(dlGetProc(LibGL, "glXDestroyContext")))
      destroy(display, context);
    context = nullptr;
  }
  if (window) XDestroyWindow(display, window);
  if (colormap) XFreeColormap(display, colormap);
  window = 0;
  colormap = 0;
  // The display stays open for the process: closing it unloads Mesa's driver, whose own
  // allocations would then show up as leaks of an unknown module.
  XSync(display, False);
}

void GLContextSwap() {
  if (display && window) glXSwapBuffers(display, window);
}

std::vector<uint8_t> GLContextReadPixels(int x, int y, int w, int h) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

RGBA GLContextPixel(int x, int y) {
  std::vector<uint8_t> p = GLContextReadPixels(x, y, 1, 1);
  return RGBA{p[0], p[1], p[2], p[3]};
}
