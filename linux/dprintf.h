#pragma once
// The front end's log writer: printf-style lines appended to the log file on every run.
//
// The C library declares a dprintf(int, const char*, ...) of its own. Ours is a C++ overload for the
// front end's callers whose symbol is renamed to plain "dprintf", so the program can export it under
// that name (see dprintf.exports) while translation units still include <stdio.h> freely.

// Formats with printf rules, cuts the line at 2047 bytes and appends it to the log file, which is
// opened ("a+") and closed around every call. Dropped while no file name is set or when the file
// does not open.
void dprintf(const char* format, ...) __asm__("dprintf") __attribute__((format(printf, 1, 2)));

// Keeps a copy of the log file's name; nullptr clears it, which silences dprintf.
void dprintfSetFile(const char* name);
