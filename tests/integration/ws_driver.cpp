// Stands in for the window layer's display set-up and drives the display-state operations from the
// command line, so integration tests can run them against real X servers and window managers.
//
//   ws_driver detect                 window-manager detection, prints "kind N"
//   ws_driver ontop KIND ON          on-top request for a fresh window, then holds
//   ws_driver activate KIND          activation of a fresh window, then holds
//   ws_driver icon                   icon hints on a fresh window, then holds
//   ws_driver modes W H              mode list, switch to W x H, restore
//   ws_driver current                the server's current mode
//   ws_driver spam NAME MS           test client: keeps setting property NAME on the next new
//                                    top-level window for MS milliseconds
//
// KIND "detect" runs the detection first. Holding prints "ready" and waits until a file "done"
// appears in the working directory (at most 20 s). The log goes to "debug.log" in the working
// directory.

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dprintf.h"
#include "wsdisplay.h"

namespace {

using Clock = std::chrono::steady_clock;

int ElapsedMs(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The parts of the window layer's display set-up that the operations rely on.
void OpenDisplay() {
  display = XOpenDisplay(nullptr);
  if (!display) {
    fprintf(stderr, "cannot open display\n");
    exit(1);
  }
  const char* name = DisplayString(display);
  if (name && name[0] != ':') isLocal = 0;
  int eventBase, errorBase;
  if (XF86VidModeQueryExtension(display, &eventBase, &errorBase)) {
    int count = 0;
    XF86VidModeGetAllModeLines(display, DefaultScreen(display), &count, &wsVideoModes.modes);
    wsVideoModes.count = count;
    int dotClock = 0;
    XF86VidModeGetModeLine(display, DefaultScreen(display), &dotClock, &wsVideoModes.currentMode);
    wsVideoModes.currentDotClock = dotClock;
    desktopWidth = wsVideoModes.currentMode.hdisplay;
    desktopHeight = wsVideoModes.currentMode.vdisplay;
    wsVideoModes.available = 1;
  }
  XSynchronize(display, True);
  screen = DefaultScreen(display);
  root = RootWindow(display, screen);
  if (desktopWidth == 0) desktopWidth = DisplayWidth(display, screen);
  if (desktopHeight == 0) desktopHeight = DisplayHeight(display, screen);
}

void SetKind(const char* kind) {
  wmKind = strcmp(kind, "detect") == 0 ? wsDetectWindowManager() : static_cast<wsWmKind>(atoi(kind));
  printf("kind %d\n", wmKind);
}

// A managed top-level window; waits (briefly) until it is mapped when a manager runs.
Window MakeWindow() {
  Window w = XCreateSimpleWindow(display, root, 10, 10, 200, 150, 0, 0, 0xffffff);
  XStoreName(display, w, "ws-driver");
  XSelectInput(display, w, StructureNotifyMask);
  XMapWindow(display, w);
  Clock::time_point start = Clock::now();
  while (ElapsedMs(start) < 5000) {
    XEvent ev;
    if (XCheckTypedWindowEvent(display, w, MapNotify, &ev)) break;
    usleep(5000);
  }
  return w;
}

void Hold() {
  printf("ready\n");
  fflush(stdout);
  Clock::time_point start = Clock::now();
  while (access("done", F_OK) != 0 && ElapsedMs(start) < 20000) {
    XEvent ev;
    while (XPending(display)) XNextEvent(display, &ev);
    usleep(10000);
  }
}

int OnTop(const char* kind, int on) {
  SetKind(kind);
  Window w = MakeWindow();
  wsRequestOnTop(display, w, on);
  XSync(display, False);
  printf("window 0x%lx\n", w);
  Hold();
  return 0;
}

int Activate(const char* kind) {
  SetKind(kind);
  Window w = MakeWindow();
  wsActivateWindow(display, w);
  XSync(display, False);
  printf("window 0x%lx\n", w);
  Hold();
  return 0;
}

int Icon() {
  Window w = MakeWindow();
  // Hints already present must survive beside the icon.
  XWMHints hints = {};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(display, w, &hints);
  Pixmap icon = XCreatePixmap(display, w, 16, 16, DefaultDepth(display, screen));
  Pixmap mask = XCreatePixmap(display, w, 16, 16, 1);
  wsSetIcon(display, w, icon, mask);
  XSync(display, False);
  XWMHints* back = XGetWMHints(display, w);
  printf("window 0x%lx\nicon 0x%lx\nmask 0x%lx\n", w, icon, mask);
  if (back) {
    printf("hints flags 0x%lx pixmap 0x%lx mask 0x%lx input %d\n", back->flags, back->icon_pixmap,
           back->icon_mask, back->input);
    XFree(back);
  }
  Hold();
  return 0;
}

void PrintCurrentMode(const char* label) {
  int dotClock = 0;
  XF86VidModeModeLine line = {};
  XF86VidModeGetModeLine(display, screen, &dotClock, &line);
  int x = -1, y = -1;
  XF86VidModeGetViewPort(display, screen, &x, &y);
  printf("%s %dx%d clock %d viewport %d,%d switched %d\n", label, line.hdisplay, line.vdisplay,
         dotClock, x, y, wsVideoModes.switched);
}

int Modes(int width, int height) {
  if (wsVideoModes.available) PrintCurrentMode("current");
  printf("available %d count %d desktop %dx%d\n", wsVideoModes.available, wsVideoModes.count,
         desktopWidth, desktopHeight);
  for (int i = 0; i < wsVideoModes.count; i++) {
    printf("mode %dx%d clock %d\n", wsVideoModes.modes[i]->hdisplay,
           wsVideoModes.modes[i]->vdisplay, wsVideoModes.modes[i]->dotclock);
  }
  wsSwitchVideoMode(width, height);
  if (wsVideoModes.available) PrintCurrentMode("after-switch");
  else printf("after-switch switched %d\n", wsVideoModes.switched);
  wsRestoreVideoMode();
  if (wsVideoModes.available) PrintCurrentMode("after-restore");
  return 0;
}

// Marks the window while holding the server, once the prober's event selection is in place, so
// the prober is frozen before it can finish its polls.
bool MarkUnderGrab(Window target, Atom atom) {
  const unsigned char value[] = "1";
  for (int i = 0; i < 2000; i++) {
    XGrabServer(display);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, target, &a)) {
      XUngrabServer(display);
      XSync(display, False);
      return false;  // gone already
    }
    bool selected = (a.all_event_masks & PropertyChangeMask) != 0;
    if (selected) XChangeProperty(display, target, atom, XA_STRING, 8, PropModeReplace, value, 1);
    XUngrabServer(display);
    XSync(display, False);
    if (selected) return true;
  }
  return false;
}

