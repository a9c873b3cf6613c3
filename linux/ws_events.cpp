// The window layer's event side: the dispatcher with its state and mouse codes, the event loops
// and the X error handlers.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dprintf.h"
#include "ws_window.h"

namespace {
void Notify(wsWindow* win, int32_t code) {
  // The code is stored before the callback, because wmOnWindowEvent reads it from the window
  // instead of from its arguments.
  win->stateCode = code;
  if (win->onStateChange) win->onStateChange(display, win->xid);
}

void OnClientMessage(wsWindow* win, const XClientMessageEvent& e) {
  if (e.message_type != win->atomProtocols) return;
  // The first data word carries the protocol atom being delivered.
  Atom what = static_cast<Atom>(e.data.l[0]);
  if (what == win->atomDeleteWindow) {
    Notify(win, wsStateCloseRequest);
  } else if (what == win->atomTakeFocus) {
    // Treated like a FocusIn, so a following FocusIn event is not reported twice.
    win->focus = 2;
    Notify(win, wsStateFocusIn);
  } else if (what == win->atomWindowRole) {
    dprintf("[ws] rolled.\n");
  }
}

void OnVisibility(wsWindow* win, int state) {
  struct Row {
    int state;
    int32_t visibility, code;
  };
  // Each X visibility state is paired with the value stored in win->visibility and the code passed
  // to the callback.
  static const Row kRows[] = {{VisibilityUnobscured, 3, wsStateUnobscured},
                              {VisibilityPartiallyObscured, 5, wsStatePartiallyObscured},
                              {VisibilityFullyObscured, 4, wsStateFullyObscured}};
  for (const Row& row : kRows) {
    if (row.state != state) continue;
    win->visibility = row.visibility;
    Notify(win, row.code);
  }
}

void OnConfigure(wsWindow* win, const XConfigureEvent& e) {
  int x = 0, y = 0;
  Window child = 0;
  // The position is taken relative to the root window because the event's own coordinates can be
  // relative to a window-manager frame.
  XTranslateCoordinates(display, win->xid, root, 0, 0, &x, &y, &child);
  if (x != win->x || y != win->y || e.width != win->width || e.height != win->height) {
    win->x = x;
    win->y = y;
    win->width = e.width;
    win->height = e.height;
    // The callback fires only when position or size actually changed.
    if (win->onMoveResize) win->onMoveResize(win->x, win->y, win->width, win->height);
  }
  // Cleared on every configure. A negative event y marks the window shaded and notifies.
  win->shaded = 0;
  if (e.y < 0) {
    win->shaded = 6;
    Notify(win, wsStateShaded);
  }
}

void OnProperty(const XPropertyEvent& e) {
  struct Prefix {
    const char* text;
    wsWmKind kind;
  };
  static const Prefix kPrefixes[] = {{"_ICEWM_TRAY", wsWmIceWM}, {"_KDE_", wsWmKDE}, {"KWM_WIN_DESKTOP", wsWmWindowMaker}};
  char* name = XGetAtomName(display, e.atom);
  if (!name) return;
  for (const Prefix& p : kPrefixes) {
    // The first matching prefix sets wmKind. Properties matching none leave it unchanged.
    if (std::strncmp(name, p.text, std::strlen(p.text)) == 0) {
      wmKind = p.kind;
      break;
    }
  }
  XFree(name);
}

void OnMouse(wsWindow* win, int32_t code, int x, int y, int rootX, int rootY) {
  if (win->onMouse) win->onMouse(code, x, y, rootX, rootY);
}

// Index of a keysym in wsKeyState, -1 for keysyms that are not recorded.
int KeyStateIndex(KeySym keysym) {
  // Latin-1 keysyms index directly. Others with a nonzero second byte map to 256 plus their low
  // byte, so 0xFF1B becomes 283. Keysyms that differ only in the high byte share a slot.
  if (keysym < 256) return static_cast<int>(keysym);
  if ((keysym >> 8) & 0xFF) return 256 + static_cast<int>(keysym & 0xFF);
  return -1;
}

void OnKey(wsWindow* win, XKeyEvent& e, int32_t pressed) {
  // The modifier flags reflect the state before this key event, as X reports it.
  win->altDown = (e.state & Mod1Mask) ? 1 : 0;
  win->numLockOn = (e.state & Mod2Mask) ? 1 : 0;
  win->controlDown = (e.state & ControlMask) ? 1 : 0;
  win->shiftDown = (e.state & ShiftMask) ? 1 : 0;
  win->capsLockOn = (e.state & LockMask) ? 1 : 0;
  char text[100];
  KeySym keysym = NoSymbol;
  // Only the keysym is used. The translated text is discarded.
  XLookupString(&e, text, sizeof text, &keysym, nullptr);
  int index = KeyStateIndex(keysym);
  if (index >= 0) wsKeyState[index] = pressed;
  if (win->onKey) win->onKey(static_cast<int32_t>(e.keycode), pressed);
}

void Handle(wsWindow* win, XEvent* event) {
  switch (event->type) {
    case ClientMessage: OnClientMessage(win, event->xclient); break;
    case MapNotify:
      win->mapped = 1;
      Notify(win, wsStateMapped);
      break;
    case UnmapNotify:
      win->mapped = 0;
      Notify(win, wsStateUnmapped);
      break;
    case FocusIn:
      // Repeated focus events of the same kind produce no second notification.
      if (win->focus == 2) break;
      win->focus = 2;
      Notify(win, wsStateFocusIn);
      break;
    case FocusOut:
      if (win->focus == 0) break;
      win->focus = 0;
      Notify(win, wsStateFocusOut);
      break;
    case VisibilityNotify: OnVisibility(win, event->xvisibility.state); break;
    case Expose:
      win->stateCode = wsStateExpose;
      // Only the last Expose of a series, the one with count 0, calls the callback. The state code
      // is set for every one.
      if (event->xexpose.count == 0 && win->onStateChange) win->onStateChange(display, win->xid);
      break;
    case ConfigureNotify: OnConfigure(win, event->xconfigure); break;
    case PropertyNotify: OnProperty(event->xproperty); break;
    case ButtonPress: {
      const XButtonEvent& b = event->xbutton;
      OnMouse(win, static_cast<int32_t>(b.button), b.x, b.y, b.x_root, b.y_root);
      break;
    }
    case ButtonRelease: {
      const XButtonEvent& b = event->xbutton;
      OnMouse(win, 128 + static_cast<int32_t>(b.button), b.x, b.y, b.x_root, b.y_root);
      break;
    }
    case MotionNotify: {
      const XMotionEvent& m = event->xmotion;
      OnMouse(win, wsMouseMotion, m.x, m.y, m.x_root, m.y_root);
      break;
    }
    case EnterNotify:
    case LeaveNotify: {
      const XCrossingEvent& c = event->xcrossing;
      OnMouse(win, event->type == EnterNotify ? wsMouseEnter : wsMouseLeave, c.x, c.y, c.x_root, c.y_root);
      break;
    }
    case KeyPress: OnKey(win, event->xkey, 1); break;
    case KeyRelease: OnKey(win, event->xkey, 0); break;
    default: break;
  }
}
}  // namespace

