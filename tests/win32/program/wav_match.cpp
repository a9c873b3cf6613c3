// Compares a capture of what played (16-bit stereo WAV) with the decoded music track.
//
//   wav_match CAPTURE.wav TRACK.ogg
//
// Finds where in the capture the track begins, then follows the track through the capture in 10 s
// windows of their loudness envelopes. Prints "rate N N", "offset SECONDS CORRELATION", one "window
// AT LAG CORRELATION" line per window, "windows N", "lowest" and "median" of the windows'
// correlations; for the record also the median sample-level correlation of fifth-of-a-second
// windows ("samples median") and the silent hundredths of a second while the track sounds
// ("dropouts"). Exits 2 when a file cannot be read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace {

struct Sound {
  int rate = 0;
  std::vector<float> mono;
};

bool ReadWav(const char* path, Sound& s) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
  // Walk the chunks for "fmt " and "data"; a capture cut short may leave the data size unset.
  size_t at = 12, data = 0, data_size = 0;
  int channels = 0, bits = 0;
  while (at + 8 <= bytes.size()) {
    uint32_t size;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 24 <= bytes.size()) {
      channels = bytes[at + 10] | bytes[at + 11] << 8;
      std::memcpy(&s.rate, &bytes[at + 12], 4);
      bits = bytes[at + 22] | bytes[at + 23] << 8;
    }
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      data = at + 8;
      data_size = std::min<size_t>(size, bytes.size() - data);
      if (size == 0 || size == 0xFFFFFFFFu) data_size = bytes.size() - data;
      break;
    }
    at += 8 + size + (size & 1);
  }
  if (!data || channels < 1 || bits != 16) return false;
  size_t frames = data_size / (2 * channels);
  s.mono.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) {
      int16_t v;
      std::memcpy(&v, &bytes[data + (i * channels + c) * 2], 2);
      sum += v;
    }
    s.mono[i] = sum / channels;
  }
  return true;
}

bool ReadOgg(const char* path, Sound& s) {
  int channels = 0;
  short* samples = nullptr;
  int frames = stb_vorbis_decode_filename(path, &channels, &s.rate, &samples);
  if (frames <= 0 || channels < 1) return false;
  s.mono.resize(frames);
  for (int i = 0; i < frames; ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += samples[i * channels + c];
    s.mono[i] = sum / channels;
  }
  std::free(samples);
  return true;
}

// RMS of each block: the loudness envelope, which survives the short dropouts of a busy machine's
// sound path that break a sample-by-sample comparison.
std::vector<float> Envelope(const std::vector<float>& x, size_t block) {
  std::vector<float> out(x.size() / block);
  for (size_t i = 0; i < out.size(); ++i) {
    double sum = 0;
    for (size_t k = 0; k < block; ++k) sum += double(x[i * block + k]) * x[i * block + k];
    out[i] = static_cast<float>(std::sqrt(sum / block));
  }
  return out;
}

// Every DECIMATE-th sample summed with the ones before it: a low-passed copy for the sample-level
// comparison, cheap enough to search lags in.
std::vector<float> Decimate(const std::vector<float>& x, size_t decimate) {
  std::vector<float> out(x.size() / decimate);
  for (size_t i = 0; i < out.size(); ++i) {
    float sum = 0;
    for (size_t k = 0; k < decimate; ++k) sum += x[i * decimate + k];
    out[i] = sum;
  }
  return out;
}

// Normalised correlation of a[lag + i] with b[from + i] for i in 0..length-1; -1 outside a.
double Correlation(const std::vector<float>& a, long lag, const std::vector<float>& b, size_t from, size_t length) {
  if (lag + static_cast<long>(from) < 0 || lag + from + length > a.size() || from + length > b.size()) return -1;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < length; ++i) {
    double x = a[lag + from + i], y = b[from + i];
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

struct Match {
  long lag;
  double correlation;
};

// The lag within [lo, hi] that best lines b's window up with a.
Match Best(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t length, long lo, long hi) {
  Match best = {lo, -2};
  for (long lag = lo; lag <= hi; ++lag) {
    double c = Correlation(a, lag, b, from, length);
    if (c > best.correlation) best = {lag, c};
  }
  return best;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wav_match CAPTURE.wav TRACK.ogg\n");
    return 1;
  }
  Sound capture, track;
  if (!ReadWav(argv[1], capture) || !ReadOgg(argv[2], track)) return 2;
  std::printf("rate %d %d\n", capture.rate, track.rate);
  if (capture.rate != track.rate) return 2;
  const long rate = capture.rate;

  // Where the track begins in the capture: its envelope (10 per second) over up to 150 s, searched
  // over the capture's first 30 s.
  const size_t per_second = 10;
  std::vector<float> ce = Envelope(capture.mono, rate / per_second), te = Envelope(track.mono, rate / per_second);
  const size_t span = std::min<size_t>(150 * per_second, te.size());
  Match start = Best(ce, te, 0, span, 0, 30 * per_second);
  std::printf("offset %.1f %.4f\n", double(start.lag) / per_second, start.correlation);

  // Then window by window through the show, each lined up within a second of the one before: the
  // capture falls behind the track by what the sound path dropped.
  std::vector<double> envelope;
  long lag = start.lag;
  for (size_t at = 0; at + 10 <= 220; at += 10) {
    Match m = Best(ce, te, at * per_second, 10 * per_second, lag - long(per_second), lag + long(per_second));
    if (m.correlation <= -1) break;  // the capture ends here
    lag = m.lag;
    envelope.push_back(m.correlation);
    std::printf("window %zu %.1f %.4f\n", at, double(lag) / per_second, m.correlation);
  }
  std::printf("windows %zu\n", envelope.size());
  std::printf("lowest %.4f\n", envelope.empty() ? -1 : *std::min_element(envelope.begin(), envelope.end()));
  std::printf("median %.4f\n", Median(envelope));

  // Sample by sample (low-passed to 11 kHz) in fifth-of-a-second windows, for the record.
  const size_t decimate = 4, r = rate / decimate;
  std::vector<float> cd = Decimate(capture.mono, decimate), td = Decimate(track.mono, decimate);
  std::vector<double> samples;
  long fine = start.lag * long(r / per_second);
  for (size_t at = 1; at < 220; ++at) {
    Match m = Best(cd, td, at * r, r / 5, fine - long(r / 10), fine + long(r / 10));
    if (m.correlation <= -1) break;
    fine = m.lag;
    samples.push_back(m.correlation);
  }
  std::printf("samples median %.4f\n", Median(samples));

  // Dropouts: silent hundredths of a second in the capture while the track sounds.
  long drops = 0, silent_track = 0;
  const size_t hundredth = rate / 100;
  for (size_t b = 100; b < 21500; ++b) {
    size_t from = b * hundredth, to = from + hundredth;
    float track_peak = 0;
    for (size_t i = from; i < to && i < track.mono.size(); ++i) track_peak = std::max(track_peak, std::fabs(track.mono[i]));
    if (track_peak < 8) {
      ++silent_track;
      continue;
    }
    size_t cfrom = from + size_t(start.lag) * hundredth * 10;
    float peak = 0;
    for (size_t i = cfrom; i < cfrom + hundredth && i < capture.mono.size(); ++i) peak = std::max(peak, std::fabs(capture.mono[i]));
    if (peak < 8) ++drops;
  }
  std::printf("dropouts %ld\n", drops);
  return 0;
}
