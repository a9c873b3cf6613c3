/*
 * Keeps argc and argv from SetArgs in file-local globals. ArgGiven compares each argument,
 * argument 0 included, against two exact spellings.
 */
#include "args.h"

#include <cstring>

namespace {
int g_argc = 0;
char** g_argv = nullptr;
}  // namespace

void SetArgs(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
}

int ArgCount() { return g_argc; }

// A null entry inside argv also reads as empty.
const char* Arg(int i) { return (i >= 0 && i < g_argc && g_argv[i]) ? g_argv[i] : ""; }

bool ArgGiven(const char* a, const char* b) {
  for (int i = 0; i < g_argc; ++i) {
    const char* s = Arg(i);
    if (std::strcmp(s, a) == 0 || std::strcmp(s, b) == 0) return true;
  }
  return false;
}
