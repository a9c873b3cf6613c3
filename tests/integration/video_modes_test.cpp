// Video modes on Xorg with the dummy driver (which has the video-mode extension) and on Xvfb
// (which has not), through the display-state operations.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "x_harness.h"

namespace {

// The driver program that every Drive run starts; its path comes from the build.
const char* kDriver = WS_DRIVER;

// One mode's size and clock, all zero until a line fills them.
struct ModeLine {
  int width = 0, height = 0, clock = 0;
};

// -1 in available, count or a switched field means that line never appeared in the output;
// viewportAtOrigin starts true and is only ever cleared.
struct ModesReport {
  int available = -1, count = -1, desktopWidth = 0, desktopHeight = 0;
  std::vector<ModeLine> modes;
  ModeLine current, afterSwitch, afterRestore;
  int switchedAfterSwitch = -1, switchedAfterRestore = -1;
  bool viewportAtOrigin = true;
  bool hasRestoreLine = false;
};

bool ParseState(const std::string& line, const char* label, ModeLine& mode, int& switched,
                bool& origin) {
  char fmt[96];
  // The label is spliced into the format string, so "after-switch" gives "after-switch %dx%d clock
  // %d viewport %d,%d switched %d"; a label must not contain a percent sign.
  snprintf(fmt, sizeof fmt, "%s %%dx%%d clock %%d viewport %%d,%%d switched %%d", label);
  int x = -1, y = -1;
  if (sscanf(line.c_str(), fmt, &mode.width, &mode.height, &mode.clock, &x, &y, &switched) != 6) {
    return false;
  }
  // The flag accumulates across lines, so a single viewport away from 0,0 leaves it false for the
  // whole report.
  origin = origin && x == 0 && y == 0;
  return true;
}

ModesReport ParseModes(const std::string& out) {
  ModesReport r;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    ModeLine m;
    int ignored;
    bool ignoredOrigin = true;
    // The summary line writes straight into the report and is never also read as a mode or state
    // line.
    if (sscanf(line.c_str(), "available %d count %d desktop %dx%d", &r.available, &r.count,
               &r.desktopWidth, &r.desktopHeight) == 4) {
      continue;
    }
    // "mode" lines are tried first. The "current" line's switched value and viewport are
    // discarded; only its size and clock are kept.
    if (sscanf(line.c_str(), "mode %dx%d clock %d", &m.width, &m.height, &m.clock) == 3) {
      r.modes.push_back(m);
    } else if (ParseState(line, "current", r.current, ignored, ignoredOrigin)) {
    } else if (ParseState(line, "after-switch", r.afterSwitch, r.switchedAfterSwitch,
                          r.viewportAtOrigin)) {
    } else if (ParseState(line, "after-restore", r.afterRestore, r.switchedAfterRestore,
                          r.viewportAtOrigin)) {
      r.hasRestoreLine = true;
    } else {
      // Falls back to an after-switch line that carries only the flag, such as "after-switch
      // switched 0"; any other line is ignored.
      sscanf(line.c_str(), "after-switch switched %d", &r.switchedAfterSwitch);
    }
  }
  return r;
}

// The clock of the last listed mode of that size: the one a switch by size ends on.
int LastClockOf(const ModesReport& r, int width, int height) {
  // -1 stays as the result when no listed mode has that size.
  int clock = -1;
  for (const ModeLine& m : r.modes) {
    if (m.width == width && m.height == height) clock = m.clock;
  }
  return clock;
}

int CountOf(const ModesReport& r, int width, int height) {
  int n = 0;
  // The comparison is a bool that adds 0 or 1.
  for (const ModeLine& m : r.modes) n += m.width == width && m.height == height;
  return n;
}

ChildResult Drive(const XServer& x, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {kDriver};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  // Each run gets a fresh directory to work in.
  options.cwd = MakeTestDir("modes");
  return RunChild(argv, x, options);
}

ModeLine Current(const XServer& x) {
  // Only the "current" line is kept; a run that prints none yields an all-zero ModeLine.
  ModesReport r = ParseModes(Drive(x, {"current"}).out);
  return r.current;
}

class XorgDummy : public ::testing::Test {
 protected:
  // A failed server start aborts the test before its body runs.
  void SetUp() override { ASSERT_TRUE(StartXorgDummy(x)) << x.error; }
  void TearDown() override { StopXServer(x); }
  XServer x;
};

