#include "x_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int ElapsedMs(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

std::vector<char*> CStrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (std::string& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

void SetEnvEntry(const std::string& entry) {
  size_t eq = entry.find('=');
  if (eq == std::string::npos) {
    unsetenv(entry.c_str());
  } else {
    setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
  }
}

// Everything the harness starts carries this test program's marker in its environment, and so does
// whatever those processes start in turn (a server that leaves its session keeps it too). A guard
// started with the first child, in a session of its own, waits for this program to end, however it
// ends (a failed assertion, a signal, a crash, SIGKILL, ctest's timeout), and then ends every process
// with the marker (scripts/lib/procs.sh, marked_guard). So nothing a test started outlives it,
// whichever thread started it.
constexpr const char* kOwnerVariable = "NW_TEST_OWNER";

void StartGuard(const std::string& marker) {
  std::vector<std::string> argv = {"bash", NW_PROCS_SH, "guard", std::to_string(getpid()),
                                   ProcessStartTime(getpid()), kOwnerVariable, marker};
  std::vector<char*> args = CStrings(argv);
  pid_t pid = fork();
  if (pid != 0) return;  // the guard is never collected: it ends after this program
  setsid();              // no signal to this program's group or terminal reaches it
  int devnull = open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; fd++) dup2(devnull, fd);
  for (int fd = 3; fd < 1024; fd++) close(fd);
  execvp(args[0], args.data());
  _exit(127);
}

// "NW_TEST_OWNER=...", unique to this test program; the guard starts with the first call.
const std::string& OwnerEntry() {
  static std::once_flag once;
  static std::string entry;
  std::call_once(once, [] {
    const std::string marker = "nw-test." + std::to_string(getpid()) + "." +
                               std::to_string(Clock::now().time_since_epoch().count());
    StartGuard(marker);
    entry = std::string(kOwnerVariable) + "=" + marker;
  });
  return entry;
}

// Forks and execs argv in the child, in a process group of its own; stdout/stderr go to the given
// files (or /dev/null). Extra fd `keepFd` stays open in the child.
pid_t ForkExec(std::vector<std::string> argv, std::vector<std::string> env,
               const std::string& cwd, const std::string& outPath, const std::string& errPath,
               int keepFd = -1) {
  env.push_back(OwnerEntry());
  pid_t pid = fork();
  if (pid != 0) {
    // Both sides set the group, so that it is there before either goes on: a stop right after the
    // start reaches the whole group.
    if (pid > 0) setpgid(pid, pid);
    return pid;
  }
  setpgid(0, 0);  // own process group: stopping it takes its children along
  int devnull = open("/dev/null", O_RDWR);
  dup2(devnull, 0);
  int out = outPath.empty() ? devnull : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = errPath.empty() ? devnull : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  dup2(err, 2);
  for (int fd = 3; fd < 1024; fd++) {
    if (fd != keepFd) close(fd);
  }
  for (const std::string& e : env) SetEnvEntry(e);
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  std::vector<char*> args = CStrings(argv);
  execvp(args[0], args.data());
  _exit(127);
}

int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Whether the child has ended, leaving it uncollected (WNOWAIT): until it is collected its pid,
// which is also its group's id, cannot be given to another process, so its group may still be
// signalled. -1: no such child of ours. `how` receives how it ended.
int ChildEnded(pid_t pid, siginfo_t* how = nullptr) {
  siginfo_t info;
  memset(&info, 0, sizeof info);
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return -1;
  if (how) *how = info;
  return info.si_pid == pid ? 1 : 0;
}

// Waits for pid up to timeoutMs and collects it; returns the decoded status. When the time is up
// its group is killed. What the child leaves in its group when it ends is killed before the child
// is collected, while that group is still surely its own.
int WaitPid(pid_t pid, int timeoutMs, bool& timedOut) {
  timedOut = false;
  Clock::time_point start = Clock::now();
  int ended;
  while ((ended = ChildEnded(pid)) == 0) {
    if (ElapsedMs(start) > timeoutMs) {
      timedOut = true;
      kill(-pid, SIGKILL);
      break;
    }
    SleepMs(5);
  }
  if (ended < 0) return -1;
  kill(-pid, SIGKILL);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return DecodeStatus(status);
}

// SIGTERM to the group, SIGKILL to whatever of it is left after 3 s or once its leader has ended
// (Window Maker's real binary can hang in its SIGTERM handler, and nothing of the group may outlive
// the test).
void StopProcess(pid_t& pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  bool timedOut;
  WaitPid(pid, 3000, timedOut);
  pid = 0;
}

// Reads the display number the server writes to the -displayfd pipe.
bool ReadDisplayNumber(int fd, int timeoutMs, int& number) {
  std::string text;
  Clock::time_point start = Clock::now();
  while (ElapsedMs(start) < timeoutMs) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[32];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    text.append(buf, static_cast<size_t>(n));
    if (text.find('\n') != std::string::npos) {
      number = atoi(text.c_str());
      return true;
    }
  }
  return false;
}

