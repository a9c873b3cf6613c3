// Operations of the window layer that this program does not call: full-screen toggling with the
// screen saver and DPMS, moving, resizing, iconifying, title, background, redraw, a text box and the
// cursor.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <cstring>

#include "dprintf.h"
#include "ws_window.h"

namespace {
// Set to 1 once wsDisableScreenSaver finds DPMS enabled and turns it off; wsRestoreScreenSaver
// re-enables DPMS only while this is set.
int32_t dpmsWasOn = 0;
// Screen-saver timeout read before disabling; 0 tells wsRestoreScreenSaver there is nothing to put
// back.
int savedTimeout = 0;

// Fills the window's cached size hints from its current geometry, with static gravity and the
// given flags. Only when position is true does it also pin the maximum and/or minimum size to the
// current size, according to the style bits.
void WriteSizeHints(wsWindow* win, long flags, bool position) {
  XSizeHints& s = win->sizeHints;
  s.x = win->x;
  s.y = win->y;
  s.width = win->width;
  s.height = win->height;
  s.win_gravity = StaticGravity;
  s.flags = flags;
  if (!position) return;
  if (win->styleFlags & wsStyleMaxSize) {
    s.max_width = win->width;
    s.max_height = win->height;
    s.flags |= PMaxSize;
  }
  if (win->styleFlags & wsStyleMinSize) {
    s.min_width = win->width;
    s.min_height = win->height;
    s.flags |= PMinSize;
  }
}

void ReportMoveResize(wsWindow* win) {
  if (win->onMoveResize) win->onMoveResize(win->x, win->y, win->width, win->height);
}

// Resolves a coordinate: -2 places the window flush with the far edge, -1 centres it, and anything
// else is used as given. Example: desktop 1024, size 300 gives 362 for -1 and 724 for -2.
int32_t PlaceAt(int32_t pos, int32_t desktop, int32_t size) {
  if (pos == -2) return desktop - size;
  if (pos == -1) return desktop / 2 - size / 2;
  return pos;
}
}  // namespace

void wsDisableScreenSaver(Display* dpy) {
  int eventBase = 0, errorBase = 0;
  CARD16 level = 0;
  BOOL enabled = False;
  // DPMSInfo is queried only when the extension exists, and DPMS is turned off only if it was on,
  // so dpmsWasOn reflects the real earlier state.
  if (DPMSQueryExtension(dpy, &eventBase, &errorBase) && DPMSInfo(dpy, &level, &enabled) && enabled) {
    dprintf("Disabling DPMS.\n");
    dpmsWasOn = 1;
    Status stat = DPMSDisable(dpy);
    dprintf("stat: %d.\n", stat);
  }
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  // All four settings are read so that only the timeout changes; a timeout of 0 turns the saver
  // off.
  XGetScreenSaver(dpy, &timeout, &interval, &blanking, &exposures);
  savedTimeout = timeout;
  if (timeout != 0) XSetScreenSaver(dpy, 0, interval, blanking, exposures);
}

void wsRestoreScreenSaver(Display* dpy) {
  int eventBase = 0, errorBase = 0;
  // DPMSInfo is re-read afterwards to report whether the server actually enabled DPMS.
  if (dpmsWasOn && DPMSQueryExtension(dpy, &eventBase, &errorBase)) {
    if (DPMSEnable(dpy)) {
      CARD16 level = 0;
      BOOL enabled = False;
      DPMSInfo(dpy, &level, &enabled);
      dprintf(enabled ? "Successfully enabled DPMS.\n" : "Could not enable DPMS.\n");
    } else {
      dprintf("DPMS not available ?\n");
    }
  }
  // A saved timeout of 0 means the saver was already off, so its settings are left alone.
  if (savedTimeout == 0) return;
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  XGetScreenSaver(dpy, &timeout, &interval, &blanking, &exposures);
  XSetScreenSaver(dpy, savedTimeout, interval, blanking, exposures);
  XGetScreenSaver(dpy, &timeout, &interval, &blanking, &exposures);
  savedTimeout = timeout;
}

