#pragma once
// The Linux side of the wm interface beyond base/wm.h: the front end's start-up, its state and the
// four callbacks it installs in the main window.

#include <X11/Xlib.h>

#include <cstdint>

#include "ws_window.h"

extern int32_t wmInitialized;  // wmInit completed; cleared by wmDone
extern int32_t wmQuit;         // an Escape press or a close request was seen
extern wsWindow wmMainWindow;
extern const int32_t wmKeycodeToVk[256];
// How long wmInit keeps retrying the full-screen pointer grab before it gives up (status 1).
extern int32_t wmGrabTimeoutMs;

void wsStartup();
void wmOnKey(int32_t keycode, int32_t pressed);
void wmOnWindowEvent(Display* dpy, Window window);
void wmOnResize(int32_t x, int32_t y, int32_t width, int32_t height);
void wmOnMouse(int32_t code, int32_t x, int32_t y, int32_t rootX, int32_t rootY);
