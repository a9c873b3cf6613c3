// The tests' own folders: a passing test leaves nothing in the temporary folder; a failing one
// keeps its folder and names it once. Each case runs tests of test_dir_probe with a temporary
// folder of its own, and looks at what is left there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  const char* filter;
  int status;                     // of the probe program
  std::vector<std::string> kept;  // the tags of the folders left, in name order
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.filter; }

class TestDirs : public ::testing::TestWithParam<Case> {};

// "nw-TAG-..." gives TAG.
std::string Tag(const std::string& name) {
  std::string rest = name.substr(3);
  return rest.substr(0, rest.find('-'));
}

TEST_P(TestDirs, PassingTestsLeaveNothingAndFailingOnesKeepAndNameTheirFolders) {
  const Case& c = GetParam();
  const std::string tmp = MakeTestDir("probe-tmp");
  ASSERT_FALSE(tmp.empty());
  const std::string out = MakeTestDir("probe-out") + "/out";
  const std::string command = "TMPDIR='" + tmp + "' '" TEST_DIR_PROBE "' --gtest_filter='" + c.filter +
                              "' >'" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  EXPECT_EQ(WEXITSTATUS(status), c.status) << command;

  std::ifstream in(out);
  const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(tmp)) {
    const std::string name = entry.path().filename().string();
    kept.push_back(Tag(name));
    // Named once, by its full path, and with what the test left in it.
    const std::string line = "kept for the failed test: " + entry.path().string() + "\n";
    size_t first = printed.find(line);
    EXPECT_NE(first, std::string::npos) << name << " is not named in:\n" << printed;
    if (first != std::string::npos) EXPECT_EQ(printed.find(line, first + 1), std::string::npos) << name;
    EXPECT_FALSE(fs::is_empty(entry.path())) << name;
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, c.kept) << printed;
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, TestDirs,
    ::testing::Values(Case{"Probe.Passes", 0, {}},
                      Case{"Probe.IsSkipped", 0, {}},
                      Case{"Probe.Fails", 1, {"fail"}},
                      Case{"Probe.*", 1, {"fail"}},
                      Case{"SuiteProbe.Passes", 0, {}},
                      Case{"SuiteProbe.*", 1, {"suite"}},
                      Case{"WorkDirProbe.DeathTestChildWritesIntoTheParentsDirectory", 0, {}},
                      Case{"WorkDirProbe.*", 1, {"work"}}));

}  // namespace
