#pragma once
// A fresh working directory and fresh log, registry and argument state for each base test.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "args.h"
#include "fake_platform.h"
#include "kstlog.h"
#include "kstutils.h"
#include "wm.h"

class BaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/nw-base-XXXXXX";
    dir_ = mkdtemp(tmpl);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    FakeWmReset();
    InitSysInitialized = ExitSysInitialized = false;
    SetVerbose(true);
  }
  void TearDown() override {
    [[maybe_unused]] int rc = chdir("/");
    rc = std::system(("rm -rf " + dir_).c_str());
  }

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
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static bool Exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

  std::string dir_;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};
