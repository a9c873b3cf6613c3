// The setup box before the window: resolution with colour depth, quality, fullscreen, no sound and
// looping, kept in "Configs/wm.cfg". A modeless box from dialog resource 130 whose keyboard is a set
// of system-wide hot keys, since its loop does not hand messages to the dialog manager.
#include <windows.h>

#include <cstring>

#include "resource.h"
#include "wm_win32.h"

bool BoxFullscreen = true;
int32_t BoxQuality = 0;
int32_t BoxIdx = -1;
int32_t BoxWidth = 800;
int32_t BoxHeight = 600;
int32_t BoxDepth = 32;
bool BoxLoop = false;
bool BoxNoSound = false;

CfgItem wmCfgArray[6] = {
    {"mode", &BoxIdx, CfgInteger},    {"fullscreen", &BoxFullscreen, CfgBoolean},
    {"quality", &BoxQuality, CfgInteger}, {"loop", &BoxLoop, CfgBoolean},
    {"nosound", &BoxNoSound, CfgBoolean}, {"EOF", nullptr, 0},
};

wmTDisplayMode wmDisplayModeList[kMaxDisplayModes];
uint32_t wmNumberOfDisplayModes = 0;
bool wm16BitsModes = false, wm24BitsModes = false, wm32BitsModes = false;

