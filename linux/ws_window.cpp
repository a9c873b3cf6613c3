/*
 * Opens the X display and gathers the screen facts the rest of the layer reads: desktop size,
 * depth, colour masks, video modes and window-manager kind. It then builds the OpenGL window: a
 * GLX visual is chosen, an X window is created with its own colormap and a cursor, the
 * window-manager hints are written, and a GLX context is made current on it. wsOpenDisplay must
 * run before wsCreateGLWindow, which uses the display, root, screen and desktop size it sets.
 * Created windows go into a fixed-size list that wsFindWindow searches by X id and wsDestroyWindow
 * blanks out.
 */
#include "ws_window.h"

#include <X11/Xatom.h>
#include <X11/extensions/xf86vmode.h>

#include <cstdlib>
#include <cstring>

#include "dprintf.h"

// wsDestroyWindow nulls slots instead of compacting them, so count only grows and indices stay
// stable.
wsWindowListRecord wsWindowList;
int32_t wsKeyState[512];
unsigned long wsMotifHints[5];
int32_t wsEventLoopRunning = 1;

namespace {
// GLX visual attributes, values from the GLX specification.
constexpr int kGlxRgba = 4, kGlxDoubleBuffer = 5, kGlxRedSize = 8, kGlxGreenSize = 9, kGlxBlueSize = 10,
              kGlxAlphaSize = 11, kGlxDepthSize = 12;

// Every window receives these events; CreateXWindow adds button and motion events per window from
// its input flags.
constexpr long kBaseEvents = KeyPressMask | KeyReleaseMask | EnterWindowMask | LeaveWindowMask | ExposureMask |
                             VisibilityChangeMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
// Pins the combined value so that any change to the mask list is caught at compile time.
static_assert(kBaseEvents == 0x638033, "the window's event mask");
constexpr uint32_t kAttributeMask =
    CWBackPixmap | CWBackPixel | CWBorderPixmap | CWBorderPixel | CWOverrideRedirect | CWEventMask | CWColormap | CWCursor;
static_assert(kAttributeMask == 0x6A0F, "the window's attribute mask");

// The client leader the creation names; the window itself leads its client (see wsCreateGLWindow).
Window wsClientLeader = 0;

// Refresh rate in Hz from the mode line. The dot clock is in kHz, so dotclock*1000 is pixels per
// second, which is divided by pixels per line and then by lines per frame; the trailing *1000 and
// /1000 cancel. Example: 108000, htotal 1688, vtotal 1066 gives 108000000/1688 = 63981 lines per
// second, and 63981/1066 ≈ 60.02 Hz.
double RefreshRate(const XF86VidModeModeInfo& m) {
  return m.dotclock * 1000.0 / m.htotal * 1000.0 / m.vtotal / 1000.0;
}

// Without the video-mode extension this returns early, leaving available unset and
// desktopWidth/desktopHeight untouched, so wsOpenDisplay falls back to the screen size. Otherwise
// the desktop size is taken from the current mode line.
void QueryVideoModes() {
  int eventBase = 0, errorBase = 0;
  if (!XF86VidModeQueryExtension(display, &eventBase, &errorBase)) return;
  int s = DefaultScreen(display);
  int count = 0;
  // Xlib allocates the mode array; it is kept in wsVideoModes for wsSwitchVideoMode to search.
  XF86VidModeGetAllModeLines(display, s, &count, &wsVideoModes.modes);
  wsVideoModes.count = count;
  int dotClock = 0;
  XF86VidModeGetModeLine(display, s, &dotClock, &wsVideoModes.currentMode);
  wsVideoModes.currentDotClock = dotClock;
  desktopWidth = wsVideoModes.currentMode.hdisplay;
  desktopHeight = wsVideoModes.currentMode.vdisplay;
  wsVideoModes.available = 1;
}

void LogDisplay() {
  dprintf("[ws] Screen depth: %d\n", depth);
  dprintf("[ws]  size: %dx%d\n", desktopWidth, desktopHeight);
  dprintf("[ws]  red mask: 0x%x\n", redMask);
  dprintf("[ws]  green mask: 0x%x\n", greenMask);
  dprintf("[ws]  blue mask: 0x%x\n", blueMask);
  dprintf("[ws] xf86VidMode extension is %savailable\n", wsVideoModes.available ? "" : "not ");
  if (!wsVideoModes.available) return;
  for (int32_t i = 0; i < wsVideoModes.count; ++i) {
    const XF86VidModeModeInfo& m = *wsVideoModes.modes[i];
    dprintf("[ws] Detected video mode: %dx%d %.2fHz\n", m.hdisplay, m.vdisplay, RefreshRate(m));
  }
}

// x = -2: against the far edge; x = -1: centred; otherwise as given.
int32_t Place(int32_t pos, int32_t desktop, int32_t size) {
  // Example with desktop 1024 and size 300: -2 gives 1024-300-1 = 723, and -1 gives 512-150 = 362.
  if (pos == -2) return desktop - size - 1;
  if (pos == -1) return desktop / 2 - size / 2;
  return pos;
}

// Builds a 1x1 bitmap from the single zero byte in cursorBits and uses it as both source and mask,
// so no pixel of the cursor is drawn. That cursor is created only when wsInputCursor is not set.
// With the bit set, cursor stays 0 and the window shows its parent's cursor.
void MakeCursor(wsWindow* win) {
  win->cursorBits = 0;
  win->cursorBitmap = XCreateBitmapFromData(display, root, &win->cursorBits, 1, 1);
  if (!(win->inputFlags & wsInputCursor))
    win->cursor =
        XCreatePixmapCursor(display, win->cursorBitmap, win->cursorBitmap, &win->cursorColor, &win->cursorColor, 0, 0);
}

// Interns the atoms by name, creating them if absent. It fills protocols[] with the three atoms
// that WriteHints registers through XSetWMProtocols.
void InternAtoms(wsWindow* win) {
  win->atomClientLeader = XInternAtom(display, "WM_CLIENT_LEADER", False);
  win->atomDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  win->atomTakeFocus = XInternAtom(display, "WM_TAKE_FOCUS", False);
  win->atomWindowRole = XInternAtom(display, "WM_WINDOW_ROLE", False);
  win->atomProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
  win->protocols[0] = win->atomDeleteWindow;
  win->protocols[1] = win->atomTakeFocus;
  win->protocols[2] = win->atomWindowRole;
}

// Creates the window on the chosen GLX visual with a colormap made for that visual, a black
// background, and override-redirect only for wsStyleOverride. A parent of 0 means the root window.
// The cursor set by MakeCursor (possibly 0) is passed in the attributes.
void CreateXWindow(wsWindow* win) {
  XSetWindowAttributes& a = win->setAttributes;
  a.background_pixmap = None;
  a.background_pixel = BlackPixel(display, screen);
  a.border_pixmap = 0;
  a.border_pixel = WhitePixel(display, screen);
  a.colormap = XCreateColormap(display, root, win->visualInfo.visual, AllocNone);
  a.event_mask = kBaseEvents;
  if (win->inputFlags & wsInputButtons) a.event_mask |= ButtonPressMask | ButtonReleaseMask;
  if (win->inputFlags & wsInputMotion) a.event_mask |= PointerMotionMask;
  a.override_redirect = (win->styleFlags & wsStyleOverride) ? True : False;
  a.cursor = win->cursor;
  win->attributeMask = kAttributeMask;
  win->xid = XCreateWindow(display, win->parent ? win->parent : root, win->x, win->y, win->width, win->height,
                           win->borderWidth, win->visualInfo.depth, InputOutput, win->visualInfo.visual,
                           win->attributeMask, &a);
}

// Every call here targets win->xid, so this must follow CreateXWindow. It writes class, size,
// input and state hints, the Motif decorations, the title, protocols, client leader and icon name.
void WriteHints(wsWindow* win, const char* title) {
  XClassHint classHint;
  classHint.res_name = const_cast<char*>(title);
  classHint.res_class = const_cast<char*>("kestrel!dunhollow");
  XSetClassHint(display, win->xid, &classHint);

  XSizeHints& s = win->sizeHints;
  s.x = win->x;
  s.y = win->y;
  s.width = win->width;
  s.height = win->height;
  // Resize steps of one pixel allow any size within the optional min/max bounds.
  s.width_inc = s.height_inc = 1;
  s.win_gravity = StaticGravity;
  s.flags = PPosition | PSize | PResizeInc | PWinGravity;
  if (win->styleFlags & wsStyleMinSize) {
    s.min_width = win->width;
    s.min_height = win->height;
    s.flags |= PMinSize;
  }
  if (win->styleFlags & wsStyleMaxSize) {
    s.max_width = win->width;
    s.max_height = win->height;
    s.flags |= PMaxSize;
  }
  XSetWMNormalHints(display, win->xid, &s);

  win->wmHints.flags = InputHint | StateHint;
  win->wmHints.input = True;
  win->wmHints.initial_state = NormalState;
  XSetWMHints(display, win->xid, &win->wmHints);

  wsSetMotifHints(win, win->decorated);
  XStoreName(display, win->xid, title);
  XSetWMProtocols(display, win->xid, win->protocols, 3);

  // With no separate leader the window names itself. Format-32 data is passed as a long, as Xlib
  // expects.
  unsigned long leader = wsClientLeader ? wsClientLeader : win->xid;
  XChangeProperty(display, win->xid, win->atomClientLeader, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&leader), 1);

