/*
 * Tests the init and exit registries, the verbose log and the fatal message box, all global state
 * that BaseTest resets before each test. Procedures are registered by name into fixed tables whose
 * slots carry a free flag. SysInit and SysExit walk those tables in slot order and log each call,
 * and SysExit then ends the process with its code. The log writes debug.log only when -v or -V is
 * on the command line. A second group covers unit start-up: finding the program's directory,
 * entering it, and the procedures registered there.
 */
#include <string>
#include <vector>

#include "base_fixture.h"

namespace {

// Call order recorded by ProcA, ProcB and ProcC. It is shared across tests, so the test that reads
// it clears it first.
std::vector<std::string> calls;

void ProcA() { calls.push_back("A"); }
void ProcB() { calls.push_back("B"); }
void ProcC() { calls.push_back("C"); }
// Writes a log line, so the log shows whether an exit procedure actually ran, even inside an
// EXPECT_EXIT child.
void ProcLoud() { Log("[test] exit proc ran"); }

using RegistryTest = BaseTest;
using LogTest = BaseTest;
using FatalTest = BaseTest;

// A name is stored as chars plus len, so the string is rebuilt from both.
std::string Name(const TEIEntry& e) { return std::string(e.name.chars, e.name.len); }

// The exit table has 32 slots. Thirty-one entries plus "thirty-two" fill it, and a further
// registration overwrites slot 31 rather than being dropped. The expected log is 34 lines: the
// heading, 32 call lines, and ProcLoud's line.
TEST_F(RegistryTest, FullTableReplacesSlot31) {
  for (int i = 0; i < 31; ++i) RegisterExitProc("p" + std::to_string(i), ProcA);
  RegisterExitProc("thirty-two", ProcB);
  RegisterExitProc("thirty-three", ProcLoud);
  EXPECT_EQ(Name(ExitList[31]), "thirty-three");
  EXPECT_EQ(ExitList[31].proc, &ProcLoud);
  EXPECT_EXIT(SysExit(0), testing::ExitedWithCode(0), "");
  std::vector<std::string> lines = LogLines();
  EXPECT_EQ(lines.size(), 1u + 32u + 1u);
  EXPECT_EQ(lines.at(lines.size() - 2), "[exit] call : thirty-three");
  EXPECT_EQ(lines.back(), "[test] exit proc ran");
}

// Names longer than 32 characters are cut to 32. Removal cuts its argument the same way before
// comparing, so the 40-character name finds the entry and sets free to 1.
TEST_F(RegistryTest, NamesAreCutAt32AndMatchedWhole) {
  std::string forty(40, 'n');
  RegisterInitProc(forty, ProcA);
  EXPECT_EQ(Name(InitList[0]), std::string(32, 'n'));
  EXPECT_EQ(LogLines().back(), "[init] register proc: " + std::string(32, 'n'));
  RemoveInitProc(forty);  // cut the same way, so it matches
  EXPECT_EQ(InitList[0].free, 1);
}

TEST_F(RegistryTest, RemovedSlotIsReusedAtItsPosition) {
  calls.clear();
  RegisterInitProc("a", ProcA);
  RegisterInitProc("b", ProcB);
  RemoveInitProc("never registered");
  // Removing an unknown name leaves both slots occupied.
  EXPECT_EQ(InitList[0].free + InitList[1].free, 0);
  RemoveInitProc("a");
  // c takes slot 0, which a freed, so SysInit calls c before b. The expected log shows that
  // removal writes no line.
  RegisterInitProc("c", ProcC);
  SysInit();
  EXPECT_EQ(calls, (std::vector<std::string>{"C", "B"}));
  std::vector<std::string> expect = {
      "[init] register proc: a", "[init] register proc: b", "[init] register proc: c",
      "[init] initialize subsystems ...", "[init] -------------------------", "[init] call : c",
      "[init] -------------------------", "[init] call : b"};
  EXPECT_EQ(LogLines(), expect);
}

// With no procedures registered, only the heading is logged and no separator appears.
TEST_F(RegistryTest, EmptyInitTableLogsOnlyTheHeading) {
  SysInit();
  EXPECT_EQ(LogLines(), std::vector<std::string>{"[init] initialize subsystems ..."});
}

TEST_F(RegistryTest, SysExitRunsSlotsInOrderAndEndsWithTheCode) {
  RegisterExitProc("first ...", ProcLoud);
  RegisterExitProc("second ...", ProcLoud);
  EXPECT_EXIT(SysExit(7), testing::ExitedWithCode(7), "");
  std::vector<std::string> expect = {"[exit] -------------------------", "[exit] call : first ...",
                                     "[test] exit proc ran", "[exit] call : second ...",
                                     "[test] exit proc ran"};
  EXPECT_EQ(LogLines(), expect);
}

TEST_F(LogTest, OnlyExactSwitchesTurnItOn) {
  struct Case {
    std::vector<std::string> args;
    bool on;
  } cases[] = {
      {{"prog"}, false},        {{"prog", "-v"}, true},  {{"prog", "x", "-V"}, true},
      {{"prog", "-vv"}, false}, {{"prog", "-v "}, false}, {{"-v"}, true},
      {{"prog", "v"}, false},   {{"prog", "-d"}, false},
  };
  // SetCommandLine clears DInit, so the first Log line sets the log up again and creates the file
  // only when an exact -v or -V appears. Argument 0 counts; -vv, "-v " and v do not.
  for (const Case& c : cases) {
    std::remove("debug.log");
    SetCommandLine(c.args);
    Log("line");
    EXPECT_EQ(Exists("debug.log"), c.on) << c.args.back();
  }
}

TEST_F(LogTest, InitEmptiesTheFileAndLinesAreCutAt255) {
  { std::ofstream("debug.log") << "old run\n"; }
  // InitLog empties an existing file and closes it again. A 300-character line is then cut to 255
  // before the line end is added.
  InitLog();
  EXPECT_EQ(ReadFile("debug.log"), "");
  EXPECT_EQ(DText, nullptr) << "the file is closed again";
  Log(std::string(300, 'x'));
  EXPECT_EQ(ReadFile("debug.log"), std::string(255, 'x') + kEol);
  EXPECT_EQ(DText, nullptr) << "no handle stays open between lines";
}

TEST_F(LogTest, WithoutTheSwitchNothingIsCreatedOrEmptied) {
  { std::ofstream("debug.log", std::ios::binary) << "keep\n"; }
  // Without the switch InitLog neither empties nor creates the file, and lines are discarded.
  SetVerbose(false);
  InitLog();
  Log("dropped");
  EXPECT_EQ(ReadFile("debug.log"), "keep\n");
}

TEST_F(LogTest, MissingFileDropsTheLine) {
  // After InitLog, Log only appends to an existing file; a file removed in between is not
  // recreated.
  InitLog();
  std::remove("debug.log");
  Log("dropped");
  EXPECT_FALSE(Exists("debug.log"));
}

#ifndef _WIN32
TEST_F(LogTest, FailedWriteEndsAtOnceWithoutExitProcs) {
  InitLog();
  std::remove("debug.log");
  // Through this link every write fails for lack of space, and the process ends with status 3.
  ASSERT_EQ(symlink("/dev/full", "debug.log"), 0);
  RegisterExitProc("never ...", ProcLoud);
  EXPECT_EXIT(Log("no room"), testing::ExitedWithCode(3), "");
}
#endif

// MsgBox logs the message as an error, runs the exit procedures in slot order, and exits with 1
// after the message appears on standard error. The last five log lines show that order.
TEST_F(FatalTest, MsgBoxClosesLogsShowsAndExitsWith1) {
  RegisterExitProc("Uninit window manager ...", [] { wmDone(); });
  RegisterExitProc("last ...", ProcLoud);
  EXPECT_EXIT(
      {
        MsgBox("Something broke.");
      },
      testing::ExitedWithCode(1), "Something broke.");
  std::vector<std::string> lines = LogLines();
  std::vector<std::string> tail(lines.end() - 5, lines.end());
  std::vector<std::string> expect = {"[msg] Error: Something broke.", "[exit] -------------------------",
                                     "[exit] call : Uninit window manager ...", "[exit] call : last ...",
                                     "[test] exit proc ran"};
  EXPECT_EQ(tail, expect);
}

TEST_F(FatalTest, LongMessageIsShownWholeAndCutInTheLog) {
  std::string message(255, 'm');
  EXPECT_EXIT(
      {
        MsgBox(message + "beyond");
      },
      testing::ExitedWithCode(1), message);
  // "[msg] Error: " is 13 characters, and 13 + 242 = 255. It is the second-last line because the
  // exit heading follows it.
  EXPECT_EQ(LogLines().at(LogLines().size() - 2), "[msg] Error: " + std::string(242, 'm'));
}

// The expected standard error shows that the window opened by wmInit was already closed when the
// box text was printed.
TEST_F(FatalTest, TheWindowIsClosedBeforeTheBoxShows) {
  EXPECT_EXIT(
      {
        wmInit("x");
        MsgBox("boom");
      },
      testing::ExitedWithCode(1), "box: boom \\(window closed\\)");
}

}  // namespace