namespace {

struct ResRow {
  int32_t width, height, depth;
  const char* text;
};

// Three groups of seven sizes: rows 0-6 at 16 bits, 7-13 at 24, 14-20 at 32.
constexpr ResRow Res[21] = {
    {512, 384, 16, "512x384 16bit"},     {640, 480, 16, "640x480 16bit"},
    {800, 600, 16, "800x600 16bit"},     {1024, 768, 16, "1024x768 16bit"},
    {1152, 864, 16, "1152x864 16bit"},   {1280, 960, 16, "1280x960 16bit"},
    {1600, 1200, 16, "1600x1200 16bit"}, {512, 384, 24, "512x384 24bit"},
    {640, 480, 24, "640x480 24bit"},     {800, 600, 24, "800x600 24bit"},
    {1024, 768, 24, "1024x768 24bit"},   {1152, 864, 24, "1152x864 24bit"},
    {1280, 960, 24, "1280x960 24bit"},   {1600, 1200, 24, "1600x1200 24bit"},
    {512, 384, 32, "512x384 32bit"},     {640, 480, 32, "640x480 32bit"},
    {800, 600, 32, "800x600 32bit"},     {1024, 768, 32, "1024x768 32bit"},
    {1152, 864, 32, "1152x864 32bit"},   {1280, 960, 32, "1280x960 32bit"},
    {1600, 1200, 32, "1600x1200 32bit"},
};
constexpr int32_t kRowsPerGroup = 7;

const char* const kQualityTexts[3] = {"High", "Medium", "Low"};

// The focus cycle that Tab and Shift+Tab walk.
constexpr int Items[8] = {IDC_RUN, IDC_DEFAULTS, IDC_QUIT, IDC_RESOLUTION,
                          IDC_QUALITY, IDC_NOSOUND, IDC_LOOPING, IDC_FULLSCREEN};
int32_t CItem = 0;

enum HotKeyId {
  kTab = 0, kReturn = 1, kAltF4 = 2, kAltR = 3, kAltD = 4, kAltQ = 5, kAltE = 6,
  kAltU = 7, kAltN = 8, kAltL = 9, kAltF = 10, kEscape = 11, kShiftTab = 12, kSpace = 13,
};

struct HotKey {
  int id;
  UINT modifiers;
  UINT key;
};

constexpr HotKey kHotKeys[14] = {
    {kTab, 0, VK_TAB},        {kShiftTab, MOD_SHIFT, VK_TAB}, {kReturn, 0, VK_RETURN},
    {kSpace, 0, VK_SPACE},    {kAltF4, MOD_ALT, VK_F4},       {kAltQ, MOD_ALT, 'Q'},
    {kEscape, 0, VK_ESCAPE},  {kAltR, MOD_ALT, 'R'},          {kAltD, MOD_ALT, 'D'},
    {kAltE, MOD_ALT, 'E'},    {kAltU, MOD_ALT, 'U'},          {kAltN, MOD_ALT, 'N'},
    {kAltL, MOD_ALT, 'L'},    {kAltF, MOD_ALT, 'F'},
};

HWND BoxWnd = nullptr;
bool BoxEject = false;
MSG BoxMess;

HWND Control(int id) { return GetDlgItem(BoxWnd, id); }

bool Checked(int id) { return IsDlgButtonChecked(BoxWnd, id) == BST_CHECKED; }
void SetChecked(int id, bool on) { CheckDlgButton(BoxWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Toggle(int id) { SetChecked(id, !Checked(id)); }

// The 800x600 row of the deepest group present, or -1 without any group.
int32_t DefaultRow() {
  int32_t row = -1;
  if (wm16BitsModes) row = 2;
  if (wm24BitsModes) row = 9;
  if (wm32BitsModes) row = 16;
  return row;
}

void FillResolutionList() {
  const bool present[3] = {wm16BitsModes, wm24BitsModes, wm32BitsModes};
  for (int group = 0; group < 3; ++group) {
    if (!present[group]) continue;
    for (int32_t row = group * kRowsPerGroup; row < (group + 1) * kRowsPerGroup; ++row)
      SendMessageA(Control(IDC_RESOLUTION), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Res[row].text));
  }
}

// Selects the entry that shows this row's text; nothing when its group is not listed.
void SelectRow(int32_t row) {
  if (row < 0) return;
  LRESULT at = SendMessageA(Control(IDC_RESOLUTION), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(Res[row].text));
  SendMessageA(Control(IDC_RESOLUTION), CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// The row whose text is selected in the resolution list, -1 when nothing is.
int32_t SelectedRow() {
  HWND list = Control(IDC_RESOLUTION);
  LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (at == CB_ERR) return -1;
  char text[64] = {};
  if (SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) >= static_cast<LRESULT>(sizeof text)) return -1;
  SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  for (int32_t row = 0; row < 21; ++row)
    if (std::strcmp(text, Res[row].text) == 0) return row;
  return -1;
}

void SetDefaults() {
  BoxFullscreen = true;
  BoxQuality = 0;
  BoxIdx = -1;
  BoxWidth = 800;
  BoxHeight = 600;
  BoxDepth = 32;
  BoxLoop = false;
  BoxNoSound = false;
  SetChecked(IDC_FULLSCREEN, true);
  SetChecked(IDC_LOOPING, false);
  SetChecked(IDC_NOSOUND, false);
  BoxIdx = DefaultRow();
  SelectRow(BoxIdx);
  SendMessageA(Control(IDC_QUALITY), CB_SETCURSEL, 0, 0);
}

// With exit the process ends here with status 0 and nothing saved; otherwise the box's controls
// become the choices. A list without a selection (a saved row of a group this card lacks, or a
// quality out of range) gives the choice the box would have preselected on a first run.
void Quit(bool exit) {
  for (int id : {kTab, kShiftTab, kReturn, kAltF4, kAltR, kAltD, kAltQ, kAltE, kAltU, kAltN, kAltL,
                 kAltF, kEscape, kSpace})
    UnregisterHotKey(BoxWnd, id);
  if (exit) ExitProcess(0);

  BoxFullscreen = Checked(IDC_FULLSCREEN);
  int32_t row = SelectedRow();
  if (row < 0) row = DefaultRow();
  if (row >= 0) {
    BoxIdx = row;
    BoxWidth = Res[row].width;
    BoxHeight = Res[row].height;
    BoxDepth = Res[row].depth;
  }
  LRESULT quality = SendMessageA(Control(IDC_QUALITY), CB_GETCURSEL, 0, 0);
  BoxQuality = quality == CB_ERR ? 0 : static_cast<int32_t>(quality);
  BoxLoop = Checked(IDC_LOOPING);
  BoxNoSound = Checked(IDC_NOSOUND);
  BoxEject = true;
}

void Activate(int id) {
  switch (id) {
    case IDC_RUN: Quit(false); break;
    case IDC_QUIT: Quit(true); break;
    case IDC_DEFAULTS: SetDefaults(); break;
    case IDC_FULLSCREEN:
    case IDC_NOSOUND:
    case IDC_LOOPING: Toggle(id); break;
    default: break;  // the two lists
  }
}

void OnHotKey(int id) {
  switch (id) {
    case kTab: CItem = CItem + 1 > 7 ? 0 : CItem + 1; break;
    case kShiftTab: CItem = CItem - 1 < 0 ? 7 : CItem - 1; break;
    case kReturn:
    case kSpace: Activate(Items[CItem]); break;
    case kAltF4:
    case kAltQ:
    case kEscape: Quit(true); break;
    case kAltR: Quit(false); break;
    case kAltD: SetDefaults(); CItem = 1; break;
    case kAltE: SetFocus(Control(IDC_RESOLUTION)); CItem = 3; break;
    case kAltU: SetFocus(Control(IDC_QUALITY)); CItem = 4; break;
    case kAltN: Toggle(IDC_NOSOUND); CItem = 5; break;
    case kAltL: Toggle(IDC_LOOPING); CItem = 6; break;
    case kAltF: Toggle(IDC_FULLSCREEN); CItem = 7; break;
    default: break;
  }
  SetFocus(Control(Items[CItem]));
}

void OnInitDialog(HWND box) {
  BoxWnd = box;
  SetWindowTextA(box, "Configure ...");
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PROGRAM));
  SendMessageA(box, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  SetChecked(IDC_FULLSCREEN, BoxFullscreen);
  SetChecked(IDC_LOOPING, BoxLoop);
  SetChecked(IDC_NOSOUND, BoxNoSound);

  FillResolutionList();
  if (BoxIdx < 0 || BoxIdx > 20) BoxIdx = DefaultRow();
  SelectRow(BoxIdx);

  HWND quality = Control(IDC_QUALITY);
  for (const char* text : kQualityTexts) SendMessageA(quality, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (BoxQuality >= 0 && BoxQuality <= 2) SendMessageA(quality, CB_SETCURSEL, static_cast<WPARAM>(BoxQuality), 0);

  for (const HotKey& k : kHotKeys) RegisterHotKey(box, k.id, k.modifiers, k.key);
  ShowWindow(box, SW_SHOW);
  SetFocus(box);
}

INT_PTR CALLBACK BoxSetupDlgProc(HWND box, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(box);
      return TRUE;
    case WM_COMMAND:  // the check boxes change by themselves
      switch (LOWORD(wparam)) {
        case IDC_RUN: Quit(false); break;
        case IDC_QUIT: Quit(true); break;
        case IDC_DEFAULTS: SetDefaults(); break;
      }
      return TRUE;
    case WM_HOTKEY:
      OnHotKey(static_cast<int>(wparam));
      return TRUE;
  }
  return FALSE;
}

}  // namespace

void wmGetAllDisplayMode() {
  DEVMODEA mode = ClearedDisplayMode();
  DWORD count = 0;
  while (EnumDisplaySettingsA(nullptr, count, &mode)) ++count;

  wmNumberOfDisplayModes = 0;
  for (DWORD number = 0; number < count; ++number) {
    mode = ClearedDisplayMode();
    EnumDisplaySettingsA(nullptr, number, &mode);
    if (mode.dmBitsPerPel <= 8) continue;
    if (wmNumberOfDisplayModes < kMaxDisplayModes)
      wmDisplayModeList[wmNumberOfDisplayModes++] = {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel,
                                                     mode.dmDisplayFrequency};
    if (mode.dmBitsPerPel == 16) wm16BitsModes = true;
    if (mode.dmBitsPerPel == 24) wm24BitsModes = true;
    if (mode.dmBitsPerPel == 32) wm32BitsModes = true;
  }
}

// Polls rather than waits while the box is idle, and never hands messages to the dialog manager:
// the box's keys are its hot keys.
void DialogBox() {
  BoxWnd = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETUP), nullptr,
                              BoxSetupDlgProc, 0);
  if (!BoxWnd) {
    MessageBoxA(nullptr, "Failed: Setup box creation failed.", "kestrel!dunhollow - glass meridian",
                MB_OK | MB_ICONERROR);
    ExitProcess(0);
  }
  BoxEject = false;
  while (!BoxEject) {
    while (PeekMessageA(&BoxMess, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&BoxMess, nullptr, 0, 0)) break;
      TranslateMessage(&BoxMess);
      DispatchMessageA(&BoxMess);
    }
  }
  DestroyWindow(BoxWnd);
}
