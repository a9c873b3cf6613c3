// Compares a capture of what played (16-bit stereo WAV) with the decoded music track.
//
//   wav_match CAPTURE.wav TRACK.ogg
//
// Finds where in the capture the track begins, then measures how closely the capture follows the
// track in windows spread over the show. Prints "rate N", "offset SECONDS", one "window AT
// CORRELATION" line per window and "lowest CORRELATION"; exits 2 when a file cannot be read.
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

// Block means: a low-passed, decimated copy for the coarse search.
std::vector<float> Blocks(const std::vector<float>& x, size_t block) {
  std::vector<float> out(x.size() / block);
  for (size_t i = 0; i < out.size(); ++i) {
    float sum = 0;
    for (size_t k = 0; k < block; ++k) sum += x[i * block + k];
    out[i] = sum / block;
  }
  return out;
}

// Normalised correlation of a[lag + i] with b[from + i] for i in 0..length-1.
double Correlation(const std::vector<float>& a, long lag, const std::vector<float>& b, size_t from, size_t length) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < length; ++i) {
    double x = a[lag + from + i], y = b[from + i];
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The lag (in samples of a) within [lo, hi] that best lines b's window up with a.
long BestLag(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t length, long lo, long hi) {
  long best = lo;
  double best_c = -2;
  for (long lag = std::max(lo, -static_cast<long>(from)); lag <= hi; ++lag) {
    if (lag + from + length > a.size()) break;
    double c = Correlation(a, lag, b, from, length);
    if (c > best_c) best_c = c, best = lag;
  }
  return best;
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

  // Coarse: where the track's first 20 s sit in the first 30 s of the capture, at 1 ms steps.
  const size_t block = capture.rate / 1000;
  std::vector<float> cb = Blocks(capture.mono, block), tb = Blocks(track.mono, block);
  const size_t span = std::min<size_t>(20000, tb.size());
  long coarse = BestLag(cb, tb, 0, span, 0, 30000);
  std::printf("offset %.3f\n", coarse / 1000.0);

  // Fine: each window lined up to the sample near the coarse offset, then measured.
  double lowest = 1;
  const size_t window = capture.rate * 2;
  for (int at : {5, 30, 60, 90, 120, 150, 180, 210}) {
    size_t from = static_cast<size_t>(at) * capture.rate;
    long guess = coarse * static_cast<long>(block);
    if (from + window > track.mono.size() || guess + from + window + block > capture.mono.size()) {
      std::printf("window %d missing\n", at);
      lowest = 0;
      continue;
    }
    long lag = BestLag(capture.mono, track.mono, from, window, guess - static_cast<long>(block), guess + static_cast<long>(block));
    double c = Correlation(capture.mono, lag, track.mono, from, window);
    std::printf("window %d %.4f\n", at, c);
    lowest = std::min(lowest, c);
  }
  std::printf("lowest %.4f\n", lowest);
  return 0;
}