namespace {

using UnitInitTest = BaseTest;

// The running test program, as the test runner started it (an absolute path).
std::filesystem::path ThisProgram() { return std::filesystem::path(testing::internal::GetArgvs().at(0)); }

// Argument 0 as a program started by its bare name through PATH gets it: no directory at all. The
// directory still comes from the program file itself.
TEST_F(UnitInitTest, BaseDirIsTheProgramFilesOwnDirectoryAndBecomesCurrent) {
  // A bare name has no directory part, yet BaseDir still comes out as the test program's directory
  // with a trailing delimiter, and it becomes the current directory.
  SetCommandLine({"nightwane"});
  kstutils_unit_init();
  ASSERT_FALSE(BaseDir.empty());
  EXPECT_EQ(BaseDir.str().back(), kDelim);
  const std::string dir = BaseDir.str().substr(0, BaseDir.len - 1);
  EXPECT_TRUE(std::filesystem::equivalent(CurrentDir(), dir)) << BaseDir.str();
#ifdef _WIN32
  EXPECT_TRUE(Exists(BaseDir.str() + ThisProgram().filename().string())) << BaseDir.str();
  EXPECT_EQ(dir.substr(1, 2), ":\\") << "a full path with its drive";
#else
  EXPECT_EQ(dir, std::filesystem::canonical(ThisProgram()).parent_path().string());
  EXPECT_EQ(HomeDir.str(), std::getenv("HOME") ? std::getenv("HOME") : "");
#endif
  // Only occupied slots (free == 0) are collected; kstutils_unit_init is expected to leave exactly
  // two init procedures and one exit procedure.
  std::vector<std::string> names;
  for (const TEIEntry& e : InitList)
    if (e.free == 0) names.emplace_back(e.name.chars, e.name.len);
  EXPECT_EQ(names, (std::vector<std::string>{"CPU detection ...", "Initialize texture loader ..."}));
  EXPECT_EQ(std::string(ExitList[0].name.chars, ExitList[0].name.len), "Uninit texture loader ...");
}

#ifndef _WIN32
TEST_F(UnitInitTest, ProgramFileIsTheLinksTargetOrElseArgumentZero) {
  SetCommandLine({"relative/nightwane", "-v"});
  // The target contains a space and need not exist. ProgramFileFromLink returns the target, and
  // falls back to argument 0 when the name is missing or is a plain file.
  ASSERT_EQ(symlink("/opt/demo dir/nightwane", "exe"), 0);
  EXPECT_EQ(ProgramFileFromLink("exe"), "/opt/demo dir/nightwane");
  EXPECT_EQ(ProgramFileFromLink("no such link"), "relative/nightwane");
  { std::ofstream("plain file") << "not a link"; }
  EXPECT_EQ(ProgramFileFromLink("plain file"), "relative/nightwane");
  // ProgramFile ignores argument 0 and resolves to the running test program.
  EXPECT_EQ(ProgramFile(), std::filesystem::canonical(ThisProgram()).string());
}
#endif

TEST_F(UnitInitTest, ProgramDirectoryIsEnteredWithItsTrailingDelimiter) {
  ASSERT_TRUE(std::filesystem::create_directory("prog dir"));
  // Everything up to and including the last delimiter becomes BaseDir, and that directory is
  // entered.
  EnterProgramDir(Under("prog dir/nightwane"));
  EXPECT_EQ(BaseDir.str(), Under("prog dir/"));
  EXPECT_EQ(CurrentDir(), Under("prog dir"));
}

TEST_F(UnitInitTest, PathWithoutDelimiterLeavesTheDirectoryAlone) {
  // With no delimiter, BaseDir stays empty and the current directory is unchanged.
  EnterProgramDir("nightwane");
  EXPECT_EQ(BaseDir.str(), "");
  EXPECT_EQ(CurrentDir(), dir_);
}

TEST_F(UnitInitTest, UnreachableDirectoryEndsAtOnce) {
  RegisterExitProc("never ...", ProcLoud);
  // A directory that cannot be entered ends the process with 3 without running exit procedures, so
  // no [exit] line appears in the log.
  EXPECT_EXIT(EnterProgramDir(Under("no/such/place/nightwane")), testing::ExitedWithCode(3), "");
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("[exit]"), std::string::npos);
}

TEST_F(UnitInitTest, StartDirectoryLogIsEmptiedAndLaterLinesNeedALogBesideTheProgram) {
  ASSERT_TRUE(std::filesystem::create_directory("bin"));
  { std::ofstream("debug.log") << "previous run\n"; }
  SetCommandLine({Under("bin/nightwane"), "-v"});
  // The start directory's log is emptied here. After EnterProgramDir, lines go to bin/debug.log,
  // and because Log only appends to an existing file, nothing is written until that file is
  // created.
  kstlog_unit_init();
  EXPECT_EQ(ReadFile(dir_ + "/debug.log"), "");
  EnterProgramDir(Under("bin/nightwane"));  // now inside bin/, which has no debug.log yet: lines are dropped
  EXPECT_FALSE(Exists(dir_ + "/bin/debug.log"));
  { std::ofstream(dir_ + "/bin/debug.log"); }
  Log("from here on");
  EXPECT_EQ(ReadFile(dir_ + "/bin/debug.log"), std::string("from here on") + kEol);
  EXPECT_EQ(ReadFile(dir_ + "/debug.log"), "");
}

}  // namespace
