#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "al.h"
#include "fake_platform.h"
#include "test_util.h"

namespace {

std::vector<BoundProc> AlBound() {
  return {
#define NW_AL_PROC(ret, name, params, args) {#name, reinterpret_cast<void*>(name)},
#include "al_procs.inc"
#undef NW_AL_PROC
  };
}

// What the two programs' lists and OpenAL libraries differ in. Linux places openal-soft, which
// lacks only the older names of the Linux list; Windows our own OpenAL32.dll, which has all 68.
struct PlatformAL {
  size_t names;
  std::vector<std::string> absent;
};
#ifdef _WIN32
const PlatformAL kPlatform = {68, {}};
#else
const PlatformAL kPlatform = {79,
                              {"alHint", "alGenEnvironmentIASIG", "alDeleteEnvironmentIASIG", "alIsEnvironmentIASIG",
                               "alEnvironmentiIASIG", "alEnvironmentfIASIG", "alQueuei"}};
#endif

class ALBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeWmReset();
    dir = StartTestDir();
    std::filesystem::create_directory(dir + kDelim + "Modules");
    ALLib = nullptr;
  }
  void TearDown() override {
#ifdef _WIN32
    if (ALLib) dlClose(ALLib);  // the program never does, but Windows keeps a loaded library's file
#endif
    RemoveTestDir(dir);
  }
  std::string Library() const { return dir + kDelim + "Modules" + kDelim + "OpenAL32" + kLibSuffix; }
  void PlaceOpenAL() { Copy(HostPath(NW_OPENAL_SOURCE), Library()); }
  std::string dir;
};

}  // namespace

TEST_F(ALBinding, BindsTheOpenAlLibraryFromTheModulesDirectory) {
  PlaceOpenAL();
  SysLoadAL();
  ASSERT_NE(ALLib, nullptr);
#ifndef _WIN32
  EXPECT_TRUE(LogHas("[dl] Load lib: " + Library()));
  EXPECT_EQ(UnresolvedNames(), kPlatform.absent);
#endif
  EXPECT_TRUE(LogHas("[al] libname: " + Library() + " -- ok."));
  for (const BoundProc& p : AlBound()) {
    bool absent = std::find(kPlatform.absent.begin(), kPlatform.absent.end(), p.name) != kPlatform.absent.end();
    EXPECT_EQ(p.address == nullptr, absent) << p.name;
    EXPECT_EQ(p.address, Symbol(ALLib, p.name.c_str())) << p.name;
  }
}

TEST_F(ALBinding, BindsTheWholeListInOrder) {
  Copy(TestLib("fake_gl_none"), Library());
  // A library with none of the names cannot play music: the first call the player makes is named.
  EXPECT_EXIT(SysLoadAL(), ::testing::ExitedWithCode(1), "alcOpenDevice function is not found in OpenAL32.");
  std::vector<BoundProc> bound = AlBound();
  ASSERT_EQ(bound.size(), kPlatform.names);
  EXPECT_EQ(bound.front().name, "alEnable");
  EXPECT_EQ(bound.back().name, "alcGetIntegerv");
#ifndef _WIN32
  EXPECT_EQ(UnresolvedNames(), ProcNames(bound));  // Linux's loader logs each name it misses
#endif
  EXPECT_TRUE(LogHas("[msg] Error: alcOpenDevice function is not found in OpenAL32."));
}

TEST_F(ALBinding, MissingLibraryIsFatalWithoutItsLogLine) {
  EXPECT_EXIT({ al_unit_init(); SysInit(); }, ::testing::ExitedWithCode(1),
              " OpenAL32 not found. Please reinstall this software.");
  EXPECT_TRUE(LogHas("[msg] Error:  OpenAL32 not found. Please reinstall this software."));
  EXPECT_TRUE(LogHas("[exit] call : Uninit OpenAL ..."));
  EXPECT_TRUE(LogTagged("[al] libname").empty());
}

TEST_F(ALBinding, ExitCopesWithNoLibraryAndNoContext) {
  SysALDone();  // never loaded: nothing happens
  PlaceOpenAL();
  SysLoadAL();
  SysALDone();  // loaded, no context: nothing happens
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_NE(ALLib, nullptr);
}

#ifndef _WIN32
// The RIFF size covers the whole file once openal-soft's wave writer has finished it.
bool WaveFileComplete(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12) return false;
  uint32_t riff;
  std::memcpy(&riff, &b[4], 4);
  return riff + 8 == b.size();
}

// Played through openal-soft's wave backend, which completes its file's sizes only when the device
// closes. The Windows library plays to a sound server: its tests in tests/win32/openal show the
// same end of the device.
TEST_F(ALBinding, ExitReleasesTheCurrentContextAndItsDevice) {
  PlaceOpenAL();
  const std::string wav = dir + "/out.wav";
  std::ofstream(dir + "/alsoft.conf") << "[general]\ndrivers = wave\n[wave]\nfile = " << wav << "\n";
  setenv("ALSOFT_CONF", (dir + "/alsoft.conf").c_str(), 1);
  SysLoadAL();
  ALCdevice* device = alcOpenDevice(nullptr);
  ASSERT_NE(device, nullptr);
  ALCcontext* context = alcCreateContext(device, nullptr);
  ASSERT_TRUE(alcMakeContextCurrent(context));
  EXPECT_FALSE(WaveFileComplete(wav));
  SysALDone();
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_TRUE(WaveFileComplete(wav));  // the device was closed
  EXPECT_NE(ALLib, nullptr);  // the library stays loaded
}
#endif
