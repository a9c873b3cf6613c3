// Window-manager detection and the requests made of managers, against real X servers: bare Xvfb
// with this test as a watching client (it selects substructure redirection on the root window, so
// the client messages meant for a manager arrive here), and real window managers.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sched.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "x_harness.h"

namespace {

// The driver program that every run starts; its path comes from the build.
const char* kDriver = WS_DRIVER;

// window stays 0 when the driver's output never names a window.
struct DriverRun {
  ChildResult result;
  unsigned long window = 0;
  std::string log;
};

unsigned long ParseHex(const std::string& out, const std::string& key) {
  size_t at = out.find(key + " 0x");
  if (at == std::string::npos) return 0;
  // Parsing starts at the space after the key, and strtoul in base 16 accepts the "0x" prefix, so
  // "window 0x400001" gives 0x400001. Only the first occurrence of the key is read, and a missing
  // key gives 0.
  return strtoul(out.c_str() + at + key.size() + 1, nullptr, 16);
}

int ParseKind(const std::string& out) {
  size_t at = out.find("kind ");
  // Returns -1 when the output has no "kind " text; otherwise the number after it is read with
  // atoi.
  return at == std::string::npos ? -1 : atoi(out.c_str() + at + 5);
}

// Runs the driver in its own directory; while it holds, `whileHeld` runs (xprop checks) and
// `pump` is called so a watching client can answer map requests.
template <typename Held, typename Pump>
DriverRun RunDriver(const XServer& x, const std::vector<std::string>& args, Held whileHeld, Pump pump,
                    const std::vector<std::string>& prefix = {}) {
  DriverRun run;
  std::string dir = MakeTestDir("driver");
  // The prefix comes before the driver, so it can run under wrappers such as taskset and nice.
  std::vector<std::string> argv = prefix;
  argv.push_back(kDriver);
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.cwd = dir;
  options.timeoutMs = 30000;
  RunningChild child = SpawnChild(argv, x, options);
  // Every command except detect, modes and spam is expected to print "ready" and then hold its
  // window.
  bool holds = args[0] != "detect" && args[0] != "modes" && args[0] != "spam";
  while (ChildRunning(child)) {
    // Pumping on every pass lets a watcher map the driver's window, without which it may never get
    // to "ready".
    pump();
    std::string out = ReadWholeFile(child.outPath);
    if (holds && out.find("ready\n") != std::string::npos) {
      run.window = ParseHex(out, "window");
      // whileHeld runs exactly once, at the moment the driver first reports ready.
      whileHeld(run.window);
      // The empty file "done" in the driver's directory ends the hold.
      WriteWholeFile(dir + "/done", "");
      holds = false;
    }
    SleepMs(5);
  }
  // One last pump takes in the events the driver caused just before it exited.
  pump();
  run.result = WaitChild(child);
  // For commands that never hold, the window id comes from the final output instead.
  if (!run.window) run.window = ParseHex(run.result.out, "window");
  // The driver writes its log as debug.log in its working directory.
  run.log = ReadWholeFile(dir + "/debug.log");
  return run;
}

DriverRun RunDriver(const XServer& x, const std::vector<std::string>& args) {
  // A run that neither checks anything while held nor pumps any events.
  return RunDriver(x, args, [](unsigned long) {}, [] {});
}

// A client that plays the manager on a bare server: it is redirected every map and configure
// request of top-level windows and records the client messages sent to the root window.
struct Watcher {
  Display* dpy = nullptr;
  Window rootWindow = 0;
  // Every event the watcher has read, in order of arrival; nothing is ever taken out except by
  // clearing.
  std::vector<XEvent> events;
};

// Windows vanish under the watcher (the probe window lives for a moment only).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

void WatcherOpen(Watcher& w, const XServer& x) {
  // The handler is process-wide and is installed before the display is opened.
  XSetErrorHandler(IgnoreXError);
  w.dpy = XOpenDisplay(x.display.c_str());
  ASSERT_NE(w.dpy, nullptr);
  w.rootWindow = DefaultRootWindow(w.dpy);
  // Only one client may select substructure redirection on a root window, so this works only on a
  // server where no manager runs.
  XSelectInput(w.dpy, w.rootWindow, SubstructureRedirectMask | SubstructureNotifyMask);
  // The sync makes the selection take effect before any driver starts.
  XSync(w.dpy, False);
}

void WatcherPump(Watcher& w) {
  while (XPending(w.dpy)) {
    XEvent ev;
    XNextEvent(w.dpy, &ev);
    // A redirected map request is not carried out unless the watcher maps the window itself, as a
    // manager would.
    if (ev.type == MapRequest) XMapWindow(w.dpy, ev.xmaprequest.window);
    w.events.push_back(ev);
  }
  // Sends the XMapWindow requests made in the loop.
  XFlush(w.dpy);
}

void WatcherClose(Watcher& w) {
  // Closing twice, or without an open display, does nothing.
  if (w.dpy) XCloseDisplay(w.dpy);
  w.dpy = nullptr;
}

// Passing False creates the atom when it does not exist yet.
Atom AtomOf(Watcher& w, const char* name) { return XInternAtom(w.dpy, name, False); }

// Keeps only client messages whose window field is the given window, in order of arrival.
std::vector<XClientMessageEvent> ClientMessages(const Watcher& w, Window window) {
  std::vector<XClientMessageEvent> out;
  for (const XEvent& ev : w.events) {
    if (ev.type == ClientMessage && ev.xclient.window == window) out.push_back(ev.xclient);
  }
  return out;
}

int CountEvents(const Watcher& w, int type, Window window) {
  int n = 0;
  for (const XEvent& ev : w.events) {
    if (ev.type != type) continue;
    // The window field sits in a different place for each type; for substructure events
    // xany.window holds the parent, the root here, rather than the window itself.
    Window subject = type == ConfigureRequest ? ev.xconfigurerequest.window
                     : type == MapRequest     ? ev.xmaprequest.window
                     : type == UnmapNotify    ? ev.xunmap.window
                                              : ev.xany.window;
    if (subject == window) n++;
  }
  return n;
}

// A raise is a configure request that sets the stacking mode to Above.
int CountRaises(const Watcher& w, Window window) {
  int n = 0;
  for (const XEvent& ev : w.events) {
    if (ev.type == ConfigureRequest && ev.xconfigurerequest.window == window &&
        (ev.xconfigurerequest.value_mask & CWStackMode) && ev.xconfigurerequest.detail == Above) {
      n++;
    }
  }
  return n;
}

void SetRootAtoms(Watcher& w, const char* property, const std::vector<std::string>& names) {
  std::vector<long> atoms;
  // Xlib takes format-32 property data as an array of long, whatever the size of long, so the
  // atoms are widened to long; an empty list stores an empty property.
  for (const std::string& n : names) atoms.push_back(static_cast<long>(AtomOf(w, n.c_str())));
  XChangeProperty(w.dpy, w.rootWindow, AtomOf(w, property), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  // The sync makes the property visible before the driver reads it.
  XSync(w.dpy, False);
}

void DeleteRootProperty(Watcher& w, const char* property) {
  XDeleteProperty(w.dpy, w.rootWindow, AtomOf(w, property));
  // The sync makes the deletion visible before the driver reads the root window.
  XSync(w.dpy, False);
}

class BareServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartXvfb(x)) << x.error;
    WatcherOpen(watcher, x);
  }
  void TearDown() override {
    WatcherClose(watcher);
    StopXServer(x);
  }
  // Afterwards watcher.events holds what arrived until the driver held (before its window went).
  DriverRun Drive(const std::vector<std::string>& args) {
    // Each run starts from an empty event list.
    watcher.events.clear();
    std::vector<XEvent> held;
    bool holds = false;
    DriverRun run = RunDriver(
        x, args,
        [&](unsigned long) {
          // The pause gives the requests the driver made just before "ready" time to arrive before
          // the snapshot.
          SleepMs(50);
          WatcherPump(watcher);
          held = watcher.events;
          holds = true;
        },
        [this] { WatcherPump(watcher); });
    // The server hands out the same window ids to the next driver, so this driver's window has
    // to be gone before the next run's events are counted.
    for (int i = 0; i < 400 && run.window && !Destroyed(run.window); i++) {
      SleepMs(5);
      WatcherPump(watcher);
    }
    // The held snapshot is put back, so the unmap and destroy events that come with the driver's
    // exit are not counted.
    if (holds) watcher.events = held;
    return run;
  }
  bool Destroyed(Window window) const {
    // With SubstructureNotify on the root, a top-level window's destruction reaches the watcher as
    // DestroyNotify.
    for (const XEvent& ev : watcher.events) {
      if (ev.type == DestroyNotify && ev.xdestroywindow.window == window) return true;
    }
    // False also covers a window whose destruction has not been read yet.
    return false;
  }
  XServer x;
  Watcher watcher;
};

