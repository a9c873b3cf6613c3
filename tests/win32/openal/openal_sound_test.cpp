// What the Windows OpenAL library plays through Wine's waveOut into the tests' PulseAudio null
// sink, as parec captures it from the sink's monitor.

#include <cmath>

#include "openal_fixture.h"

namespace {

constexpr int kRate = 44100;

int64_t Frames(double seconds) { return std::llround(seconds * kRate); }

class OpenALSound : public OpenAL {
 protected:
  void SetUp() override {
    OpenAL::SetUp();
    // Wine starts its stream to the server with the device; as in the program, which opens the
    // device while loading, the first sound comes well after that.
    SleepMs(300);
    mark = CapturedFrames();
  }
  // The capture from the mark on: `seconds` of it, once parec has written them, with the gaps of
  // Wine's stream cut out (but for pauses of `apart` seconds or more, the test's own).
  std::vector<int16_t> Heard(double seconds, double apart = 1e9) {
    return CutStreamGaps(ReadCapture(mark, Frames(seconds)), apart < 1e9 ? Frames(apart) : INT64_MAX);
  }
  int64_t mark = 0;
};

}  // namespace

// A resampled mono tone plays at its frequency, at its level on both channels, for its length.
TEST_F(OpenALSound, ToneHasItsFrequencyLevelAndLength) {
  ALuint source = NewSource(SineBuffer(1000, 0.5, 10000, AL_FORMAT_MONO16, 22050), false);
  alSourcePlay(source);
  std::vector<int16_t> pcm = Heard(1.5);
  Span span = LoudSpan(pcm);
  ASSERT_GE(span.begin, 0) << "nothing was heard";
  ExpectLength(span, 0.5);
  EXPECT_NEAR(ToneHz(pcm, span.begin, span.end, 0), 1000, 1);
  EXPECT_NEAR(ToneHz(pcm, span.begin, span.end, 1), 1000, 1);
  EXPECT_NEAR(Rms(pcm, span.begin, span.end, 0), 10000 / std::sqrt(2.0), 100);
  EXPECT_NEAR(Rms(pcm, span.begin, span.end, 1), 10000 / std::sqrt(2.0), 100);
  EXPECT_LT(Rms(pcm, span.end + 10, span.end + Frames(0.5), 0), 1);  // and then silence
}

// A looping buffer of whole periods: at every seam the wave goes on as it was.
TEST_F(OpenALSound, LoopingBufferCrossesItsSeamWithoutGapOrClick) {
  const double hz = 450, loop = 0.2;  // 90 periods
  ALuint source = NewSource(SineBuffer(hz, loop, 12000, AL_FORMAT_STEREO16, 22050), true);
  alSourcePlay(source);
  std::vector<int16_t> pcm = Heard(1.6);
  Span span = LoudSpan(pcm);
  ASSERT_GE(span.begin, 0) << "nothing was heard";
  ASSERT_GE(span.end, span.begin + Frames(1.0)) << "the loop did not go on";
  for (int seam = 1; seam <= 4; ++seam) {
    int64_t at = span.begin + Frames(seam * loop);
    EXPECT_LT(Continuation(pcm, at, 441, hz), 0.02) << "seam " << seam;
  }
  EXPECT_NEAR(Rms(pcm, span.begin, span.begin + Frames(0.8), 0), 12000 / std::sqrt(2.0), 120);
}

// Gain 0.5 on the source, or on the listener, halves the level.
TEST_F(OpenALSound, HalfTheGainIsHalfTheLevel) {
  ALuint source = NewSource(SineBuffer(600, 2, 16000), true);
  alSourcePlay(source);
  WaitForOffset(source, Frames(0.4));
  alSourcef(source, AL_GAIN, 0.5f);
  WaitForOffset(source, Frames(0.8));
  alSourcef(source, AL_GAIN, 1.0f);
  alListenerf(AL_GAIN, 0.5f);
  WaitForOffset(source, Frames(1.2));
  alSourceStop(source);
  std::vector<int16_t> pcm = Heard(1.8);
  Span span = LoudSpan(pcm);
  ASSERT_GE(span.begin, 0) << "nothing was heard";
  // The middle 200 ms of each 400 ms step, clear of the moments the gain changed.
  auto level = [&](int step) {
    int64_t from = span.begin + Frames(0.4 * step + 0.1);
    return Rms(pcm, from, from + Frames(0.2), 0);
  };
  const double full = 16000 / std::sqrt(2.0);
  EXPECT_NEAR(level(0), full, full * 0.01);
  EXPECT_NEAR(level(1), full / 2, full * 0.01);
  EXPECT_NEAR(level(2), full / 2, full * 0.01);
}

// Stop silences the source; closing the device, as the program does at its end while the music
// plays, silences everything and comes back.
TEST_F(OpenALSound, StopAndCloseEndTheSound) {
  ALuint source = NewSource(SineBuffer(500, 1, 10000), true);
  alSourcePlay(source);
  WaitForOffset(source, Frames(0.4));
  alSourceStop(source);
  // Four tenths of a second of the sink's own time from the stop on, then the second play.
  WaitForCapture(CapturedFrames() + Frames(0.4));
  alSourcePlay(source);
  WaitForOffset(source, Frames(0.4));
  CloseDevice();
  std::vector<int16_t> pcm = Heard(2.4, 0.2);
  Span first = LoudSpan(std::vector<int16_t>(pcm.begin(), pcm.begin() + 2 * Frames(0.8)));
  ASSERT_GE(first.begin, 0) << "nothing was heard";
  const int64_t start = first.begin;
  // The device plays at most its latency past each call.
  EXPECT_LT(Rms(pcm, start + Frames(0.6), start + Frames(0.75), 0), 1) << "still sounding after the stop";
  EXPECT_GT(Rms(pcm, start + Frames(0.95), start + Frames(1.15), 0), 5000) << "the second play";
  EXPECT_LT(Rms(pcm, start + Frames(1.4), start + Frames(2.2), 0), 1) << "still sounding after the close";
}

// The buffers of a queue play one after the other, in order and without a gap between them.
TEST_F(OpenALSound, AQueuePlaysItsBuffersInOrder) {
  const double tones[] = {500, 1000, 1500};
  ALuint buffers[3];
  for (int k = 0; k < 3; ++k) buffers[k] = SineBuffer(tones[k], 0.3, 8000, AL_FORMAT_MONO16, 44100);
  ALuint source = NewSource(0, false);
  alSourceQueueBuffers(source, 3, buffers);
  alSourcePlay(source);
  std::vector<int16_t> pcm = Heard(2.0);
  Span span = LoudSpan(pcm);
  ASSERT_GE(span.begin, 0) << "nothing was heard";
  ExpectLength(span, 0.9);
  for (int k = 0; k < 3; ++k) {
    int64_t from = span.begin + Frames(0.3 * k + 0.02);
    EXPECT_NEAR(ToneHz(pcm, from, from + Frames(0.26), 0), tones[k], 2) << "buffer " << k;
    EXPECT_NEAR(Rms(pcm, from, from + Frames(0.26), 0), 8000 / std::sqrt(2.0), 80) << "buffer " << k;
  }
}
