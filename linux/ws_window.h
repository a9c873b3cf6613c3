#pragma once
// The X11 window layer: display set-up, the OpenGL window with its window-manager hints and GLX
// context, the event dispatcher (state codes, mouse codes, callbacks) and the X error handler.
// Also the operations nothing in this program calls (full screen toggle, screen saver, event loop,
// move, resize, iconify, title, text box, cursor, I/O-error handler).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

#include "glx_loader.h"
#include "wsdisplay.h"

// styleFlags bits
constexpr int32_t wsStyleDecorated = 0x01;
constexpr int32_t wsStyleMaxSize = 0x02;
constexpr int32_t wsStyleMinSize = 0x04;
constexpr int32_t wsStyleMapped = 0x08;
constexpr int32_t wsStyleOverride = 0x20;
// inputFlags bits
constexpr int32_t wsInputCursor = 0x01;
constexpr int32_t wsInputButtons = 0x02;
constexpr int32_t wsInputMotion = 0x04;

// stateCode values
constexpr int32_t wsStateUnobscured = 1;
constexpr int32_t wsStatePartiallyObscured = 2;
constexpr int32_t wsStateFullyObscured = 4;
constexpr int32_t wsStateMapped = 8;
constexpr int32_t wsStateUnmapped = 16;
constexpr int32_t wsStateFocusIn = 32;
constexpr int32_t wsStateFocusOut = 64;
constexpr int32_t wsStateExpose = 128;
constexpr int32_t wsStateShaded = 256;
constexpr int32_t wsStateCloseRequest = 512;

// Mouse codes besides the button numbers 1..5 (press) and 129..133 (release).
constexpr int32_t wsMouseMotion = 255;
constexpr int32_t wsMouseEnter = 253;
constexpr int32_t wsMouseLeave = 254;

// Show codes of wsShowWindow.
constexpr int32_t wsShowRaised = 8;
constexpr int32_t wsHide = 16;

struct wsWindow {
  Window xid;
  Window parent;  // 0: the root window
  int32_t x, y, width, height;
  int32_t savedX, savedY, savedWidth, savedHeight;
  int32_t fullscreen;
  int32_t borderWidth;
  int32_t styleFlags;
  int32_t decorated;
  int32_t stateCode;
  int32_t visibility;  // 3 unobscured, 5 partially, 4 fully obscured
  int32_t mapped;
  int32_t focus;   // 2 while focused
  int32_t shaded;  // 6 when the last configure placed it above its parent's top edge
  void (*onStateChange)(Display* dpy, Window window);
  void (*onMoveResize)(int32_t x, int32_t y, int32_t width, int32_t height);
  void (*onKey)(int32_t keycode, int32_t pressed);
  void (*onMouse)(int32_t code, int32_t x, int32_t y, int32_t rootX, int32_t rootY);
  int32_t altDown, shiftDown, controlDown, numLockOn, capsLockOn;
  Atom atomDeleteWindow, atomTakeFocus, atomWindowRole, atomProtocols;
  Atom protocols[3];
  Atom atomClientLeader;
  GC gc;
  XGCValues gcValues;
  uint32_t attributeMask;
  XVisualInfo visualInfo;
  XWindowAttributes rootAttributes;
  XSetWindowAttributes setAttributes;
  XSizeHints sizeHints;
  XWMHints wmHints;
  XFontStruct* font;
  int32_t fontHeight;
  Cursor cursor;
  char cursorBits;
  Pixmap cursorBitmap;
  int32_t inputFlags;
  XColor cursorColor;
  glx::GLXContext glxContext;
};

constexpr int wsMaxWindows = 5;
struct wsWindowListRecord {
  wsWindow* windows[wsMaxWindows];
  int32_t count;
};
extern wsWindowListRecord wsWindowList;

extern int32_t wsKeyState[512];  // 1 while the key of that keysym is held
extern int32_t wsEventLoopRunning;
extern int wsGlxAttributes[];
// The "_MOTIF_WM_HINTS" words last written: flags, functions, decorations, input mode, status.
// Xlib carries format-32 property data as longs, one per 32-bit word.
extern unsigned long wsMotifHints[5];

// Used by the program.
void wsOpenDisplay(Display* given);
int32_t wsQueryScreenFormat();
int32_t wsCreateGLWindow(wsWindow* win, int32_t x, int32_t y, int32_t width, int32_t height, int32_t borderWidth,
                         int32_t inputFlags, int32_t styleFlags, const char* title);
void wsSetMotifHints(wsWindow* win, int32_t decorated);
int32_t wsDispatchEvent(Display* dpy, XEvent* event, void* unused);
void wsShowWindow(wsWindow* win, int32_t code);
void wsWarpPointer(wsWindow* win, int32_t x, int32_t y);
void wsDestroyWindow(wsWindow* win);
int32_t wsFindWindow(Window xid);
bool wsIsDirect(wsWindow* win);
int wsOnXError(Display* dpy, XErrorEvent* error);

// Offered by the layer; nothing in this program calls them.
void wsToggleFullscreen(wsWindow* win);
void wsDisableScreenSaver(Display* dpy);
void wsRestoreScreenSaver(Display* dpy);
void wsStopEventLoop();
void wsEventLoop();
void wsProcessEvents();
void wsMoveWindow(wsWindow* win, int32_t placed, int32_t x, int32_t y);
void wsResizeWindow(wsWindow* win, int32_t width, int32_t height);
void wsIconifyWindow(Window xid);
void wsSetBackground(wsWindow* win, unsigned long pixel);
void wsSetTitle(wsWindow* win, const char* title);
void wsRedrawWindow(wsWindow* win);
void wsDrawTextBox(wsWindow* win, int32_t x, int32_t y, const char* text, unsigned long textColour,
                   unsigned long boxColour);
int32_t wsTextBoxWidth(wsWindow* win, const char* text);
void wsSetCursor(wsWindow* win, int32_t mode);
int wsOnXIOError(Display* dpy);
int32_t wsReady();  // returns 1 and does nothing else
