/*
 * Checks that the binding units, called in load order, add their start and exit procedures to the
 * fixed init and exit tables. It also checks that after an early start failure every exit
 * procedure still runs and no library is loaded. The fixture resets the fake window manager and
 * gives each test a fresh directory with the verbose log, which the second test reads back after
 * its child process ends.
 */
#include <gtest/gtest.h>

#include "al.h"
#include "fake_platform.h"
#include "gl.h"
#include "glu.h"
#include "kstsoundsystem.h"
#include "test_util.h"
#include "vorbis.h"

namespace {

class BindingRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeWmReset();
    dir = StartTestDir();
  }
  void TearDown() override { RemoveTestDir(dir); }
  std::string dir;
};

void FailingInit() { MsgBox("an earlier unit failed"); }

void RegisterBindings() {
  gl_unit_init();
  glu_unit_init();
  al_unit_init();
  vorbis_unit_init();
  kstsoundsystem_unit_init();
}

// Entries whose free field is 0 give their names, in table order.
std::vector<std::string> Names(const TEIEntry (&table)[32]) {
  std::vector<std::string> out;
  for (const TEIEntry& e : table)
    if (e.free == 0) out.emplace_back(e.name.chars, e.name.len);
  return out;
}

}  // namespace

TEST_F(BindingRegistry, UnitsRegisterTheirProceduresInLoadOrder) {
  RegisterBindings();
  // The sound system unit adds only an exit procedure, so there are four starts and five exits.
  std::vector<std::string> init = {"Initialize GL unit ...", "Initialize GLU unit ...",
                                   "Initialize OpenAL ...", "Initialize Vorbis ..."};
  std::vector<std::string> exit = {"Uninit GL unit ...", "Uninit GLU unit ...", "Uninit OpenAL ...",
                                   "Uninit Vorbis ...", "Uninit sound system ..."};
  EXPECT_EQ(Names(InitList), init);
  EXPECT_EQ(Names(ExitList), exit);
  EXPECT_EQ(InitList[0].proc, SysGLInit);
  EXPECT_EQ(InitList[2].proc, SysLoadAL);
  EXPECT_EQ(ExitList[2].proc, SysALDone);
  EXPECT_EQ(ExitList[4].proc, ssDone);
}

// A fatal error before any binding ran: every exit procedure runs and none touches a library.
TEST_F(BindingRegistry, ExitProceduresCopeWithNothingLoaded) {
  // FailingInit is registered before the bindings, so SysInit runs it first. The child is expected
  // to exit with code 1 showing its message, and its log file stays behind for the parent to read.
  EXPECT_EXIT(
      {
        RegisterInitProc("Initialize texture loader ...", FailingInit);
        RegisterBindings();
        SysInit();
      },
      ::testing::ExitedWithCode(1), "an earlier unit failed");
  std::vector<std::string> calls;
  for (const std::string& l : LogLines()) {
    // The prefix "[exit] call : " is 14 characters long.
    if (l.rfind("[exit] call : ", 0) == 0) calls.push_back(l.substr(14));
    EXPECT_EQ(l.rfind("[dl] Load lib", 0), std::string::npos) << l;
  }
  std::vector<std::string> expected = {"Uninit GL unit ...", "Uninit GLU unit ...", "Uninit OpenAL ...",
                                       "Uninit Vorbis ...", "Uninit sound system ..."};
  EXPECT_EQ(calls, expected);
}
