#pragma once
// Real X servers, window managers and programs for integration tests: start Xvfb or Xorg with the
// dummy driver on a free display, a window manager with its own HOME, run a program on that display,
// take screenshots, read properties, stop everything. Every start returns false (with a reason in
// `error`) instead of throwing; Stop* functions are safe to call twice.

#include <sys/types.h>

#include <string>
#include <vector>

#include "test_dir.h"  // MakeTestDir: the folders of the servers, managers and children

struct XServer {
  pid_t pid = 0;
  int number = -1;      // display number
  std::string display;  // ":N"
  std::string dir;      // private scratch directory (config, log)
  std::string error;
};

// Xvfb with one screen ("WxHxD"); GLX is on.
bool StartXvfb(XServer& x, const std::string& screen = "1024x768x24");
// Xorg with the dummy video driver: the video-mode extension with the modes from width x height
// down to 640x350, and a virtual screen of width x height.
bool StartXorgDummy(XServer& x, int width = 1024, int height = 768);
void StopXServer(XServer& x);

struct WindowManager {
  pid_t pid = 0;
  std::string name;  // "icewm", "wmaker", "openbox", "fluxbox"
  std::string home;  // its private HOME
  std::string error;
};

// Starts the manager and waits until it has put _NET_SUPPORTED on the root window.
bool StartWindowManager(WindowManager& wm, const XServer& x, const std::string& name,
                        int timeoutMs = 20000);
void StopWindowManager(WindowManager& wm);

struct ChildResult {
  int status = -1;  // exit status, or 128 + signal number when it was killed
  bool timedOut = false;
  std::string out;  // standard output
  std::string err;  // standard error
};

struct ChildOptions {
  std::vector<std::string> env;  // "NAME=value" entries added to (or replacing in) the environment
  std::string cwd;               // working directory; empty: the current one
  int timeoutMs = 60000;         // killed with SIGKILL after that
};

// Runs argv[0] (looked up on PATH) with DISPLAY set to x's display and waits for it.
ChildResult RunChild(const std::vector<std::string>& argv, const XServer& x,
                     const ChildOptions& options = {});

// The same, without waiting: WaitChild collects it (killing it after the timeout).
struct RunningChild {
  pid_t pid = 0;
  std::string outPath, errPath;
  int timeoutMs = 60000;
};
RunningChild SpawnChild(const std::vector<std::string>& argv, const XServer& x,
                        const ChildOptions& options = {});
ChildResult WaitChild(RunningChild& child);
bool ChildRunning(const RunningChild& child);

// A PNG of the whole screen ("import -window root"); false when no file was written.
bool Screenshot(const XServer& x, const std::string& pngPath);

// Root window or window properties, as xprop prints them ("NAME(TYPE) = ..."), or an empty text.
std::string XpropRoot(const XServer& x, const std::string& property);
std::string XpropWindow(const XServer& x, unsigned long window, const std::string& property);

// The start time of process pid (clock ticks since boot), or "" when there is none. A pid names a
// process only until its parent has collected it; with the start time it names one process.
std::string ProcessStartTime(pid_t pid);

// What a test that lost its way on a display should print: whether x's server still runs and
// answers (by ":N" and by "unix:N"), which processes listen on the display's sockets (the abstract
// name clients try first, and the file), and the server's own messages.
std::string DescribeXServer(const XServer& x);

std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& data);
void SleepMs(int ms);
