#pragma once
// Helpers shared by the binding tests: a private directory, the verbose log in it, and the
// test-only libraries' paths.

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kstlog.h"
#include "kstutils.h"

inline std::string TestLib(const std::string& file) { return std::string(NW_BINDINGS_TEST_LIBS) + "/" + file; }

// A fresh directory for this test process, with the log "debug.log" in it switched on.
inline std::string StartTestDir() {
  char tmpl[] = "/tmp/nw-bindings-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  DFile = Text(dir + "/debug.log");
  DInit = true;
  DVerb = true;
  std::ofstream(dir + "/debug.log").close();
  BaseDir = Text(dir + "/");
  return dir;
}

// Removed by the fixture's TearDown, which runs only in the test process, never in a death
// test's child (that one exits first).
inline void RemoveTestDir(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

inline std::vector<std::string> LogLines() {
  std::ifstream in(DFile.str());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline bool LogHas(const std::string& line) {
  for (const std::string& l : LogLines())
    if (l == line) return true;
  return false;
}

inline int LogIndex(const std::string& line) {
  std::vector<std::string> lines = LogLines();
  for (size_t k = 0; k < lines.size(); ++k)
    if (lines[k] == line) return static_cast<int>(k);
  return -1;
}

// The names that "[dl] unresolved symbol: " lines report, in their order.
inline std::vector<std::string> UnresolvedNames() {
  const std::string tag = "[dl] unresolved symbol: ";
  std::vector<std::string> out;
  for (const std::string& l : LogLines())
    if (l.compare(0, tag.size(), tag) == 0) out.push_back(l.substr(tag.size()));
  return out;
}

inline void Copy(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}
