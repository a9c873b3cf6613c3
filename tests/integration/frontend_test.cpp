// The Linux front end end to end: the setup dialog driven with xdotool, the GL window with real
// pixels, Escape and close requests, message boxes, the GL loader's fatal path and full screen with
// a video-mode switch on Xorg's dummy driver. The probe program stands in for the program body.
#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "x_harness.h"

namespace {
const char* const kDialogName = "Configuration ...";
const char* const kBoxName = "kestrel!dunhollow - \"nightwane\" ...";
const char* const kProbeTitle = "nightwane probe";

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// The first window of that exact name, 0 when none shows up in time. The bound is generous: a
// loaded machine can take many seconds to start a GTK program, and a window found returns at once.
// xdotool ends with an X error (BadWindow) when a window it has listed is destroyed before it asks
// about it, and the probe makes and destroys windows while it starts (the window-manager check, the
// toolkit's own): such a search is started again within the same bound. `trouble`, when given,
// receives what the searches printed.
unsigned long FindWindow(const XServer& x, const std::string& name, std::string* trouble = nullptr,
                         int timeoutMs = 60000) {
  std::string pattern = "^" + std::regex_replace(name, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "$";
  auto start = std::chrono::steady_clock::now();
  std::string said;
  for (int searches = 1;; ++searches) {
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ChildOptions options;
    options.timeoutMs = timeoutMs - static_cast<int>(waited.count());
    if (options.timeoutMs <= 0) break;
    ChildResult r = RunChild({"xdotool", "search", "--sync", "--onlyvisible", "--name", pattern}, x, options);
    std::string id = Trim(r.out).substr(0, Trim(r.out).find('\n'));
    if (r.status == 0 && !id.empty()) return std::stoul(id);
    std::string attempt = "xdotool search " + std::to_string(searches) + " for \"" + name + "\" on " + x.display +
                          ": status " + std::to_string(r.status) + (r.timedOut ? ", no window within its time" : "") +
                          "\n" + r.err;
    said += attempt;
    if (r.timedOut || r.err.find("X Error of failed request") == std::string::npos) break;
    // Said even when a later search succeeds, so that a log shows how often this happens.
    std::fprintf(stderr, "%s(searching again)\n", attempt.c_str());
    SleepMs(50);
  }
  if (trouble) *trouble = said;
  return 0;
}

struct ProbeRun {
  XServer* x = nullptr;
  std::string dir;
  RunningChild child;

  std::string search;  // what the last failed Find printed

  std::string Log() const { return ReadWholeFile(dir + "/debug.log"); }
  std::string Out() const { return ReadWholeFile(child.outPath); }
  // One of the probe's windows on `on`, 0 when it did not show up (then Why says why).
  unsigned long Find(const XServer& on, const std::string& name) {
    search.clear();
    return FindWindow(on, name, &search);
  }
  // What a failed wait for one of its windows prints: the search's own messages, whether the probe
  // still runs, what it printed and logged so far, and the state of the test's X server. A probe
  // that runs on is ended by the server's stop after the test, and then reports a lost connection.
  std::string Why() const {
    return search + "probe " + (ChildRunning(child) ? "still running" : "ended") + "; its output:\n" + Out() +
           "its errors:\n" + ReadWholeFile(child.errPath) + "its log:\n" + Log() + DescribeXServer(*x);
  }
  // Waits until standard output holds `text` or the probe has ended.
  bool WaitOut(const std::string& text, int timeoutMs = 20000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
      if (Out().find(text) != std::string::npos) return true;
      if (!ChildRunning(child)) return Out().find(text) != std::string::npos;
      SleepMs(50);
    }
    return false;
  }
};

ProbeRun StartProbe(XServer& x, const std::vector<std::string>& args, const std::string& tag) {
  ProbeRun run;
  run.x = &x;
  run.dir = MakeTestDir(tag);
  std::vector<std::string> argv = {FRONTEND_PROBE};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.cwd = run.dir;
  options.timeoutMs = 60000;
  run.child = SpawnChild(argv, x, options);
  return run;
}

void Keys(const XServer& x, unsigned long window, const std::vector<std::string>& keys) {
  if (window) RunChild({"xdotool", "windowfocus", "--sync", std::to_string(window)}, x);
  for (const std::string& k : keys) {
    RunChild({"xdotool", "key", k}, x);
    SleepMs(120);
  }
}

// What a window manager sends when the user closes the window.
void SendDeleteWindow(const XServer& x, unsigned long window) {
  Display* dpy = XOpenDisplay(x.display.c_str());
  ASSERT_NE(dpy, nullptr);
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, window, False, NoEventMask, &e);
  XCloseDisplay(dpy);
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

Geometry WindowGeometry(const XServer& x, unsigned long window) {
  Geometry g;
  Display* dpy = XOpenDisplay(x.display.c_str());
  if (!dpy) return g;
  XWindowAttributes a;
  if (XGetWindowAttributes(dpy, window, &a)) {
    Window child;
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &g.x, &g.y, &child);
    g.width = a.width;
    g.height = a.height;
  }
  XCloseDisplay(dpy);
  return g;
}

