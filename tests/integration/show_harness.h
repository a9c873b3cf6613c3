#pragma once
// Runs the whole program under Xvfb and a window manager: the setup dialog answered with xdotool,
// the music into a WAV through openal-soft's wave output, pictures read back from the window, the log.

// GoogleTest first: Xlib defines macros (None, Bool, Status) that clash with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "x_harness.h"

namespace show {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline const std::string kRunDir = NW_RUN_DIR;
inline const std::string kPreviewDir = std::string(NW_BINARY_DIR) + "/preview-test";
inline const char* const kDialogTitle = "^Configuration \\.\\.\\.$";
inline const char* const kDemoTitle = "^\"nightwane\" - kestrel!dunhollow 2003$";
inline const char* const kBoxTitle = "^kestrel!dunhollow - \"nightwane\" \\.\\.\\.$";
inline const char* const kTreeItems[] = {"nightwane", "Modules", "3DData", "Textures", "Music"};

// A private runnable tree: the program takes its directory from its own file, so a copy of it
// beside links to the data runs here, with its own log and sound file. `drop` ("3DData/cso.qry")
// leaves one file out.
inline std::string MakeTree(const std::string& tag, const std::string& drop = "") {
  const std::string dir = MakeTestDir(tag);
  for (const char* item : kTreeItems) {
    const fs::path source = fs::path(kRunDir) / item;
    const fs::path target = fs::path(dir) / item;
    if (fs::is_regular_file(source)) {
      fs::copy_file(source, target);  // a link would lead the program back to the build's tree
      continue;
    }
    if (drop.rfind(std::string(item) + "/", 0) != 0) {
      fs::create_symlink(source, target);
      continue;
    }
    fs::create_directory(target);
    for (const fs::directory_entry& e : fs::directory_iterator(source)) {
      if ((fs::path(item) / e.path().filename()).string() == drop) continue;
      fs::create_symlink(e.path(), target / e.path().filename());
    }
  }
  return dir;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

inline int Shift(unsigned long mask) {
  int s = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Share of pixels whose brightest channel exceeds a dark threshold.
inline double LitShare(const Picture& p) {
  size_t lit = 0;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
    if (std::max({p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]}) > 24) ++lit;
  }
  return p.rgb.empty() ? 0 : static_cast<double>(lit) * 3 / p.rgb.size();
}

inline double MeanDifference(const Picture& a, const Picture& b) {
  if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  return sum / a.rgb.size();
}

struct Wav {
  int channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;  // interleaved
};

// Tolerates a header whose sizes were never filled in: the data then runs to the end of the file.
inline bool ReadWav(const std::string& path, Wav& wav) {
  const std::string d = ReadWholeFile(path);
  if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0) return false;
  size_t at = 12;
  while (at + 8 <= d.size()) {
    uint32_t size;
    std::memcpy(&size, d.data() + at + 4, 4);
    const std::string id = d.substr(at, 4);
    at += 8;
    if (id == "fmt " && at + 16 <= d.size()) {
      uint16_t ch, bits;
      uint32_t rate;
      std::memcpy(&ch, d.data() + at + 2, 2);
      std::memcpy(&rate, d.data() + at + 4, 4);
      std::memcpy(&bits, d.data() + at + 14, 2);
      wav.channels = ch;
      wav.rate = static_cast<int>(rate);
      wav.bits = bits;
    } else if (id == "data") {
      size_t n = std::min<size_t>(size == 0 || size == 0xFFFFFFFFu ? d.size() - at : size, d.size() - at);
      wav.samples.resize(n / 2);
      std::memcpy(wav.samples.data(), d.data() + at, wav.samples.size() * 2);
      return wav.bits == 16 && wav.channels > 0 && wav.rate > 0;
    }
    at += size + (size & 1);
  }
  return false;
}

inline std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
  }
  return out;
}

inline const std::vector<std::string> kInitSlots = {
    "Initialize window manager ...", "CPU detection ...",     "Initialize texture loader ...",
    "Initialize GL unit ...",        "Initialize GLU unit ...", "Initialize OpenAL ...",
    "Initialize Vorbis ..."};
inline const std::vector<std::string> kExitSlots = {
    "Uninit window manager ...", "Uninit texture loader ...", "Uninit GL unit ...",
    "Free unfreed memory ...",   "Uninit GLU unit ...",       "Uninit OpenAL ...",
    "Uninit Vorbis ...",         "Uninit sound system ..."};

// Writes a picture for a person to look at (show_png.cpp).
void WritePng(const std::string& path, int width, int height, const uint8_t* rgb);

class ShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartXvfb(x_, "1024x768x24")) << x_.error;
    ASSERT_TRUE(StartWindowManager(wm_, x_, "openbox")) << wm_.error;
    dpy_ = XOpenDisplay(x_.display.c_str());
    ASSERT_NE(dpy_, nullptr);
    // Windows may be gone by the time they are asked about; that is no failure here.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
  }

  void TearDown() override {
    if (child_.pid != 0 && ChildRunning(child_)) kill(child_.pid, SIGKILL);
    if (child_.pid != 0) WaitChild(child_);
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
    StopWindowManager(wm_);
    StopXServer(x_);
    // A failed run keeps its tree (log, sound file) for a look; a passed one leaves nothing behind.
    std::error_code ignored;
    if (!tree_.empty() && !HasFailure()) fs::remove_all(tree_, ignored);
  }

  void Start(const std::string& tree, std::vector<std::string> args, int timeoutMs) {
    tree_ = tree;
    const std::string conf = tree + "/alsoft.conf";
    WriteWholeFile(conf, "[general]\ndrivers = wave\nsample-type = int16\n[wave]\nfile = " + tree +
                             "/music.wav\n");
    args.insert(args.begin(), tree + "/nightwane");
    ChildOptions options;
    options.env = {"ALSOFT_CONF=" + conf};
    options.cwd = tree;
    options.timeoutMs = timeoutMs;
    child_ = SpawnChild(args, x_, options);
  }

  ChildResult Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ChildOptions options;
    options.timeoutMs = 10000;
    return RunChild(args, x_, options);
  }

  // The first window with that title, or 0 once the program has ended or the time is up.
  Window FindWindow(const char* title, int timeoutMs) {
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
      const ChildResult r = Xdo({"search", "--name", title});
      if (r.status == 0 && !r.out.empty()) return std::stoul(r.out);
      if (!ChildRunning(child_)) return 0;
      SleepMs(100);
    }
    return 0;
  }

  // Keys sent before the window is mapped and settled go nowhere.
  void WaitViewable(Window w) {
    for (int i = 0; i < 200; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(dpy_, w, &a) != 0 && a.map_state == IsViewable) break;
      SleepMs(25);
    }
    SleepMs(300);
  }

  // The demo window, caught as soon as it is created and named, so that the loading bar is seen
  // from its first step on: polling for it by title can come too late on a busy machine.
  Window WaitForDemoWindow(int timeoutMs) {
    std::vector<Window> created;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
      while (XPending(dpy_) > 0) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == CreateNotify) created.push_back(e.xcreatewindow.window);
      }
      for (Window w : created) {
        char* name = nullptr;
        if (XFetchName(dpy_, w, &name) == 0 || name == nullptr) continue;
        const bool demo = std::string(name) == "\"nightwane\" - kestrel!dunhollow 2003";
        XFree(name);
        if (demo) return w;
      }
      if (!ChildRunning(child_)) return 0;
      SleepMs(5);
    }
    return 0;
  }

  // The defaults, but windowed 640x480: the windowed list preselects the screen's 1024x768; in the
  // resolution entry (Alt+E) two steps up is 640x480.
  void AnswerDialog() {
    const Window dialog = FindWindow(kDialogTitle, 60000);
    ASSERT_NE(dialog, 0u) << "no setup dialog";
    WaitViewable(dialog);
    Xdo({"windowfocus", "--sync", std::to_string(dialog)});
    Xdo({"key", "--delay", "150", "alt+f", "alt+e", "Up", "Up"});
    SleepMs(300);
    Xdo({"key", "alt+r"});
  }

  Picture Capture(Window w) {
    Picture p;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, w, &a)) return p;
    XImage* img = XGetImage(dpy_, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (img == nullptr) return p;
    p.width = a.width;
    p.height = a.height;
    p.rgb.resize(size_t(a.width) * a.height * 3);
    const int rs = Shift(img->red_mask), gs = Shift(img->green_mask), bs = Shift(img->blue_mask);
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const unsigned long px = XGetPixel(img, x, y);
        uint8_t* out = &p.rgb[(size_t(y) * a.width + x) * 3];
        out[0] = uint8_t((px & img->red_mask) >> rs);
        out[1] = uint8_t((px & img->green_mask) >> gs);
        out[2] = uint8_t((px & img->blue_mask) >> bs);
      }
    }
    XDestroyImage(img);
    return p;
  }

  bool PixelIs(Window w, int x, int y, int r, int g, int b) {
    XImage* img = XGetImage(dpy_, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (img == nullptr) return false;
    const unsigned long px = XGetPixel(img, 0, 0);
    const bool same = int((px & img->red_mask) >> Shift(img->red_mask)) == r &&
                      int((px & img->green_mask) >> Shift(img->green_mask)) == g &&
                      int((px & img->blue_mask) >> Shift(img->blue_mask)) == b;
    XDestroyImage(img);
    return same;
  }

  // The loading bar's frame (0.6, 0.6, 0.7) shows just above the bar's left end while loading;
  // once the show runs that spot is something else. Returns when the show has started.
  Clock::time_point WaitForShow(Window demo) {
    bool bar_seen = false;
    const auto start = Clock::now();
    while (ChildRunning(child_) && Clock::now() - start < std::chrono::seconds(60)) {
      const bool bar = PixelIs(demo, 5, 217, 153, 153, 178);
      if (bar) bar_seen = true;
      if (bar_seen && !bar) break;
      SleepMs(5);
    }
    EXPECT_TRUE(bar_seen) << "the loading bar was never seen";
    return Clock::now();
  }

  void SavePng(const Picture& p, const std::string& name) {
    fs::create_directories(kPreviewDir);
    WritePng(kPreviewDir + "/" + name + ".png", p.width, p.height, p.rgb.data());
  }

  std::string Log() { return ReadWholeFile(tree_ + "/debug.log"); }

  XServer x_;
  WindowManager wm_;
  Display* dpy_ = nullptr;
  RunningChild child_;
  std::string tree_;
};

inline void SleepUntil(Clock::time_point t) {
  const auto now = Clock::now();
  if (t > now) SleepMs(int(std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count()));
}

inline int SecondsSince(Clock::time_point t) {
  return int(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - t).count());
}

}  // namespace show