// With no manager and no marks, detection reports kind 0.
TEST(Detection, BareServerIsUnknown) {
  XServer x;
  ASSERT_TRUE(StartXvfb(x)) << x.error;
  DriverRun run = RunDriver(x, {"detect"});
  StopXServer(x);
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(ParseKind(run.result.out), 0);
  EXPECT_EQ(run.log, "[ws] Create window for WM detect ...\n[ws] Unknown wm type...\n");
}

struct SignatureCase {
  const char* property;
  int kind;
  const char* logLine;
};

// One CPU this process may run on.
std::string SomeCpu() {
  // Falls back to CPU 0 when the affinity cannot be read.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int i = 0; i < CPU_SETSIZE; i++) {
      // The lowest-numbered CPU in the process's affinity set is chosen.
      if (CPU_ISSET(i, &set)) return std::to_string(i);
    }
  }
  return "0";
}

// A manager that marks the probe window with a property: the name's prefix decides.
TEST(Detection, ProbeWindowPropertyPrefixDecides) {
  // Only the prefixes "_KDE_" and "_ICEWM_TRAY" and the name KWM_WIN_DESKTOP decide a kind: "_KDE"
  // lacks the trailing underscore, "X_KDE_NAME" does not start with the prefix and "_ICEWM_TRA" is
  // one letter short, so each of these must give 0.
  const SignatureCase cases[] = {
      {"_KDE_NET_WM_FRAME_STRUT", 2, "[ws] Detected wm is KDE.\n"},
      {"_KDE_", 2, "[ws] Detected wm is KDE.\n"},
      {"_ICEWM_TRAY", 3, "[ws] Detected wm is IceWM.\n"},
      {"_ICEWM_TRAYOPT", 3, "[ws] Detected wm is IceWM.\n"},
      {"KWM_WIN_DESKTOP", 4, "[ws] Detected wm is WindowMaker style.\n"},
      {"_KDE", 0, nullptr},
      {"X_KDE_NAME", 0, nullptr},
      {"_ICEWM_TRA", 0, nullptr},
  };
  XServer x;
  ASSERT_TRUE(StartXvfb(x)) << x.error;
  for (const SignatureCase& c : cases) {
    SCOPED_TRACE(c.property);
    // The marking races with the prober's 26 non-waiting polls. The marking helper shares one CPU
    // with a low-priority prober, so it runs as soon as the probe window appears; a few attempts
    // cover what is left. A wrong kind must never come out.
    const std::string cpu = SomeCpu();
    const int kAttempts = 8;
    bool matched = false;
    for (int attempt = 0; attempt < kAttempts && !matched; attempt++) {
      // The helper is pinned to the same CPU that the prober will run on.
      RunningChild spam = SpawnChild({"taskset", "-c", cpu, kDriver, "spam", c.property, "50"}, x);
      // Waits until the helper reports ready, or until it has already exited.
      while (ReadWholeFile(spam.outPath).find("ready") == std::string::npos && ChildRunning(spam)) {
        SleepMs(5);
      }
      DriverRun run = RunDriver(x, {"detect"}, [](unsigned long) {}, [] {},
                                {"taskset", "-c", cpu, "nice", "-n", "19"});
      WaitChild(spam);
      int kind = ParseKind(run.result.out);
      // Kind 0 is allowed because the mark may arrive after the last poll; any other kind fails
      // the case at once.
      ASSERT_TRUE(kind == c.kind || kind == 0) << kind;
      if (c.kind == 0) {
        EXPECT_EQ(run.log, "[ws] Create window for WM detect ...\n[ws] Unknown wm type...\n");
        matched = attempt == 2;  // three clean runs are enough for a name that must not match
        continue;
      }
      if (kind == c.kind) {
        matched = true;
        EXPECT_EQ(run.log, std::string("[ws] Create window for WM detect ...\n") + c.logLine);
      }
    }
    // Once the attempts are spent, a detection that never saw the mark fails here.
    EXPECT_TRUE(matched) << "no match in " << kAttempts << " attempts";
  }
  StopXServer(x);
}

