#pragma once
// Shared by the binding units: the fatal check for entry points that the system calls.

#include <string_view>

// Ends the program through MsgBox when any of the named, already bound entry points is nil:
// a library that lacks a call the system makes cannot run the show, and a nil call would crash.
struct RequiredProc {
  const char* name;
  bool present;
};
void RequireProcs(const RequiredProc* procs, int count, std::string_view library);
