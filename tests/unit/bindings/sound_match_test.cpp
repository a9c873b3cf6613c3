// What tells the sound heard from other sound at its level, in the comparison the sound tests make
// (stream_gaps.h): the correlation of each piece. Every piece of other sound here has the level of
// the piece it stands for, channel by channel, so the level check passes on all of them and only
// the correlation can turn them away.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "sound_measures.h"
#include "stream_gaps.h"

namespace {

constexpr int64_t kRate = 44100;
constexpr int64_t kPiece = kRate / 4;   // the pieces the sound tests compare
constexpr int64_t kFrames = 4 * kPiece;  // the sound played
constexpr int64_t kTail = 1000;          // heard on past it, as a capture is
constexpr double kPi = 3.14159265358979323846;

using Wave = std::function<double(int64_t frame, int channel)>;

// Two tones a little apart on each channel, like the music the Windows sound tests play, but at
// frequencies of whole hertz divisible by 4: every quarter second, wherever it starts, holds whole
// cycles of each tone and of their beat, so every piece has the same RMS.
double Tones(int64_t k, int channel, const double (&hz)[2][2]) {
  static const double kAmplitude[2][2] = {{6000, 3000}, {5000, 3500}};
  const double t = static_cast<double>(k) / kRate;
  return kAmplitude[channel][0] * std::sin(2 * kPi * hz[channel][0] * t) +
         kAmplitude[channel][1] * std::sin(2 * kPi * hz[channel][1] * t);
}

double MusicWave(int64_t k, int channel) {
  static const double kHz[2][2] = {{220, 332}, {276, 440}};
  return Tones(k, channel, kHz);
}

double OtherTonesWave(int64_t k, int channel) {
  static const double kHz[2][2] = {{248, 372}, {312, 392}};
  return Tones(k, channel, kHz);
}

// White noise with the music's RMS on each channel, the same every run.
double NoiseWave(int64_t k, int channel) {
  static const std::vector<double> noise = [] {
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> uniform(-1, 1);
    std::vector<double> n(static_cast<size_t>(2 * (kFrames + kTail)));
    for (double& v : n) v = uniform(random);
    return n;
  }();
  static const double kRms[2] = {std::hypot(6000, 3000) / std::sqrt(2), std::hypot(5000, 3500) / std::sqrt(2)};
  return std::sqrt(3.0) * kRms[channel] * noise[static_cast<size_t>(2 * k + channel)];
}

// `frames` frames of `wave`.
std::vector<int16_t> Sound(const Wave& wave, int64_t frames) {
  std::vector<int16_t> pcm(static_cast<size_t>(2 * frames));
  for (int64_t k = 0; k < frames; ++k) {
    for (int c = 0; c < 2; ++c) {
      pcm[2 * k + c] = static_cast<int16_t>(std::lround(std::clamp(wave(k, c), -32768.0, 32767.0)));
    }
  }
  return pcm;
}

// `heard` brought, piece by piece and channel by channel, to the RMS of the same piece of `ref`
// (the frames past `ref` as its last piece).
std::vector<int16_t> AtLevelOf(std::vector<int16_t> heard, const std::vector<int16_t>& ref) {
  const int64_t refFrames = static_cast<int64_t>(ref.size() / 2);
  const int64_t heardFrames = static_cast<int64_t>(heard.size() / 2);
  for (int64_t at = 0; at < refFrames; at += kPiece) {
    const int64_t end = std::min(at + kPiece, refFrames);
    const int64_t scaleEnd = end == refFrames ? heardFrames : end;
    for (int c = 0; c < 2; ++c) {
      const double scale = Rms(ref, at, end, c) / Rms(heard, at, end, c);
      for (int64_t k = at; k < scaleEnd; ++k) {
        heard[2 * k + c] = static_cast<int16_t>(std::lround(std::clamp(scale * heard[2 * k + c], -32768.0, 32767.0)));
      }
    }
  }
  return heard;
}

bool LevelRight(double level) { return std::fabs(level - 1) <= kLevelTolerance; }

struct ShapeCase {
  const char* what;
  Wave wave;
  bool good;
};

// The music with white noise under it, `share` of its RMS in the noise: a correlation of about
// sqrt(1 - share^2).
Wave UnderNoise(double share) {
  return [share](int64_t k, int c) { return std::sqrt(1 - share * share) * MusicWave(k, c) + share * NoiseWave(k, c); };
}

// `wrong` on one channel, the music on the other.
Wave OnChannel(int channel, Wave wrong) {
  return [channel, wrong](int64_t k, int c) { return c == channel ? wrong(k, c) : MusicWave(k, c); };
}

}  // namespace

// A piece found with another shape fails the match though it is as loud as the piece played; the
// track followed through such pieces has them all unlike the sound played. The sound played, and
// that sound with a faint noise under it, pass.
TEST(SoundMatch, ThePieceOfTheWrongShapeAtTheRightLevelFailsOnItsCorrelation) {
  const ShapeCase cases[] = {
      {"the music played", MusicWave, true},
      {"the music over noise at a sixteenth of its level", UnderNoise(1.0 / 16), true},
      {"the music over noise at a quarter of its level", UnderNoise(0.25), false},
      {"other tones", OtherTonesWave, false},
      {"noise", NoiseWave, false},
      // Later than a piece may lie with no gap before it (two frames).
      {"the music 50 frames late", [](int64_t k, int c) { return MusicWave(k - 50, c); }, false},
      {"the music 8 frames late", [](int64_t k, int c) { return MusicWave(k - 8, c); }, false},
      {"other tones on the left only", OnChannel(0, OtherTonesWave), false},
      {"noise on the right only", OnChannel(1, NoiseWave), false},
      // The two channels together would pass, the right one alone does not.
      {"the music, on the right over noise at 18% of its level", OnChannel(1, UnderNoise(0.18)), false},
  };
  const std::vector<int16_t> music = Sound(MusicWave, kFrames);
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int16_t> heard = AtLevelOf(Sound(c.wave, kFrames + kTail), music);

    // One piece, looked for within two frames of its place.
    const PieceMatch m = MatchPiece(heard, -2, 2, music.data(), kPiece, kPiece);
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_TRUE(LevelRight(m.level[ch])) << "channel " << ch << ": level " << m.level[ch];
    }
    EXPECT_EQ(m.Good(), c.good) << "correlation " << m.correlation[0] << ", " << m.correlation[1];
    if (!c.good) {
      EXPECT_LT(std::min(m.correlation[0], m.correlation[1]), kMinCorrelation);
    }

    // The whole sound, piece by piece, where the tests look for each piece (no gaps in it).
    const Followed f = FollowTrack(heard, {}, music.data(), 0, 0, kFrames, kPiece);
    EXPECT_EQ(f.pieces, 4);
    EXPECT_TRUE(LevelRight(f.quietest) && LevelRight(f.loudest)) << "levels " << f.quietest << " to " << f.loudest;
    EXPECT_EQ(f.mismatched, c.good ? 0 : f.pieces) << f.first;
    EXPECT_EQ(FollowFault(f, kFrames) == "", c.good) << FollowFault(f, kFrames);
  }
}
