#pragma once
// Measures of recorded sound, for tests that check what a program played: 16-bit interleaved stereo
// frames, as a capture (PulseAudio's parec, scripts/lib/pulse.sh) or a WAV file holds them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

struct Span {
  int64_t begin = -1, end = -1;  // first frame above the threshold, one past the last
  int64_t Frames() const { return end - begin; }
};

// The frames from the first to the last one louder than `threshold` on either channel.
inline Span LoudSpan(const std::vector<int16_t>& pcm, int threshold = 200) {
  Span span;
  const int64_t frames = static_cast<int64_t>(pcm.size() / 2);
  for (int64_t k = 0; k < frames; ++k) {
    if (std::abs(pcm[2 * k]) > threshold || std::abs(pcm[2 * k + 1]) > threshold) {
      if (span.begin < 0) span.begin = k;
      span.end = k + 1;
    }
  }
  return span;
}

// Root mean square of one channel between begin and end.
inline double Rms(const std::vector<int16_t>& pcm, int64_t begin, int64_t end, int channel) {
  double sum = 0;
  for (int64_t k = begin; k < end; ++k) sum += static_cast<double>(pcm[2 * k + channel]) * pcm[2 * k + channel];
  return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0;
}

// The frequency from the rising zero crossings between begin and end, at 44100 frames a second.
inline double ToneHz(const std::vector<int16_t>& pcm, int64_t begin, int64_t end, int channel) {
  int64_t first = -1, last = -1, crossings = 0;
  for (int64_t k = begin + 1; k < end; ++k) {
    if (pcm[2 * (k - 1) + channel] < 0 && pcm[2 * k + channel] >= 0) {
      if (first < 0) first = k;
      last = k;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return 44100.0 * static_cast<double>(crossings - 1) / static_cast<double>(last - first);
}

// How far the frames from `at` on stray from the sine of `hz` that the `frames` frames before `at`
// are (fitted there), relative to its amplitude: near 0 when the wave goes on unbroken.
inline double Continuation(const std::vector<int16_t>& pcm, int64_t at, int64_t frames, double hz) {
  // Least squares of a sin + b cos + c over the frames before `at` (left channel).
  const double w = 2 * 3.14159265358979323846 * hz / 44100;
  double m[3][4] = {};
  for (int64_t k = at - frames; k < at; ++k) {
    double basis[3] = {std::sin(w * k), std::cos(w * k), 1};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] += basis[i] * basis[j];
      m[i][3] += basis[i] * pcm[2 * k];
    }
  }
  for (int i = 0; i < 3; ++i) {  // Gauss-Jordan on the 3x3 normal equations
    for (int r = 0; r < 3; ++r) {
      if (r == i) continue;
      double f = m[r][i] / m[i][i];
      for (int c = 0; c < 4; ++c) m[r][c] -= f * m[i][c];
    }
  }
  double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1], c = m[2][3] / m[2][2];
  double amplitude = std::hypot(a, b), worst = 0;
  for (int64_t k = at; k < at + frames; ++k) {
    double want = a * std::sin(w * k) + b * std::cos(w * k) + c;
    worst = std::max(worst, std::fabs(pcm[2 * k] - want));
  }
  return amplitude > 0 ? worst / amplitude : 1;
}

// Normalised correlation of one channel of `out` (from frame `at`) with the same channel of `ref`.
inline double Correlation(const std::vector<int16_t>& out, int64_t at, const int16_t* ref, int64_t frames,
                          int channel) {
  double xy = 0, xx = 0, yy = 0;
  for (int64_t k = 0; k < frames; ++k) {
    double x = out[2 * (at + k) + channel], y = ref[2 * k + channel];
    xy += x * y;
    xx += x * x;
    yy += y * y;
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}
