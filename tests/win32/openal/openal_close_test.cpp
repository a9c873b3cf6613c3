// Closing the Windows OpenAL library's device in each order a caller may close it in, while a
// looping source plays: the device's contexts go with it, what waveOut still held is handed back
// unplayed and nothing is written after it, and the library answers every later call without
// harm. The sound is what the library wrote to the tests' stand-in device on the test's clock.

#include "openal_exact.h"

namespace {

enum class Order {
  kContextDestroyedFirst,  // as the program does: no context current, the context destroyed, the device closed
  kContextStillCurrent,    // the device closed under its current context
  kContextLiveNotCurrent,  // no context current, but the device's context never destroyed
};

const char* OrderName(Order order) {
  switch (order) {
    case Order::kContextDestroyedFirst: return "ContextDestroyedFirst";
    case Order::kContextStillCurrent: return "ContextStillCurrent";
    case Order::kContextLiveNotCurrent: return "ContextLiveNotCurrent";
  }
  return "?";
}

class OpenALClose : public OpenALExact, public ::testing::WithParamInterface<Order> {
 protected:
  // Closes in the order under test; the fixture has nothing left to close afterwards.
  void CloseInOrder() {
    switch (GetParam()) {
      case Order::kContextDestroyedFirst:
        EXPECT_EQ(alcMakeContextCurrent(nullptr), ALC_TRUE);
        alcDestroyContext(context);
        break;
      case Order::kContextStillCurrent:
        break;
      case Order::kContextLiveNotCurrent:
        EXPECT_EQ(alcMakeContextCurrent(nullptr), ALC_TRUE);
        break;
    }
    const StandinWaveOutDevice before = standin->Info(wave);
    EXPECT_EQ(alcCloseDevice(device), ALC_TRUE);
    EXPECT_EQ(alcGetError(nullptr), ALC_NO_ERROR);
    const StandinWaveOutDevice after = standin->Info(wave);
    EXPECT_EQ(after.open, 0);
    EXPECT_EQ(after.writes, before.writes) << "written after the close began";
    EXPECT_EQ(after.played, before.played) << "played after the close began";
    EXPECT_EQ(after.dropped, kBlocksQueued) << "the blocks queued at the close are handed back unplayed";
  }
};

}  // namespace

TEST_P(OpenALClose, SilencesTheDeviceAndLeavesNothingToReach) {
  const std::vector<int16_t> tone = Sine(500, 44100, 2, 44100, 10000);
  ALuint buffer = Buffer(tone, 2, 44100);
  ALuint source = NewSource(buffer, true);
  alSourcePlay(source);
  ASSERT_TRUE(Step(25));
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  CloseInOrder();

  // The device and its context are gone whichever order closed them.
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_EQ(alcMakeContextCurrent(context), ALC_FALSE);
  EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_CONTEXT);
  alcDestroyContext(context);
  EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_CONTEXT);
  EXPECT_EQ(alcCloseDevice(device), ALC_FALSE);
  EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_DEVICE);
  EXPECT_EQ(alcGetContextsDevice(context), nullptr);
  EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_CONTEXT);
  // With no context current, AL calls do nothing.
  alSourcePlay(source);
  alDeleteBuffers(1, &buffer);
  state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(alIsSource(source), AL_FALSE);
  EXPECT_EQ(alGetError(), AL_INVALID_OPERATION);
  device = nullptr;
  context = nullptr;

  // Half a second of the tone was written, to the frame, and nothing after it.
  EXPECT_TRUE(SameSound(Sound(), 0, AsPlayed(tone, 2, 44100, true, 25 * kBlockFrames)));
  EXPECT_EQ(standin->Info(wave).writtenFrames - start, 25 * kBlockFrames);
}

// A device opened after any of these closes plays as the first one did.
TEST_P(OpenALClose, ANewDevicePlaysAfterTheClose) {
  ALuint first = NewSource(SineBuffer(500, 1, 10000), true);
  alSourcePlay(first);
  ASSERT_TRUE(Step(5));
  CloseInOrder();
  device = alcOpenDevice("DirectSound3D");
  ASSERT_NE(device, nullptr);
  TakeLastDevice();
  context = alcCreateContext(device, nullptr);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(alcMakeContextCurrent(context), ALC_TRUE);
  const std::vector<int16_t> tone = Sine(800, 17640, 2, 44100, 8000);
  ALuint source = NewSource(Buffer(tone, 2, 44100), false);
  alSourcePlay(source);
  ASSERT_TRUE(Step(25));
  std::vector<double> want = AsPlayed(tone, 2, 44100, false, 25 * kBlockFrames);
  EXPECT_TRUE(SameSound(Sound(), 0, want)) << "the new device";
}

INSTANTIATE_TEST_SUITE_P(Orders, OpenALClose,
                         ::testing::Values(Order::kContextDestroyedFirst, Order::kContextStillCurrent,
                                           Order::kContextLiveNotCurrent),
                         [](const ::testing::TestParamInfo<Order>& info) { return OrderName(info.param); });