bool StartServer(XServer& x, std::vector<std::string> argv, int timeoutMs) {
  int fds[2];
  if (pipe(fds) != 0) {
    x.error = "pipe failed";
    return false;
  }
  argv.push_back("-displayfd");
  argv.push_back(std::to_string(fds[1]));
  x.pid = ForkExec(argv, {}, x.dir, "", x.dir + "/server.err", fds[1]);
  close(fds[1]);
  bool ok = ReadDisplayNumber(fds[0], timeoutMs, x.number);
  close(fds[0]);
  if (!ok) {
    x.error = argv[0] + " did not report a display: " + ReadWholeFile(x.dir + "/server.err");
    StopXServer(x);
    return false;
  }
  x.display = ":" + std::to_string(x.number);
  return true;
}

const char* kDummyConfig = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual @W@ @H@
  EndSubSection
EndSection
)";

std::string ReplaceAll(std::string s, const std::string& what, const std::string& with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) {
    s.replace(at, what.size(), with);
  }
  return s;
}

bool RootHasProperty(Display* dpy, const char* name) {
  Atom atom = XInternAtom(dpy, name, True);
  if (atom == None) return false;
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  int r = XGetWindowProperty(dpy, DefaultRootWindow(dpy), atom, 0, 1, False, AnyPropertyType,
                             &type, &format, &count, &after, &data);
  if (data) XFree(data);
  return r == Success && type != None;
}

std::vector<std::string> WmCommand(const std::string& name) {
  if (name == "wmaker") return {"wmaker", "--no-dock", "--no-clip", "--no-autolaunch"};
  return {name};
}

std::string Xprop(const XServer& x, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"xprop", "-display", x.display};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.timeoutMs = 10000;
  ChildResult r = RunChild(argv, x, options);
  if (r.status != 0) return "";
  return r.out;
}

}  // namespace

std::string ProcessStartTime(pid_t pid) {
  // Field 22 of /proc/PID/stat; the fields are counted after the name, which is in parentheses
  // and may hold anything.
  const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return "";
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  for (int i = 3; i <= 22; i++) {
    if (!(fields >> field)) return "";
  }
  return field;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool WriteWholeFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  return static_cast<bool>(out);
}

