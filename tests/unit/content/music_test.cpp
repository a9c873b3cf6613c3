// The sound track as the show plays it: decoded whole with libvorbisfile, as the Vorbis module does.

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Track {
  int rate = 0, channels = 0;
  std::vector<float> mono;  // the two channels averaged
};

Track Decode(const char* path) {
  Track t;
  OggVorbis_File vf;
  if (ov_fopen(path, &vf) != 0) return t;
  vorbis_info* vi = ov_info(&vf, -1);
  t.rate = int(vi->rate);
  t.channels = vi->channels;
  char buf[16384];
  int section = 0;
  for (long n; (n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0;) {
    const int16_t* s = reinterpret_cast<const int16_t*>(buf);
    for (long i = 0; i + t.channels <= n / 2; i += t.channels) {
      float sum = 0;
      for (int c = 0; c < t.channels; ++c) sum += s[i + c];
      t.mono.push_back(sum / t.channels / 32768.0f);
    }
  }
  ov_clear(&vf);
  return t;
}

const Track& Music() {
  static Track t = Decode(NW_RUN_DIR "/Music/music.ogg");
  return t;
}

// Loudness, and the share of it in the top of the spectrum (energy of the first difference).
struct Feature {
  double rms, brightness;
};
Feature Measure(const Track& t, double from, double to) {
  size_t a = size_t(from * t.rate), b = std::min(t.mono.size(), size_t(to * t.rate));
  double e = 0, d = 0;
  for (size_t i = a + 1; i < b; ++i) {
    e += double(t.mono[i]) * t.mono[i];
    double diff = double(t.mono[i]) - t.mono[i - 1];
    d += diff * diff;
  }
  size_t n = b > a + 1 ? b - a - 1 : 1;
  return {std::sqrt(e / n), e > 0 ? d / e : 0};
}

TEST(ContentMusic, LongEnoughStereoAtCdRate) {
  const Track& t = Music();
  ASSERT_EQ(t.rate, 44100);
  EXPECT_EQ(t.channels, 2);
  EXPECT_GE(t.mono.size() / double(t.rate), 224.0);
}

TEST(ContentMusic, EverySectionChangeIsAudible) {
  const Track& t = Music();
  ASSERT_GT(t.rate, 0);
  for (double b : {39.0, 49.0, 65.0, 91.0, 108.5, 130.0, 168.5}) {
    // The sweep that announces a change ends on it: compare the bars before the sweep with the
    // bars after the change.
    Feature before = Measure(t, b - 8, b - 4.2), after = Measure(t, b + 0.5, b + 4.5);
    double loudness = std::fabs(std::log(after.rms / before.rms));
    double colour = std::fabs(std::log(after.brightness / before.brightness));
    std::printf("%6.1f s: rms %.3f -> %.3f, brightness %.3f -> %.3f\n", b, before.rms, after.rms,
                before.brightness, after.brightness);
    EXPECT_GT(std::max(loudness, colour), 0.2) << "no change heard at " << b << " s";
  }
}

TEST(ContentMusic, FadesOutFromTheFadeToBlack) {
  const Track& t = Music();
  ASSERT_GT(t.rate, 0);
  double full = Measure(t, 212, 219.5).rms;
  EXPECT_GT(full, 0.02);
  EXPECT_LT(Measure(t, 222.5, 223.9).rms, full * 0.3);
  EXPECT_LT(Measure(t, 224.1, 224.9).rms, 0.002);
}

}  // namespace
