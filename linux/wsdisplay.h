#pragma once
// What the Linux front end knows of its X display and its window manager, and what it asks of them:
// keeping a window on top, activating it, its icon, and the video mode for full-screen play.
//
// The window layer's display set-up (wsOpenDisplay) fills the state; the setup dialog, the message
// box, the window layer and the wm side read it and call the requests. One thread only.

#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>

#include <cstdint>

struct _GdkDrawable;  // the toolkit's pixmap and bitmap

enum wsWmKind : int32_t {
  wsWmUnknown = 0,
  wsWmNetWM = 1,  // follows the extended window-manager hints
  wsWmKDE = 2,
  wsWmIceWM = 3,
  wsWmWindowMaker = 4,  // WindowMaker style: treated like an unknown manager
};

// Display state.
extern Display* display;
extern int32_t screen;
extern Window root;
extern int32_t isLocal;  // 1 at load; 0 when the display name has a host part
extern int32_t desktopWidth, desktopHeight;  // current video mode, else the screen's size
extern wsWmKind wmKind;  // found at start-up, updated by PropertyNotify events
extern int32_t depth;
extern uint32_t redMask, greenMask, blueMask;

struct wsVideoModeList {
  int32_t available = 0;  // the video-mode extension answered
  int32_t count = 0;
  XF86VidModeModeInfo** modes = nullptr;  // as the extension's query for all mode lines returns it
  int32_t currentDotClock = 0;  // kHz
  XF86VidModeModeLine currentMode = {};  // the desktop's mode
  int32_t switched = 0;  // the last wsSwitchVideoMode switched at least once
};
extern wsVideoModeList wsVideoModes;

// The program icon; made by wmInit, zero until then.
struct wsIcon {
  _GdkDrawable* pixmap = nullptr;
  _GdkDrawable* mask = nullptr;
  Pixmap pixmapId = 0;
  Pixmap maskId = 0;
};
extern wsIcon wmIcon;

// Probes with a 1x1 window just outside the desktop which manager runs, then falls back on the
// root's _NET_SUPPORTED list. Needs display, root and the desktop size.
wsWmKind wsDetectWindowManager();

// on: -1 below, 0 normal, 1 on top; in the form the detected manager (wmKind) understands.
void wsRequestOnTop(Display* dpy, Window window, int32_t on);
void wsActivateWindow(Display* dpy, Window window);
void wsSetIcon(Display* dpy, Window window, Pixmap icon, Pixmap mask);

// Tries every listed mode of this size (the last that switches stays), then locks mode switching.
// Does nothing without the video-mode extension.
void wsSwitchVideoMode(int32_t width, int32_t height);
// Back to the desktop's mode when a switch happened; the lock stays.
void wsRestoreVideoMode();
