#pragma once
// What the Windows window unit and its setup box share: the choices, the settings table, the
// display-mode list and the box's entry points.

#include <windows.h>

#include <cstdint>

#include "kstcfg.h"

// windows.h maps this name onto the dialog manager's modal call; ours is the box's own loop.
#undef DialogBox

// ---- the choices (initial values are the first run's)
extern bool BoxFullscreen;
extern int32_t BoxQuality;  // 0 High, 1 Medium, 2 Low
extern int32_t BoxIdx;      // row of the resolution table; -1 none yet
extern int32_t BoxWidth;    // of the chosen mode, then of the window's client area
extern int32_t BoxHeight;
extern int32_t BoxDepth;
extern bool BoxLoop;
extern bool BoxNoSound;

extern CfgItem wmCfgArray[6];  // "Configs/wm.cfg": mode, fullscreen, quality, loop, nosound
inline constexpr const char* kSettingsFile = "Configs/wm.cfg";

// ---- display modes of the current display device
struct wmTDisplayMode {
  uint32_t width;
  uint32_t height;
  uint32_t bits;
  uint32_t frequency;
};
inline constexpr uint32_t kMaxDisplayModes = 128;
extern wmTDisplayMode wmDisplayModeList[kMaxDisplayModes];
extern uint32_t wmNumberOfDisplayModes;
extern bool wm16BitsModes, wm24BitsModes, wm32BitsModes;

// The display-mode record as the unit passes it to the system: the layout before the panning fields.
inline constexpr WORD kDisplayModeRecordSize = 148;
DEVMODEA ClearedDisplayMode();

// ---- setup box (setup_box.cpp)
void wmGetAllDisplayMode();
void DialogBox();  // returns only after Run; Quit and a failed creation end the process

// ---- window unit (wm_win32.cpp)
extern HWND HWind;
extern HDC wmHDC;
extern HGLRC wmHGL;
[[noreturn]] void wmError(const char* msg);
bool wmCreate(uint32_t width, uint32_t height, uint32_t depth, bool fullscreen, const char* title);
void wmCreateContext(uint32_t bits);
void wmDestroyContext();
void wmSetDisplayMode(const wmTDisplayMode& mode);
uint32_t wmGetNumberOfDisplayModes();
bool wmGetDisplayMode(uint32_t index, wmTDisplayMode& mode);
bool wmValidDisplayMode(const wmTDisplayMode& mode);
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
