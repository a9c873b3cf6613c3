// Closing the Windows OpenAL library's device in each order a caller may close it in, while a
// looping source plays: the sound ends within the device's latency, the device's contexts go with
// it, and the library answers every later call without harm. The sound is heard from the tests'
// PulseAudio null sink, as parec captures it.

#include <cmath>

#include "openal_fixture.h"

namespace {

constexpr int kRate = 44100;

int64_t Frames(double seconds) { return std::llround(seconds * kRate); }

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

class OpenALClose : public OpenAL, public ::testing::WithParamInterface<Order> {
 protected:
  void SetUp() override {
    OpenAL::SetUp();
    // Wine starts its stream to the server with the device; the first sound comes well after.
    SleepMs(300);
    mark = CapturedFrames();
  }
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
    EXPECT_EQ(alcCloseDevice(device), ALC_TRUE);
    EXPECT_EQ(alcGetError(nullptr), ALC_NO_ERROR);
  }
  int64_t mark = 0;
};

}  // namespace

TEST_P(OpenALClose, SilencesTheDeviceAndLeavesNothingToReach) {
  ALuint buffer = SineBuffer(500, 1, 10000);
  ALuint source = NewSource(buffer, true);
  alSourcePlay(source);
  WaitForOffset(source, Frames(0.5));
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

  std::vector<int16_t> pcm = CutStreamGaps(ReadCapture(mark, Frames(1.6)));
  Span span = LoudSpan(pcm);
  ASSERT_GE(span.begin, 0) << "nothing was heard";
  const int64_t start = span.begin;
  // Played for the half second before the close, then silent once the device's latency and Wine's
  // stream have passed (a fifth of a second, as for a stop).
  EXPECT_GT(Rms(pcm, start + Frames(0.05), start + Frames(0.4), 0), 5000) << "the source before the close";
  EXPECT_NEAR(ToneHz(pcm, start + Frames(0.05), start + Frames(0.4), 0), 500, 2);
  EXPECT_LT(Rms(pcm, start + Frames(0.75), start + Frames(1.45), 0), 1) << "still sounding after the close";
  EXPECT_LT(span.end, start + Frames(0.75));
}

// A device opened after any of these closes plays as the first one did.
TEST_P(OpenALClose, ANewDevicePlaysAfterTheClose) {
  ALuint first = NewSource(SineBuffer(500, 1, 10000), true);
  alSourcePlay(first);
  WaitForOffset(first, Frames(0.1));
  CloseInOrder();
  device = alcOpenDevice("DirectSound3D");
  ASSERT_NE(device, nullptr);
  context = alcCreateContext(device, nullptr);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(alcMakeContextCurrent(context), ALC_TRUE);
  SleepMs(300);
  const int64_t from = CapturedFrames();
  ALuint source = NewSource(SineBuffer(800, 0.4, 8000), false);
  alSourcePlay(source);
  std::vector<int16_t> pcm = CutStreamGaps(ReadCapture(from, Frames(1.2)));
  Span span = LoudSpan(pcm);
  ASSERT_GE(span.begin, 0) << "nothing was heard from the new device";
  ExpectLength(span, 0.4);
  EXPECT_NEAR(ToneHz(pcm, span.begin, span.end, 0), 800, 2);
}

INSTANTIATE_TEST_SUITE_P(Orders, OpenALClose,
                         ::testing::Values(Order::kContextDestroyedFirst, Order::kContextStillCurrent,
                                           Order::kContextLiveNotCurrent),
                         [](const ::testing::TestParamInfo<Order>& info) { return OrderName(info.param); });