  XTextProperty iconName;
  iconName.value = reinterpret_cast<unsigned char*>(const_cast<char*>(title));
  iconName.encoding = XA_STRING;
  iconName.format = 8;
  // The icon name reuses the title bytes as an 8-bit STRING; its length does not count the
  // terminator.
  iconName.nitems = std::strlen(title);
  XSetWMIconName(display, win->xid, &iconName);
}

void ListWindow(wsWindow* win) {
  // Once all wsMaxWindows (5) slots are used, further windows are not listed, so wsFindWindow
  // cannot find them.
  if (wsWindowList.count < wsMaxWindows) wsWindowList.windows[wsWindowList.count++] = win;
}
}  // namespace

// Attribute/value pairs ending at None: RGBA with 8 bits per channel and a 16-bit depth buffer.
// Double buffering is a boolean attribute, so it has no value after it.
int wsGlxAttributes[] = {kGlxRgba,      kGlxRedSize,   8, kGlxGreenSize,    8, kGlxBlueSize, 8,
                         kGlxAlphaSize, 8,             kGlxDepthSize,    16, kGlxDoubleBuffer, None};

// Uses the given display when non-null. Otherwise it opens the one named by DISPLAY, or ":0.0"
// when that is unset, and ends the process if that fails. A display name that does not start with
// ':' marks the display remote. Order matters: video modes are queried before the desktop-size
// fallback, and manager detection needs screen, root and the desktop size.
void wsOpenDisplay(Display* given) {
  display = given;
  if (!display) {
    const char* name = std::getenv("DISPLAY");
    display = XOpenDisplay(name ? name : ":0.0");
    if (!display) {
      dprintf("\n\n!!! Sorry, couldn't open the XFree display. You don't run XFree86 ? !!!\n\n");
      std::exit(1);
    }
  }
  const char* name = DisplayString(display);
  if (name && name[0] != ':') isLocal = 0;
  dprintf("[ws] Display name: %s => %s display.\n", name ? name : "", isLocal ? "LOCAL" : "REMOTE");
  QueryVideoModes();
  // In synchronous mode each request waits for the server, so an X error is reported at the call
  // that caused it.
  XSynchronize(display, True);
  screen = DefaultScreen(display);
  root = RootWindow(display, screen);
  if (desktopWidth == 0) desktopWidth = DisplayWidth(display, screen);
  if (desktopHeight == 0) desktopHeight = DisplayHeight(display, screen);
  wmKind = wsDetectWindowManager();
  wsQueryScreenFormat();
  LogDisplay();
  glxInit();
  XSetErrorHandler(wsOnXError);
}

