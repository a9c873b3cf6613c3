// The Windows OpenAL library's mixer, which is free of any platform, checked sample by sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "al_mix.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A buffer of `frames` frames of a sine of `hz` at `rate` (every channel alike), in the given format.
AlBuffer Sine(ALenum format, int rate, double hz, int frames, double amplitude) {
  int channels = 0, bits = 0;
  EXPECT_TRUE(FormatLayout(format, &channels, &bits));
  std::vector<uint8_t> bytes(static_cast<size_t>(frames) * channels * bits / 8);
  for (int k = 0; k < frames; ++k) {
    double v = amplitude * std::sin(2 * kPi * hz * k / rate);
    for (int c = 0; c < channels; ++c) {
      size_t at = static_cast<size_t>(k) * channels + c;
      if (bits == 8) {
        bytes[at] = static_cast<uint8_t>(std::lrint(128 + v / 256));
      } else {
        int16_t s = static_cast<int16_t>(std::lrint(v));
        std::memcpy(&bytes[at * 2], &s, 2);
      }
    }
  }
  AlBuffer b;
  StoreSamples(b, channels, bits, bytes.data(), static_cast<ALsizei>(bytes.size()), rate);
  return b;
}

AlBuffer Level(int16_t value, int frames) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2, value);
  AlBuffer b;
  StoreSamples(b, 2, 16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), kRate);
  return b;
}

void Attach(AlSource& s, std::initializer_list<AlBuffer*> buffers) {
  for (AlBuffer* b : buffers) {
    s.queue.push_back(b);
    ++b->users;
  }
}

// `frames` stereo frames of the sources mixed in blocks of a waveOut buffer's length.
std::vector<int16_t> Mix(std::vector<AlSource*> sources, int frames, float listenerGain = 1) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  std::vector<float> sum;
  for (int at = 0; at < frames; at += 882) {
    int n = std::min(882, frames - at);
    sum.assign(static_cast<size_t>(n) * 2, 0.0f);
    MixSources(sources.data(), sources.size(), listenerGain, kRate, sum.data(), n);
    SumToPcm(sum.data(), &out[static_cast<size_t>(at) * 2], n);
  }
  return out;
}

// The largest distance of the left channel from amplitude * sin(2 pi hz t), from frame `from` on.
double WorstError(const std::vector<int16_t>& out, double hz, double amplitude, int from, int to) {
  double worst = 0;
  for (int k = from; k < to; ++k) {
    double want = amplitude * std::sin(2 * kPi * hz * k / kRate);
    worst = std::max(worst, std::fabs(out[2 * static_cast<size_t>(k)] - want));
  }
  return worst;
}

}  // namespace

TEST(AlMix, SamplesAreWidenedTo16BitsWith8BitDataUnsigned) {
  const uint8_t eight[] = {0, 128, 255, 64};
  AlBuffer b;
  StoreSamples(b, 2, 8, eight, 4, 8000);
  EXPECT_EQ(b.pcm, (std::vector<int16_t>{-32768, 0, 32512, -16384}));
  EXPECT_EQ(b.Frames(), 2);
  EXPECT_EQ(b.bytes, 4);
  const int16_t sixteen[] = {-32768, 32767, 5};
  StoreSamples(b, 1, 16, sixteen, 6, 22050);
  EXPECT_EQ(b.pcm, (std::vector<int16_t>{-32768, 32767, 5}));
  EXPECT_EQ(b.Frames(), 3);
  EXPECT_EQ(b.bits, 16);
}

TEST(AlMix, StereoAtTheDeviceRatePlaysSampleForSample) {
  std::vector<int16_t> pcm(2000);
  for (size_t k = 0; k < pcm.size(); ++k) pcm[k] = static_cast<int16_t>(k * 31 - 20000 + (k % 2) * 7);
  AlBuffer b;
  StoreSamples(b, 2, 16, pcm.data(), 4000, kRate);
  AlSource s;
  Attach(s, {&b});
  StartSource(s);
  std::vector<int16_t> out = Mix({&s}, 1200);
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), out.begin()));
  EXPECT_TRUE(std::all_of(out.begin() + 2000, out.end(), [](int16_t v) { return v == 0; }));
  EXPECT_EQ(s.state, AL_STOPPED);
}

