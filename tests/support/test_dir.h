#pragma once
// A fresh working directory for one test, on both systems.
//
// A death test's child on Windows is the test program started again from the start (no fork), in
// the directory the program began in: it finds the parent's directory through the environment and
// works there, so the parent reads what the child wrote, as after a fork.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

// A path of the machine the build runs on, as the test program names it: the same on Linux; under
// Wine on drive Z:, which Wine maps to /, with backslashes, so that it holds in any current directory.
inline std::string HostPath(const std::string& path) {
#ifdef _WIN32
  std::string out = "Z:" + path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
#else
  return path;
#endif
}

inline std::string EnterFreshTestDir(const std::string& prefix) {
  namespace fs = std::filesystem;
  const char* parent_dir = std::getenv("NW_TEST_DIR");
  if (!GTEST_FLAG_GET(internal_run_death_test).empty() && parent_dir) {
    fs::current_path(parent_dir);
    return parent_dir;
  }
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::string name = prefix + "-" + t->test_suite_name() + "-" + t->name() + "-" + std::to_string(stamp);
  for (char& c : name)
    if (c == '/') c = '-';  // parameterised tests' names
  fs::path dir = fs::temp_directory_path() / name;
  fs::create_directories(dir);
  fs::current_path(dir);
#ifdef _WIN32
  _putenv_s("NW_TEST_DIR", dir.string().c_str());
#endif
  return dir.string();
}

// Windows cannot remove the current directory: step out first.
inline void LeaveTestDir(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
  std::filesystem::remove_all(dir, ignored);
}
