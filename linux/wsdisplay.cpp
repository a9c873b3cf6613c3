/*
 * Holds the display-wide state the window layer shares (display, screen, root, desktop size,
 * manager kind, pixel format, video modes) and the manager-specific requests built on it.
 * wsDetectWindowManager maps a 1x1 probe window and recognises the manager by the properties it
 * puts there, falling back to the extended-hints list on the root. The kind it returns, kept in
 * wmKind, decides how wsRequestOnTop and wsActivateWindow talk to the manager. wsSwitchVideoMode
 * and wsRestoreVideoMode change the screen mode using the mode list filled at display set-up.
 */
#include "wsdisplay.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

#include "dprintf.h"

Display* display = nullptr;
int32_t screen = 0;
Window root = 0;
int32_t isLocal = 1;
int32_t desktopWidth = 0, desktopHeight = 0;
wsWmKind wmKind = wsWmUnknown;
int32_t depth = 0;
uint32_t redMask = 0, greenMask = 0, blueMask = 0;
wsVideoModeList wsVideoModes;
wsIcon wmIcon;

namespace {

// Number of non-blocking checks of the probe's event queue; a manager whose properties arrive
// later than that is reported as unknown.
constexpr int kDetectPolls = 26;
// Upper bound, in 32-bit items, on how much of a root list property is read.
constexpr long kMaxListItems = 16384;

struct WmSignature {
  const char* prefix;
  wsWmKind kind;
  const char* logLine;
};

// A manager announces itself by the properties it puts on a freshly mapped window.
constexpr WmSignature kWmSignatures[] = {
    {"_ICEWM_TRAY", wsWmIceWM, "[ws] Detected wm is IceWM.\n"},
    {"_KDE_", wsWmKDE, "[ws] Detected wm is KDE.\n"},
    {"KWM_WIN_DESKTOP", wsWmWindowMaker, "[ws] Detected wm is WindowMaker style.\n"},
};

bool HasPrefix(const char* s, const char* prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

// A root-window property read as a list of 32-bit items (delivered as longs by Xlib).
struct PropertyList {
  unsigned char* data = nullptr;
  unsigned long count = 0;
};

// Returns an empty list when the read fails. A successful result is Xlib memory that must be
// released with FreeList. Type and format are not examined, so callers treat any non-empty result
// as present.
PropertyList ReadRootList(Display* dpy, Window rootWindow, const char* name) {
  PropertyList list;
  Atom type;
  int format;
  unsigned long after;
  Atom property = XInternAtom(dpy, name, False);
  if (XGetWindowProperty(dpy, rootWindow, property, 0, kMaxListItems, False, AnyPropertyType, &type,
                         &format, &list.count, &after, &list.data) != Success) {
    list.data = nullptr;
    list.count = 0;
  }
  return list;
}

void FreeList(PropertyList& list) {
  if (list.data) XFree(list.data);
  list.data = nullptr;
}

// The message is zeroed first, so unused data words stay 0; RequestOnTopNet relies on data.l[1]
// staying 0 when no usable atom is found.
XEvent ClientMessage32(Window window, Atom type) {
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  return ev;
}

// IceWM's property layers and the older layer hint's message layers.
long IceWmLayer(int32_t on) {
  switch (on) {
    case -1: return 2;
    case 0: return 4;
    case 1: return 8;
    default: return on;
  }
}

// Same mapping for the layer message, except that any other value becomes 0.
long WinHintsLayer(int32_t on) {
  switch (on) {
    case -1: return 2;
    case 0: return 4;
    case 1: return 6;
    default: return 0;
  }
}

// Takes the probe's property and structure events without blocking; the first property whose name
// starts with a known prefix decides the kind. Other events and unmatched names are skipped. A
// name that cannot be read ends the search as unknown.
wsWmKind PollProbeWindow(Window probe) {
  for (int i = 0; i < kDetectPolls; i++) {
    XEvent ev;
    if (!XCheckWindowEvent(display, probe, PropertyChangeMask | StructureNotifyMask, &ev)) continue;
    if (ev.type != PropertyNotify) continue;
    char* name = XGetAtomName(display, ev.xproperty.atom);
    if (!name) return wsWmUnknown;
    for (const WmSignature& sig : kWmSignatures) {
      if (HasPrefix(name, sig.prefix)) {
        dprintf("%s", sig.logLine);
        XFree(name);
        return sig.kind;
      }
    }
    XFree(name);
  }
  return wsWmUnknown;
}

// Extended hints: a state message, full screen preferred over stays-on-top. Returns false when the
// manager lists no extended hints at all.
bool RequestOnTopNet(Display* dpy, Window window, int32_t on) {
  Window rootWindow = DefaultRootWindow(dpy);
  PropertyList supported = ReadRootList(dpy, rootWindow, "_NET_SUPPORTED");
  if (!supported.data || supported.count == 0) {
    FreeList(supported);
    return false;
  }
  XEvent ev = ClientMessage32(window, XInternAtom(dpy, "_NET_WM_STATE", True));
  ev.xclient.data.l[0] = on;
  Atom fullscreen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
  Atom staysOnTop = XInternAtom(dpy, "_NET_WM_STATE_STAYS_ON_TOP", False);
  // The loop stops at the full-screen atom but continues past stays-on-top, so full screen wins
  // wherever it appears in the list.
  const long* atoms = reinterpret_cast<const long*>(supported.data);
  for (unsigned long i = 0; i < supported.count; i++) {
    Atom a = static_cast<Atom>(atoms[i]);
    if (a == fullscreen) {
      ev.xclient.data.l[1] = static_cast<long>(a);
      dprintf("[ws] use _NET_WM_STATE_FULLSCREEN atom.\n");
      break;
    }
    if (a == staysOnTop) {
      ev.xclient.data.l[1] = static_cast<long>(a);
      dprintf("[ws] use _NET_WM_STATE_STAY_ON_TOP atom.\n");
    }
  }
  FreeList(supported);
  // When neither state is listed nothing is sent. True is still returned, so the older layer hints
  // are not tried.
  if (ev.xclient.data.l[1] != 0) XSendEvent(dpy, rootWindow, False, SubstructureRedirectMask, &ev);
  return true;
}

// The older layer hints: a layer message to the root.
void RequestOnTopWinHints(Display* dpy, Window window, int32_t on) {
  Window rootWindow = DefaultRootWindow(dpy);
  PropertyList check = ReadRootList(dpy, rootWindow, "_WIN_SUPPORTING_WM_CHECK");
  // The manager is taken to support these hints whenever the check property is non-empty.
  bool present = check.data && check.count > 0;
  FreeList(check);
  if (!present) return;
  XEvent ev = ClientMessage32(window, XInternAtom(dpy, "_WIN_LAYER", False));
  ev.xclient.data.l[0] = WinHintsLayer(on);
  XSendEvent(dpy, rootWindow, False, SubstructureNotifyMask, &ev);
  // Any request other than 0 also raises the window directly.
  if (on != 0) XRaiseWindow(dpy, window);
}

}  // namespace

wsWmKind wsDetectWindowManager() {
  dprintf("[ws] Create window for WM detect ...\n");
  // The probe sits at the desktop's far corner, just outside the visible area, so mapping it shows
  // nothing.
  Window probe = XCreateSimpleWindow(display, root, desktopWidth, desktopHeight, 1, 1, 0, 0, 0);
  XSelectInput(display, probe, PropertyChangeMask | StructureNotifyMask);
  XMapWindow(display, probe);
  XMoveWindow(display, probe, desktopWidth, desktopHeight);

  wsWmKind kind = PollProbeWindow(probe);
  // The probe is always destroyed, whether or not a manager was recognised.
  XUnmapWindow(display, probe);
  XDestroyWindow(display, probe);
  if (kind != wsWmUnknown) return kind;

  PropertyList supported = ReadRootList(display, root, "_NET_SUPPORTED");
  bool net = supported.data && supported.count > 0;
  FreeList(supported);
  if (net) {
    dprintf("[ws] Detected wm is NetWM\n");
    return wsWmNetWM;
  }
  dprintf("[ws] Unknown wm type...\n");
  return wsWmUnknown;
}

// IceWM gets the layer as a property on the window itself. Every other kind tries the
// extended-hints message first and falls back to the layer message only when the root lists no
// extended hints.
void wsRequestOnTop(Display* dpy, Window window, int32_t on) {
  if (wmKind == wsWmIceWM) {
    long layer = IceWmLayer(on);
    XChangeProperty(dpy, window, XInternAtom(dpy, "_WIN_LAYER", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&layer), 1);
    return;
  }
  if (!RequestOnTopNet(dpy, window, on)) RequestOnTopWinHints(dpy, window, on);
}

// Extended-hints and KDE managers get an activation message sent to the root. IceWM has the window
// unmapped and mapped again. Any other kind has it mapped and raised directly.
void wsActivateWindow(Display* dpy, Window window) {
  switch (wmKind) {
    case wsWmNetWM:
    case wsWmKDE: {
      XEvent ev = ClientMessage32(window, XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False));
      XSendEvent(dpy, RootWindow(dpy, DefaultScreen(dpy)), False, SubstructureRedirectMask, &ev);
      break;
    }
    case wsWmIceWM:
      XUnmapWindow(dpy, window);
      XMapWindow(dpy, window);
      break;
    default:
      XMapRaised(dpy, window);
      XRaiseWindow(dpy, window);
      break;
  }
}