TEST_F(BareServer, SupportedListOnRootMeansNetWm) {
  SetRootAtoms(watcher, "_NET_SUPPORTED", {"_NET_WM_STATE"});
  DriverRun run = Drive({"detect"});
  // A non-empty _NET_SUPPORTED list on the root gives kind 1.
  EXPECT_EQ(ParseKind(run.result.out), 1);
  EXPECT_EQ(run.log, "[ws] Create window for WM detect ...\n[ws] Detected wm is NetWM\n");
  // An empty list does not count.
  SetRootAtoms(watcher, "_NET_SUPPORTED", {});
  run = Drive({"detect"});
  EXPECT_EQ(ParseKind(run.result.out), 0);
}

struct NetStateCase {
  std::vector<std::string> supported;
  int on;
  // expectedState is the atom that must appear in data.l[1].
  const char* expectedState;  // nullptr: no message
  const char* log;
};

TEST_F(BareServer, OnTopWithExtendedHintsSendsStateMessage) {
  const char* kFull = "[ws] use _NET_WM_STATE_FULLSCREEN atom.\n";
  const char* kStay = "[ws] use _NET_WM_STATE_STAY_ON_TOP atom.\n";
  // Full screen is sent whenever it is listed, in either order, even when STAYS_ON_TOP is listed
  // too, and then both log lines appear. STAYS_ON_TOP alone sends its own atom.
  // _NET_WM_STATE_ABOVE alone sends nothing and logs nothing. The on value, even -1, is passed on
  // unchanged as the action.
  const NetStateCase cases[] = {
      {{"_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN"}, 1, "_NET_WM_STATE_FULLSCREEN", kFull},
      {{"_NET_WM_STATE_STAYS_ON_TOP"}, 1, "_NET_WM_STATE_STAYS_ON_TOP", kStay},
      {{"_NET_WM_STATE_STAYS_ON_TOP", "_NET_WM_STATE_FULLSCREEN"}, 1, "_NET_WM_STATE_FULLSCREEN",
       "[ws] use _NET_WM_STATE_STAY_ON_TOP atom.\n[ws] use _NET_WM_STATE_FULLSCREEN atom.\n"},
      {{"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_STAYS_ON_TOP"}, 0, "_NET_WM_STATE_FULLSCREEN",
       kFull},
      {{"_NET_WM_STATE_FULLSCREEN"}, -1, "_NET_WM_STATE_FULLSCREEN", kFull},
      {{"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"}, 1, nullptr, ""},
  };
  for (const NetStateCase& c : cases) {
    SCOPED_TRACE(c.supported.back() + " on=" + std::to_string(c.on));
    SetRootAtoms(watcher, "_NET_SUPPORTED", c.supported);
    // The first argument is the manager kind, here 0; the second is the on value.
    DriverRun run = Drive({"ontop", "0", std::to_string(c.on)});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    ASSERT_NE(run.window, 0u);
    std::vector<XClientMessageEvent> msgs = ClientMessages(watcher, run.window);
    EXPECT_EQ(run.log, c.log);
    if (!c.expectedState) {
      EXPECT_TRUE(msgs.empty());
      continue;
    }
    // Exactly one _NET_WM_STATE message: l[0] is the action, l[1] the state atom and the other
    // three longs are zero.
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message_type, AtomOf(watcher, "_NET_WM_STATE"));
    EXPECT_EQ(msgs[0].format, 32);
    EXPECT_EQ(msgs[0].data.l[0], c.on);
    EXPECT_EQ(static_cast<Atom>(msgs[0].data.l[1]), AtomOf(watcher, c.expectedState));
    EXPECT_EQ(msgs[0].data.l[2], 0);
    EXPECT_EQ(msgs[0].data.l[3], 0);
    EXPECT_EQ(msgs[0].data.l[4], 0);
  }
}

