#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "al.h"
#include "fake_platform.h"
#include "test_util.h"

namespace {

std::vector<std::string> AlListNames() {
  return {
#define NW_AL_PROC(ret, name, params, args) #name,
#include "al_procs.inc"
#undef NW_AL_PROC
  };
}

class ALBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeWmReset();
    dir = StartTestDir();
    mkdir((dir + "/Modules").c_str(), 0755);
    ALLib = nullptr;
  }
  void TearDown() override { RemoveTestDir(dir); }
  void PlaceOpenAL() { ASSERT_EQ(symlink(NW_OPENAL_SOURCE, (dir + "/Modules/OpenAL32.so").c_str()), 0); }
  // The wave backend completes its file's sizes only when the device closes.
  void UseWaveBackend() {
    std::ofstream(dir + "/alsoft.conf") << "[general]\ndrivers = wave\n[wave]\nfile = " << Wav() << "\n";
    setenv("ALSOFT_CONF", (dir + "/alsoft.conf").c_str(), 1);
  }
  std::string Wav() const { return dir + "/out.wav"; }
  std::string dir;
};

// The RIFF size covers the whole file once the writer has finished it.
bool WaveFileComplete(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12) return false;
  uint32_t riff;
  std::memcpy(&riff, &b[4], 4);
  return riff + 8 == b.size();
}

}  // namespace

TEST_F(ALBinding, BindsOpenAlSoftFromTheModulesDirectory) {
  PlaceOpenAL();
  SysLoadAL();
  ASSERT_NE(ALLib, nullptr);
  EXPECT_TRUE(LogHas("[dl] Load lib: " + dir + "/Modules/OpenAL32.so"));
  EXPECT_TRUE(LogHas("[al] libname: " + dir + "/Modules/OpenAL32.so -- ok."));
  EXPECT_EQ(reinterpret_cast<void*>(alcOpenDevice), dlsym(ALLib, "alcOpenDevice"));
  EXPECT_EQ(reinterpret_cast<void*>(alSourcePlay), dlsym(ALLib, "alSourcePlay"));
  EXPECT_EQ(reinterpret_cast<void*>(alcGetIntegerv), dlsym(ALLib, "alcGetIntegerv"));
  // Today's library lacks only the older names of the Linux list.
  std::vector<std::string> expected = {"alHint", "alGenEnvironmentIASIG", "alDeleteEnvironmentIASIG",
                                       "alIsEnvironmentIASIG", "alEnvironmentiIASIG",
                                       "alEnvironmentfIASIG", "alQueuei"};
  EXPECT_EQ(UnresolvedNames(), expected);
  EXPECT_EQ(alHint, nullptr);
  EXPECT_EQ(alQueuei, nullptr);
}

TEST_F(ALBinding, BindsTheWholeListInOrder) {
  Copy(TestLib("fake_gl_none.so"), dir + "/Modules/OpenAL32.so");
  // A library with none of the names cannot play music: the first call the player makes is named.
  EXPECT_EXIT(SysLoadAL(), ::testing::ExitedWithCode(1),
              "alcOpenDevice function is not found in OpenAL32.");
  EXPECT_EQ(UnresolvedNames(), AlListNames());
  EXPECT_EQ(AlListNames().size(), 79u);
  EXPECT_EQ(AlListNames().front(), "alEnable");
  EXPECT_EQ(AlListNames().back(), "alcGetIntegerv");
}

TEST_F(ALBinding, MissingLibraryIsFatalWithoutItsLogLine) {
  EXPECT_EXIT({ al_unit_init(); SysInit(); }, ::testing::ExitedWithCode(1),
              " OpenAL32 not found. Please reinstall this software.");
  EXPECT_TRUE(LogHas("[msg] Error:  OpenAL32 not found. Please reinstall this software."));
  EXPECT_TRUE(LogHas("[exit] call : Uninit OpenAL ..."));
  for (const std::string& l : LogLines()) EXPECT_EQ(l.rfind("[al] libname", 0), std::string::npos);
}

TEST_F(ALBinding, ExitReleasesTheCurrentContextAndItsDevice) {
  SysALDone();  // never loaded: nothing happens
  PlaceOpenAL();
  UseWaveBackend();
  SysLoadAL();
  SysALDone();  // loaded, no context: nothing happens
  ALCdevice* device = alcOpenDevice(nullptr);
  ASSERT_NE(device, nullptr);
  ALCcontext* context = alcCreateContext(device, nullptr);
  ASSERT_TRUE(alcMakeContextCurrent(context));
  EXPECT_FALSE(WaveFileComplete(Wav()));
  SysALDone();
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_TRUE(WaveFileComplete(Wav()));  // the device was closed
  EXPECT_NE(ALLib, nullptr);  // the library stays loaded
}
