#pragma once
// Helpers shared by the binding tests on both systems: a private directory with the verbose log in
// it, the test-only libraries' paths, and the loader's view of a library.

#ifdef _WIN32
#include "wgl_windows.h"  // windows.h beside the binding's WGL variables
#else
#include <dlfcn.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kstlog.h"
#include "kstutils.h"
#include "test_dir.h"

// What the two programs name differently.
#ifdef _WIN32
constexpr char kDelim = '\\';
constexpr const char* kLibSuffix = ".dll";
#else
constexpr char kDelim = '/';
constexpr const char* kLibSuffix = ".so";
#endif

// A library built for these tests, by its path in the tests' libs folder without the suffix.
inline std::string TestLib(const std::string& name) {
  return HostPath(std::string(NW_BINDINGS_TEST_LIBS) + "/" + name + kLibSuffix);
}

// A fresh working directory for this test, with the log "debug.log" in it switched on and BaseDir
// naming it, as the program's BaseDir does (with its separator at the end).
inline std::string StartTestDir() {
  std::string dir = EnterFreshTestDir("bindings");
  DFile = Text(dir + kDelim + "debug.log");
  DInit = true;
  DVerb = true;
  std::ofstream(DFile.str()).close();
  BaseDir = Text(dir + kDelim);
  return dir;
}

inline void RemoveTestDir(const std::string& dir) { LeaveTestDir(dir); }

// The loader's view: open a library, look a name up in it, and whether a file is loaded now.
inline DLLib OpenLib(const std::string& path) {
#ifdef _WIN32
  return LoadLibraryA(path.c_str());
#else
  return dlopen(path.c_str(), RTLD_LAZY);
#endif
}

inline void* Symbol(DLLib lib, const char* name) {
#ifdef _WIN32
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), name));
#else
  return dlsym(lib, name);
#endif
}

inline bool IsLoaded(const std::string& path) {
#ifdef _WIN32
  return GetModuleHandleA(path.c_str()) != nullptr;
#else
  void* lib = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (lib) dlclose(lib);
  return lib != nullptr;
#endif
}

// The log's lines, without their line ends (CRLF on Windows).
inline std::vector<std::string> LogLines() {
  std::ifstream in(DFile.str(), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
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

// The lines that begin with `tag`, without it, in their order.
inline std::vector<std::string> LogTagged(const std::string& tag) {
  std::vector<std::string> out;
  for (const std::string& l : LogLines())
    if (l.compare(0, tag.size(), tag) == 0) out.push_back(l.substr(tag.size()));
  return out;
}

// The names that "[dl] unresolved symbol: " lines report, in their order (Linux only writes them).
inline std::vector<std::string> UnresolvedNames() { return LogTagged("[dl] unresolved symbol: "); }

inline void Copy(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// What each procedure variable of a list holds after binding, in list order.
struct BoundProc {
  std::string name;
  void* address;
};

inline std::vector<std::string> ProcNames(const std::vector<BoundProc>& procs) {
  std::vector<std::string> out;
  for (const BoundProc& p : procs) out.push_back(p.name);
  return out;
}
