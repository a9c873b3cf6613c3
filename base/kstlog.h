#pragma once
// The log "debug.log": one line per call, only when started with "-v" or "-V".

#include <cstdio>
#include <string_view>

#include "text.h"

extern Text DFile;   // "debug.log", relative to the current directory
extern bool DVerb;   // logging on
extern bool DInit;   // InitLog has run
extern std::FILE* DText;  // the log file while a line is written to it; nil between lines

void InitLog();
void Log(std::string_view line);  // cut at 255 characters

void kstlog_unit_init();  // unit initialisation: InitLog
