// The wm interface in the Windows program: the setup box and its settings, the fullscreen display
// mode, the window with its WGL context, window messages into the key table and mouse variables,
// presenting frames and closing everything again.
#include <windows.h>

#include <cstring>

#include "kstcfg.h"
#include "kstutils.h"
#include "resource.h"
#include "wm.h"
#include "wm_gl.h"
#include "wm_win32.h"

// Shared with the setup box through wm_win32.h. They stay null until wmCreate and wmCreateContext
// fill them, and wmError and wmDestroyContext test them to learn how far setup got.
HWND HWind = nullptr;
HDC wmHDC = nullptr;
HGLRC wmHGL = nullptr;

namespace {

// Lets wmInit run only once, and lets wmDone act only after a finished wmInit; wmDone clears it
// again.
bool wmInitialized = false;
// Set by a close, a destroy or a WM_QUIT, and nothing here clears it; wmExitRequest reports it.
bool wmQuit = false;
const char* const wmClassName = "kestrel!dunhollow";
WNDCLASSA WC;
DWORD wmType;
DEVMODEA wmDM;  // the fullscreen mode switched to; empty when none was

static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the pixel-format request is 40 bytes");
static_assert(sizeof(DEVMODEA) >= kDisplayModeRecordSize, "the record holds the older layout");

HICON ProgramIcon() { return LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PROGRAM)); }

void RestoreDesktopMode() { ChangeDisplaySettingsA(nullptr, 0); }

// An empty record asks for no change, so it is not handed to the system at all.
void ApplyFullscreenMode() {
  if (wmDM.dmFields != 0) ChangeDisplaySettingsA(&wmDM, CDS_FULLSCREEN);
}

// Deltas are measured against the position saved at the last wmUpdate, so several moves in one
// frame add up. For example, prev 100, then 101, then 103 gives DX 3, not 2.
void TakeMouse(LPARAM lparam) {
  wmMouseX = LOWORD(lparam);
  wmMouseY = HIWORD(lparam);
  wmMouseDX = wmMouseX - wmMousePrevX;
  wmMouseDY = wmMouseY - wmMousePrevY;
}

// Acts only in fullscreen. Losing focus minimizes the window and returns the desktop's mode;
// regaining it restores the window and reapplies wmDM.
void OnActivate(HWND window, WPARAM wparam) {
  if (!BoxFullscreen) return;
  if (LOWORD(wparam) == WA_INACTIVE) {
    if (!IsIconic(window)) ShowWindow(window, SW_MINIMIZE);
    RestoreDesktopMode();
  } else {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    ApplyFullscreenMode();
  }
}

// Window setup waits for wmInit; the exit step's wmDone returns at once if wmInit never finished.
void SysWMInit() {}
void SysWMDone() { wmDone(); }

}  // namespace

// dmSize is the older 148-byte size rather than sizeof(DEVMODEA), so the system reads no field
// past it. dmFields stays zero, which ApplyFullscreenMode takes as no mode chosen.
DEVMODEA ClearedDisplayMode() {
  DEVMODEA mode;
  std::memset(&mode, 0, sizeof mode);
  mode.dmSize = kDisplayModeRecordSize;
  return mode;
}

void wm_unit_init() {
  RegisterInitProc("Initialize window manager ...", SysWMInit);
  RegisterExitProc("Uninit window manager ...", SysWMDone);
}

// The saved settings and the mode list must be loaded before the box shows them, and the box's
// choices must exist before the mode switch and the window. Settings are written back only once
// the window and context are up, since any earlier failure ends the process in wmError.
int32_t wmInit(const char* title) {
  if (wmInitialized) return 0;
  CfgRead(kSettingsFile, wmCfgArray);
  wmGetAllDisplayMode();
  DialogBox();

  // If enumeration fails, current stays zeroed and never matches. A fullscreen pick equal to the
  // desktop, say 1920x1080x32 on a 1920x1080x32 desktop, skips the switch; wmDM stays empty and
  // reactivation switches nothing.
  DEVMODEA current = ClearedDisplayMode();
  EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current);
  bool same = current.dmBitsPerPel == static_cast<DWORD>(BoxDepth) &&
              current.dmPelsWidth == static_cast<DWORD>(BoxWidth) &&
              current.dmPelsHeight == static_cast<DWORD>(BoxHeight);
  if (BoxFullscreen && !same) {
    wmTDisplayMode mode = {static_cast<uint32_t>(BoxWidth), static_cast<uint32_t>(BoxHeight),
                           static_cast<uint32_t>(BoxDepth), 0};
    wmSetDisplayMode(mode);
  }

  wmCreate(BoxWidth, BoxHeight, BoxDepth, BoxFullscreen, title);
  CfgWrite(kSettingsFile, wmCfgArray);
  wmInitialized = true;
  return 0;
}

