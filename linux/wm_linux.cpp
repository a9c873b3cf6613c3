// The wm interface in the Linux program: start-up of the front end, the setup dialog, the window
// with its GLX context, the callbacks of the window layer, the per-frame update and the closing.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "dprintf.h"
#include "glx_loader.h"
#include "kstlog.h"
#include "kstutils.h"
#include "platform.h"
#include "setup_dialog.h"
#include "vidmem.h"
#include "wm.h"
#include "wm_linux.h"
#include "ws_window.h"

#include "program_icon_xpm.h"

// Lets wmInit return at once on a repeated call. Also lets wmDone do nothing before wmInit or
// twice.
int32_t wmInitialized = 0;
int32_t wmQuit = 0;
wsWindow wmMainWindow;
// Compared against milliseconds measured by GrabPointer's steady clock.
int32_t wmGrabTimeoutMs = 5000;

// X key codes of a PC keyboard to Windows virtual-key codes; 0 is unmapped.
const int32_t wmKeycodeToVk[256] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   27,  49,  50,  51,  52,  53,  54,   // 0-15
    55,  56,  57,  48,  0,   0,   8,   9,   81,  87,  69,  82,  84,  89,  85,  73,   // 16-31
    79,  80,  0,   0,   13,  17,  65,  83,  68,  70,  71,  72,  74,  75,  76,  0,    // 32-47
    0,   0,   16,  0,   90,  88,  67,  86,  66,  78,  77,  0,   0,   0,   16,  0,    // 48-63
    0,   32,  20,  112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 0,   0,   0,    // 64-79
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   122,  // 80-95
    123, 36,  38,  33,  37,  0,   39,  35,  40,  34,  45,  46,  0,   17,  0,   0,    // 96-111
};