int32_t wsDispatchEvent(Display*, XEvent* event, void*) {
  int32_t index = wsFindWindow(event->xany.window);
  // Events for windows not in the list are dropped. The return value is 1 once the event loop has
  // been stopped, else 0.
  if (index < 0) return wsEventLoopRunning == 0 ? 1 : 0;
  wsWindow* win = wsWindowList.windows[index];
  // Reset so a callback reached without a Notify sees 0 rather than a stale code.
  win->stateCode = 0;
  Handle(win, event);
  XFlush(display);
  // Each dispatched event ends with a flush and a synchronous round trip to the server.
  XSync(display, False);
  return wsEventLoopRunning == 0 ? 1 : 0;
}

void wsProcessEvents() {
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    wsDispatchEvent(display, &event, nullptr);
  }
}

void wsEventLoop() {
  XSynchronize(display, False);
  XLockDisplay(display);
  int delayMs = 0;
  while (wsEventLoopRunning) {
    bool handled = false;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      wsDispatchEvent(display, &event, nullptr);
      handled = true;
    }
    // While idle the wait grows by 20 ms per pass up to 200 ms. Any handled event resets it to 0.
    delayMs = handled ? 0 : std::min(delayMs + 20, 200);
    usleep(static_cast<useconds_t>(delayMs) * 1000);
  }
  XUnlockDisplay(display);
}

void wsStopEventLoop() {
  wsEventLoopRunning = 0;
  // The first registered window, if any, is resized to 32x32 after the flag is cleared.
  if (wsWindowList.count > 0 && wsWindowList.windows[0]) wsResizeWindow(wsWindowList.windows[0], 32, 32);
}

int wsOnXError(Display* dpy, XErrorEvent* error) {
  char text[128];
  XGetErrorText(dpy, error->error_code, text, sizeof text);
  std::fprintf(stderr, "[ws] Error in display.\n");
  std::fprintf(stderr, "[ws]  Error code: %d ( %s )\n", error->error_code, text);
  std::fprintf(stderr, "[ws]  Request code: %d\n", error->request_code);
  std::fprintf(stderr, "[ws]  Minor code: %d\n", error->minor_code);
  // The program ends with status 0 after any protocol error.
  std::exit(0);
}

int wsOnXIOError(Display*) {
  dprintf("[ws] io error in display.\n");
  // An I/O error on the display also ends the program with status 0.
  std::exit(0);
}
