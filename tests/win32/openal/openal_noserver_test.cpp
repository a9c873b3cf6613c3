// Without a sound server Wine has no wave device: the library opens none, and the music player
// ends the program with its message.

#include <windows.h>

#include <fstream>
#include <string>

#include "fake_platform.h"
#include "kstlog.h"
#include "kstsoundsystem.h"
#include "kstutils.h"
#include "openal_fixture.h"
#include "vorbis.h"

TEST(OpenALWithoutSoundServer, OpensNoDevice) {
  BindOpenAL();
  for (const char* name : {"DirectSound3D", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(alcOpenDevice(name), nullptr);
    EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_VALUE);
  }
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

TEST(OpenALWithoutSoundServer, ThePlayerEndsWithItsMessage) {
  BaseDir = Text(WinePath(NW_RUN_DIR) + "\\");
  SetCurrentDirectoryA(CStr(BaseDir));
  DFile = Text(WinePath(NW_PULSE_DIR "/noserver.log"));
  DInit = true;
  DVerb = true;
  std::ofstream(DFile.str()).close();
  FakeWmReset();
  fakeWm.nosound = 0;
  EXPECT_EXIT(
      {
        al_unit_init();
        vorbis_unit_init();
        kstsoundsystem_unit_init();
        SysInit();
        ssLoad("Music/music.ogg");
      },
      ::testing::ExitedWithCode(1), "");
  std::ifstream in(DFile.str());
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("[msg] Error: Sound System initialization error."), std::string::npos) << log;
  EXPECT_NE(log.find("[exit] call : Uninit sound system ..."), std::string::npos);
}
