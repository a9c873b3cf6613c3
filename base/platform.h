#pragma once
// What the shared units ask of the platform layer besides the wm interface.

#include "kstdl.h"

// The fatal message box (modal; returns when it is closed). The Windows one is base/msgbox_win32.cpp.
void msgBoxShow(const char* text);

#ifndef _WIN32
// The GL library the platform layer opened, nil when it has none.
DLLib glxGetLibrary();
#endif