void wmSetDisplayMode(const wmTDisplayMode& mode) {
  // wmDM keeps the mode so OnActivate can apply it again. The frequency is left unset for the
  // system to choose, and only the bad-mode result reaches wmError.
  wmDM = ClearedDisplayMode();
  wmDM.dmPelsWidth = mode.width;
  wmDM.dmPelsHeight = mode.height;
  wmDM.dmBitsPerPel = mode.bits;
  wmDM.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  if (ChangeDisplaySettingsA(&wmDM, CDS_FULLSCREEN) == DISP_CHANGE_BADMODE)
    wmError("Sorry, your selected video mode not supported by your videocard.");
}

bool wmCreate(uint32_t width, uint32_t height, uint32_t depth, bool fullscreen, const char* title) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  std::memset(&WC, 0, sizeof WC);
  // CS_OWNDC gives the window a device context of its own, which keeps the pixel format set in
  // wmCreateContext.
  WC.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
  WC.lpfnWndProc = WindowProc;
  WC.hInstance = instance;
  WC.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the standard arrow
  WC.hIcon = ProgramIcon();
  WC.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  WC.lpszClassName = wmClassName;
  if (!RegisterClassA(&WC)) wmError("Window class registring failed in wmCreate function.");

  DWORD extended = 0;
  int x = 0, y = 0;
  // Fullscreen is a topmost popup at 0,0 over the switched mode. Windowed is centred by outer
  // size: on a 1920-wide screen, width 800 gives x = 960 - 400 = 560.
  if (fullscreen) {
    wmType = WS_POPUP | WS_VISIBLE;
    extended = WS_EX_TOPMOST;
  } else {
    wmType = WS_POPUP | WS_VISIBLE | WS_OVERLAPPEDWINDOW;
    x = GetSystemMetrics(SM_CXSCREEN) / 2 - static_cast<int>(width / 2);
    y = GetSystemMetrics(SM_CYSCREEN) / 2 - static_cast<int>(height / 2);
  }
  HWind = CreateWindowExA(extended, wmClassName, title, wmType, x, y, static_cast<int>(width),
                          static_cast<int>(height), nullptr, nullptr, instance, nullptr);
  if (!HWind) wmError("Fail: Window creation error.");

  SendMessageA(HWind, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ProgramIcon()));
  ShowWindow(HWind, SW_SHOW);
  SetForegroundWindow(HWind);
  SetFocus(HWind);
  // The display counter drops by one; wmDone and wmError each raise it once to show the cursor
  // again.
  ShowCursor(FALSE);
  wmCreateContext(depth);
  return false;
}

// bits sets both the colour and the depth request. ChoosePixelFormat returns the closest format it
// has, so only index zero is fatal. The context must be current on this thread before any GL call.
void wmCreateContext(uint32_t bits) {
  wmHDC = GetDC(HWind);
  PIXELFORMATDESCRIPTOR request;
  std::memset(&request, 0, sizeof request);
  request.nSize = sizeof request;
  request.nVersion = 1;
  request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  request.iPixelType = PFD_TYPE_RGBA;
  request.cColorBits = static_cast<BYTE>(bits);
  request.cDepthBits = static_cast<BYTE>(bits);

  int format = ChoosePixelFormat(wmHDC, &request);
  if (format == 0) wmError("Fail: ChoosePixelFormat.");
  if (!SetPixelFormat(wmHDC, format, &request)) wmError("Fail: SetPixelFormat...");
  wmHGL = static_cast<HGLRC>(wmGLCreateContext(wmHDC));
  if (!wmHGL) wmError("Fail: wglCreateContext...");
  if (!wmGLMakeCurrent(wmHDC, wmHGL)) wmError("Fail: wglMakeCurrent...");
}

