#include "kstlog.h"

#include <cstdio>
#include <cstdlib>

#include "args.h"

Text DFile("debug.log");
bool DVerb = false;
bool DInit = false;
std::FILE* DText = nullptr;

namespace {
#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif
}  // namespace

void InitLog() {
  if (ArgGiven("-v", "-V")) DVerb = true;
  DInit = true;
  if (!DVerb) return;
  DText = std::fopen(CStr(DFile), "w");
  if (!DText) return;
  std::fclose(DText);
  DText = nullptr;
}

void Log(std::string_view line) {
  Text cut(line);
  if (!DInit) InitLog();
  if (!DVerb) return;
  // Appending never creates the file: without a log in the current directory the line is dropped.
  DText = std::fopen(CStr(DFile), "r+b");
  if (!DText) return;
  if (std::fseek(DText, 0, SEEK_END) != 0) std::_Exit(3);
  // A log that cannot be written ends the program at once: nothing else is safe to do then.
  const bool ok = std::fwrite(cut.chars, 1, cut.len, DText) == cut.len && std::fputs(kLineEnd, DText) >= 0 &&
                  std::fflush(DText) == 0;
  const bool closed = std::fclose(DText) == 0;
  DText = nullptr;
  if (!closed || !ok) std::_Exit(3);
}

void kstlog_unit_init() { InitLog(); }