bool StartXvfb(XServer& x, const std::string& screen) {
  x = XServer();
  x.dir = MakeTestDir("xvfb");
  return StartServer(x, {"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, 15000);
}

bool StartXorgDummy(XServer& x, int width, int height) {
  x = XServer();
  x.dir = MakeTestDir("xorg");
  std::string config = ReplaceAll(ReplaceAll(kDummyConfig, "@W@", std::to_string(width)), "@H@",
                                  std::to_string(height));
  WriteWholeFile(x.dir + "/xorg.conf", config);
  // -noreset: without it the server may hang or abort when its last client leaves.
  return StartServer(x,
                     {"Xorg", "-noreset", "-nolisten", "tcp", "-config", x.dir + "/xorg.conf",
                      "-logfile", x.dir + "/xorg.log", "-configdir", x.dir},
                     30000);
}

void StopXServer(XServer& x) { StopProcess(x.pid); }

bool StartWindowManager(WindowManager& wm, const XServer& x, const std::string& name,
                        int timeoutMs) {
  wm = WindowManager();
  wm.name = name;
  wm.home = MakeTestDir("home-" + name);
  std::vector<std::string> env = {"DISPLAY=" + x.display, "HOME=" + wm.home,
                                  "XDG_CONFIG_HOME=" + wm.home + "/.config",
                                  "XDG_RUNTIME_DIR=" + wm.home};
  wm.pid = ForkExec(WmCommand(name), env, wm.home, wm.home + "/wm.out", wm.home + "/wm.err");
  Display* dpy = XOpenDisplay(x.display.c_str());
  if (!dpy) {
    wm.error = "cannot open " + x.display;
    StopWindowManager(wm);
    return false;
  }
  Clock::time_point start = Clock::now();
  bool ready = false;
  while (!ready && ElapsedMs(start) < timeoutMs) {
    if (ChildEnded(wm.pid) != 0) {
      StopProcess(wm.pid);
      wm.error = name + " ended: " + ReadWholeFile(wm.home + "/wm.err");
      break;
    }
    ready = RootHasProperty(dpy, "_NET_SUPPORTED");
    if (!ready) SleepMs(50);
  }
  XCloseDisplay(dpy);
  if (!ready) {
    if (wm.error.empty()) wm.error = name + " did not announce itself in time";
    StopWindowManager(wm);
    return false;
  }
  SleepMs(300);  // let it finish setting up its own windows
  return true;
}

void StopWindowManager(WindowManager& wm) { StopProcess(wm.pid); }

RunningChild SpawnChild(const std::vector<std::string>& argv, const XServer& x,
                        const ChildOptions& options) {
  RunningChild child;
  std::string dir = MakeTestDir("child");
  child.outPath = dir + "/out";
  child.errPath = dir + "/err";
  child.timeoutMs = options.timeoutMs;
  std::vector<std::string> env = {"DISPLAY=" + x.display};
  env.insert(env.end(), options.env.begin(), options.env.end());
  child.pid = ForkExec(argv, env, options.cwd, child.outPath, child.errPath);
  return child;
}

ChildResult WaitChild(RunningChild& child) {
  ChildResult r;
  if (child.pid <= 0) return r;
  r.status = WaitPid(child.pid, child.timeoutMs, r.timedOut);
  child.pid = 0;
  r.out = ReadWholeFile(child.outPath);
  r.err = ReadWholeFile(child.errPath);
  return r;
}

bool ChildRunning(const RunningChild& child) {
  // An ended child is left to WaitChild, which collects its status.
  return child.pid > 0 && ChildEnded(child.pid) == 0;
}

ChildResult RunChild(const std::vector<std::string>& argv, const XServer& x,
                     const ChildOptions& options) {
  RunningChild child = SpawnChild(argv, x, options);
  return WaitChild(child);
}

bool Screenshot(const XServer& x, const std::string& pngPath) {
  unlink(pngPath.c_str());
  ChildOptions options;
  options.timeoutMs = 20000;
  ChildResult r = RunChild({"import", "-display", x.display, "-window", "root", pngPath}, x, options);
  struct stat st;
  return r.status == 0 && stat(pngPath.c_str(), &st) == 0 && st.st_size > 0;
}

std::string XpropRoot(const XServer& x, const std::string& property) {
  return Xprop(x, {"-root", property});
}

std::string XpropWindow(const XServer& x, unsigned long window, const std::string& property) {
  return Xprop(x, {"-id", std::to_string(window), property});
}

namespace {

// The inodes of the listening Unix sockets bound to `path` ("@..." for an abstract name), from the
// kernel's table: "Num RefCount Protocol Flags Type St Inode Path", listeners flagged 00010000.
std::vector<unsigned long> ListenerInodes(const std::string& path) {
  std::vector<unsigned long> inodes;
  std::istringstream table(ReadWholeFile("/proc/net/unix"));
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string num, refs, protocol, flags, type, state, name;
    unsigned long inode = 0;
    if (!(fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> name)) continue;
    if (name == path && flags == "00010000") inodes.push_back(inode);
  }
  return inodes;
}

// "pid (command)" of every process holding one of the sockets, "nobody" when none does.
std::string SocketHolders(const std::vector<unsigned long>& inodes) {
  std::vector<std::string> links;
  for (unsigned long inode : inodes) links.push_back("socket:[" + std::to_string(inode) + "]");
  std::string holders;
  DIR* proc = opendir("/proc");
  for (dirent* p = proc ? readdir(proc) : nullptr; p; p = readdir(proc)) {
    if (p->d_name[0] < '1' || p->d_name[0] > '9') continue;
    std::string fdDir = std::string("/proc/") + p->d_name + "/fd";
    DIR* fds = opendir(fdDir.c_str());
    bool holds = false;
    for (dirent* f = fds ? readdir(fds) : nullptr; f && !holds; f = readdir(fds)) {
      char target[64];
      ssize_t n = readlink((fdDir + "/" + f->d_name).c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = 0;
      for (const std::string& link : links) holds = holds || link == target;
    }
    if (fds) closedir(fds);
    if (!holds) continue;
    std::string comm = ReadWholeFile(std::string("/proc/") + p->d_name + "/comm");
    while (!comm.empty() && comm.back() == '\n') comm.pop_back();
    holders += std::string(holders.empty() ? "" : ", ") + p->d_name + " (" + comm + ")";
  }
  if (proc) closedir(proc);
  return holders.empty() ? "nobody" : holders;
}

std::string Answers(const XServer& x, const std::string& display) {
  ChildOptions options;
  options.timeoutMs = 10000;
  XServer named = x;
  named.display = display;
  ChildResult r = RunChild({"xdpyinfo", "-display", display}, named, options);
  if (r.timedOut) return "xdpyinfo -display " + display + ": no answer within 10 s\n";
  std::string first = r.status == 0 ? r.out.substr(0, r.out.find('\n')) : r.err;
  return "xdpyinfo -display " + display + ": status " + std::to_string(r.status) + ": " + first + "\n";
}

}  // namespace

std::string DescribeXServer(const XServer& x) {
  std::string text = "X server of display " + std::to_string(x.number) + ", pid " + std::to_string(x.pid) + ": ";
  siginfo_t info;
  memset(&info, 0, sizeof info);
  if (x.pid <= 0) {
    text += "stopped\n";
  } else if (ChildEnded(x.pid, &info) != 0) {
    text += "ended (" + std::string(info.si_code == CLD_EXITED ? "status " : "signal ") +
            std::to_string(info.si_status) + ")\n";
  } else {
    text += "running\n";
  }
  if (x.number < 0) return text + "no display number\n";
  std::string number = std::to_string(x.number);
  text += Answers(x, ":" + number) + Answers(x, "unix:" + number);
  for (const std::string& path : {"@/tmp/.X11-unix/X" + number, "/tmp/.X11-unix/X" + number}) {
    text += "listening on " + path + ": " + SocketHolders(ListenerInodes(path)) + "\n";
  }
  return text + "the server's messages:\n" + ReadWholeFile(x.dir + "/server.err");
}
