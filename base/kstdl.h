#pragma once
// Run-time loading of libraries and modules. Every library the shared units load goes through here.

using DLLib = void*;  // nil (nullptr) means none

DLLib dlOpen(const char* name);                    // nil when it cannot be loaded
void* dlGetProc(DLLib lib, const char* name);      // nil when the library lacks the name
int dlClose(DLLib lib);                            // 0 for nil