int Spam(const char* name, int ms) {
  XSynchronize(display, False);
  XSetErrorHandler(IgnoreXError);
  XSelectInput(display, root, SubstructureNotifyMask);
  Atom atom = XInternAtom(display, name, False);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);
  Clock::time_point start = Clock::now();
  Window target = 0;
  while (!target && ElapsedMs(start) < 20000) {
    if (!XPending(display)) {
      pollfd p = {ConnectionNumber(display), POLLIN, 0};
      poll(&p, 1, 100);
      continue;
    }
    XEvent ev;
    XNextEvent(display, &ev);
    if (ev.type == CreateNotify && ev.xcreatewindow.parent == root) target = ev.xcreatewindow.window;
  }
  if (!target) return 1;
  bool marked = MarkUnderGrab(target, atom);
  printf("marked %d\n", marked);
  const unsigned char value[] = "1";
  Clock::time_point spamStart = Clock::now();
  while (ElapsedMs(spamStart) < ms) {
    XChangeProperty(display, target, atom, XA_STRING, 8, PropModeReplace, value, 1);
    XFlush(display);
  }
  XSync(display, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 2) {
    fprintf(stderr, "usage: ws_driver detect|ontop|activate|icon|modes|spam ...\n");
    return 2;
  }
  dprintfSetFile("debug.log");
  OpenDisplay();
  std::string cmd = argv[1];
  if (cmd == "detect") {
    SetKind("detect");
    return 0;
  }
  if (cmd == "ontop" && argc == 4) return OnTop(argv[2], atoi(argv[3]));
  if (cmd == "activate" && argc == 3) return Activate(argv[2]);
  if (cmd == "icon") return Icon();
  if (cmd == "current") {
    PrintCurrentMode("current");
    return 0;
  }
  if (cmd == "modes" && argc == 4) return Modes(atoi(argv[2]), atoi(argv[3]));
  if (cmd == "spam" && argc == 4) return Spam(argv[2], atoi(argv[3]));
  fprintf(stderr, "bad arguments\n");
  return 2;
}
