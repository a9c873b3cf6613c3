// The Windows program's fatal message box: the system's own, with no owner window (the window is
// closed by then). Its own source so that unit tests can link their fake in its place.
#include <windows.h>

#include "platform.h"

void msgBoxShow(const char* text) { MessageBoxA(nullptr, text, "kestrel!dunhollow - VELD", MB_OK); }
