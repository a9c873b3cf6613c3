// The Windows OpenAL library over a wave-out device that fails or stalls when told to: the tests'
// stand-in of the system's library, loaded in its place (WINEDLLOVERRIDES, and the stand-in beside
// this program). A device that cannot be opened, prepared or first written to is never handed out;
// one that goes away while playing stops its sources; a slow open holds up no other device.

#include <windows.h>

#include <vector>

#include "openal_exact.h"

namespace {

// Waits (a few seconds at most) for the condition; false when it never came.
template <typename Condition>
bool Eventually(Condition condition) {
  for (int waited = 0; waited < 5000; waited += 5) {
    if (condition()) return true;
    SleepMs(5);
  }
  return condition();
}

// A looping one-second tone on a new source of the current context, playing.
ALuint PlayTone(int16_t level) {
  std::vector<int16_t> pcm(44100 * 2);
  for (size_t k = 0; k < pcm.size(); ++k) pcm[k] = static_cast<int16_t>((k / 2) % 100 < 50 ? level : -level);
  return PlayLooping(pcm);
}

ALint State(ALuint source) {
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

class OpenALWaveOut : public ::testing::Test {
 protected:
  // Each case starts from the stand-in's counts cleared, with no device of another left open.
  void SetUp() override {
    ASSERT_TRUE(standin.Bound()) << "the winmm.dll loaded is not the tests' stand-in";
    ASSERT_EQ(standin.reset(), 0) << "a wave device of an earlier test is still open";
    BindOpenAL();
    alcGetError(nullptr);
  }
  void TearDown() override { standin.reset(); }
  const Standin& standin = TheStandin();
};

}  // namespace

// Every step of opening that the system refuses leaves no device, with ALC_INVALID_VALUE, and
// nothing of it behind: no wave device open, no header prepared or queued, no thread.
TEST_F(OpenALWaveOut, ADeviceThatFailsToOpenIsNotHandedOut) {
  // The first device of the process starts Wine's own threads, which stay.
  ALCdevice* first = alcOpenDevice("DirectSound3D");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(alcCloseDevice(first), ALC_TRUE);
  const int threads = ThreadsOfThisProcess();
  struct Case {
    const char* what;
    int open, prepare, write;
  } cases[] = {
      {"open", 1, 0, 0},          {"first prepare", 0, 1, 0}, {"last prepare", 0, 4, 0},
      {"first write", 0, 0, 1},   {"last first write", 0, 0, 4},
  };
  for (const Case& c : cases) {
    standin.fail(c.open, c.prepare, c.write);
    EXPECT_EQ(alcOpenDevice("DirectSound3D"), nullptr) << c.what;
    EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_VALUE) << c.what;
    StandinWaveOutCounts counts = standin.Counts();
    EXPECT_EQ(counts.devices, 0) << c.what;
    EXPECT_EQ(counts.prepared, 0) << c.what;
    EXPECT_EQ(counts.queued, 0) << c.what;
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << c.what;
  }
  EXPECT_TRUE(Eventually([&] { return ThreadsOfThisProcess() <= threads; }));
  // And once the system has its device back, it opens as ever.
  standin.fail(0, 0, 0);
  ALCdevice* device = alcOpenDevice("DirectSound3D");
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(alcGetError(nullptr), ALC_NO_ERROR);
  EXPECT_EQ(alcCloseDevice(device), ALC_TRUE);
}

// A device that goes away while a source plays: its sources stop as sources that have played to
// their end, a play afterwards stops at once, and the library writes to it no more.
TEST_F(OpenALWaveOut, ADeviceThatGoesAwayStopsItsSources) {
  ALCdevice* device = alcOpenDevice("DirectSound3D");
  ASSERT_NE(device, nullptr);
  ALCcontext* context = alcCreateContext(device, nullptr);
  ASSERT_EQ(alcMakeContextCurrent(context), ALC_TRUE);
  standin.resetPeak();
  ALuint source = PlayTone(10000);
  ASSERT_TRUE(Eventually([&] { return standin.Counts().peak == 10000; })) << "the tone is not played";
  EXPECT_EQ(State(source), AL_PLAYING);
  const LONG writes = standin.Counts().writes;
  standin.fail(0, 0, 1);  // the next write is refused, as is every one after it
  ASSERT_TRUE(Eventually([&] { return standin.Counts().refused > 0; }));
  EXPECT_TRUE(Eventually([&] { return State(source) == AL_STOPPED; }));
  // What waveOut still held plays out and comes back; nothing is written again.
  EXPECT_TRUE(Eventually([&] { return standin.Counts().queued == 0; }));
  SleepMs(200);
  StandinWaveOutCounts counts = standin.Counts();
  EXPECT_EQ(counts.refused, 1) << "the library kept writing to a device that is gone";
  EXPECT_EQ(counts.writes, writes + 1);
  alSourcePlay(source);
  EXPECT_EQ(State(source), AL_STOPPED);
  ALint processed = -1;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  EXPECT_EQ(processed, 0);  // a static source counts no buffer as processed
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  SleepMs(100);
  EXPECT_EQ(standin.Counts().writes, writes + 1);
  EXPECT_EQ(alcMakeContextCurrent(nullptr), ALC_TRUE);
  alcDestroyContext(context);
  EXPECT_EQ(alcCloseDevice(device), ALC_TRUE);
  counts = standin.Counts();
  EXPECT_EQ(counts.devices, 0);
  EXPECT_EQ(counts.prepared, 0);
}

// While the system takes its time opening one device, another one plays on and every call returns.
TEST_F(OpenALWaveOut, ASlowOpenHoldsUpNoOtherDevice) {
  ALCdevice* playing = alcOpenDevice("DirectSound3D");
  ASSERT_NE(playing, nullptr);
  ALCcontext* context = alcCreateContext(playing, nullptr);
  ASSERT_EQ(alcMakeContextCurrent(context), ALC_TRUE);
  ALuint source = PlayTone(8000);
  standin.holdOpens(1);
  struct Open {
    ALCdevice* device = nullptr;
  } open;
  HANDLE opener = CreateThread(
      nullptr, 0,
      [](void* arg) -> DWORD {
        static_cast<Open*>(arg)->device = alcOpenDevice("DirectSound3D");
        return 0;
      },
      &open, 0, nullptr);
  ASSERT_NE(opener, nullptr);
  ASSERT_TRUE(Eventually([&] { return standin.Counts().opening == 1; }));
  // The open is held: the playing device goes on being mixed and written, and calls come back.
  // (What it had queued plays out either way: it is the writes that show its mixer at work.)
  const LONG writes = standin.Counts().writes;
  EXPECT_TRUE(Eventually([&] { return standin.Counts().writes >= writes + 2 * kBlocksQueued; }));
  EXPECT_EQ(State(source), AL_PLAYING);
  alSourcef(source, AL_GAIN, 0.5f);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  EXPECT_EQ(alcGetError(playing), ALC_NO_ERROR);
  EXPECT_EQ(standin.Counts().opening, 1) << "the open went ahead before it was let go";
  EXPECT_EQ(WaitForSingleObject(opener, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  standin.holdOpens(0);
  EXPECT_EQ(WaitForSingleObject(opener, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(opener);
  ASSERT_NE(open.device, nullptr);
  EXPECT_NE(open.device, playing);
  EXPECT_EQ(alcCloseDevice(open.device), ALC_TRUE);
  EXPECT_EQ(alcMakeContextCurrent(nullptr), ALC_TRUE);
  alcDestroyContext(context);
  EXPECT_EQ(alcCloseDevice(playing), ALC_TRUE);
}
