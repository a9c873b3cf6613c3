#include "kstlog.h"

#include <cstdio>
#include <cstdlib>

#include "args.h"

Text DFile("debug.log");
bool DVerb = false;
bool DInit = false;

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
  if (FILE* f = std::fopen(CStr(DFile), "w")) std::fclose(f);
}

void Log(std::string_view line) {
  Text cut(line);
  if (!DInit) InitLog();
  if (!DVerb) return;
  // Appending never creates the file: without a log in the current directory the line is dropped.
  FILE* f = std::fopen(CStr(DFile), "r+b");
  if (!f) return;
  if (std::fseek(f, 0, SEEK_END) != 0) std::_Exit(3);
  // A log that cannot be written ends the program at once: nothing else is safe to do then.
  bool ok = std::fwrite(cut.chars, 1, cut.len, f) == cut.len && std::fputs(kLineEnd, f) >= 0 &&
            std::fflush(f) == 0;
  if (std::fclose(f) != 0 || !ok) std::_Exit(3);
}

void kstlog_unit_init() { InitLog(); }
