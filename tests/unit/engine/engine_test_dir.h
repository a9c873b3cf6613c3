#pragma once
// Each engine test runs in a fresh directory of its own.

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "kstutils.h"
#include "quarry.h"
#include "spline_qry.h"
#include "test_dir.h"
#include "txman.h"

class EngineDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = EnterFreshTestDir("engine");
    FakeWmReset();
    quarry_unit_init();
    spline_qry_unit_init();
  }
  void TearDown() override { LeaveTestDir(dir_); }
  std::string dir_;
};
