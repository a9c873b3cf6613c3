#pragma once
// Opens a module of the runnable tree the way the program does and fetches typed entry points.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct ModuleFile {
  void* handle = nullptr;
  explicit ModuleFile(const std::string& path) : handle(dlopen(path.c_str(), RTLD_LAZY)) {}
  ~ModuleFile() {
    if (handle) dlclose(handle);
  }
  template <typename Proc>
  Proc get(const char* name) const {
    return reinterpret_cast<Proc>(dlsym(handle, name));
  }
};

inline std::string TempDir(const std::string& tag) {
  std::string pattern = std::string(::testing::TempDir()) + "nw_" + tag + "_XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* dir = mkdtemp(buf.data());
  return dir ? std::string(dir) : std::string();
}

inline void RemoveTree(const std::string& dir) {
  std::error_code ignored;
  if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> data;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
  }
  return data;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!data.empty()) {
    ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
  }
  ASSERT_EQ(std::fclose(f), 0);
}
