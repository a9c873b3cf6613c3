// Short runs of the whole program: Escape, and the fatal paths of missing files.

#include "show_harness.h"

namespace show {
namespace {

TEST_F(ShowTest, HeldEscapeEndsTheShowEarlyWithStatusZero) {
  Start(MakeTree("nw-escape"), {"-v", "-d"}, 120000);
  AnswerDialog();
  const Window demo = WaitForDemoWindow(60000);
  ASSERT_NE(demo, 0u) << "no demo window";
  const Clock::time_point show = WaitForShow(demo);
  SleepUntil(show + std::chrono::seconds(3));
  ASSERT_TRUE(ChildRunning(child_));
  // A press and release between two passes goes unseen: hold the key across several frames.
  Xdo({"windowfocus", "--sync", std::to_string(demo)});
  Xdo({"keydown", "Escape"});
  SleepMs(500);
  Xdo({"keyup", "Escape"});
  ChildResult r = WaitChild(child_);
  child_.pid = 0;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(SecondsSince(show), 30);
  const std::string log = Log();
  EXPECT_EQ(LinesStartingWith(log, "[exit] call : "), kExitSlots);
  EXPECT_EQ(log.find("[msg] Error: "), std::string::npos);
  EXPECT_FALSE(fs::exists(tree_ + "/memdebug.txt"));
}

struct FatalCase {
  const char* name;
  const char* drop;     // the file left out of the tree
  const char* message;  // the message box's text
  bool before_dialog;   // the failure comes while the units start, before the setup dialog
};

const FatalCase kFatalCases[] = {
    {"scene", "3DData/cso.qry", "File (3DData/cso.qry) not found.", false},
    {"settings", "3DData/fej.cfg", "Config file (3DData/fej.cfg) not found.", false},
    {"texture", "Textures/gracs.jpg", "Error occoured ! Texture Loader Error. ( Textures/gracs.jpg )", false},
    {"music", "Music/music.ogg", "Music not found. ", false},
    {"module", "Modules/Vorbis.so", "Vorbis lib not found. Please reinstall this software.", true},
};

class FatalTest : public ShowTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalTest, MissingFileEndsWithItsMessageBoxAndStatusOne) {
  const FatalCase& c = GetParam();
  Start(MakeTree(std::string("nw-fatal-") + c.name, c.drop), {"-v"}, 90000);
  if (!c.before_dialog) AnswerDialog();
  const Window box = FindWindow(kBoxTitle, 60000);
  ASSERT_NE(box, 0u) << "no message box";
  WaitViewable(box);
  SavePng(Capture(box), std::string("fatal-") + c.name);
  Xdo({"windowfocus", "--sync", std::to_string(box)});
  Xdo({"key", "Return"});
  ChildResult r = WaitChild(child_);
  child_.pid = 0;
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string log = Log();
  const std::vector<std::string> errors = LinesStartingWith(log, "[msg] Error: ");
  ASSERT_EQ(errors.size(), 1u) << log;
  EXPECT_EQ(errors[0], c.message);
  // The exit procedures run after the message, all of them.
  EXPECT_EQ(LinesStartingWith(log.substr(log.find("[msg] Error: ")), "[exit] call : "), kExitSlots);
}

// The procedure variables named like GL and AL entry points must not be seen by the libraries the
// program loads: the only function it exports is its log writer.
TEST(Program, ExportsOnlyItsLogWriter) {
  const ChildResult r = RunChild({"nm", "-D", "--defined-only", kRunDir + "/nightwane"}, XServer{});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> functions;
  std::istringstream in(r.out);
  for (std::string address, kind, name; in >> address >> kind >> name;) {
    if (kind == "T" || kind == "W" || kind == "i") functions.push_back(name);
    EXPECT_TRUE(kind != "D" || name == "_edata") << name;
    EXPECT_TRUE(kind != "B" || name == "_end" || name == "__bss_start") << name;
  }
  EXPECT_EQ(functions, std::vector<std::string>{"dprintf"});
}

// Without a display the program ends at once with status 1 and names the display on standard
// output; the toolkit's own warning on standard error would not say it in the program's words.
TEST(Program, WithoutADisplayNamesItOnStandardOutputAndEndsWithStatusOne) {
  const std::string absent = ":65535";
  ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X65535"));
  const std::pair<std::string, std::string> cases[] = {
      {absent, "cannot open display: " + absent + "\n"},
      {"", "cannot open display: \n"},
  };
  for (const auto& [display, line] : cases) {
    SCOPED_TRACE("DISPLAY=" + display);
    const std::string tree = MakeTree("nw-nodisplay");
    ChildOptions options;
    options.env = {"DISPLAY=" + display};
    options.cwd = tree;
    options.timeoutMs = 30000;
    const ChildResult r = RunChild({tree + "/nightwane"}, XServer{}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, line);
    EXPECT_EQ(r.err.find("cannot open display"), std::string::npos) << r.err;
    std::error_code ignored;
    fs::remove_all(tree, ignored);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, FatalTest, ::testing::ValuesIn(kFatalCases),
                         [](const ::testing::TestParamInfo<FatalCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace show
