/*
 * Tests the binding that loads the Vorbis module from the test directory's Modules folder and
 * looks up its v_open and v_close entries. SetUp gives each test a fresh directory and clears the
 * fake window manager and the three binding globals, and TearDown unbinds before the directory is
 * removed. A parameterised suite puts no module, or a library that lacks one entry, in place. It
 * expects start-up to exit with code 1 after logging the load path, then the error, then the
 * Vorbis exit procedure. Two more tests check that exit closes a module that failed its check, and
 * that the real module binds and passes OggLoad's failures on.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "test_util.h"
#include "vorbis.h"

namespace {

class VorbisBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeWmReset();
    dir = StartTestDir();
    std::filesystem::create_directory(dir + kDelim + "Modules");
    // Cleared so that a test starts unbound even when the test before it bound a module.
    VLib = nullptr;
    v_open = nullptr;
    v_close = nullptr;
  }
  void TearDown() override {
    SysVorbisDone();  // Windows keeps a loaded module's file
    RemoveTestDir(dir);
  }
  std::string Module() const { return dir + kDelim + "Modules" + kDelim + "Vorbis" + kLibSuffix; }
  std::string dir;
};

struct BrokenModule {
  const char* file;     // test library placed as the Vorbis module, "" for none
  const char* message;  // what ends the program
};
void PrintTo(const BrokenModule& c, std::ostream* os) { *os << c.file; }

class VorbisBroken : public VorbisBinding, public ::testing::WithParamInterface<BrokenModule> {};

}  // namespace

TEST_P(VorbisBroken, EndsTheProgramWithItsMessage) {
  // An empty file name copies nothing, so the module path is left absent.
  if (*GetParam().file) Copy(TestLib(GetParam().file), Module());
  EXPECT_EXIT({ vorbis_unit_init(); SysInit(); }, ::testing::ExitedWithCode(1), GetParam().message);
  int load = LogIndex("[vorbis] load lib: " + Module());
  int error = LogIndex(std::string("[msg] Error: ") + GetParam().message);
  ASSERT_GE(load, 0);
  EXPECT_GT(error, load);  // the path is logged before the attempt
  // The exit procedures still run after the error has been reported.
  EXPECT_GT(LogIndex("[exit] call : Uninit Vorbis ..."), error);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, VorbisBroken,
    ::testing::Values(BrokenModule{"", "Vorbis lib not found. Please reinstall this software."},
                      BrokenModule{"vorbis_close_only", "v_open function is not found in Vorbis.dll"},
                      BrokenModule{"vorbis_open_only",
                                   "v_close function is not found. your Vorbis.dll is too old."}),
    [](const ::testing::TestParamInfo<BrokenModule>& info) {
      // Each test name needs a non-empty identifier, so the case with no module is named none.
      return std::string(*info.param.file ? info.param.file : "none");
    });

// The exit procedure closes a module that failed its check, and ignores one never loaded.
std::string checkedModule;
void LogWhetherModuleIsLoaded() {
  Log(IsLoaded(checkedModule) ? "module still loaded" : "module closed");
}

TEST_F(VorbisBinding, ExitClosesTheModuleEvenAfterAFailedCheck) {
  SysVorbisDone();
  Copy(TestLib("vorbis_open_only"), Module());
  // Set before EXPECT_EXIT so that the child process running the exit procedure sees the path.
  checkedModule = Module();
  EXPECT_EXIT(
      {
        vorbis_unit_init();
        RegisterExitProc("check", LogWhetherModuleIsLoaded);
        SysInit();
      },
      ::testing::ExitedWithCode(1), "too old");
  EXPECT_TRUE(LogHas("module closed"));
}

TEST_F(VorbisBinding, BindsTheRealModuleAndPassesResultsOn) {
  Copy(HostPath(NW_VORBIS_MODULE), Module());
  SysVorbisInit();
  ASSERT_NE(v_open, nullptr);
  ASSERT_NE(v_close, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(v_open), Symbol(VLib, "v_open"));
  EXPECT_EQ(reinterpret_cast<void*>(v_close), Symbol(VLib, "v_close"));
  EXPECT_EQ(OggLoad(Text(dir + kDelim + "missing.ogg")), nullptr);
  std::ofstream(dir + kDelim + "not.ogg") << "not an ogg file";
  EXPECT_EQ(OggLoad(Text(dir + kDelim + "not.ogg")), nullptr);
}
