// The comparisons the sound tests make, on sound made here: the gaps of a stream are found to the
// frame and cut out, and what the bounds are there to catch fails them: a silence past a gap's
// length, too many gaps, sound dropped rather than delayed, a wrong gain, a drifting rate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sound_measures.h"
#include "stream_gaps.h"

namespace {

constexpr int64_t kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Something like music: three tones a little apart on each channel, louder and softer.
std::vector<int16_t> Music(int64_t frames, double scale = 1, double rate = 1) {
  std::vector<int16_t> pcm(static_cast<size_t>(2 * frames));
  for (int64_t k = 0; k < frames; ++k) {
    const double t = static_cast<double>(k) * rate / kRate;
    const double swell = 0.75 + 0.25 * std::sin(2 * kPi * 0.7 * t);
    const double left = 6000 * std::sin(2 * kPi * 220 * t) + 3000 * std::sin(2 * kPi * 331 * t);
    const double right = 5000 * std::sin(2 * kPi * 277 * t) + 3500 * std::sin(2 * kPi * 440 * t);
    pcm[2 * k] = static_cast<int16_t>(std::lround(std::clamp(scale * swell * left, -32768.0, 32767.0)));
    pcm[2 * k + 1] = static_cast<int16_t>(std::lround(std::clamp(scale * swell * right, -32768.0, 32767.0)));
  }
  return pcm;
}

std::vector<int16_t> Tone(int64_t frames) {
  std::vector<int16_t> pcm(static_cast<size_t>(2 * frames));
  for (int64_t k = 0; k < frames; ++k) {
    pcm[2 * k] = pcm[2 * k + 1] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * kPi * 500.0 * k / kRate)));
  }
  return pcm;
}

// `pcm` behind `lead` silent frames, with `frames` of silence put in at each of `at`: the stream
// pausing, nothing of the sound lost.
std::vector<int16_t> Paused(const std::vector<int16_t>& pcm, int64_t lead, const std::vector<Gap>& pauses) {
  std::vector<int16_t> out(static_cast<size_t>(2 * lead), 0);
  int64_t from = 0;
  for (const Gap& p : pauses) {
    out.insert(out.end(), pcm.begin() + 2 * from, pcm.begin() + 2 * p.at);
    out.insert(out.end(), static_cast<size_t>(2 * p.frames), 0);
    from = p.at;
  }
  out.insert(out.end(), pcm.begin() + 2 * from, pcm.end());
  out.insert(out.end(), static_cast<size_t>(2 * kRate / 10), 0);
  return out;
}

// `ref` followed through `out` from `lag`, a quarter second at a time: the pieces that fail.
int Mismatches(const std::vector<int16_t>& out, int64_t lag, const std::vector<int16_t>& ref) {
  std::vector<Gap> gaps = StreamGaps(out);
  Followed f = FollowTrack(out, gaps, ref.data(), lag, 0, static_cast<int64_t>(ref.size() / 2), kRate / 4);
  return f.mismatched;
}

// The same, as the tests judge it: "" when within the bounds.
std::string Fault(const std::vector<int16_t>& out, int64_t lag, const std::vector<int16_t>& ref) {
  std::vector<Gap> gaps = StreamGaps(out);
  const int64_t frames = static_cast<int64_t>(ref.size() / 2);
  return GapFault(gaps, frames) + FollowFault(FollowTrack(out, gaps, ref.data(), lag, 0, frames, kRate / 4), frames);
}

// `pcm` behind `lead` silent frames with `frames` of it, from `at` on, taken out and `silence`
// frames of silence put in their place.
std::vector<int16_t> Lost(const std::vector<int16_t>& pcm, int64_t lead, int64_t at, int64_t frames,
                          int64_t silence) {
  std::vector<int16_t> out(static_cast<size_t>(2 * lead), 0);
  out.insert(out.end(), pcm.begin(), pcm.begin() + 2 * at);
  out.insert(out.end(), static_cast<size_t>(2 * silence), 0);
  out.insert(out.end(), pcm.begin() + 2 * (at + frames), pcm.end());
  out.insert(out.end(), static_cast<size_t>(2 * kRate / 10), 0);
  return out;
}

}  // namespace