// Depth comes from the root window, but it is replaced by the image's bits per pixel when the two
// round to different byte counts. Example: depth 24 at 32 bpp gives 3 vs 4 bytes, so depth becomes
// 32; depth 15 at 16 bpp gives 2 vs 2 and stays 15. If the 1x1 root image cannot be read, the
// masks keep their previous values.
int32_t wsQueryScreenFormat() {
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  depth = attributes.depth;
  XImage* image = XGetImage(display, root, 0, 0, 1, 1, AllPlanes, ZPixmap);
  if (!image) return depth;
  if ((depth + 7) / 8 != (image->bits_per_pixel + 7) / 8) depth = image->bits_per_pixel;
  redMask = static_cast<uint32_t>(image->red_mask);
  greenMask = static_cast<uint32_t>(image->green_mask);
  blueMask = static_cast<uint32_t>(image->blue_mask);
  XDestroyImage(image);
  return depth;
}

// Returns 0 on success, 1 when GLX offers no matching visual, and 2 when no usable context can be
// made. It ends the process if the root depth is 14 bits or less. Place resolves the -1/-2
// coordinates, and the resolved geometry is also stored as the saved windowed geometry.
int32_t wsCreateGLWindow(wsWindow* win, int32_t x, int32_t y, int32_t width, int32_t height, int32_t borderWidth,
                         int32_t inputFlags, int32_t styleFlags, const char* title) {
  // Only the low eight style bits are kept.
  win->styleFlags = styleFlags & 0xFF;
  if (win->styleFlags & wsStyleDecorated) win->decorated = 1;
  win->x = win->savedX = Place(x, desktopWidth, width);
  win->y = win->savedY = Place(y, desktopHeight, height);
  win->width = win->savedWidth = width;
  win->height = win->savedHeight = height;
  win->borderWidth = borderWidth;
  win->inputFlags = inputFlags;
  win->cursor = 0;
  MakeCursor(win);

  XGetWindowAttributes(display, root, &win->rootAttributes);
  if (win->rootAttributes.depth <= 14) {
    dprintf("[ws] sorry, this color depth is not enough.\n");
    std::exit(0);
  }
  // A loader that found no glXChooseVisual leaves the program without any visual to choose.
  XVisualInfo* visual = glx::glXChooseVisual ? glx::glXChooseVisual(display, screen, wsGlxAttributes) : nullptr;
  if (!visual) return 1;
  // The visual info is copied into the window before the Xlib copy is freed.
  win->visualInfo = *visual;
  XFree(visual);

  InternAtoms(win);
  CreateXWindow(win);
  WriteHints(win, title);
  win->gc = XCreateGC(display, win->xid, GCForeground | GCBackground, &win->gcValues);
  win->visibility = win->mapped = win->focus = win->shaded = 0;
  // The window is mapped now only with wsStyleMapped; otherwise it stays unmapped until
  // wsShowWindow or another map call.
  if (win->styleFlags & wsStyleMapped) XMapWindow(display, win->xid);

  // Without the entry points to make it current or to present it, a context is of no use.
  if (!glx::glXCreateContext || !glx::glXMakeCurrent || !glx::glXSwapBuffers) return 2;
  win->glxContext = glx::glXCreateContext(display, &win->visualInfo, nullptr, True);
  if (!win->glxContext) return 2;
  // On the early returns before this point the X window already exists but has not been added to
  // wsWindowList.
  glx::glXMakeCurrent(display, win->xid, win->glxContext);

  ListWindow(win);
  XFlush(display);
  XSync(display, False);
  // Callbacks are cleared last, so the owner must set them after this returns. ReportMoveResize
  // and wsRedrawWindow check for null before calling.
  win->onStateChange = nullptr;
  win->onMoveResize = nullptr;
  win->onKey = nullptr;
  win->onMouse = nullptr;
  dprintf("[ws] window is created. ( %s ).\n", title);
  return 0;
}