// Every format at rates across the supported range comes out as the same sine at the device rate.
TEST(AlMix, EveryFormatAndRateIsResampledToTheDeviceRate) {
  struct Case {
    ALenum format;
    int rate;
    double tolerance;  // linear interpolation's error, and 8-bit steps
  } cases[] = {
      {AL_FORMAT_MONO16, 8000, 0.02},     {AL_FORMAT_STEREO16, 11025, 0.012},
      {AL_FORMAT_MONO8, 22050, 0.012},    {AL_FORMAT_STEREO8, 32000, 0.012},
      {AL_FORMAT_STEREO16, 48000, 0.002}, {AL_FORMAT_MONO16, 96000, 0.002},
      {AL_FORMAT_STEREO16, 192000, 0.002},
  };
  for (const Case& c : cases) {
    const double hz = 441, amplitude = 20000;
    AlBuffer b = Sine(c.format, c.rate, hz, c.rate, amplitude);  // one second
    AlSource s;
    Attach(s, {&b});
    StartSource(s);
    std::vector<int16_t> out = Mix({&s}, kRate / 2);
    EXPECT_LT(WorstError(out, hz, amplitude, 0, kRate / 2), c.tolerance * amplitude)
        << "format 0x" << std::hex << c.format << std::dec << " at " << c.rate;
    for (size_t k = 0; k < out.size(); k += 2) ASSERT_EQ(out[k], out[k + 1]);  // mono plays on both
  }
}

// A loop of whole periods repeats as one unbroken sine, at the device rate and resampled.
TEST(AlMix, LoopingCrossesTheSeamWithoutGapOrClick) {
  for (int rate : {kRate, 22050}) {
    const double hz = 450, amplitude = 16000;
    AlBuffer b = Sine(AL_FORMAT_STEREO16, rate, hz, rate / 10, amplitude);  // 45 periods
    AlSource s;
    s.looping = true;
    Attach(s, {&b});
    StartSource(s);
    std::vector<int16_t> out = Mix({&s}, kRate * 35 / 100);  // three seams
    EXPECT_LT(WorstError(out, hz, amplitude, 0, kRate * 35 / 100), (rate == kRate ? 1.0 : 0.01 * amplitude))
        << rate;
    EXPECT_EQ(s.state, AL_PLAYING);
  }
}

TEST(AlMix, GainsScaleAndTheSumIsClamped) {
  AlBuffer loud = Level(20000, 100), quiet = Level(-1000, 100);
  struct Case {
    float gain, minGain, maxGain, listener;
    std::vector<AlBuffer*> buffers;
    int16_t want;
  } cases[] = {
      {0.5f, 0, 1, 1, {&loud}, 10000},
      {0.5f, 0, 1, 0.5f, {&loud}, 5000},
      {2.0f, 0, 1, 1, {&loud}, 20000},           // held to the maximum gain
      {0.1f, 0.25f, 1, 1, {&loud}, 5000},        // raised to the minimum
      {1.0f, 0, 1, 1, {&loud, &loud}, 32767},    // two loud sources clamp, never wrap
      {1.0f, 0, 1, 1, {&loud, &quiet}, 19000},
  };
  for (const Case& c : cases) {
    std::vector<AlSource> sources(c.buffers.size());
    std::vector<AlSource*> list;
    for (size_t k = 0; k < sources.size(); ++k) {
      sources[k].gain = c.gain;
      sources[k].minGain = c.minGain;
      sources[k].maxGain = c.maxGain;
      Attach(sources[k], {c.buffers[k]});
      StartSource(sources[k]);
      list.push_back(&sources[k]);
    }
    std::vector<int16_t> out = Mix(list, 50, c.listener);
    EXPECT_EQ(out[0], c.want) << c.gain << " " << c.listener;
    EXPECT_EQ(out[99], c.want);
  }
}