TEST_F(BareServer, OnTopWithLayerHintsSendsLayerMessage) {
  // Only the layer hint check stays on the root, so the extended hints cannot be chosen.
  DeleteRootProperty(watcher, "_NET_SUPPORTED");
  SetRootAtoms(watcher, "_WIN_SUPPORTING_WM_CHECK", {"WM_NAME"});
  const struct {
    int on;
    long layer;
    bool raised;
  } cases[] = {{1, 6, true}, {0, 4, false}, {-1, 2, true}, {5, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.on);
    DriverRun run = Drive({"ontop", "4", std::to_string(c.on)});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    std::vector<XClientMessageEvent> msgs = ClientMessages(watcher, run.window);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message_type, AtomOf(watcher, "_WIN_LAYER"));
    EXPECT_EQ(msgs[0].data.l[0], c.layer);
    EXPECT_EQ(msgs[0].data.l[1], 0);
    EXPECT_EQ(CountRaises(watcher, run.window), c.raised ? 1 : 0);
    // The layer path writes nothing to the log.
    EXPECT_EQ(run.log, "");
  }
}

TEST_F(BareServer, OnTopWithoutHintsDoesNothing) {
  DeleteRootProperty(watcher, "_NET_SUPPORTED");
  DeleteRootProperty(watcher, "_WIN_SUPPORTING_WM_CHECK");
  // Without either hint on the root, none of these kinds sends a message or a raise.
  for (const char* kind : {"0", "1", "2", "4"}) {
    DriverRun run = Drive({"ontop", kind, "1"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_TRUE(ClientMessages(watcher, run.window).empty());
    EXPECT_EQ(CountRaises(watcher, run.window), 0);
  }
}

TEST_F(BareServer, OnTopUnderIceWmWritesLayerProperty) {
  // The _NET_SUPPORTED list is left in place, yet kind 3 still writes a property rather than
  // sending a message.
  SetRootAtoms(watcher, "_NET_SUPPORTED", {"_NET_WM_STATE_FULLSCREEN"});
  const struct {
    int on;
    const char* layer;
  } cases[] = {{1, "8"}, {0, "4"}, {-1, "2"}, {7, "7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.on);
    std::string prop;
    // This test calls RunDriver directly, not Drive, so the events are cleared here.
    watcher.events.clear();
    DriverRun run = RunDriver(
        x, {"ontop", "3", std::to_string(c.on)},
        [&](unsigned long w) { prop = XpropWindow(x, w, "_WIN_LAYER"); },
        [this] { WatcherPump(watcher); });
    EXPECT_EQ(prop, std::string("_WIN_LAYER(CARDINAL) = ") + c.layer + "\n");
    EXPECT_TRUE(ClientMessages(watcher, run.window).empty());
  }
}

TEST_F(BareServer, ActivationByKind) {
  {
    // Kinds 1 and 2 send _NET_ACTIVE_WINDOW with all five data longs at zero.
    for (const char* kind : {"1", "2"}) {
      DriverRun run = Drive({"activate", kind});
      std::vector<XClientMessageEvent> msgs = ClientMessages(watcher, run.window);
      ASSERT_EQ(msgs.size(), 1u) << kind;
      EXPECT_EQ(msgs[0].message_type, AtomOf(watcher, "_NET_ACTIVE_WINDOW"));
      for (int i = 0; i < 5; i++) EXPECT_EQ(msgs[0].data.l[i], 0);
    }
  }
  {
    DriverRun run = Drive({"activate", "3"});
    EXPECT_TRUE(ClientMessages(watcher, run.window).empty());
    // Kind 3 sends no message and instead unmaps the window and maps it again.
    EXPECT_EQ(CountEvents(watcher, UnmapNotify, run.window), 1);
    EXPECT_EQ(CountEvents(watcher, MapRequest, run.window), 2);  // first map, then the re-map
  }
  // Kinds 0 and 4 fall back to raising the window.
  for (const char* kind : {"0", "4"}) {
    DriverRun run = Drive({"activate", kind});
    EXPECT_TRUE(ClientMessages(watcher, run.window).empty());
    EXPECT_EQ(CountEvents(watcher, UnmapNotify, run.window), 0);
    EXPECT_GE(CountRaises(watcher, run.window), 1) << kind;
  }
}

TEST_F(BareServer, IconHintsAndKwmProperty) {
  std::string kwm;
  DriverRun run = RunDriver(
      x, {"icon"}, [&](unsigned long w) { kwm = XpropWindow(x, w, "KWM_WIN_ICON"); },
      [this] { WatcherPump(watcher); });
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  // The driver prints the ids of the icon pixmap and its mask.
  unsigned long icon = ParseHex(run.result.out, "icon");
  unsigned long mask = ParseHex(run.result.out, "mask");
  ASSERT_NE(icon, 0u);
  char expected[160];
  snprintf(expected, sizeof expected, "hints flags 0x%lx pixmap 0x%lx mask 0x%lx input 1",
           static_cast<unsigned long>(InputHint | IconPixmapHint | IconMaskHint), icon, mask);
  EXPECT_NE(run.result.out.find(expected), std::string::npos) << run.result.out;
  // xprop shows format-32 values of an unknown type in hexadecimal.
  char values[80];
  snprintf(values, sizeof values, "KWM_WIN_ICON(KWM_WIN_ICON) = 0x%lx, 0x%lx\n", icon, mask);
  EXPECT_EQ(kwm, values);
}

// Real managers: each lists the extended hints and honours the full-screen state request. Whether
// a manager's own marks on the probe window arrive within the prober's polls depends on timing
// (openbox marks windows with _KDE_NET_WM_FRAME_STRUT), so its signature kind is accepted too.
struct ManagerCase {
  const char* name;
  int signatureKind;
  const char* signatureLog;
};

// Each case starts its own Xvfb and manager, so the cases do not depend on one another.
class RealManager : public ::testing::TestWithParam<ManagerCase> {};

TEST_P(RealManager, DetectedAndGoesFullscreen) {
  const ManagerCase& m = GetParam();
  XServer x;
  ASSERT_TRUE(StartXvfb(x)) << x.error;
  WindowManager wm;
  ASSERT_TRUE(StartWindowManager(wm, x, m.name)) << wm.error;

  DriverRun detect = RunDriver(x, {"detect"});
  int kind = ParseKind(detect.result.out);
  const char* probe = "[ws] Create window for WM detect ...\n";
  // Either the manager's own signature kind or NetWM, kind 1, is accepted, each with its matching
  // log line.
  if (kind == m.signatureKind) {
    EXPECT_EQ(detect.log, std::string(probe) + m.signatureLog);
  } else {
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(detect.log, std::string(probe) + "[ws] Detected wm is NetWM\n");
  }

  std::string state;
  DriverRun onTop = RunDriver(
      x, {"ontop", "1", "1"},
      [&](unsigned long w) {
        // Polls for up to 250 × 20 ms, that is 5 s, for the manager to set the full-screen state.
        for (int i = 0; i < 250 && state.find("FULLSCREEN") == std::string::npos; i++) {
          state = XpropWindow(x, w, "_NET_WM_STATE");
          SleepMs(20);
        }
      },
      [] {});
  EXPECT_NE(state.find("_NET_WM_STATE_FULLSCREEN"), std::string::npos) << state;
  EXPECT_NE(onTop.log.find("[ws] use _NET_WM_STATE_FULLSCREEN atom.\n"), std::string::npos);

  std::string active;
  RunDriver(
      x, {"activate", "1"},
      [&](unsigned long w) {
        char id[32];
        snprintf(id, sizeof id, "0x%lx", w);
        // The window id is written as xprop prints it, so it can be found in the root's
        // _NET_ACTIVE_WINDOW value; the same 5 s limit applies.
        for (int i = 0; i < 250 && active.find(id) == std::string::npos; i++) {
          active = XpropRoot(x, "_NET_ACTIVE_WINDOW");
          SleepMs(20);
        }
        // On success the value becomes "ok"; otherwise xprop's last output is kept, so the failed
        // check shows it.
        active = active.find(id) == std::string::npos ? active : "ok";
      },
      [] {});
  EXPECT_EQ(active, "ok");

  StopWindowManager(wm);
  StopXServer(x);
}

TEST(RealIceWm, LayerPropertyWhenKnownAsIceWm) {
  XServer x;
  ASSERT_TRUE(StartXvfb(x)) << x.error;
  WindowManager wm;
  ASSERT_TRUE(StartWindowManager(wm, x, "icewm")) << wm.error;
  std::string layer;
  RunDriver(
      x, {"ontop", "3", "1"}, [&](unsigned long w) { layer = XpropWindow(x, w, "_WIN_LAYER"); },
      [] {});
  // Kind 3 with on 1 writes layer 8 under a real icewm too.
  EXPECT_EQ(layer, "_WIN_LAYER(CARDINAL) = 8\n");
  StopWindowManager(wm);
  StopXServer(x);
}

// Each case is named after its manager.
INSTANTIATE_TEST_SUITE_P(
    Managers, RealManager,
    ::testing::Values(ManagerCase{"icewm", 3, "[ws] Detected wm is IceWM.\n"},
                      ManagerCase{"wmaker", 4, "[ws] Detected wm is WindowMaker style.\n"},
                      ManagerCase{"openbox", 2, "[ws] Detected wm is KDE.\n"}),
    [](const ::testing::TestParamInfo<ManagerCase>& info) { return std::string(info.param.name); });

}  // namespace