namespace {
void MakeIcon() {
  // The window is never shown. It only supplies a style whose normal background becomes the colour
  // behind the icon's transparent pixels. It sits at the desktop size, just past the bottom-right
  // corner.
  GtkWidget* holder = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_uposition(holder, desktopWidth, desktopHeight);
  GtkStyle* style = gtk_widget_get_style(holder);
  GdkBitmap* mask = nullptr;
  GdkPixmap* pixmap = gdk_pixmap_colormap_create_from_xpm_d(nullptr, gdk_colormap_get_system(), &mask,
                                                            &style->bg[GTK_STATE_NORMAL], const_cast<gchar**>(wmIconXpm));
  wmIcon.pixmap = pixmap;
  wmIcon.mask = mask;
  // The X ids are 0 when the toolkit could not create the pixmap or mask.
  wmIcon.pixmapId = pixmap ? GDK_PIXMAP_XID(pixmap) : 0;
  wmIcon.maskId = mask ? GDK_PIXMAP_XID(mask) : 0;
  gtk_widget_destroy(holder);
}

void RunSetupDialog() {
  GtkWidget* dialog = setupCreateDialog();
  wsSetIcon(display, GDK_WINDOW_XID(dialog->window), wmIcon.pixmapId, wmIcon.maskId);
  gtk_widget_show(dialog);
  // Blocks until the dialog's handler leaves the toolkit loop. The Box variables and
  // setupResolutionText are only read after this returns.
  gtk_main();
  if (BoxFullscreen) {
    // When full screen was chosen, a popup is shown and destroyed at the desktop's corner right
    // after the dialog closes.
    GtkWidget* popup = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_widget_set_uposition(popup, desktopWidth, desktopHeight);
    gtk_widget_show(popup);
    gtk_widget_destroy(popup);
  }
}

struct Mode {
  int width = 0, height = 0;
  float refresh = 0;
};

Mode ChosenMode() {
  Mode mode;
  // "800x600 75Hz" gives 800, 600 and 75. Fields that do not parse, or a null text, leave zeros.
  if (setupResolutionText) std::sscanf(setupResolutionText, "%dx%d %fHz", &mode.width, &mode.height, &mode.refresh);
  return mode;
}

[[noreturn]] void Fail(const char* text) {
  msgBoxShow(text);
  std::exit(1);
}

// The grab is retried every 100 microseconds, but not for ever: a pointer another client holds
// would otherwise freeze the program with the desktop in the switched mode.
void GrabPointer(Window window) {
  auto start = std::chrono::steady_clock::now();
  // With the default 5000 ms this is roughly tens of thousands of attempts. The video mode is
  // restored before Fail exits.
  while (XGrabPointer(display, window, True, 0, GrabModeAsync, GrabModeAsync, window, None, CurrentTime) !=
         GrabSuccess) {
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (waited.count() >= wmGrabTimeoutMs) {
      wsRestoreVideoMode();
      Fail("Sorry, could not grab the pointer.");
    }
    usleep(100);
  }
}

void SendKdeKeepOnTop(Window window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.message_type = XInternAtom(display, "KWM_KEEP_ON_TOP", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(window);
  // The message goes to the root window with the substructure-redirect mask, so the window manager
  // receives it.
  XSendEvent(display, root, False, SubstructureRedirectMask, &event);
}

// The window is moved to the origin and the pointer centred before the mode switch. The pointer
// grab comes before the keyboard grab and focus. A failed pointer grab ends the program.
void TakeOverScreen(const Mode& mode) {
  Window window = wmMainWindow.xid;
  wsRequestOnTop(display, window, 1);
  XMoveWindow(display, window, 0, 0);
  wsWarpPointer(&wmMainWindow, mode.width / 2, mode.height / 2);
  dprintf("[wm] Change video mode to %dx%d ...\n", mode.width, mode.height);
  wsSwitchVideoMode(mode.width, mode.height);
  GrabPointer(window);
  XGrabKeyboard(display, window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  XRaiseWindow(display, window);
  if (wmKind == wsWmKDE) SendKdeKeepOnTop(window);
}

void SysWMInit() {
  // The debug file is set before wsStartup so its log lines reach that file.
  dprintfSetFile(CStr(DFile));
  wsStartup();
}

void SysWMDone() { wmDone(); }
}  // namespace

void wm_unit_init() {
  RegisterInitProc("Initialize window manager ...", SysWMInit);
  RegisterExitProc("Uninit window manager ...", SysWMDone);
}

void wsStartup() {
  dprintf("[ws] initialize gtk ...\n");
  // Fails when no display can be opened. The name comes from the --display argument if given, else
  // from DISPLAY.
  if (!gtk_init_check(nullptr, nullptr)) {
    // The toolkit would say it as a warning on standard error; the program says it plainly.
    const char* name = gdk_get_display_arg_name();
    if (!name) name = std::getenv("DISPLAY");
    std::printf("cannot open display: %s\n", name ? name : "");
    std::exit(1);
  }
  dprintf("[ws] initialize XFree ...\n");
  wsOpenDisplay(GDK_DISPLAY());
  // The result is ignored. When no probe succeeds, the values print as their defaults "Unknown"
  // and 0, unless a probe already wrote some of them.
  vidmemDetect();
  dprintf("[ws] card name: %s\n", CStr(wmCardName).c_str());
  dprintf("[ws]  memory size: %dMB\n", wmMemorySize);
  dprintf("[ws]  memory type: %s\n", CStr(wmMemoryType).c_str());
}

int32_t wmInit(const char* title) {
  if (wmInitialized) return 0;
  MakeIcon();
  RunSetupDialog();
  // Leaving the dialog in any way other than Run ends the program with status 1.
  if (setupRunChosen == 0) std::exit(1);
  Mode mode = ChosenMode();
  dprintf("[wm] Mode: %dx%d %.2fHz\n", mode.width, mode.height, static_cast<double>(mode.refresh));
  dprintf("[wm] Fullscreen: %d\n", BoxFullscreen);
  dprintf("[wm] Quality: %d\n", BoxQuality);

  bool fullscreen = BoxFullscreen != 0;
  // Full screen places the window at 0,0. Windowed mode passes -1 for both coordinates.
  int32_t result = wsCreateGLWindow(&wmMainWindow, fullscreen ? 0 : -1, fullscreen ? 0 : -1, mode.width, mode.height,
                                    0, fullscreen ? 6 : 7, fullscreen ? 0x20 : 1, title);
  if (result == 1) Fail("Sorry, visual quering failed.");
  if (result == 2) Fail("Sorry, OpenGL context creation failed.");
  // The callbacks are installed only after creation, so events before this point reach no wm
  // handler.
  wmMainWindow.onKey = wmOnKey;
  wmMainWindow.onStateChange = wmOnWindowEvent;
  wmMainWindow.onMoveResize = wmOnResize;
  wmMainWindow.onMouse = wmOnMouse;
  wsShowWindow(&wmMainWindow, wsShowRaised);
  wsSetIcon(display, wmMainWindow.xid, wmIcon.pixmapId, wmIcon.maskId);
  // The screen is taken over only for a full-screen window on a local display. wmDone releases it
  // under the same condition.
  if (fullscreen && isLocal) TakeOverScreen(mode);
  dprintf("[wm] Done.\n");
  wmInitialized = 1;
  return 0;
}

void wmOnKey(int32_t keycode, int32_t pressed) {
  // Keycode 9 is the key the table maps to 27.
  if (pressed == 1 && keycode == 9) wmQuit = 1;
  int32_t vk = keycode >= 0 && keycode < 256 ? wmKeycodeToVk[keycode] : 0;
  // Every unmapped key writes slot 0 of wmKeyTable.
  wmKeyTable[vk] = static_cast<uint8_t>(pressed);
}

void wmOnWindowEvent(Display*, Window) {
  if (wmMainWindow.stateCode == wsStateCloseRequest) wmQuit = 1;
}

void wmOnResize(int32_t, int32_t, int32_t width, int32_t height) {
  // The viewport is set only once the GL function has been loaded.
  if (glx::glViewport) glx::glViewport(0, 0, width, height);
}

void wmOnMouse(int32_t code, int32_t x, int32_t y, int32_t, int32_t) {
  // The dispatcher sends button presses as the button number and releases as 128 plus it, so 129
  // and 131 are left and right releases. Motion, enter and leave codes change only the position.
  if (code == 1) wmMouseLButton = 1;
  if (code == 129) wmMouseLButton = 0;
  if (code == 3) wmMouseRButton = 1;
  if (code == 131) wmMouseRButton = 0;
  wmMouseX = x;
  wmMouseY = y;
  // The deltas are measured from the position wmUpdate saved at the start of the frame.
  wmMouseDX = x - wmMousePrevX;
  wmMouseDY = y - wmMousePrevY;
}

int32_t wmUpdate() {
  // The buffers are swapped before the frame's events are read. The deltas are zeroed first, so a
  // frame without motion reports 0.
  glx::glXSwapBuffers(display, wmMainWindow.xid);
  wmMousePrevX = wmMouseX;
  wmMousePrevY = wmMouseY;
  wmMouseDX = wmMouseDY = 0;
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == KeyPress || event.type == KeyRelease) {
      // Key events go straight to onKey and skip wsDispatchEvent, so wsKeyState and the modifier
      // flags are not updated for them here.
      if (wmMainWindow.onKey)
        wmMainWindow.onKey(static_cast<int32_t>(event.xkey.keycode), event.type == KeyPress ? 1 : 0);
    } else {
      wsDispatchEvent(display, &event, nullptr);
    }
  }
  return 0;
}

int32_t wmDone() {
  if (!wmInitialized) return 0;
  if (BoxFullscreen && isLocal) {
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XSetInputFocus(display, wmMainWindow.xid, RevertToPointerRoot, CurrentTime);
  }
  wsDestroyWindow(&wmMainWindow);
  // The video mode is restored even for a windowed run.
  wsRestoreVideoMode();
  wmInitialized = 0;
  return 0;
}

int32_t wmGetWidth() { return wmMainWindow.width; }
int32_t wmGetHeight() { return wmMainWindow.height; }
int32_t wmQuality() { return BoxQuality; }
int32_t wmFullscreen() { return BoxFullscreen; }
int32_t wmNoSound() { return BoxNoSound; }
int32_t wmLoop() { return BoxLoop; }
int32_t wmExitRequest() { return wmQuit; }
bool wmDirectRendering() {
  // glXIsDirect is called only when it was loaded and a context exists. Otherwise the answer is
  // false.
  return glx::glXIsDirect && wmMainWindow.glxContext && glx::glXIsDirect(display, wmMainWindow.glxContext);
}