// "#RRGGBB" of one screen pixel, from a screenshot.
std::string PixelAt(const XServer& x, const std::string& png, int px, int py) {
  if (!Screenshot(x, png)) return "";
  char crop[64];
  std::snprintf(crop, sizeof crop, "1x1+%d+%d", px, py);
  ChildResult r = RunChild({"convert", png, "-crop", crop, "-depth", "8", "txt:-"}, x);
  std::smatch m;
  return std::regex_search(r.out, m, std::regex("#[0-9A-F]{6}")) ? m.str() : r.out;
}

bool PointerGrabbed(const XServer& x) {
  Display* dpy = XOpenDisplay(x.display.c_str());
  if (!dpy) return false;
  int r = XGrabPointer(dpy, DefaultRootWindow(dpy), False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (r == GrabSuccess) XUngrabPointer(dpy, CurrentTime);
  XCloseDisplay(dpy);
  return r == AlreadyGrabbed;
}

std::string ShotPath(const std::string& name) { return std::string(NW_BINARY_DIR) + "/frontend-" + name + ".png"; }

class Frontend : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartXvfb(x_, "1024x768x24")) << x_.error; }
  void TearDown() override {
    StopWindowManager(wm_);
    StopXServer(x_);
  }
  void StartManager(const std::string& name) { ASSERT_TRUE(StartWindowManager(wm_, x_, name)) << wm_.error; }
  XServer x_;
  WindowManager wm_;
};
}  // namespace

