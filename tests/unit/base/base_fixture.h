#pragma once
// A fresh working directory and fresh log, registry and argument state for each base test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "args.h"
#include "fake_platform.h"
#include "kstlog.h"
#include "kstutils.h"
#include "test_dir.h"
#include "wm.h"

// What the two programs write differently.
#ifdef _WIN32
constexpr const char* kEol = "\r\n";
constexpr char kDelim = '\\';
#else
constexpr const char* kEol = "\n";
constexpr char kDelim = '/';
#endif

class BaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = EnterFreshTestDir("base");
    FakeWmReset();
    InitSysInitialized = ExitSysInitialized = false;
    SetVerbose(true);
  }
  void TearDown() override { LeaveTestDir(dir_); }
  // dir_ followed by a relative path written with '/', as the system under test spells it.
  std::string Under(std::string relative) const {
    for (char& c : relative)
      if (c == '/') c = kDelim;
    return dir_ + kDelim + relative;
  }
  // Text with the program's line ends: the reports are text files, CRLF on Windows.
  static std::string Eol(std::string_view text) {
    std::string out;
    for (char c : text) c == '\n' ? out += kEol : out += c;
    return out;
  }
  static std::string CurrentDir() { return std::filesystem::current_path().string(); }

  // Command line as given; the log decides again at its next line.
  void SetCommandLine(std::vector<std::string> args) {
    args_ = std::move(args);
    argv_.clear();
    for (std::string& a : args_) argv_.push_back(a.data());
    SetArgs(static_cast<int>(argv_.size()), argv_.data());
    DInit = false;
    DVerb = false;
  }
  void SetVerbose(bool on) { SetCommandLine(on ? std::vector<std::string>{"prog", "-v"} : std::vector<std::string>{"prog"}); }

  static std::string ReadFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile("debug.log"));
    for (std::string line; std::getline(in, line);) {
      if (kEol[0] == '\r' && !line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }

  std::string dir_;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};
