#pragma once
// Folders of the tests' own, in the temporary folder (TMPDIR; under Wine, Windows' temporary
// folder), and what becomes of them: a folder goes when the test that made it passes, and stays,
// named once on the error stream, when it fails, so that what the test left can still be read. A
// folder made outside any test (in a suite's set-up, say) goes with the outcome of the whole test
// program.
//
// A death test's child on Windows, and on Linux in the "threadsafe" style, is the test program
// started again from the start (no fork): it finds the parent's working directory through the
// environment and works there, so that the parent reads what the child wrote, as after a fork. The
// child never removes that directory: it is the parent's.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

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

namespace test_dirs {

// The folders made so far and not yet settled, each with the test that made it (nil: none ran).
struct Made {
  std::mutex lock;
  std::vector<std::pair<const ::testing::TestInfo*, std::string>> dirs;
};

inline Made& Registry() {
  static Made made;
  return made;
}

// Removes the folders of `owner` when `passed`, else keeps them and names each once.
inline void Settle(const ::testing::TestInfo* owner, bool passed) {
  std::vector<std::string> mine;
  {
    Made& made = Registry();
    std::lock_guard<std::mutex> hold(made.lock);
    auto& dirs = made.dirs;
    for (auto it = dirs.begin(); it != dirs.end();) {
      if (it->first == owner) {
        mine.push_back(std::move(it->second));
        it = dirs.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const std::string& dir : mine) {
    if (passed) {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    } else {
      std::fprintf(stderr, "kept for the failed test: %s\n", dir.c_str());
    }
  }
}

// Settles each test's folders when it ends (after its fixture is gone, so that whatever the fixture
// stopped in its teardown has let go of them), and the rest when the program ends.
class Keeper : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& test) override { Settle(&test, !test.result()->Failed()); }
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override { Settle(nullptr, !unit.Failed()); }
};

inline bool InstallKeeper() {
  // The parent's folders are the parent's: a death test's child settles none.
  if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return true;
  ::testing::UnitTest::GetInstance()->listeners().Append(new Keeper);
  return true;
}

// Made the first time a test program asks for a folder: settling needs no set-up in the program.
inline void EnsureKeeper() {
  static const bool installed = InstallKeeper();
  (void)installed;
}

inline std::string ProcessId() {
#ifdef _WIN32
  return std::to_string(_getpid());
#else
  return std::to_string(getpid());
#endif
}

}  // namespace test_dirs

// A new, empty folder "nw-TAG-..." in the temporary folder, settled with the running test as above.
// Fails the test (and gives "") when none can be made.
inline std::string MakeTestDir(const std::string& tag) {
  namespace fs = std::filesystem;
  static std::atomic<unsigned> serial{0};
  test_dirs::EnsureKeeper();
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) {
    ADD_FAILURE() << "no temporary folder: " << error.message();
    return "";
  }
  std::string name = "nw-" + tag + "-" + test_dirs::ProcessId() + "-" + std::to_string(serial++) + "-" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
  for (char& c : name)
    if (c == '/' || c == '\\') c = '-';  // parameterised tests' names
  const fs::path dir = base / name;
  if (!fs::create_directory(dir, error)) {
    ADD_FAILURE() << "cannot make the test folder " << dir.string() << ": "
                  << (error ? error.message() : "it is there already");
    return "";
  }
  test_dirs::Made& made = test_dirs::Registry();
  {
    std::lock_guard<std::mutex> hold(made.lock);
    made.dirs.emplace_back(::testing::UnitTest::GetInstance()->current_test_info(), dir.string());
  }
  return dir.string();
}

// A fresh working directory for the running test, "TAG-SUITE-NAME-..." in the temporary folder,
// made current; settled as MakeTestDir's folders are. A death test's child works in its parent's.
inline std::string EnterFreshTestDir(const std::string& tag) {
  namespace fs = std::filesystem;
  const char* parent_dir = std::getenv("NW_TEST_DIR");
  if (!GTEST_FLAG_GET(internal_run_death_test).empty() && parent_dir) {
    fs::current_path(parent_dir);
    return parent_dir;
  }
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = tag;
  if (t) name += std::string("-") + t->test_suite_name() + "-" + t->name();
  const std::string dir = MakeTestDir(name);
  if (dir.empty()) return dir;
  fs::current_path(dir);
#ifdef _WIN32
  _putenv_s("NW_TEST_DIR", dir.c_str());
#else
  setenv("NW_TEST_DIR", dir.c_str(), 1);
#endif
  return dir;
}

// Steps out of a test's working directory (Windows cannot remove the current directory); the
// directory itself is settled when the test ends.
inline void LeaveTestDir(const std::string&) {
  std::error_code ignored;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
}