TEST_F(Frontend, DialogThenWindowed640x480WithRealPixelsAndEscape) {
  StartManager("openbox");
  ProbeRun run = StartProbe(x_, {"--clear", "1,0,0"}, "fe_windowed");
  unsigned long dialog = run.Find(x_, kDialogName);
  ASSERT_NE(dialog, 0u) << run.Why();
  SleepMs(300);
  Screenshot(x_, ShotPath("dialog"));
  // Fullscreen off: the windowed sizes that fit 1024x768, the current size preselected; two steps up.
  Keys(x_, dialog, {"alt+f", "alt+e", "Up", "Up", "Return"});
  ASSERT_TRUE(run.WaitOut("size 640 480")) << run.Out() << run.Log();
  EXPECT_TRUE(run.WaitOut("direct 1 fullscreen 0"));
  EXPECT_TRUE(run.WaitOut("gl-from-loader 1"));
  unsigned long window = run.Find(x_, kProbeTitle);
  ASSERT_NE(window, 0u) << run.Why();
  SleepMs(300);
  Geometry g = WindowGeometry(x_, window);
  EXPECT_EQ(g.width, 640);
  EXPECT_EQ(g.height, 480);
  EXPECT_EQ(PixelAt(x_, ShotPath("windowed"), g.x + 320, g.y + 240), "#FF0000");
  // Escape stays down until the program has ended: a press and release that arrive within one
  // frame would otherwise leave the key table clear by the time the quit is seen.
  RunChild({"xdotool", "windowfocus", "--sync", std::to_string(window)}, x_);
  RunChild({"xdotool", "keydown", "Escape"}, x_);
  ChildResult r = WaitChild(run.child);
  RunChild({"xdotool", "keyup", "Escape"}, x_);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("quit key27 1 open 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("done 0"), std::string::npos);
  std::string log = run.Log();
  EXPECT_NE(log.find("[wm] Mode: 640x480 0.00Hz\n[wm] Fullscreen: 0\n[wm] Quality: "), std::string::npos) << log;
  EXPECT_NE(log.find("[ws] window is created. ( nightwane probe ).\n"), std::string::npos);
  EXPECT_NE(log.find("[wm] Done.\n"), std::string::npos);
}

TEST_F(Frontend, EscapeInTheDialogQuitsWithStatusOne) {
  StartManager("openbox");
  ProbeRun run = StartProbe(x_, {}, "fe_escape");
  unsigned long dialog = run.Find(x_, kDialogName);
  ASSERT_NE(dialog, 0u) << run.Why();
  Keys(x_, dialog, {"Escape"});
  ChildResult r = WaitChild(run.child);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(run.Log().find("[wm] Mode:"), std::string::npos);
}

TEST_F(Frontend, ClosingTheDialogWindowQuitsWithStatusOne) {
  StartManager("openbox");
  ProbeRun run = StartProbe(x_, {}, "fe_close");
  unsigned long dialog = run.Find(x_, kDialogName);
  ASSERT_NE(dialog, 0u) << run.Why();
  SendDeleteWindow(x_, dialog);
  ChildResult r = WaitChild(run.child);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(run.Log().find("[wm] Mode:"), std::string::npos);
}

TEST_F(Frontend, AltQFocusesQualityAndTogglesReachTheChoices) {
  StartManager("openbox");
  ProbeRun run = StartProbe(x_, {}, "fe_altq");
  unsigned long dialog = run.Find(x_, kDialogName);
  ASSERT_NE(dialog, 0u) << run.Why();
  std::smatch m;
  std::string log = run.Log();
  ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(memory size: (-?\d+)MB)"))) << log;
  int size = std::stoi(m[1]);
  int preset = size > 63 ? 0 : size > 31 ? 1 : 2;
  // Alt+Q must land in the quality entry, not on Quit: the arrow then steps through the qualities.
  Keys(x_, dialog, {"alt+q"});
  SleepMs(300);
  ASSERT_TRUE(ChildRunning(run.child)) << "Alt+Q left the dialog";
  Keys(x_, dialog, {preset == 0 ? "Down" : "Up", "alt+l", "alt+n", "Return"});
  int expected = preset == 0 ? 1 : preset - 1;
  EXPECT_TRUE(run.WaitOut("quality " + std::to_string(expected) + " loop 1")) << run.Out();
  EXPECT_TRUE(run.WaitOut("nosound 1"));
  // Fullscreen stayed on: without the video-mode extension the screen's size is the one mode.
  EXPECT_TRUE(run.WaitOut("size 1024 768")) << run.Out();
  EXPECT_TRUE(run.WaitOut("fullscreen 1"));
  SleepMs(300);
  Keys(x_, 0, {"Escape"});  // the keyboard is grabbed by the full-screen window
  ChildResult r = WaitChild(run.child);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(run.Log().find("[wm] Mode: 1024x768 0.00Hz\n[wm] Fullscreen: 1\n"), std::string::npos) << run.Log();
}

TEST_F(Frontend, DefaultsResetTheToggles) {
  StartManager("openbox");
  ProbeRun run = StartProbe(x_, {}, "fe_defaults");
  unsigned long dialog = run.Find(x_, kDialogName);
  ASSERT_NE(dialog, 0u) << run.Why();
  Keys(x_, dialog, {"alt+f", "alt+l", "alt+n", "alt+d", "Return"});
  EXPECT_TRUE(run.WaitOut("fullscreen 1")) << run.Out();
  EXPECT_TRUE(run.WaitOut("loop 0"));
  EXPECT_TRUE(run.WaitOut("nosound 0"));
  SleepMs(300);
  Keys(x_, 0, {"Escape"});
  EXPECT_EQ(WaitChild(run.child).status, 0);
}

TEST_F(Frontend, CloseRequestOfTheWindowOnlySetsQuit) {
  StartManager("openbox");
  ProbeRun run = StartProbe(x_, {"--after-quit", "40"}, "fe_delete");
  unsigned long dialog = run.Find(x_, kDialogName);
  ASSERT_NE(dialog, 0u) << run.Why();
  Keys(x_, dialog, {"alt+f", "Return"});
  ASSERT_TRUE(run.WaitOut("size 1024 768")) << run.Out();
  unsigned long window = run.Find(x_, kProbeTitle);
  ASSERT_NE(window, 0u) << run.Why();
  SendDeleteWindow(x_, window);
  ChildResult r = WaitChild(run.child);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("quit key27 0 open 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("open-after-loop 1"), std::string::npos) << r.out;
}

// ---- message boxes: no window manager, so the box keeps the size it asks for

namespace {
struct BoxRun {
  ChildResult result;
  Geometry geometry;
  std::string log;
};

BoxRun ShowBox(XServer& x, const std::string& text, bool closeByManager, const std::string& shot = "") {
  BoxRun b;
  ProbeRun run = StartProbe(x, {"-v", "--msgbox", text}, "fe_box");  // -v: the base services log too
  unsigned long box = run.Find(x, kBoxName);
  if (!box) {
    ADD_FAILURE() << run.Why();
    b.result = WaitChild(run.child);
    return b;
  }
  SleepMs(300);
  b.geometry = WindowGeometry(x, box);
  if (!shot.empty()) Screenshot(x, ShotPath(shot));
  if (closeByManager)
    SendDeleteWindow(x, box);
  else
    Keys(x, box, {"Return"});
  b.result = WaitChild(run.child);
  b.log = run.Log();
  return b;
}
}  // namespace

TEST_F(Frontend, MessageBoxWidthsAndClosing) {
  const std::string t19(19, 'x'), t20 = "twenty bytes of text";
  std::string t80;
  while (t80.size() < 80) t80 += "word ";
  t80.resize(79);
  t80 += "s";
  const std::string t81 = t80 + "!";
  BoxRun b19 = ShowBox(x_, t19, false, "msgbox");
  EXPECT_EQ(b19.result.status, 1);
  EXPECT_EQ(b19.geometry.width, 256);
  EXPECT_NE(b19.log.find("[msg] Error: " + t19), std::string::npos) << b19.log;

  BoxRun b20 = ShowBox(x_, t20, true);
  EXPECT_EQ(b20.result.status, 1);
  EXPECT_GT(b20.geometry.width, 0);
  EXPECT_LT(b20.geometry.width, 256);  // sized to the text

  BoxRun b80 = ShowBox(x_, t80, false);
  BoxRun b81 = ShowBox(x_, t81, true);
  EXPECT_EQ(b80.result.status, 1);
  EXPECT_EQ(b81.result.status, 1);
  EXPECT_GT(b80.geometry.width, 256);
  EXPECT_LT(b81.geometry.width, b80.geometry.width);  // wrapped
}

TEST_F(Frontend, NoGlLibraryShowsTheBoxAndEndsWithStatusTwo) {
  ProbeRun run = StartProbe(x_, {"--gl-names", "libnightwane-none-a.so:libnightwane-none-b.so"}, "fe_nogl");
  unsigned long box = run.Find(x_, kBoxName);
  ASSERT_NE(box, 0u) << run.Why();
  SleepMs(300);
  Screenshot(x_, ShotPath("nogl"));
  Keys(x_, box, {"Return"});
  ChildResult r = WaitChild(run.child);
  EXPECT_EQ(r.status, 2);
  std::string log = run.Log();
  EXPECT_NE(log.find("[glx] libname: libnightwane-none-a.so -- failed.\n"
                     "[glx] libname: libnightwane-none-b.so -- failed.\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Initialize GL unit"), std::string::npos);
}

// The on-top request takes the form the detected manager understands: the layer property for
// IceWM, the full-screen state message where the extended hints are listed.
TEST_F(Frontend, OnTopRequestFollowsTheDetectedManager) {
  for (const char* manager : {"icewm", "openbox"}) {
    SCOPED_TRACE(manager);
    StartManager(manager);
    ProbeRun run = StartProbe(x_, {}, std::string("fe_ontop_") + manager);
    unsigned long dialog = run.Find(x_, kDialogName);
    ASSERT_NE(dialog, 0u) << run.Why();
    Keys(x_, dialog, {"Return"});
    ASSERT_TRUE(run.WaitOut("fullscreen 1")) << run.Out();
    unsigned long window = run.Find(x_, kProbeTitle);
    ASSERT_NE(window, 0u) << run.Why();
    std::string layer = XpropWindow(x_, window, "_WIN_LAYER");
    Keys(x_, 0, {"Escape"});
    EXPECT_EQ(WaitChild(run.child).status, 0);
    std::string log = run.Log();
    if (log.find("[ws] Detected wm is IceWM.\n") != std::string::npos) {
      EXPECT_EQ(layer, "_WIN_LAYER(CARDINAL) = 8\n");
    } else {
      // Openbox puts _KDE_ properties on the probe window now and then, which reads as KDE; both
      // kinds ask through the extended hints.
      bool netOrKde = log.find("[ws] Detected wm is NetWM\n") != std::string::npos ||
                      log.find("[ws] Detected wm is KDE.\n") != std::string::npos;
      EXPECT_TRUE(netOrKde) << log;
      EXPECT_NE(log.find("[ws] use _NET_WM_STATE_FULLSCREEN atom.\n"), std::string::npos) << log;
    }
    StopWindowManager(wm_);
  }
}

// A display name with a host part counts as remote; "unix:N" has one and still reaches the local
// server. Fullscreen then means the undecorated desktop-sized window only; windowed offers every
// size and preselects 320x200.
TEST_F(Frontend, RemoteDisplayFullscreenAndWindowed) {
  XServer remote = x_;
  remote.display = "unix" + x_.display;
  ProbeRun full = StartProbe(remote, {}, "fe_remote_full");
  unsigned long dialog = full.Find(x_, kDialogName);
  ASSERT_NE(dialog, 0u) << full.Why();
  Keys(x_, dialog, {"Return"});
  ASSERT_TRUE(full.WaitOut("size 1024 768")) << full.Out() << full.Log();
  EXPECT_FALSE(PointerGrabbed(x_));
  unsigned long window = full.Find(x_, kProbeTitle);
  ASSERT_NE(window, 0u) << full.Why();
  Geometry g = WindowGeometry(x_, window);
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  SendDeleteWindow(x_, window);  // nothing else ends it: the keyboard is not grabbed
  EXPECT_EQ(WaitChild(full.child).status, 0);
  std::string log = full.Log();
  EXPECT_NE(log.find("=> REMOTE display.\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[wm] Mode: 1024x768 0.00Hz\n[wm] Fullscreen: 1\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("[wm] Change video mode"), std::string::npos);

  ProbeRun windowed = StartProbe(remote, {}, "fe_remote_windowed");
  dialog = windowed.Find(x_, kDialogName);
  ASSERT_NE(dialog, 0u) << windowed.Why();
  Keys(x_, dialog, {"alt+f", "Return"});
  ASSERT_TRUE(windowed.WaitOut("size 320 200")) << windowed.Out() << windowed.Log();
  window = windowed.Find(x_, kProbeTitle);
  ASSERT_NE(window, 0u) << windowed.Why();
  SendDeleteWindow(x_, window);
  EXPECT_EQ(WaitChild(windowed.child).status, 0);
}

// Another client holds the pointer: the full-screen grab gives up after its bound with a message.
TEST_F(Frontend, PointerGrabThatNeverSucceedsEndsWithAMessageAndStatusOne) {
  Display* holder = XOpenDisplay(x_.display.c_str());
  ASSERT_NE(holder, nullptr);
  Window w = XCreateSimpleWindow(holder, DefaultRootWindow(holder), 0, 0, 16, 16, 0, 0, 0);
  XMapWindow(holder, w);
  XSync(holder, False);
  ASSERT_EQ(XGrabPointer(holder, w, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime), GrabSuccess);
  XSync(holder, False);
  ProbeRun run = StartProbe(x_, {"--grab-timeout", "500"}, "fe_grab");
  unsigned long dialog = run.Find(x_, kDialogName);
  ASSERT_NE(dialog, 0u) << run.Why();
  Keys(x_, dialog, {"Return"});
  unsigned long box = run.Find(x_, kBoxName);
  ASSERT_NE(box, 0u) << run.Why();
  Keys(x_, box, {"Return"});
  ChildResult r = WaitChild(run.child);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("size "), std::string::npos);  // wmInit never returned
  EXPECT_EQ(run.Log().find("[wm] Done."), std::string::npos);
  XCloseDisplay(holder);
}

// ---- full screen with a real video-mode switch

namespace {
struct ModeLine {
  int width = 0, height = 0;
};
ModeLine CurrentMode(const XServer& x) {
  ModeLine m;
  Display* dpy = XOpenDisplay(x.display.c_str());
  if (!dpy) return m;
  int dot = 0;
  XF86VidModeModeLine line = {};
  if (XF86VidModeGetModeLine(dpy, DefaultScreen(dpy), &dot, &line)) {
    m.width = line.hdisplay;
    m.height = line.vdisplay;
  }
  XCloseDisplay(dpy);
  return m;
}

}  // namespace

TEST(FrontendXorg, FullscreenSwitchesTheModeHoldsGrabsAndRestores) {
  XServer x;
  ASSERT_TRUE(StartXorgDummy(x, 1024, 768)) << x.error;
  ProbeRun run = StartProbe(x, {}, "fe_xorg");
  unsigned long dialog = run.Find(x, kDialogName);
  ASSERT_NE(dialog, 0u) << run.Why();
  std::string log = run.Log();
  std::vector<std::string> modes;
  std::regex line(R"(\[ws\] Detected video mode: (\d+x\d+ [0-9.]+Hz))");
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) modes.push_back((*it)[1]);
  ASSERT_FALSE(modes.empty()) << log;
  size_t target = 0, current = 0;
  while (target < modes.size() && modes[target].rfind("640x480 ", 0) != 0) ++target;
  ASSERT_LT(target, modes.size()) << log;
  while (current < modes.size() && modes[current].rfind("1024x768 ", 0) != 0) ++current;
  ASSERT_LT(current, modes.size());
  std::vector<std::string> keys = {"alt+e"};
  for (size_t i = current; i < target; ++i) keys.push_back("Down");
  for (size_t i = target; i < current; ++i) keys.push_back("Up");
  keys.push_back("Return");
  Keys(x, dialog, keys);
  ASSERT_TRUE(run.WaitOut("size 640 480")) << run.Out() << run.Log();
  SleepMs(300);
  ModeLine during = CurrentMode(x);
  EXPECT_EQ(during.width, 640);
  EXPECT_EQ(during.height, 480);
  EXPECT_TRUE(PointerGrabbed(x));
  Keys(x, 0, {"Escape"});
  ChildResult r = WaitChild(run.child);
  EXPECT_EQ(r.status, 0) << r.out;
  ModeLine after = CurrentMode(x);
  EXPECT_EQ(after.width, 1024);
  EXPECT_EQ(after.height, 768);
  log = run.Log();
  EXPECT_NE(log.find("[wm] Mode: " + modes[target] + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[wm] Change video mode to 640x480 ...\n"), std::string::npos);
  StopXServer(x);
}