// Merges the icon into the window's existing WM hints, so input and state hints survive, or starts
// from zeroed hints when there are none. The same pixmap and mask ids are also written to
// KWM_WIN_ICON.
void wsSetIcon(Display* dpy, Window window, Pixmap icon, Pixmap mask) {
  XWMHints empty;
  memset(&empty, 0, sizeof empty);
  XWMHints* present = XGetWMHints(dpy, window);
  XWMHints hints = present ? *present : empty;
  if (present) XFree(present);
  hints.icon_pixmap = icon;
  hints.icon_mask = mask;
  hints.flags |= IconPixmapHint | IconMaskHint;
  XSetWMHints(dpy, window, &hints);

  Atom kwmIcon = XInternAtom(dpy, "KWM_WIN_ICON", False);
  long data[2] = {static_cast<long>(icon), static_cast<long>(mask)};
  XChangeProperty(dpy, window, kwmIcon, kwmIcon, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(data), 2);
}

// Resets switched, then tries every listed mode whose size matches, setting switched only when a
// switch succeeds. Mode switching is locked at the end, even when no mode matched.
void wsSwitchVideoMode(int32_t width, int32_t height) {
  if (!wsVideoModes.available) return;
  wsVideoModes.switched = 0;
  for (int32_t i = 0; i < wsVideoModes.count; i++) {
    XF86VidModeModeInfo* mode = wsVideoModes.modes[i];
    if (mode->hdisplay != width || mode->vdisplay != height) continue;
    if (XF86VidModeSwitchToMode(display, screen, mode)) {
      XF86VidModeSetViewPort(display, screen, 0, 0);
      wsVideoModes.switched = 1;
    }
    XFlush(display);
  }
  XF86VidModeLockModeSwitch(display, screen, True);
}

// Goes back to the size of the mode that was current at display set-up, but only after a switch.
// Because this reuses wsSwitchVideoMode, switched is set again when that succeeds.
void wsRestoreVideoMode() {
  if (!wsVideoModes.switched) return;
  wsSwitchVideoMode(wsVideoModes.currentMode.hdisplay, wsVideoModes.currentMode.vdisplay);
}
