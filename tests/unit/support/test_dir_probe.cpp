// Tests that make folders and pass, fail or are skipped, for test_dir_test to run one by one and
// look at what each left in its temporary folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "test_dir.h"

namespace {

void Leave(const std::string& dir, const char* what) { std::ofstream(dir + "/left.txt") << what; }

TEST(Probe, Passes) { Leave(MakeTestDir("pass"), "a pass"); }

TEST(Probe, Fails) {
  Leave(MakeTestDir("fail"), "a failure");
  ADD_FAILURE() << "failed on purpose";
}

TEST(Probe, IsSkipped) {
  Leave(MakeTestDir("skip"), "a skip");
  GTEST_SKIP() << "skipped on purpose";
}

// A folder of the suite's set-up belongs to no test: it goes with the whole program.
class SuiteProbe : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Leave(MakeTestDir("suite"), "the suite's"); }
};

TEST_F(SuiteProbe, Passes) {}
TEST_F(SuiteProbe, Fails) { ADD_FAILURE() << "failed on purpose"; }

// A working directory as the unit tests' fixtures keep one, with a death test whose child is the
// program started again: the child works in the parent's directory and leaves it to the parent.
class WorkDirProbe : public ::testing::Test {
 protected:
  void SetUp() override { dir = EnterFreshTestDir("work"); }
  void TearDown() override { LeaveTestDir(dir); }
  std::string dir;
};

TEST_F(WorkDirProbe, DeathTestChildWritesIntoTheParentsDirectory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::ofstream("child.txt") << "the child's";
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  std::ifstream in(dir + "/child.txt");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "the child's");
}

TEST_F(WorkDirProbe, Fails) {
  Leave(dir, "a failure");
  ADD_FAILURE() << "failed on purpose";
}

}  // namespace