// Without a device context nothing was created. Unbinding comes before deleting the context.
void wmDestroyContext() {
  if (!wmHDC) return;
  if (wmHGL) {
    wmGLMakeCurrent(wmHDC, nullptr);
    wmGLDeleteContext(wmHGL);
  }
  ReleaseDC(HWind, wmHDC);
}

uint32_t wmGetNumberOfDisplayModes() { return wmNumberOfDisplayModes; }

bool wmGetDisplayMode(uint32_t index, wmTDisplayMode& mode) {
  if (index >= wmNumberOfDisplayModes) return false;
  mode = wmDisplayModeList[index];
  return true;
}

// Matches width, height and bits exactly; frequency is ignored.
bool wmValidDisplayMode(const wmTDisplayMode& mode) {
  for (uint32_t i = 0; i < wmNumberOfDisplayModes; ++i) {
    const wmTDisplayMode& m = wmDisplayModeList[i];
    if (m.width == mode.width && m.height == mode.height && m.bits == mode.bits) return true;
  }
  return false;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
    case WM_CLOSE:  // recorded only: the window stays open and the show goes on
      wmQuit = true;
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      // The box's size becomes the client area's, so wmGetWidth, wmGetHeight and the viewport
      // follow resizing.
      BoxWidth = LOWORD(lparam);
      BoxHeight = HIWORD(lparam);
      wmGLViewport(BoxWidth, BoxHeight);
      return 0;
    case WM_ACTIVATE:
      OnActivate(window, wparam);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:  // not passed on, so Alt+F4 and the like do nothing to the window
      // Masking keeps the index below 256; auto-repeat only sets the entry to 1 again.
      wmKeyTable[wparam & 0xFF] = 1;
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      wmKeyTable[wparam & 0xFF] = 0;
      return 0;
    case WM_MOUSEMOVE:
      TakeMouse(lparam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      TakeMouse(lparam);
      // Both flags come from wparam's button state, so any button message refreshes both: right
      // down while left is held leaves both at 1.
      wmMouseLButton = (wparam & MK_LBUTTON) ? 1 : 0;
      wmMouseRButton = (wparam & MK_RBUTTON) ? 1 : 0;
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

int32_t wmUpdate() {
  // The frame is presented first. The positions then become the base for new deltas, zeroed before
  // the pump, so deltas describe only moves dispatched in this call.
  SwapBuffers(wmHDC);
  wmMousePrevX = wmMouseX;
  wmMousePrevY = wmMouseY;
  wmMouseDX = 0;
  wmMouseDY = 0;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      wmQuit = true;
    } else {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return 0;
}

int32_t wmDone() {
  if (!wmInitialized) return 0;
  // The window is hidden and destroyed before the class is unregistered, and the desktop mode
  // comes back last.
  ShowWindow(HWind, SW_HIDE);
  ShowCursor(TRUE);
  DestroyWindow(HWind);
  // Destroying the window posted a quit message. Nothing reads it any more, and left in the
  // queue it would end the fatal path's message box the moment it opens.
  MSG quit;
  while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  UnregisterClassA(wmClassName, GetModuleHandleA(nullptr));
  if (BoxFullscreen) RestoreDesktopMode();
  wmInitialized = false;
  return 1;
}

// Runs before the window exists too (a rejected display mode); then there is nothing to hide or release.
void wmError(const char* msg) {
  if (HWind) ShowWindow(HWind, SW_HIDE);
  ShowCursor(TRUE);
  wmDestroyContext();
  if (BoxFullscreen) RestoreDesktopMode();
  // No owner window, because it is hidden or may not exist.
  MessageBoxA(nullptr, msg, "Error ...", MB_OK | MB_ICONERROR);
  ExitProcess(1);
}

bool wmDirectRendering() {
  // An empty vendor, which is what wmGLVendor returns when unbound, has no match and so counts as
  // direct.
  Text vendor(wmGLVendor());
  return vendor.view().find("Microsoft") == std::string_view::npos;
}

int32_t wmGetWidth() { return BoxWidth; }
int32_t wmGetHeight() { return BoxHeight; }
int32_t wmFullscreen() { return BoxFullscreen ? 1 : 0; }
int32_t wmQuality() { return BoxQuality; }
int32_t wmLoop() { return BoxLoop ? 1 : 0; }
int32_t wmNoSound() { return BoxNoSound ? 1 : 0; }
// Once set, this stays 1 for the rest of the run.
int32_t wmExitRequest() { return wmQuit ? 1 : 0; }
