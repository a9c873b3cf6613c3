// Cases that pass, fail or skip, some of them printing what another test program prints of its skips,
// for skip_status_test.sh to register as every test program is registered and to run under ctest.
// No suite runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// What a test program prints of a case that skipped: a test that shows another program's output
// shows this.
void PrintOthersSkip() {
  std::printf("[  SKIPPED ] Other.Case (0 ms)\n");
  std::fflush(stdout);
}

TEST(Probe, PrintsAnothersSkipAndFails) {
  PrintOthersSkip();
  ADD_FAILURE() << "failed on purpose";
}

TEST(Probe, PrintsAnothersSkipAndPasses) { PrintOthersSkip(); }

TEST(Probe, SkipsItself) { GTEST_SKIP() << "skipped on purpose"; }

// A skip after a failure is a failure.
TEST(Probe, FailsAndThenSkips) {
  ADD_FAILURE() << "failed on purpose";
  GTEST_SKIP() << "skipped after the failure";
}

// The child of a death test is this program started again: it still reaches the statement, and the
// parent still reads how it ended.
TEST(Probe, DeathTestSeesItsChildsStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(3), ::testing::ExitedWithCode(3), "");
}

// CMake's discovery leaves a case whose name holds a bracket out of the list of the program's cases
// (<target>_TESTS); its status must hold all the same.
struct Bracketed {
  const char* name;
  bool fails;
};
void PrintTo(const Bracketed& b, std::ostream* os) { *os << b.name; }

class BracketedProbe : public ::testing::TestWithParam<Bracketed> {};

TEST_P(BracketedProbe, PrintsAnothersSkip) {
  PrintOthersSkip();
  if (GetParam().fails) ADD_FAILURE() << "failed on purpose";
}

INSTANTIATE_TEST_SUITE_P(Names, BracketedProbe,
                         ::testing::Values(Bracketed{"[fails]", true}, Bracketed{"[passes]", false}));

}  // namespace