TEST(StreamGaps, GapsAreFoundToTheFrameAndCutBackToTheSound) {
  const std::vector<int16_t> tone = Tone(kRate);
  const std::vector<Gap> pauses = {{10000, 441}, {22050, 882}, {30001, 100}};
  const std::vector<int16_t> heard = Paused(tone, 5000, pauses);
  std::vector<Gap> gaps = StreamGaps(heard);
  ASSERT_EQ(gaps.size(), 3u) << GapSummary(gaps);
  int64_t before = 5000;
  for (size_t k = 0; k < gaps.size(); ++k) {
    EXPECT_NEAR(gaps[k].at, pauses[k].at + before, 1) << k;  // the sine's own zero may join the run
    EXPECT_NEAR(gaps[k].frames, pauses[k].frames, 1) << k;
    before += pauses[k].frames;
  }
  EXPECT_EQ(GapFault(gaps, kRate), "");
  std::vector<int16_t> sent = WithoutGaps(heard, gaps);
  EXPECT_NEAR(LoudSpan(sent).Frames(), kRate, 3);
  EXPECT_EQ(Mismatches(heard, 5000, tone), 0);
  // Pauses the test makes itself are left alone.
  EXPECT_EQ(StreamGaps(Paused(tone, 0, {{20000, kRate / 4}}), kRate / 5).size(), 0u);
}

TEST(StreamGaps, WhatTheBoundsAreThereToCatchBreaksThem) {
  const std::vector<int16_t> tone = Tone(2 * kRate);
  struct Case {
    const char* what;
    std::vector<Gap> pauses;
  } cases[] = {
      {"a missing quarter second", {{30000, kRate / 4}}},
      {"a gap past the longest", {{30000, kGapMaxFrames + 50}}},
      {"more gaps than allowed", {}},
      {"more gap than allowed in all", {}},
  };
  for (int k = 0; k <= kGapMaxCount; ++k) cases[2].pauses.push_back({2000 + k * 2000, 100});
  for (int64_t k = 0; k * kGapMaxFrames <= kGapMaxTotal; ++k) cases[3].pauses.push_back({5000 + k * 10000, kGapMaxFrames});
  for (const Case& c : cases) {
    std::vector<Gap> gaps = StreamGaps(Paused(tone, 1000, c.pauses));
    EXPECT_NE(GapFault(gaps, 2 * kRate), "") << c.what << ": " << GapSummary(gaps);
  }
  // And what a busy machine's stream does keeps within them.
  EXPECT_EQ(GapFault(StreamGaps(Paused(tone, 1000, {{20000, 882}, {60000, 441}})), 2 * kRate), "");
}

// A gap may take up to its own length of sound with it and a little more, as Wine's stream does,
// and the stream may skip a few frames with no gap; sound lost past that leaves the rest out of
// place.
TEST(StreamGaps, SoundLostBeyondAGapIsCaught) {
  const std::vector<int16_t> music = Music(2 * kRate);
  struct Case {
    int64_t lost, silence;
    bool good;
  } cases[] = {{0, 882, true}, {300, 882, true}, {882, 882, true}, {900, 882, true}, {2000, 882, false},
               {882, 0, false}};
  for (const Case& c : cases) {
    const std::vector<int16_t> heard = Lost(music, 3000, kRate / 2 + 1234, c.lost, c.silence);
    EXPECT_EQ(Fault(heard, 3000, music) == "", c.good) << c.lost << " lost in a silence of " << c.silence << ": " << Fault(heard, 3000, music);
  }
}

TEST(SoundMatch, TheLevelCatchesAWrongGainThatTheCorrelationMisses) {
  const std::vector<int16_t> music = Music(kRate);
  struct Case {
    double scale;
    bool good;
  } cases[] = {{1, true}, {1.005, true}, {0.995, true}, {0.5, false}, {2, false}, {0.98, false}, {1.02, false}};
  for (const Case& c : cases) {
    const std::vector<int16_t> heard = Music(kRate, c.scale);
    PieceMatch m = MatchPiece(heard, -2, 2, music.data(), 0, kRate / 4);
    EXPECT_GT(m.correlation[0], 0.999) << c.scale;  // the shape is the same whatever the gain
    EXPECT_EQ(m.Good(), c.good) << c.scale << ": level " << m.level[0] << ", " << m.level[1];
    EXPECT_EQ(Fault(heard, 0, music) == "", c.good) << c.scale;
  }
}

// A rate off by a tenth of a percent drifts out of place within a second.
TEST(SoundMatch, DriftFailsTheMatch) {
  const std::vector<int16_t> music = Music(2 * kRate);
  EXPECT_EQ(Mismatches(Music(2 * kRate + 1000), 0, music), 0);
  EXPECT_NE(Fault(Music(2 * kRate + 1000, 1, 1.001), 0, music), "");
  EXPECT_EQ(Fault(Music(2 * kRate + 1000), 0, music), "");
}