// Writes the five-word _MOTIF_WM_HINTS property, using the property's own atom as its type, and
// keeps the words in wsMotifHints. An undecorated window gets zero functions and decorations. It
// returns without writing if the atom cannot be had.
void wsSetMotifHints(wsWindow* win, int32_t decorated) {
  Atom hintsAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  if (hintsAtom == None) return;
  wsMotifHints[0] = 3;  // functions and decorations present
  wsMotifHints[1] = decorated ? 62 : 0;  // resize, move, minimise, maximise, close
  wsMotifHints[2] = decorated ? 1 : 0;   // all decorations
  wsMotifHints[3] = 0;
  wsMotifHints[4] = 0;
  XChangeProperty(display, win->xid, hintsAtom, hintsAtom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(wsMotifHints), 5);
}

// Codes other than wsShowRaised and wsHide only flush.
void wsShowWindow(wsWindow* win, int32_t code) {
  if (code == wsShowRaised) XMapRaised(display, win->xid);
  if (code == wsHide) XUnmapWindow(display, win->xid);
  XFlush(display);
}

void wsWarpPointer(wsWindow* win, int32_t x, int32_t y) { XWarpPointer(display, None, win->xid, 0, 0, 0, 0, x, y); }

// Blanks the list slot without compacting, so count and other windows' indices are unchanged. It
// frees the cursor, destroys the X window and clears the callbacks and state flags.
void wsDestroyWindow(wsWindow* win) {
  int32_t index = wsFindWindow(win->xid);
  if (index >= 0) wsWindowList.windows[index] = nullptr;
  if (win->cursor) {
    XFreeCursor(display, win->cursor);
    win->cursor = 0;
  }
  XUnmapWindow(display, win->xid);
  XDestroyWindow(display, win->xid);
  win->onStateChange = nullptr;
  win->onMoveResize = nullptr;
  win->onKey = nullptr;
  win->onMouse = nullptr;
  win->visibility = win->mapped = win->focus = win->shaded = 0;
}

// Linear search over the used slots, skipping blanked ones; returns -1 when the id is not listed.
int32_t wsFindWindow(Window xid) {
  for (int32_t i = 0; i < wsWindowList.count; ++i)
    if (wsWindowList.windows[i] && wsWindowList.windows[i]->xid == xid) return i;
  return -1;
}

// False when the loader has no glXIsDirect or the window has no context; otherwise GLX reports
// whether rendering is direct.
bool wsIsDirect(wsWindow* win) {
  return glx::glXIsDirect && win->glxContext && glx::glXIsDirect(display, win->glxContext);
}
