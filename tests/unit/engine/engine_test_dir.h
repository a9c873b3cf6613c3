#pragma once
// Each engine test runs in a fresh directory of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fake_platform.h"
#include "kstutils.h"
#include "quarry.h"
#include "spline_qry.h"
#include "txman.h"

class EngineDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/nw-engine-XXXXXX";
    dir_ = mkdtemp(tmpl);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    FakeWmReset();
    quarry_unit_init();
    spline_qry_unit_init();
  }
  void TearDown() override {
    [[maybe_unused]] int rc = chdir("/");
    rc = std::system(("rm -rf " + dir_).c_str());
  }
  std::string dir_;
};
