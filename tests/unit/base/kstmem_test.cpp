/*
 * Tests the tracked memory manager. While mem_debug is on, mem_get and mem_free keep a list of
 * named blocks, and a release that does not match writes a report and ends the process. SetUp and
 * TearDown both call mem_done so each test starts and ends with an empty list, and TearDown
 * switches debugging off again. Fatal paths run under EXPECT_EXIT in a child process, so blocks
 * allocated before it remain in the test and are freed afterwards.
 */
#include <cstring>

#include "base_fixture.h"
#include "kstmem.h"

namespace {

class MemTest : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    mem_done();
    mem_debug = true;
  }
  void TearDown() override {
    mem_done();
    mem_debug = false;
    BaseTest::TearDown();
  }
};

TEST_F(MemTest, SwitchIsExactAndRegistersTheExitProc) {
  struct Case {
    std::vector<std::string> args;
    bool on;
  } cases[] = {{{"prog"}, false}, {{"prog", "-d"}, true}, {{"prog", "a", "-D"}, true},
               {{"prog", "-dx"}, false}, {{"-d"}, true}};
  // -d and -D count only as whole arguments, argument 0 included; -dx does not. ExitSysInitialized
  // is cleared each round so every call finds the exit table fresh, and slot 0 holds the release
  // procedure.
  for (const Case& c : cases) {
    mem_debug = false;
    SetCommandLine(c.args);
    ExitSysInitialized = false;
    kstmem_unit_init();
    EXPECT_EQ(mem_debug, c.on);
    EXPECT_EQ(std::string(ExitList[0].name.chars, ExitList[0].name.len), "Free unfreed memory ...");
  }
}

TEST_F(MemTest, TrackedBlockIsUsableAndReleasedOnce) {
  char* p = nullptr;
  mem_get(p, 1024, "scene buffer");
  ASSERT_NE(p, nullptr);
  std::memset(p, 0xAB, 1024);
  mem_free(p);
  EXPECT_EQ(p, nullptr);
  // After the first release the pointer is null and the list is empty, so a second release ends
  // with status 1.
  EXPECT_EXIT(mem_free(p), testing::ExitedWithCode(1),
              "Cannot release memory, there`s no memory allocated");
  EXPECT_FALSE(Exists("memdebug.txt"));  // no report for the empty list
}

TEST_F(MemTest, UnknownAddressWritesTheReportAndEnds) {
  char* a = nullptr;
  char* b = nullptr;
  mem_get(a, 10, "first");
  mem_get(b, 20, "second");
  char stranger[4];
  char* s = stranger;
  // A stack address never handed out ends the process with status 1, after both the report file
  // and the log have listed every tracked block in allocation order.
  EXPECT_EXIT(mem_free(s), testing::ExitedWithCode(1), "selected node not found : ");
  EXPECT_EQ(ReadFile("memdebug.txt"),
            Eol("kestrel!dunhollow memory manager\n\nfirst -> 10 Bytes  [not released]\n"
                "second -> 20 Bytes  [not released]\n"));
  std::vector<std::string> lines = LogLines();
  std::vector<std::string> expect = {"[mem] --- memory manager ---",
                                     "[mem]  first -> 10 Bytes  [not released]",
                                     "[mem]  second -> 20 Bytes  [not released]",
                                     "[msg] Error: Cannot release memory, selected node not found : "};
  // Only the first four log lines are compared.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expect);
  mem_free(a);
  mem_free(b);
}

TEST_F(MemTest, FailedAllocationListsEveryBlockWithTheFailingOneLast) {
  int* a = nullptr;
  mem_get(a, 16, "kept");
  // A negative size is a request no C library can satisfy.
  void* failing = nullptr;
  EXPECT_EXIT(mem_get_raw(failing, -5, "too big"), testing::ExitedWithCode(1),
              "Memory allocation failed: _size_:-5 _info_:too big");
  // The report keeps the earlier block first and lists the failed request last, with its size
  // printed as given.
  std::string report = ReadFile("memdebug.txt");
  EXPECT_EQ(report.rfind(Eol("kestrel!dunhollow memory manager\n\nkept -> 16 Bytes  [not released]\n"), 0), 0u);
  EXPECT_NE(report.find(Eol("kept -> 16 Bytes  [not released]\ntoo big -> -5 Bytes  [not released]\n")),
            std::string::npos);
  mem_free(a);
}

TEST_F(MemTest, ReportWithoutBlocksAndNormalModeWritesNothing) {
  // With debugging on, an empty list still produces a report containing a fixed line. With
  // debugging off, no file is written at all.
  mem_info("memdebug.txt");
  EXPECT_EQ(ReadFile("memdebug.txt"), Eol("kestrel!dunhollow memory manager\n\nNo memory allocated.\n"));
  EXPECT_EQ(LogLines().back(), "[mem]  No memory allocated.");
  std::remove("memdebug.txt");
  mem_debug = false;
  mem_info("memdebug.txt");
  EXPECT_FALSE(Exists("memdebug.txt"));
}

TEST_F(MemTest, DumpWritesTheBlockAndDoneReleasesEverything) {
  unsigned char* p = nullptr;
  mem_get(p, 4, "particles");
  std::memcpy(p, "\x01\x02\x03\x04", 4);
  mem_dump(p);
  EXPECT_EQ(ReadFile("particles.memdump"), std::string("\x01\x02\x03\x04", 4));
  unsigned char* q = nullptr;
  // A zero-size request is still tracked, so mem_done has two entries to release.
  mem_get(q, 0, "empty");
  mem_done();  // releases both; a release afterwards finds the list empty
  EXPECT_EXIT(mem_free(q), testing::ExitedWithCode(1), "there`s no memory allocated");
}

TEST_F(MemTest, NormalModeIsPlainMalloc) {
  mem_debug = false;
  char* p = nullptr;
  mem_get(p, 64, "plain");
  ASSERT_NE(p, nullptr);
  p[63] = 1;
  mem_free(p);
  EXPECT_EQ(p, nullptr);
  // In normal mode a failed allocation only leaves the pointer null; the process does not end.
  mem_get(p, -1, "negative");
  EXPECT_EQ(p, nullptr);
}

}  // namespace
