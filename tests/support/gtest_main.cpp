// The main of every test program that nw_add_gtest makes. ctest runs one case per process and
// counts it as skipped by the program's exit status alone (SKIP_RETURN_CODE, see
// cmake/NwGTestDiscover.cmake), never by what the case prints: a case may print another program's
// output, skips and all, and still fail.
#include <gtest/gtest.h>

namespace {

// The status of a run that ran tests, every one of which skipped itself, and failed nothing (77, as
// automake's test drivers have it).
constexpr int kAllSkipped = 77;

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  // A failure outside any test (in a suite's set-up, say) fails the run and leaves it at `status`.
  if (status == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count())
    return kAllSkipped;
  return status;
}
