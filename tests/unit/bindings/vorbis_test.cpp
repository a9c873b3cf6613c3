#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fake_platform.h"
#include "test_util.h"
#include "vorbis.h"

namespace {

class VorbisBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeWmReset();
    dir = StartTestDir();
    mkdir((dir + "/Modules").c_str(), 0755);
    VLib = nullptr;
    v_open = nullptr;
    v_close = nullptr;
  }
  void TearDown() override { RemoveTestDir(dir); }
  std::string Module() const { return dir + "/Modules/Vorbis.so"; }
  std::string dir;
};

struct BrokenModule {
  const char* file;     // test library placed as Vorbis.so, "" for none
  const char* message;  // what ends the program
};
void PrintTo(const BrokenModule& c, std::ostream* os) { *os << c.file; }

class VorbisBroken : public VorbisBinding, public ::testing::WithParamInterface<BrokenModule> {};

}  // namespace

TEST_P(VorbisBroken, EndsTheProgramWithItsMessage) {
  if (*GetParam().file) Copy(TestLib(GetParam().file), Module());
  EXPECT_EXIT({ vorbis_unit_init(); SysInit(); }, ::testing::ExitedWithCode(1), GetParam().message);
  int load = LogIndex("[vorbis] load lib: " + Module());
  int error = LogIndex(std::string("[msg] Error: ") + GetParam().message);
  ASSERT_GE(load, 0);
  EXPECT_GT(error, load);  // the path is logged before the attempt
  EXPECT_GT(LogIndex("[exit] call : Uninit Vorbis ..."), error);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, VorbisBroken,
    ::testing::Values(BrokenModule{"", "Vorbis lib not found. Please reinstall this software."},
                      BrokenModule{"vorbis_close_only.so", "v_open function is not found in Vorbis.dll"},
                      BrokenModule{"vorbis_open_only.so",
                                   "v_close function is not found. your Vorbis.dll is too old."}),
    [](const ::testing::TestParamInfo<BrokenModule>& info) {
      std::string n = *info.param.file ? info.param.file : "none";
      return n.substr(0, n.find('.'));
    });

// The exit procedure closes a module that failed its check, and ignores one never loaded.
std::string checkedModule;
void LogWhetherModuleIsLoaded() {
  bool loaded = dlopen(checkedModule.c_str(), RTLD_LAZY | RTLD_NOLOAD) != nullptr;
  Log(loaded ? "module still loaded" : "module closed");
}

TEST_F(VorbisBinding, ExitClosesTheModuleEvenAfterAFailedCheck) {
  SysVorbisDone();
  Copy(TestLib("vorbis_open_only.so"), Module());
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
  ASSERT_EQ(symlink(NW_VORBIS_MODULE, Module().c_str()), 0);
  SysVorbisInit();
  ASSERT_NE(v_open, nullptr);
  ASSERT_NE(v_close, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(v_open), dlsym(VLib, "v_open"));
  EXPECT_EQ(OggLoad(Text(dir + "/missing.ogg")), nullptr);
  std::ofstream(dir + "/not.ogg") << "not an ogg file";
  EXPECT_EQ(OggLoad(Text(dir + "/not.ogg")), nullptr);
}
