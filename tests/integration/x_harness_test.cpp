// The X harness itself: servers on free displays, managers with their own HOME, children with
// their environment, status and timeout, screenshots.

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "x_harness.h"

namespace {

TEST(XHarness, TwoXvfbServersRunSideBySide) {
  XServer a, b;
  ASSERT_TRUE(StartXvfb(a, "640x480x24")) << a.error;
  ASSERT_TRUE(StartXvfb(b)) << b.error;
  EXPECT_NE(a.display, b.display);
  ChildResult info = RunChild({"xdpyinfo"}, a);
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("640x480 pixels"), std::string::npos);
  pid_t server = a.pid;
  StopXServer(a);
  StopXServer(a);  // twice is harmless
  // The display number itself may already serve a server of a test running beside this one.
  EXPECT_EQ(a.pid, 0);
  EXPECT_NE(kill(server, 0), 0);
  EXPECT_EQ(RunChild({"xdpyinfo"}, b).status, 0);
  StopXServer(b);
}

TEST(XHarness, ChildGetsDisplayEnvironmentAndDirectory) {
  XServer x;
  ASSERT_TRUE(StartXvfb(x)) << x.error;
  ChildOptions options;
  options.env = {"NW_PROBE=42"};
  options.cwd = MakeTestDir("cwd");
  ChildResult r = RunChild({"sh", "-c", "echo $DISPLAY $NW_PROBE; pwd; echo err >&2; exit 3"}, x, options);
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.out, x.display + " 42\n" + options.cwd + "\n");
  EXPECT_EQ(r.err, "err\n");
  options.timeoutMs = 200;
  r = RunChild({"sleep", "10"}, x, options);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.status, 128 + 9);
  StopXServer(x);
}

TEST(XHarness, ManagerAndScreenshot) {
  XServer x;
  ASSERT_TRUE(StartXvfb(x)) << x.error;
  WindowManager wm;
  ASSERT_TRUE(StartWindowManager(wm, x, "openbox")) << wm.error;
  EXPECT_NE(XpropRoot(x, "_NET_SUPPORTED").find("_NET_WM_STATE_FULLSCREEN"), std::string::npos);
  std::string png = MakeTestDir("shot") + "/root.png";
  EXPECT_TRUE(Screenshot(x, png));
  StopWindowManager(wm);
  StopXServer(x);
}

TEST(XHarness, XorgDummyHasTheVideoModeExtension) {
  XServer x;
  ASSERT_TRUE(StartXorgDummy(x, 800, 600)) << x.error;
  ChildResult r = RunChild({"xdpyinfo", "-queryExtensions"}, x);
  EXPECT_NE(r.out.find("XFree86-VidModeExtension"), std::string::npos);
  EXPECT_NE(r.out.find("800x600 pixels"), std::string::npos);
  StopXServer(x);
}

}  // namespace