TEST(AlMix, AQueuePlaysItsBuffersInOrderAndCountsThemAsPlayed) {
  AlBuffer one = Level(100, 300), two = Level(200, 300), three = Level(300, 300);
  AlSource s;
  s.type = AL_STREAMING;
  Attach(s, {&one, &two, &three});
  StartSource(s);
  std::vector<int16_t> out = Mix({&s}, 450);
  EXPECT_EQ(out[2 * 299], 100);
  EXPECT_EQ(out[2 * 300], 200);
  EXPECT_EQ(ProcessedBuffers(s), 1);
  EXPECT_DOUBLE_EQ(SourceOffsetFrames(s), 450);
  out = Mix({&s}, 600);
  EXPECT_EQ(out[2 * 149], 200);
  EXPECT_EQ(out[2 * 150], 300);
  EXPECT_EQ(out[2 * 449], 300);
  EXPECT_EQ(out[2 * 450], 0);
  EXPECT_EQ(s.state, AL_STOPPED);
  EXPECT_EQ(ProcessedBuffers(s), 3);
}

TEST(AlMix, ALoopingQueueStartsOverAndCountsNothingAsPlayed) {
  AlBuffer one = Level(100, 200), two = Level(200, 200);
  AlSource s;
  s.type = AL_STREAMING;
  s.looping = true;
  Attach(s, {&one, &two});
  StartSource(s);
  std::vector<int16_t> out = Mix({&s}, 900);
  EXPECT_EQ(out[2 * 399], 200);
  EXPECT_EQ(out[2 * 400], 100);
  EXPECT_EQ(out[2 * 799], 200);
  EXPECT_EQ(out[2 * 800], 100);
  EXPECT_EQ(ProcessedBuffers(s), 0);
  EXPECT_EQ(s.state, AL_PLAYING);
}

TEST(AlMix, PauseKeepsThePlaceStopAndRewindLeaveIt) {
  AlBuffer a = Level(100, 1000);
  AlSource s;
  Attach(s, {&a});
  StartSource(s);
  Mix({&s}, 300);
  PauseSource(s);
  EXPECT_EQ(Mix({&s}, 100)[0], 0);  // paused: silent, and the place is kept
  EXPECT_DOUBLE_EQ(SourceOffsetFrames(s), 300);
  StartSource(s);
  EXPECT_EQ(s.state, AL_PLAYING);
  EXPECT_DOUBLE_EQ(SourceOffsetFrames(s), 300);
  StopSource(s);
  EXPECT_EQ(s.state, AL_STOPPED);
  EXPECT_EQ(Mix({&s}, 10)[0], 0);
  RewindSource(s);
  EXPECT_EQ(s.state, AL_INITIAL);
  EXPECT_DOUBLE_EQ(SourceOffsetFrames(s), 0);
  StopSource(s);  // stopping a source that never started leaves it as it is
  EXPECT_EQ(s.state, AL_INITIAL);
}

TEST(AlMix, OffsetsSpanTheWholeQueue) {
  AlBuffer one = Level(100, 300), two = Level(200, 300);
  AlSource s;
  Attach(s, {&one, &two});
  s.pendingOffset = 450;  // set before the play, taken by it
  StartSource(s);
  EXPECT_EQ(s.current, 1u);
  EXPECT_DOUBLE_EQ(SourceOffsetFrames(s), 450);
  EXPECT_EQ(Mix({&s}, 1)[0], 200);
  EXPECT_TRUE(SeekSource(s, 10));
  EXPECT_EQ(Mix({&s}, 1)[0], 100);
  EXPECT_FALSE(SeekSource(s, 600));
  EXPECT_FALSE(SeekSource(s, -1));
}

TEST(AlMix, NothingToPlayStopsAtOnceLoopingOrNot) {
  AlBuffer empty;
  empty.channels = 2;
  empty.frequency = kRate;
  for (bool looping : {false, true}) {
    AlSource s;
    s.looping = looping;
    Attach(s, {&empty, &empty});
    StartSource(s);
    EXPECT_EQ(s.state, AL_STOPPED);
    s.state = AL_PLAYING;  // even when asked to mix it, the mixer ends it rather than spin
    s.current = 0;
    Mix({&s}, 10);
    EXPECT_EQ(s.state, AL_STOPPED);
  }
  AlSource none;
  StartSource(none);
  EXPECT_EQ(none.state, AL_STOPPED);
}

TEST(AlMix, DetachingLetsGoOfEveryBuffer) {
  AlBuffer a = Level(1, 10), b = Level(2, 10);
  AlSource s;
  Attach(s, {&a, &b, &a});
  EXPECT_EQ(a.users, 2);
  DetachBuffers(s);
  EXPECT_EQ(a.users, 0);
  EXPECT_EQ(b.users, 0);
  EXPECT_TRUE(s.queue.empty());
}

