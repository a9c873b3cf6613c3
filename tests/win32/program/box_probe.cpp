// Reads the Windows program's windows back for the tests, from inside the same Wine desktop.
//
//   box_probe box SECONDS           waits for the setup box; prints its controls and their states
//   box_probe window TITLE SECONDS  waits for a visible top-level window; prints its frame, its client
//                                   area's size and where that lies on the screen
//   box_probe message CAPTION SECONDS  waits for a message box; prints its text, then presses OK
//   box_probe mode                  prints the current display mode
//   box_probe modes                 prints the number of display modes
//   box_probe close TITLE           sends the window's close request (as its close box does)
//   box_probe run PROGRAM [ARGS]    starts the program in its own directory (where its log goes),
//                                   waits for it and prints "status N" and the display mode after
//                                   it: in a Wine virtual desktop, wine cannot pass the status on
//
// Prints one fact per line ("name value"); exits 2 when what it waits for does not come.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HWND WaitFor(const char* cls, const char* title, double seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    HWND w = FindWindowA(cls, title);
    if (w && IsWindowVisible(w)) return w;
    Sleep(50);
  }
  return nullptr;
}

// Texts travel between processes as UTF-16; the box's are all ASCII.
std::string Narrow(const wchar_t* wide) {
  std::string text;
  for (; *wide; ++wide) text += *wide < 128 ? static_cast<char>(*wide) : '?';
  return text;
}

std::string TextOf(HWND w) {
  wchar_t text[256] = {};
  GetWindowTextW(w, text, 256);
  return Narrow(text);
}

void PrintCombo(HWND combo, int id) {
  LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  std::printf("combo %d count %ld\n", id, static_cast<long>(count));
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t item[256] = {};
    if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 256) SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
    std::printf("item %d %ld %s\n", id, static_cast<long>(i), Narrow(item).c_str());
  }
  std::printf("selected %d %ld\n", id, static_cast<long>(sel));
}

struct ControlWalk {
  HWND box;
  int index;
};

BOOL CALLBACK PrintControl(HWND control, LPARAM param) {
  auto* walk = reinterpret_cast<ControlWalk*>(param);
  if (GetParent(control) != walk->box) return TRUE;  // the combo boxes' own children
  char cls[64] = {};
  GetClassNameA(control, cls, sizeof cls);
  bool picture = (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP && std::strcmp(cls, "Static") == 0;
  int id = GetDlgCtrlID(control);
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, walk->box, reinterpret_cast<POINT*>(&r), 2);
  std::printf("control %d id %d class %s style %08lx exstyle %08lx at %ld,%ld size %ldx%ld text %s\n", walk->index++,
              id & 0xFFFF, cls, static_cast<unsigned long>(GetWindowLongA(control, GWL_STYLE)),
              static_cast<unsigned long>(GetWindowLongA(control, GWL_EXSTYLE)), r.left, r.top, r.right - r.left,
              r.bottom - r.top, picture ? "" : TextOf(control).c_str());
  if (picture) {
    auto bitmap = reinterpret_cast<HBITMAP>(SendMessageA(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    std::printf("picture %d %s\n", id & 0xFFFF, bitmap ? "set" : "none");
  }
  if (std::strcmp(cls, "Button") == 0 && (GetWindowLongA(control, GWL_STYLE) & 0xF) == BS_AUTOCHECKBOX)
    std::printf("check %d %ld\n", id, static_cast<long>(SendMessageA(control, BM_GETCHECK, 0, 0)));
  if (std::strcmp(cls, "ComboBox") == 0) PrintCombo(control, id);
  return TRUE;
}

int Box(double seconds) {
  HWND box = WaitFor("#32770", "Configure ...", seconds);
  if (!box) return 2;
  RECT client;
  GetClientRect(box, &client);
  std::printf("client %ldx%ld\n", client.right, client.bottom);
  std::printf("style %08lx\n", static_cast<unsigned long>(GetWindowLongA(box, GWL_STYLE)));
  ControlWalk walk = {box, 0};
  EnumChildWindows(box, PrintControl, reinterpret_cast<LPARAM>(&walk));
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info) && info.hwndFocus)
    std::printf("focus %d\n", GetDlgCtrlID(info.hwndFocus) & 0xFFFF);
  return 0;
}

int Window(const char* title, double seconds) {
  HWND w = WaitFor(nullptr, title, seconds);
  if (!w) return 2;
  RECT frame, client;
  GetWindowRect(w, &frame);
  GetClientRect(w, &client);
  std::printf("frame %ld,%ld %ldx%ld\n", frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
  std::printf("client %ldx%ld\n", client.right, client.bottom);
  POINT origin = {0, 0};
  ClientToScreen(w, &origin);
  std::printf("clientat %ld,%ld\n", origin.x, origin.y);
  std::printf("style %08lx\n", static_cast<unsigned long>(GetWindowLongA(w, GWL_STYLE)));
  std::printf("exstyle %08lx\n", static_cast<unsigned long>(GetWindowLongA(w, GWL_EXSTYLE)));
  return 0;
}

BOOL CALLBACK PrintStaticText(HWND control, LPARAM) {
  char cls[64] = {};
  GetClassNameA(control, cls, sizeof cls);
  std::string text = TextOf(control);
  if (std::strcmp(cls, "Static") == 0 && !text.empty()) std::printf("text %s\n", text.c_str());
  return TRUE;
}

int Message(const char* caption, double seconds) {
  HWND box = WaitFor("#32770", caption, seconds);
  if (!box) return 2;
  EnumChildWindows(box, PrintStaticText, 0);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return 0;
}

int Close(const char* title) {
  HWND w = FindWindowA(nullptr, title);
  if (!w) return 2;
  PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  return 0;
}

int Modes() {
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  DWORD count = 0;
  while (EnumDisplaySettingsA(nullptr, count, &mode)) ++count;
  std::printf("modes %lu\n", static_cast<unsigned long>(count));
  return 0;
}

int Mode() {
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return 2;
  std::printf("mode %lux%lu %lu\n", mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel);
  return 0;
}

int Run(int argc, char** argv) {
  std::string command;
  for (int i = 2; i < argc; ++i) command += std::string(i > 2 ? " \"" : "\"") + argv[i] + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::string dir = argv[2];
  dir = dir.substr(0, dir.find_last_of("\\/") + 1);
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, dir.empty() ? nullptr : dir.c_str(),
                      &startup, &process)) {
    std::printf("start failed %lu\n", static_cast<unsigned long>(GetLastError()));
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("status %lu\n", static_cast<unsigned long>(status));
  return Mode();
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  int status = 1;
  if (what == "box" && argc == 3) status = Box(std::atof(argv[2]));
  if (what == "window" && argc == 4) status = Window(argv[2], std::atof(argv[3]));
  if (what == "message" && argc == 4) status = Message(argv[2], std::atof(argv[3]));
  if (what == "mode" && argc == 2) status = Mode();
  if (what == "modes" && argc == 2) status = Modes();
  if (what == "close" && argc == 3) status = Close(argv[2]);
  if (what == "run" && argc >= 3) status = Run(argc, argv);
  std::fflush(stdout);
  return status;
}
