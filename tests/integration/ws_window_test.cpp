// The X11 window layer on real Xvfb servers: display set-up, the GL window with its hints, the
// dispatcher's state codes, mouse codes and callbacks, and the depth checks.
#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dprintf.h"
#include "glx_loader.h"
#include "ws_window.h"
#include "x_harness.h"

namespace {
// One Xvfb server for the whole WsWindow suite: started once in SetUpTestSuite, stopped in
// TearDownTestSuite, so every test works on the same display and the window layer's process-wide
// state.
XServer server;
// The window layer's debug log for the suite; tests search it for exact messages, so it must be
// set before wsOpenDisplay writes its set-up lines.
std::string logPath;

// Records every callback's arguments in call order, so a test can compare the whole sequence at
// once; SetUp resets it before each test.
struct Calls {
  std::vector<int32_t> states;
  std::vector<std::vector<int32_t>> moves;
  std::vector<std::vector<int32_t>> mouse;
  std::vector<std::vector<int32_t>> keys;
} calls;

// The state callback receives only the display and window, so OnState reads the code from the
// fixture's window through this pointer; SetUp points it at win_.
wsWindow* current = nullptr;
void OnState(Display*, Window) { calls.states.push_back(current->stateCode); }
void OnMove(int32_t x, int32_t y, int32_t w, int32_t h) { calls.moves.push_back({x, y, w, h}); }
void OnMouse(int32_t code, int32_t x, int32_t y, int32_t rx, int32_t ry) { calls.mouse.push_back({code, x, y, rx, ry}); }
void OnKey(int32_t code, int32_t pressed) { calls.keys.push_back({code, pressed}); }

// xprop output with trailing newlines removed, so it can be compared with a literal line.
std::string Prop(Window w, const char* name) {
  std::string text = XpropWindow(server, w, name);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

class WsWindow : public ::testing::Test {
 protected:
  // Starts a 1024x768 depth-24 server and hands a fresh connection to wsOpenDisplay; the layer
  // keeps it in its global display, which the tests then use directly.
  static void SetUpTestSuite() {
    ASSERT_TRUE(StartXvfb(server, "1024x768x24")) << server.error;
    logPath = MakeTestDir("ws_window") + "/debug.log";
    dprintfSetFile(logPath.c_str());
    Display* dpy = XOpenDisplay(server.display.c_str());
    ASSERT_NE(dpy, nullptr);
    wsOpenDisplay(dpy);
  }
  static void TearDownTestSuite() { StopXServer(server); }

  // Clears callbacks, the window list and the window record so no test sees another's windows or
  // calls.
  void SetUp() override {
    calls = Calls();
    wsWindowList = wsWindowListRecord();  // the list holds five windows in a run; each test starts afresh
    win_ = wsWindow();
    current = &win_;
  }
  // Tests that destroy the window themselves zero xid or reset win_, so it is not destroyed twice.
  void TearDown() override {
    if (win_.xid) wsDestroyWindow(&win_);
  }
  // Callbacks are installed only after creation, so nothing the creation itself triggers is
  // recorded.
  void Create(int32_t x, int32_t y, int32_t input = 7, int32_t style = 1) {
    ASSERT_EQ(wsCreateGLWindow(&win_, x, y, 640, 480, 0, input, style, "ws test"), 0);
    win_.onStateChange = OnState;
    win_.onMoveResize = OnMove;
    win_.onMouse = OnMouse;
    win_.onKey = OnKey;
  }
  // A zeroed event aimed at the fixture's window; fields a test does not set stay zero.
  XEvent Event(int type) {
    XEvent e = {};
    e.type = type;
    e.xany.window = win_.xid;
    e.xany.display = display;
    return e;
  }
  // Calls the dispatcher directly with a synthetic event instead of going through the server's
  // queue, so each test controls exactly what arrives.
  void Dispatch(XEvent e) { wsDispatchEvent(display, &e, nullptr); }
  wsWindow win_ = {};
};
}  // namespace

// The name from StartXvfb makes the layer treat the display as local, and the size comes from the
// screen because the video-mode extension is absent.
TEST_F(WsWindow, DisplaySetUpReadsTheLocalScreen) {
  EXPECT_EQ(isLocal, 1);
  EXPECT_EQ(desktopWidth, 1024);
  EXPECT_EQ(desktopHeight, 768);
  EXPECT_EQ(wsVideoModes.available, 0);  // Xvfb has no video-mode extension
  EXPECT_EQ(depth, 32);                   // depth 24 stored in 32-bit pixels
  EXPECT_EQ(redMask, 0xff0000u);
  std::string log = ReadWholeFile(logPath);
  EXPECT_NE(log.find("[ws] Display name: " + server.display + " => LOCAL display.\n"), std::string::npos) << log;
  // One search checks both the text and the order: depth, size and the three masks, then the
  // missing extension, then the GL library name.
  EXPECT_NE(log.find("[ws] Screen depth: 32\n[ws]  size: 1024x768\n[ws]  red mask: 0xff0000\n"
                     "[ws]  green mask: 0xff00\n[ws]  blue mask: 0xff\n"
                     "[ws] xf86VidMode extension is not available\n[glx] libname: libGL.so"),
            std::string::npos)
      << log;
}

// Centred (-1) gives (1024-640)/2 = 192 and (768-480)/2 = 144; far edge (-2) gives one pixel less
// than the free space: 1024-640-1 = 383 and 768-480-1 = 287.
TEST_F(WsWindow, CentredAndEdgePlacement) {
  Create(-1, -1);
  EXPECT_EQ(win_.x, 192);
  EXPECT_EQ(win_.y, 144);
  EXPECT_EQ(win_.savedX, 192);
  wsDestroyWindow(&win_);
  // A fresh record, so the second creation starts from zeroed fields and TearDown sees only the
  // new window.
  win_ = wsWindow();
  Create(-2, -2);
  EXPECT_EQ(win_.x, 383);
  EXPECT_EQ(win_.y, 287);
}

// Pins the exact attribute mask, event mask and size-hint flags that creation stores, plus the
// properties written on the server.
TEST_F(WsWindow, CreationWritesHintsAndADirectContext) {
  Create(-1, -1);
  EXPECT_EQ(win_.attributeMask, 0x6A0Fu);
  EXPECT_EQ(win_.setAttributes.event_mask, 0x63803F | PointerMotionMask);
  EXPECT_EQ(win_.decorated, 1);
  EXPECT_EQ(win_.cursor, 0u);  // input bit 0: the cursor stays visible
  EXPECT_EQ(win_.sizeHints.flags, 0x24C);
  EXPECT_TRUE(wsIsDirect(&win_));
  EXPECT_GE(wsFindWindow(win_.xid), 0);
  EXPECT_EQ(Prop(win_.xid, "WM_CLASS"), "WM_CLASS(STRING) = \"ws test\", \"kestrel!dunhollow\"");
  EXPECT_EQ(Prop(win_.xid, "WM_NAME"), "WM_NAME(STRING) = \"ws test\"");
  EXPECT_EQ(Prop(win_.xid, "WM_ICON_NAME"), "WM_ICON_NAME(STRING) = \"ws test\"");
  EXPECT_EQ(Prop(win_.xid, "_MOTIF_WM_HINTS"), "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x3e, 0x1, 0x0, 0x0");
  EXPECT_EQ(Prop(win_.xid, "WM_PROTOCOLS"),
            "WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW, WM_TAKE_FOCUS, WM_WINDOW_ROLE");
  // The window is named as its own client leader.
  char leader[64];
  std::snprintf(leader, sizeof leader, "WM_CLIENT_LEADER(WINDOW): window id # 0x%lx", win_.xid);
  EXPECT_EQ(Prop(win_.xid, "WM_CLIENT_LEADER"), leader);
  std::string log = ReadWholeFile(logPath);
  EXPECT_NE(log.find("[ws] window is created. ( ws test ).\n"), std::string::npos);
}

// Input 6 clears bit 0, so a cursor is created; style 0x20 makes the window override-redirect and
// undecorated, with zeros in the Motif hints.
TEST_F(WsWindow, FullscreenStyleIsUndecoratedOverrideRedirectWithoutCursor) {
  Create(0, 0, 6, 0x20);
  EXPECT_EQ(win_.setAttributes.override_redirect, True);
  EXPECT_NE(win_.cursor, 0u);
  EXPECT_EQ(win_.decorated, 0);
  EXPECT_EQ(Prop(win_.xid, "_MOTIF_WM_HINTS"), "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x0, 0x0, 0x0, 0x0");
  wsDestroyWindow(&win_);
  EXPECT_EQ(win_.cursor, 0u);
  EXPECT_EQ(wsFindWindow(win_.xid), -1);
  // Already destroyed here; zeroing xid keeps TearDown from destroying it again.
  win_.xid = 0;
}

// A second FocusIn or FocusOut with no change in between calls nothing: focus 2 gives code 32
// once, focus 0 gives 64 once.
TEST_F(WsWindow, FocusChangesAreReportedOncePerChange) {
  Create(-1, -1);
  Dispatch(Event(FocusIn));
  Dispatch(Event(FocusIn));
  EXPECT_EQ(calls.states, std::vector<int32_t>({32}));
  EXPECT_EQ(win_.focus, 2);
  Dispatch(Event(FocusOut));
  Dispatch(Event(FocusOut));
  EXPECT_EQ(calls.states, std::vector<int32_t>({32, 64}));
  EXPECT_EQ(win_.focus, 0);
}

// stateCode is set on every Expose, but the callback runs only at count 0, the last event of the
// series.
TEST_F(WsWindow, ExposeSeriesCallsOnceAtTheLastEvent) {
  Create(-1, -1);
  for (int count : {2, 1, 0}) {
    XEvent e = Event(Expose);
    e.xexpose.count = count;
    Dispatch(e);
    EXPECT_EQ(win_.stateCode, 128);
  }
  EXPECT_EQ(calls.states, std::vector<int32_t>({128}));
}

// The detail is read only for VisibilityNotify; after the series, visibility holds the last state
// (4) and mapped is cleared by the UnmapNotify.
TEST_F(WsWindow, StateEventsCarryTheirCodes) {
  Create(-1, -1);
  struct Case {
    int type;
    int detail;
    int32_t code;
  };
  const Case cases[] = {{MapNotify, 0, 8},
                        {UnmapNotify, 0, 16},
                        {VisibilityNotify, VisibilityUnobscured, 1},
                        {VisibilityNotify, VisibilityPartiallyObscured, 2},
                        {VisibilityNotify, VisibilityFullyObscured, 4}};
  std::vector<int32_t> expected;
  for (const Case& c : cases) {
    XEvent e = Event(c.type);
    e.xvisibility.state = c.detail;
    Dispatch(e);
    expected.push_back(c.code);
  }
  EXPECT_EQ(calls.states, expected);
  EXPECT_EQ(win_.visibility, 4);
  EXPECT_EQ(win_.mapped, 0);
}

// Delete gives 512; take-focus gives 32 and sets focus 2; window-role only logs; a message of
// another type does nothing.
TEST_F(WsWindow, ProtocolMessages) {
  Create(-1, -1);
  XEvent e = Event(ClientMessage);
  e.xclient.message_type = win_.atomProtocols;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(win_.atomDeleteWindow);
  Dispatch(e);
  e.xclient.data.l[0] = static_cast<long>(win_.atomTakeFocus);
  Dispatch(e);
  e.xclient.data.l[0] = static_cast<long>(win_.atomWindowRole);
  Dispatch(e);
  e.xclient.message_type = XA_STRING;  // another type: ignored
  e.xclient.data.l[0] = static_cast<long>(win_.atomDeleteWindow);
  Dispatch(e);
  EXPECT_EQ(calls.states, std::vector<int32_t>({512, 32}));
  EXPECT_EQ(win_.focus, 2);
  EXPECT_NE(ReadWholeFile(logPath).find("[ws] rolled.\n"), std::string::npos);
}

// An event matching the stored 640x480 size and y 50 is silent; a width change is reported with
// the stored position 100,50, and y -5 above the top edge sets shaded to 6 and reports 256.
TEST_F(WsWindow, ConfigureReportsChangesAndAboveTheTopEdge) {
  Create(100, 50, 7, 1 | wsStyleMapped);
  XEvent e = Event(ConfigureNotify);
  e.xconfigure.width = 640;
  e.xconfigure.height = 480;
  e.xconfigure.y = 50;
  Dispatch(e);  // geometry as stored: nothing to report
  EXPECT_TRUE(calls.moves.empty());
  EXPECT_TRUE(calls.states.empty());
  e.xconfigure.width = 320;
  e.xconfigure.y = -5;
  Dispatch(e);
  ASSERT_EQ(calls.moves.size(), 1u);
  EXPECT_EQ(calls.moves[0], std::vector<int32_t>({100, 50, 320, 480}));
  EXPECT_EQ(win_.shaded, 6);
  EXPECT_EQ(calls.states, std::vector<int32_t>({256}));
}

// Press passes the button number (3) and both coordinate pairs; release of the same button gives
// 131, that is 3 plus 128; motion, enter and leave give 255, 253 and 254.
TEST_F(WsWindow, MouseCodes) {
  Create(-1, -1);
  XEvent e = Event(ButtonPress);
  e.xbutton.button = 3;
  e.xbutton.x = 7;
  e.xbutton.y = 8;
  e.xbutton.x_root = 199;
  e.xbutton.y_root = 152;
  Dispatch(e);
  e.type = ButtonRelease;
  Dispatch(e);
  XEvent m = Event(MotionNotify);
  Dispatch(m);
  Dispatch(Event(EnterNotify));
  Dispatch(Event(LeaveNotify));
  ASSERT_EQ(calls.mouse.size(), 5u);
  EXPECT_EQ(calls.mouse[0], std::vector<int32_t>({3, 7, 8, 199, 152}));
  EXPECT_EQ(calls.mouse[1][0], 131);
  EXPECT_EQ(calls.mouse[2][0], 255);
  EXPECT_EQ(calls.mouse[3][0], 253);
  EXPECT_EQ(calls.mouse[4][0], 254);
}

// Shift and Mod1 in the state set shiftDown and altDown; the third dispatch, a release with no
// modifiers, clears every modifier flag.
TEST_F(WsWindow, KeyEventsRecordTheKeysymAndModifiers) {
  Create(-1, -1);
  XEvent e = Event(KeyPress);
  e.xkey.keycode = XKeysymToKeycode(display, 'a');
  e.xkey.state = ShiftMask | Mod1Mask;
  Dispatch(e);
  EXPECT_EQ(win_.shiftDown, 1);
  EXPECT_EQ(win_.altDown, 1);
  EXPECT_EQ(win_.controlDown, 0);
  KeySym sym = XLookupKeysym(&e.xkey, 1);  // what the lookup with Shift gives
  // Mirrors the key-state table's indexing: keysyms below 256 index directly, others use 256 plus
  // the low byte, so for example 0xffe1 lands at 256 + 0xe1 = 481.
  int index = sym < 256 ? static_cast<int>(sym) : 256 + static_cast<int>(sym & 0xFF);
  EXPECT_EQ(wsKeyState[index], 1);
  e.type = KeyRelease;  // same modifiers, so the lookup gives the same keysym
  Dispatch(e);
  EXPECT_EQ(wsKeyState[index], 0);
  e.xkey.state = 0;
  Dispatch(e);
  EXPECT_EQ(win_.shiftDown + win_.altDown + win_.controlDown + win_.numLockOn + win_.capsLockOn, 0);
  ASSERT_EQ(calls.keys.size(), 3u);
  EXPECT_EQ(calls.keys[0][1], 1);
  EXPECT_EQ(calls.keys[1][1], 0);
}

// Each property name's prefix switches wmKind; it is global, so the test restores it, and no state
// callback runs.
TEST_F(WsWindow, PropertyNamesUpdateTheManagerKind) {
  Create(-1, -1);
  wsWmKind saved = wmKind;
  XEvent e = Event(PropertyNotify);
  e.xproperty.atom = XInternAtom(display, "_KDE_NET_WM_SOMETHING", False);
  Dispatch(e);
  EXPECT_EQ(wmKind, wsWmKDE);
  e.xproperty.atom = XInternAtom(display, "_ICEWM_TRAY", False);
  Dispatch(e);
  EXPECT_EQ(wmKind, wsWmIceWM);
  e.xproperty.atom = XInternAtom(display, "KWM_WIN_DESKTOP", False);
  Dispatch(e);
  EXPECT_EQ(wmKind, wsWmWindowMaker);
  wmKind = saved;
  EXPECT_TRUE(calls.states.empty());
}

// A window id not in the list is ignored: the sentinel stateCode 77 stays and no callback runs.
TEST_F(WsWindow, EventsOfUnlistedWindowsAreIgnored) {
  Create(-1, -1);
  XEvent e = Event(MapNotify);
  e.xany.window = win_.xid + 1000;
  win_.stateCode = 77;
  Dispatch(e);
  EXPECT_EQ(win_.stateCode, 77);
  EXPECT_TRUE(calls.states.empty());
}

// Reads the map state back from the server instead of trusting the window record.
TEST_F(WsWindow, ShowMapsRaisedAndHideUnmaps) {
  Create(-1, -1);
  wsShowWindow(&win_, wsShowRaised);
  XWindowAttributes a;
  XGetWindowAttributes(display, win_.xid, &a);
  EXPECT_EQ(a.map_state, IsViewable);
  wsShowWindow(&win_, wsHide);
  XGetWindowAttributes(display, win_.xid, &a);
  EXPECT_EQ(a.map_state, IsUnmapped);
}

// ---- the operations nothing in the program calls

TEST_F(WsWindow, MoveWindowPlacesAgainstTheEdgesAndReports) {
  // Mode 1 places x -2 against the far edge with no extra pixel (1024-640 = 384) and centres y -1
  // (384-240 = 144); mode 0 takes -2,7 as given, and each move is reported.
  Create(-1, -1, 7, 1 | wsStyleMapped);
  wsMoveWindow(&win_, 1, -2, -1);
  EXPECT_EQ(win_.x, 1024 - 640);  // unlike creation, the far edge has no extra pixel
  EXPECT_EQ(win_.y, 384 - 240);
  EXPECT_EQ(win_.sizeHints.flags, 0x204);
  wsMoveWindow(&win_, 0, -2, 7);
  EXPECT_EQ(win_.x, -2);
  EXPECT_EQ(win_.y, 7);
  ASSERT_EQ(calls.moves.size(), 2u);
  EXPECT_EQ(calls.moves[1], std::vector<int32_t>({-2, 7, 640, 480}));
}

// With both fixed-size style bits, the new size becomes the minimum and the maximum, and the
// server window really takes the new width.
TEST_F(WsWindow, ResizeWritesHintsWithTheFixedSizesOfTheStyle) {
  Create(-1, -1, 7, 1 | wsStyleMinSize | wsStyleMaxSize | wsStyleMapped);
  wsResizeWindow(&win_, 320, 200);
  EXPECT_EQ(win_.sizeHints.flags, 0x20C | PMinSize | PMaxSize);
  EXPECT_EQ(win_.sizeHints.min_width, 320);
  EXPECT_EQ(win_.sizeHints.max_height, 200);
  ASSERT_EQ(calls.moves.size(), 1u);
  EXPECT_EQ(calls.moves[0][2], 320);
  XWindowAttributes a;
  XGetWindowAttributes(display, win_.xid, &a);
  EXPECT_EQ(a.width, 320);
}

// Fullscreen takes the whole 1024x768 desktop and clears the decoration hints while keeping the
// centred x 192; toggling back restores position, size and the decorated hints.
TEST_F(WsWindow, ToggleFullscreenTakesTheDesktopAndComesBack) {
  Create(-1, -1, 7, 1 | wsStyleMapped);
  wsToggleFullscreen(&win_);
  EXPECT_EQ(win_.fullscreen, 1);
  EXPECT_EQ(win_.width, 1024);
  EXPECT_EQ(win_.height, 768);
  EXPECT_EQ(win_.savedX, 192);
  EXPECT_EQ(Prop(win_.xid, "_MOTIF_WM_HINTS"), "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x0, 0x0, 0x0, 0x0");
  wsToggleFullscreen(&win_);
  EXPECT_EQ(win_.fullscreen, 0);
  EXPECT_EQ(win_.x, 192);
  EXPECT_EQ(win_.width, 640);
  EXPECT_EQ(Prop(win_.xid, "_MOTIF_WM_HINTS"), "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x3e, 0x1, 0x0, 0x0");
}

// The restore brings back the 600-second timeout in force before the disable; no DPMS line is
// logged because Xvfb lacks the extension.
TEST_F(WsWindow, ScreenSaverIsSwitchedOffAndBack) {
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  XSetScreenSaver(display, 600, 30, DefaultBlanking, DefaultExposures);
  wsDisableScreenSaver(display);
  XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
  EXPECT_EQ(timeout, 0);
  wsRestoreScreenSaver(display);
  XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
  EXPECT_EQ(timeout, 600);
  EXPECT_EQ(ReadWholeFile(logPath).find("DPMS"), std::string::npos);  // Xvfb has no DPMS
}

// Redraw goes through the state callback with 128; with no font the text-box width is 20; cursor
// mode 0 creates a cursor and mode 1 releases it; XSync has the server handle the last requests
// inside this test.
TEST_F(WsWindow, RedrawTextBoxCursorAndTheSmallOperations) {
  Create(-1, -1, 7, 1 | wsStyleMapped);
  wsRedrawWindow(&win_);
  EXPECT_EQ(calls.states, std::vector<int32_t>({128}));
  EXPECT_EQ(wsTextBoxWidth(&win_, "no font"), 20);
  wsDrawTextBox(&win_, 4, 4, "no font", 1, 2);
  wsSetCursor(&win_, 0);
  EXPECT_NE(win_.cursor, 0u);
  wsSetCursor(&win_, 1);
  EXPECT_EQ(win_.cursor, 0u);
  wsSetTitle(&win_, "renamed");
  EXPECT_EQ(Prop(win_.xid, "WM_NAME"), "WM_NAME(STRING) = \"renamed\"");
  wsSetBackground(&win_, 0x123456);
  wsIconifyWindow(win_.xid);
  EXPECT_EQ(wsReady(), 1);
  XSync(display, False);
}

// Stopping the loop shrinks the first listed window to 32x32 and clears the running flag, so
// wsEventLoop returns at once; the test then puts back the synchronous connection and the flag,
// since later tests share them.
TEST_F(WsWindow, StoppingTheEventLoopShrinksTheFirstWindow) {
  Create(-1, -1, 7, 1 | wsStyleMapped);
  wsStopEventLoop();
  EXPECT_EQ(win_.width, 32);
  EXPECT_EQ(win_.height, 32);
  XEvent e = Event(MapNotify);
  EXPECT_EQ(wsDispatchEvent(display, &e, nullptr), 1);
  wsEventLoop();  // returns at once: the flag is clear
  XSynchronize(display, True);
  wsEventLoopRunning = 1;
}

// ---- screens of other depths, each in a process of its own: the display state is process-wide.

namespace {
// Runs in the death-test child: it opens its own connection and log, prints the depth and
// optionally the creation result to stderr, then _Exit(42) ends it without running destructors or
// exit handlers.
[[noreturn]] void OpenAndReport(const std::string& name, bool createWindow, const std::string& log) {
  dprintfSetFile(log.c_str());
  Display* dpy = XOpenDisplay(name.c_str());
  // 91 is neither 42 nor 0, so a failed open never passes for either expected outcome.
  if (!dpy) std::_Exit(91);
  wsOpenDisplay(dpy);
  std::fprintf(stderr, "depth %d\n", depth);
  if (createWindow) {
    wsWindow w = {};
    int32_t result = wsCreateGLWindow(&w, 0, 0, 64, 64, 0, 7, 1, "depth");
    std::fprintf(stderr, "created %d\n", result);
  }
  std::_Exit(42);
}

// One screen to test; stderrPattern is a regular expression matched against the child's stderr,
// and depthMessage tells whether the log must contain the depth warning.
struct DepthCase {
  const char* screen;
  bool createWindow;
  int status;  // -1: created, or ended by the X error handler (status 0) when the visual's depth differs
  const char* stderrPattern;
  bool depthMessage;
};
}  // namespace

TEST(WsDepth, ScreensOfOtherDepths) {
  // 16 bits without a window reaches the end (42); 15 bits may report 15 or 16 and may end either
  // way; 8 bits is ended with status 0 and the log carries the warning.
  const DepthCase cases[] = {
      {"640x480x16", false, 42, "depth 16\n", false},
      {"640x480x15", true, -1, "depth 1[56]\n", false},
      {"640x480x8", true, 0, "depth 8\n", true},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.screen);
    XServer x;
    ASSERT_TRUE(StartXvfb(x, c.screen)) << x.error;
    std::string log = MakeTestDir("ws_depth") + "/debug.log";
    // The child must exit normally; a status of -1 accepts either 42 or 0.
    auto status = [&c](int s) {
      if (!WIFEXITED(s)) return false;
      return c.status >= 0 ? WEXITSTATUS(s) == c.status : (WEXITSTATUS(s) == 42 || WEXITSTATUS(s) == 0);
    };
    EXPECT_EXIT(OpenAndReport(x.display, c.createWindow, log), status, c.stderrPattern);
    // The child has ended by now, so its log is complete.
    bool said = ReadWholeFile(log).find("[ws] sorry, this color depth is not enough.\n") != std::string::npos;
    EXPECT_EQ(said, c.depthMessage);
    StopXServer(x);
  }
}

// In a child, a request on a window that does not exist reaches the layer's error handler, which
// writes four lines (request 8 is MapWindow) and ends the process with status 0; reaching
// _Exit(42) would mean no error was reported.
TEST(WsXError, ProtocolErrorWritesFourLinesAndEndsWithZero) {
  XServer x;
  ASSERT_TRUE(StartXvfb(x)) << x.error;
  auto provoke = [&x] {
    wsOpenDisplay(XOpenDisplay(x.display.c_str()));
    XMapWindow(display, 0x1fffffff);  // no such window: BadWindow at once, the connection is synchronous
    std::_Exit(42);
  };
  EXPECT_EXIT(provoke(), ::testing::ExitedWithCode(0),
              "\\[ws\\] Error in display.\n\\[ws\\]  Error code: 3 \\( BadWindow.*\\)\n"
              "\\[ws\\]  Request code: 8\n\\[ws\\]  Minor code: 0\n");
  StopXServer(x);
}
