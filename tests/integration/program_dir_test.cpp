// The program started from another working directory, by its bare name through PATH or through a
// symbolic link: argument 0 then names no directory, or the link's, and the program still takes
// its own directory from its file, finds its modules there and loads its show.

#include <cstdlib>

#include "show_harness.h"

namespace show {
namespace {

struct StartCase {
  const char* name;
  bool through_link;  // a link named "nw-link" in a directory of its own leads to the program
  bool bare_name;     // started by its bare name, looked up on PATH
};

const StartCase kStartCases[] = {
    {"BareNameOnPath", false, true},
    {"LinkPath", true, false},
    {"BareLinkNameOnPath", true, true},
};

class StartElsewhereTest : public ShowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartElsewhereTest, FindsItsModulesAndLoadsItsShow) {
  const StartCase& c = GetParam();
  const std::string tree = MakeTree(std::string("nw-start-") + c.name);
  tree_ = tree;
  const std::string elsewhere = tree + "/elsewhere";  // the caller's directory: no data, no modules
  const std::string link_dir = tree + "/links";
  fs::create_directory(elsewhere);
  fs::create_directory(link_dir);
  fs::create_symlink(tree + "/nightwane", link_dir + "/nw-link");

  const std::string dir = c.through_link ? link_dir : tree;
  const std::string file = c.through_link ? "nw-link" : "nightwane";
  const std::string conf = tree + "/alsoft.conf";
  WriteWholeFile(conf, "[general]\ndrivers = null\n");
  ChildOptions options;
  options.env = {"ALSOFT_CONF=" + conf};
  if (c.bare_name) {
    const char* path = std::getenv("PATH");
    options.env.push_back("PATH=" + dir + ":" + (path ? path : "/usr/bin:/bin"));
  }
  options.cwd = elsewhere;
  options.timeoutMs = 150000;
  child_ = SpawnChild({c.bare_name ? file : dir + "/" + file, "-v"}, x_, options);

  // A module it cannot find ends the start in a message box before the setup dialog.
  Window dialog = 0, box = 0;
  const auto start = Clock::now();
  while (dialog == 0 && box == 0 && ChildRunning(child_) && Clock::now() - start < std::chrono::seconds(60)) {
    dialog = FindWindow(kDialogTitle, 100);
    box = FindWindow(kBoxTitle, 100);
  }
  if (dialog == 0) {
    if (ChildRunning(child_)) kill(child_.pid, SIGKILL);
    const ChildResult r = WaitChild(child_);
    child_.pid = 0;
    FAIL() << (box != 0 ? "a message box instead of the setup dialog" : "no setup dialog within a minute")
           << "\nstatus " << r.status << "\nout: " << r.out << "\nerr: " << r.err << "\nlog:\n" << Log();
  }
  AnswerDialog();
  ASSERT_FALSE(HasFatalFailure());
  const Window demo = WaitForDemoWindow(60000);
  ASSERT_NE(demo, 0u) << "no demo window within a minute of the dialog\nlog:\n" << Log();
  WaitForShow(demo);
  ASSERT_TRUE(ChildRunning(child_)) << "the program ended during its loading\nlog:\n" << Log();
  // A press and release between two passes goes unseen: hold the key across several frames.
  Xdo({"windowfocus", "--sync", std::to_string(demo)});
  Xdo({"keydown", "Escape"});
  SleepMs(500);
  Xdo({"keyup", "Escape"});
  const ChildResult r = WaitChild(child_);
  child_.pid = 0;
  EXPECT_EQ(r.status, 0) << r.err;

  // The log lies in the program's own directory, the real file's (the link's directory has none),
  // and holds the run from the change of directory on; the caller's directory keeps the log that
  // the start emptied, with the one line registered before the change.
  const std::string log = Log();
  // The window manager's init line comes before the front end has made the log here: it is dropped.
  EXPECT_EQ(LinesStartingWith(log, "[init] call : "), std::vector<std::string>(kInitSlots.begin() + 1, kInitSlots.end()))
      << log;
  EXPECT_EQ(LinesStartingWith(log, "[exit] call : "), kExitSlots) << log;
  EXPECT_EQ(log.find("[msg] Error: "), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(link_dir + "/debug.log"));
  EXPECT_EQ(ReadWholeFile(elsewhere + "/debug.log"), "[init] register proc: Initialize window manager ...\n");
  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(elsewhere)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"debug.log"});
}

INSTANTIATE_TEST_SUITE_P(Starts, StartElsewhereTest, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace show
