// The X harness itself: servers on free displays, managers with their own HOME, children with
// their environment, status and timeout, screenshots.

#include <gtest/gtest.h>

#include <signal.h>

#include <sstream>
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
  const std::string server_start = ProcessStartTime(server);
  StopXServer(a);
  StopXServer(a);  // twice is harmless
  // The display number itself may already serve a server of a test running beside this one, and
  // the pid another process.
  EXPECT_EQ(a.pid, 0);
  EXPECT_NE(ProcessStartTime(server), server_start);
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

// A test program that ends without its teardown (killed, terminated, interrupted, crashed) leaves
// nothing running: the server it started and the child that one of its helper threads started both
// end within seconds of it.
class XHarnessOrphans : public ::testing::TestWithParam<int> {};

TEST_P(XHarnessOrphans, WhatATestProgramStartedEndsWithItHoweverItEnds) {
  const int signal_number = GetParam();
  const std::string dir = MakeTestDir("orphans");
  ChildOptions options;
  options.env = {"TMPDIR=" + dir};
  options.cwd = dir;
  RunningChild probe = SpawnChild({X_HARNESS_PROBE}, XServer(), options);
  std::string printed;
  for (int waited = 0; printed.find("ready\n") == std::string::npos; waited += 50) {
    ASSERT_TRUE(ChildRunning(probe)) << "the probe ended before it was ready:\n"
                                     << printed << ReadWholeFile(probe.errPath);
    ASSERT_LT(waited, 30000) << "the probe was not ready within 30 s:\n" << printed;
    SleepMs(50);
    printed = ReadWholeFile(probe.outPath);
  }
  int server = 0, child = 0;
  std::istringstream in(printed);
  std::string word;
  while (in >> word) {
    if (word == "server") in >> server;
    if (word == "child") in >> child;
  }
  ASSERT_GT(server, 0) << printed;
  ASSERT_GT(child, 0) << printed;
  // Both are the probe's children while it runs: their pids name them until it has ended.
  const std::string server_start = ProcessStartTime(server);
  const std::string child_start = ProcessStartTime(child);
  ASSERT_NE(server_start, "");
  ASSERT_NE(child_start, "");

  ASSERT_EQ(kill(probe.pid, signal_number), 0);
  ChildResult r = WaitChild(probe);
  EXPECT_EQ(r.status, 128 + signal_number) << r.err;
  bool server_left = true, child_left = true;
  for (int waited = 0; (server_left || child_left) && waited < 10000; waited += 50) {
    SleepMs(50);
    server_left = ProcessStartTime(server) == server_start;
    child_left = ProcessStartTime(child) == child_start;
  }
  EXPECT_FALSE(server_left) << "the probe's Xvfb (pid " << server << ") still runs 10 s after the probe";
  EXPECT_FALSE(child_left) << "the probe's child (pid " << child << ") still runs 10 s after the probe";
}

std::string SignalName(const ::testing::TestParamInfo<int>& info) {
  switch (info.param) {
    case SIGKILL: return "Killed";
    case SIGTERM: return "Terminated";
    case SIGINT: return "Interrupted";
    case SIGSEGV: return "Crashed";
  }
  return "Signal" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Ends, XHarnessOrphans, ::testing::Values(SIGKILL, SIGTERM, SIGINT, SIGSEGV),
                         SignalName);

}  // namespace
