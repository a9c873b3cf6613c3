// Without a sound server Wine has no wave device: the library opens none, and the music player
// ends the program with its message.

#include "kstsoundsystem.h"
#include "kstutils.h"
#include "openal_fixture.h"

TEST(OpenALWithoutSoundServer, OpensNoDevice) {
  BindOpenAL();
  for (const char* name : {"DirectSound3D", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(alcOpenDevice(name), nullptr);
    EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_VALUE);
  }
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

TEST(OpenALWithoutSoundServer, ThePlayerEndsWithItsMessage) {
  StartSoundRun(NW_PULSE_DIR "/noserver.log");
  EXPECT_EXIT(
      {
        RegisterSoundUnits();
        SysInit();
        ssLoad("Music/music.ogg");
      },
      ::testing::ExitedWithCode(1), "");
  int error = LogIndex("[msg] Error: Sound System initialization error.");
  EXPECT_GE(error, 0);
  EXPECT_LT(error, LogIndex("[exit] call : Uninit sound system ..."));
}
