#pragma once
// The window-manager interface: the one way the shared units reach the window system.
// Implemented by the Linux front end (linux/), the Windows front end (win32/) and, for unit tests,
// a fake (tests/support).

#include <cstdint>

#include "text.h"

extern uint8_t wmKeyTable[256];  // held keys by Windows virtual-key code; 27 is Escape
extern int32_t wmMouseX, wmMouseY;
extern int32_t wmMouseDX, wmMouseDY;
extern int32_t wmMousePrevX, wmMousePrevY;
extern int32_t wmMouseLButton, wmMouseRButton;
extern Text wmCardName;
extern Text wmMemoryType;
extern int32_t wmMemorySize;  // MB

int32_t wmInit(const char* title);  // returns once the window is open with a current GL context
int32_t wmUpdate();                 // present, reset mouse deltas, handle pending events
int32_t wmDone();                   // close the window, restore the desktop; again: nothing
int32_t wmGetWidth();
int32_t wmGetHeight();
int32_t wmQuality();  // 0 High, 1 Medium, 2 Low
int32_t wmFullscreen();
int32_t wmNoSound();
int32_t wmLoop();
int32_t wmExitRequest();
bool wmDirectRendering();

void wm_unit_init();  // registers "Initialize window manager ..." and "Uninit window manager ..."
