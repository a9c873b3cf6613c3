// What the Windows OpenAL library plays through Wine's waveOut into the tests' PulseAudio null
// sink, as parec captures it from the sink's monitor: that the sound arrives, at its frequency and
// level, for its length less what the gaps of Wine's stream took. What the library wrote, sample
// for sample (seams, gains, stops, queues, closes), is judged on the stand-in device instead
// (openal_exact_test.cpp), as a busy machine breaks the real stream where it likes.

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
