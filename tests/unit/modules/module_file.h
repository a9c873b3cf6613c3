/*
 * Loads a shared library by path with the platform loader and unloads it when the ModuleFile is
 * destroyed. get casts a looked-up symbol to the caller's function-pointer type and gives null
 * when the name is not exported. A failed load leaves handle null, so callers check handle before
 * using get. ReadBytes and WriteBytes move whole files in and out of byte vectors for tests that
 * build or inspect image files.
 */
#pragma once
// Opens a module of the runnable tree the way the program does and fetches typed entry points.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "test_dir.h"

#ifdef _WIN32
#include <windows.h>
#define NW_MODULE_SUFFIX ".dll"
#else
#include <dlfcn.h>
#define NW_MODULE_SUFFIX ".so"
#endif

struct ModuleFile {
  void* handle = nullptr;
#ifdef _WIN32
  explicit ModuleFile(const std::string& path) : handle(LoadLibraryA(path.c_str())) {}
  ~ModuleFile() {
    if (handle) FreeLibrary(static_cast<HMODULE>(handle));
  }
  template <typename Proc>
  Proc get(const char* name) const {
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)));
  }
  static std::string LastError() { return "LoadLibrary error " + std::to_string(GetLastError()); }
#else
  // RTLD_LAZY resolves function references on first call, so a module with an unresolved import
  // still opens and fails only when that function runs.
  explicit ModuleFile(const std::string& path) : handle(dlopen(path.c_str(), RTLD_LAZY)) {}
  ~ModuleFile() {
    if (handle) dlclose(handle);
  }
  template <typename Proc>
  Proc get(const char* name) const {
    return reinterpret_cast<Proc>(dlsym(handle, name));
  }
  static std::string LastError() {
    const char* e = dlerror();
    // dlerror gives null when nothing failed since the last call and clears its message once read,
    // so LastError is only meaningful right after a failed dlopen or dlsym.
    return e ? e : "";
  }
#endif
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> data;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    // Reads in 64 KiB chunks; a file that cannot be opened yields an empty vector, the same as an
    // empty file.
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
  }
  return data;
}

// The ASSERTs end only this helper on failure, so a caller that must stop should check
// HasFatalFailure or use ASSERT_NO_FATAL_FAILURE.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  // An empty vector skips fwrite and leaves an empty file, which the empty case of the refusal
  // tests relies on.
  if (!data.empty()) {
    ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
  }
  ASSERT_EQ(std::fclose(f), 0);
}