TEST_F(XorgDummy, SwitchesToEveryModeOfTheSizeAndBack) {
  ChildResult run = Drive(x, {"modes", "640", "480"});
  ASSERT_EQ(run.status, 0) << run.err;
  ModesReport r = ParseModes(run.out);
  EXPECT_EQ(r.available, 1);
  EXPECT_EQ(r.count, static_cast<int>(r.modes.size()));
  EXPECT_EQ(r.desktopWidth, 1024);
  EXPECT_EQ(r.desktopHeight, 768);
  EXPECT_EQ(r.current.width, 1024);
  // The dummy driver lists several 640x480 modes: each is switched to in turn, the last stays.
  ASSERT_GE(CountOf(r, 640, 480), 2) << run.out;
  EXPECT_EQ(r.afterSwitch.width, 640);
  EXPECT_EQ(r.afterSwitch.height, 480);
  EXPECT_EQ(r.afterSwitch.clock, LastClockOf(r, 640, 480));
  EXPECT_EQ(r.switchedAfterSwitch, 1);
  EXPECT_TRUE(r.viewportAtOrigin);
  // Restoring goes back by the desktop's size, so it also ends on the last mode of that size.
  ASSERT_TRUE(r.hasRestoreLine);
  EXPECT_EQ(r.afterRestore.width, 1024);
  EXPECT_EQ(r.afterRestore.height, 768);
  EXPECT_EQ(r.afterRestore.clock, LastClockOf(r, 1024, 768));
  EXPECT_EQ(r.switchedAfterRestore, 1);
  // A separate driver run confirms that the server kept the desktop mode after the first run
  // ended.
  EXPECT_EQ(Current(x).width, 1024);
}

TEST_F(XorgDummy, NoModeOfTheSizeSwitchesNothing) {
  // No mode has the size 123x45, so nothing can be switched to.
  ChildResult run = Drive(x, {"modes", "123", "45"});
  ASSERT_EQ(run.status, 0) << run.err;
  ModesReport r = ParseModes(run.out);
  EXPECT_EQ(r.switchedAfterSwitch, 0);
  EXPECT_EQ(r.afterSwitch.width, r.current.width);
  EXPECT_EQ(r.afterSwitch.clock, r.current.clock);
  // Without an earlier switch, restoring does nothing.
  EXPECT_EQ(r.switchedAfterRestore, 0);
  EXPECT_EQ(r.afterRestore.clock, r.current.clock);
}

// The server's own mode-switch keys (Ctrl+Alt+Keypad-Plus) stop working once switching is locked,
// whether or not a mode matched.
TEST_F(XorgDummy, LocksTheServersModeSwitchKeys) {
  ModeLine before = Current(x);
  ASSERT_EQ(RunChild({"xdotool", "key", "ctrl+alt+KP_Add"}, x).status, 0);
  SleepMs(300);
  ModeLine unlocked = Current(x);
  // If the key press left the mode unchanged, the lock below cannot be told apart from a server
  // that ignores its keys, so the test skips.
  if (unlocked.clock == before.clock && unlocked.width == before.width) {
    GTEST_SKIP() << "the server ignores its mode-switch keys here";
  }
  // This run matches no mode, but per the test's claim it still locks switching.
  ASSERT_EQ(Drive(x, {"modes", "123", "45"}).status, 0);
  ModeLine locked = Current(x);
  ASSERT_EQ(RunChild({"xdotool", "key", "ctrl+alt+KP_Add"}, x).status, 0);
  SleepMs(300);
  ModeLine after = Current(x);
  EXPECT_EQ(after.width, locked.width);
  EXPECT_EQ(after.height, locked.height);
  EXPECT_EQ(after.clock, locked.clock);
}

TEST(Xvfb, NoExtensionMeansScreenSizeAndNoSwitch) {
  XServer x;
  ASSERT_TRUE(StartXvfb(x, "800x600x24")) << x.error;
  ChildResult run = Drive(x, {"modes", "640", "480"});
  // The server is stopped before any assertion, so a failing ASSERT cannot return and leave it
  // running.
  StopXServer(x);
  ASSERT_EQ(run.status, 0) << run.err;
  ModesReport r = ParseModes(run.out);
  EXPECT_EQ(r.available, 0);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.desktopWidth, 800);
  EXPECT_EQ(r.desktopHeight, 600);
  EXPECT_EQ(r.switchedAfterSwitch, 0);
  // With no switch made, the driver prints no after-restore line at all.
  EXPECT_FALSE(r.hasRestoreLine);
}

}  // namespace