// Swaps between the saved windowed geometry and a desktop-sized window at 0,0, pausing the screen
// saver and DPMS while full screen. Unknown managers get the window withdrawn first, and IceWM
// gets it unmapped on entry. Afterwards hints, stacking, geometry and decorations are rewritten
// and the window is mapped and raised.
void wsToggleFullscreen(wsWindow* win) {
  if (wmKind == wsWmUnknown) XWithdrawWindow(display, win->xid, screen);
  if (wmKind == wsWmIceWM && !win->fullscreen) XUnmapWindow(display, win->xid);
  // Full screen is undecorated; leaving it restores the window's own decoration setting.
  int32_t decorate = 0;
  if (!win->fullscreen) {
    win->savedX = win->x;
    win->savedY = win->y;
    win->savedWidth = win->width;
    win->savedHeight = win->height;
    win->x = win->y = 0;
    win->width = desktopWidth;
    win->height = desktopHeight;
    win->fullscreen = 1;
    wsDisableScreenSaver(display);
  } else {
    win->x = win->savedX;
    win->y = win->savedY;
    win->width = win->savedWidth;
    win->height = win->savedHeight;
    win->fullscreen = 0;
    wsRestoreScreenSaver(display);
    decorate = win->decorated;
  }
  WriteSizeHints(win, PPosition | PSize | PWinGravity, true);
  XSetWMNormalHints(display, win->xid, &win->sizeHints);
  wsRequestOnTop(display, win->xid, win->fullscreen);
  XMoveResizeWindow(display, win->xid, win->x, win->y, win->width, win->height);
  wsSetMotifHints(win, decorate);
  XMapRaised(display, win->xid);
  XRaiseWindow(display, win->xid);
}

void wsMoveWindow(wsWindow* win, int32_t placed, int32_t x, int32_t y) {
  // With placed set, -1 and -2 are resolved against the desktop by PlaceAt; otherwise the
  // coordinates are used literally.
  win->x = placed ? PlaceAt(x, desktopWidth, win->width) : x;
  win->y = placed ? PlaceAt(y, desktopHeight, win->height) : y;
  // Passing false leaves the min/max size fields and flags out.
  WriteSizeHints(win, PPosition | PWinGravity, false);
  XSetWMNormalHints(display, win->xid, &win->sizeHints);
  XMoveWindow(display, win->xid, win->x, win->y);
  ReportMoveResize(win);
}

void wsResizeWindow(wsWindow* win, int32_t width, int32_t height) {
  win->width = width;
  win->height = height;
  // With an unknown manager the window is unmapped around the resize and mapped raised afterwards.
  if (wmKind == wsWmUnknown) XUnmapWindow(display, win->xid);
  WriteSizeHints(win, PPosition | PSize | PWinGravity, true);
  XSetWMNormalHints(display, win->xid, &win->sizeHints);
  XResizeWindow(display, win->xid, width, height);
  XMapRaised(display, win->xid);
  ReportMoveResize(win);
}

void wsIconifyWindow(Window xid) { XIconifyWindow(display, xid, screen); }

void wsSetBackground(wsWindow* win, unsigned long pixel) { XSetWindowBackground(display, win->xid, pixel); }

void wsSetTitle(wsWindow* win, const char* title) { XStoreName(display, win->xid, title); }

// Asks the owner to redraw by delivering the expose state code through the state callback; it does
// nothing when no callback is set.
void wsRedrawWindow(wsWindow* win) {
  if (!win->onStateChange) return;
  win->stateCode = wsStateExpose;
  win->onStateChange(display, win->xid);
  XFlush(display);
}

// No font is ever set in this program; without one the text counts as 0 pixels wide.
int32_t wsTextBoxWidth(wsWindow* win, const char* text) {
  int width = win->font ? XTextWidth(win->font, text, static_cast<int>(std::strlen(text))) : 0;
  return width + 20;
}

// Fills a box wsTextBoxWidth wide (text plus 10 pixels each side) and fontHeight + 2 tall, then
// draws the text 10 pixels in with its baseline 13 below y.
void wsDrawTextBox(wsWindow* win, int32_t x, int32_t y, const char* text, unsigned long textColour,
                   unsigned long boxColour) {
  XSetForeground(display, win->gc, boxColour);
  XFillRectangle(display, win->xid, win->gc, x, y, static_cast<unsigned>(wsTextBoxWidth(win, text)),
                 static_cast<unsigned>(win->fontHeight + 2));
  XSetForeground(display, win->gc, textColour);
  XDrawString(display, win->xid, win->gc, x + 10, y + 13, text, static_cast<int>(std::strlen(text)));
}

// Mode 0 installs the cursor built from the window's 1x1 bitmap, which uses the same all-clear
// bitmap as its mask, so nothing is drawn. Mode 1 frees the cursor and reverts to the parent's.
// Any other mode only flushes.
void wsSetCursor(wsWindow* win, int32_t mode) {
  if (mode == 0) {
    win->cursor =
        XCreatePixmapCursor(display, win->cursorBitmap, win->cursorBitmap, &win->cursorColor, &win->cursorColor, 0, 0);
    XDefineCursor(display, win->xid, win->cursor);
  } else if (mode == 1) {
    if (win->cursor) XFreeCursor(display, win->cursor);
    win->cursor = 0;
    XUndefineCursor(display, win->xid);
  }
  XFlush(display);
}

int32_t wsReady() { return 1; }
