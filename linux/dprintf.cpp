#include "dprintf.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

char formatBuffer[2048];
std::string logFileName;
bool logFileSet = false;

}  // namespace

void dprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(formatBuffer, sizeof formatBuffer, format, args);
  va_end(args);
  formatBuffer[sizeof formatBuffer - 1] = 0;

  if (!logFileSet) return;
  // Opened per line so each line is on disk at once and lands at the end even when the base
  // services emptied or appended to the same file in between.
  FILE* f = fopen(logFileName.c_str(), "a+");
  if (!f) return;
  fwrite(formatBuffer, 1, strlen(formatBuffer), f);
  fflush(f);
  fclose(f);
}

void dprintfSetFile(const char* name) {
  logFileSet = name != nullptr;
  logFileName = name ? name : "";
}