// However high the pitch, a block costs what a block at the highest step costs: the step is
// clamped, and a looping cursor that runs past its buffer is taken round the queue in one go.
// Each case mixes a second of blocks (a hang would be the test's timeout) and must come out finite,
// at the buffer's level wherever it sounds, and with the source where the clamped step puts it.
TEST(AlMix, AnyPitchMixesABlockInBoundedWorkAndEndsWhereTheClampedStepLeadsIt) {
  const float pitches[] = {0.5f, 1, 2, 1e6f, 1e12f, 1e17f, FLT_MAX};
  const std::vector<int> queues[] = {{1}, {100}, {7, 7, 7}};  // frames of each buffer
  constexpr int kBlock = 882, kBlocks = 50;
  constexpr int16_t kLevel = 1000;
  for (float pitch : pitches) {
    for (bool looping : {false, true}) {
      for (const std::vector<int>& lengths : queues) {
        std::vector<AlBuffer> buffers;
        for (int n : lengths) buffers.push_back(Level(kLevel, n));
        AlSource s;
        s.pitch = pitch;
        s.looping = looping;
        s.type = buffers.size() > 1 ? AL_STREAMING : AL_STATIC;
        for (AlBuffer& b : buffers) Attach(s, {&b});
        StartSource(s);
        const double step = std::min(static_cast<double>(pitch), kMaxMixStep);
        const double total = static_cast<double>(QueueFrames(s));
        AlSource* list[] = {&s};
        std::vector<float> sum(2 * kBlock);
        int64_t heard = 0;
        bool finite = true, level = true;
        for (int block = 0; block < kBlocks; ++block) {
          std::fill(sum.begin(), sum.end(), 0.0f);
          MixSources(list, 1, 1, kRate, sum.data(), kBlock);
          for (float v : sum) {
            finite = finite && std::isfinite(v);
            if (v != 0) {
              ++heard;
              level = level && v == kLevel;
            }
          }
        }
        const std::string name = "pitch " + std::to_string(pitch) + (looping ? " looping" : "") +
                                 " over " + std::to_string(lengths.size()) + " x " +
                                 std::to_string(lengths[0]) + " frames";
        EXPECT_TRUE(finite) << name;
        EXPECT_TRUE(level) << name;
        if (looping) {
          EXPECT_EQ(s.state, AL_PLAYING) << name;
          EXPECT_EQ(heard, 2 * kBlock * kBlocks) << name;
          ASSERT_LT(s.current, s.queue.size()) << name;
          EXPECT_GE(s.cursor, 0) << name;
          EXPECT_LT(s.cursor, static_cast<double>(s.queue[s.current]->Frames())) << name;
          EXPECT_DOUBLE_EQ(SourceOffsetFrames(s), std::fmod(step * kBlock * kBlocks, total)) << name;
        } else {
          EXPECT_EQ(s.state, AL_STOPPED) << name;
          EXPECT_EQ(s.current, s.queue.size()) << name;
          EXPECT_EQ(s.cursor, 0) << name;
          EXPECT_EQ(heard, 2 * static_cast<int64_t>(std::ceil(total / step))) << name;
          EXPECT_EQ(ProcessedBuffers(s), s.type == AL_STREAMING ? static_cast<ALint>(buffers.size()) : 0)
              << name;
        }
      }
    }
  }
}

// The top of the step holds at every source rate, so no rate and pitch can make a block dearer.
TEST(AlMix, TheStepIsClampedAtEverySourceRate) {
  for (int rate : {8000, 44100, 192000}) {
    std::vector<int16_t> pcm(2 * 5000);
    for (size_t k = 0; k < pcm.size(); ++k) pcm[k] = static_cast<int16_t>(k / 2);  // a ramp
    AlBuffer b;
    StoreSamples(b, 2, 16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), rate);
    AlSource s;
    s.pitch = FLT_MAX;
    Attach(s, {&b});
    StartSource(s);
    std::vector<int16_t> out = Mix({&s}, 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[2 * k], static_cast<int16_t>(k * kMaxMixStep)) << rate;
    EXPECT_DOUBLE_EQ(SourceOffsetFrames(s), 4 * kMaxMixStep) << rate;
  }
}
