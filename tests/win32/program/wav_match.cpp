// Compares a capture of what played (16-bit stereo WAV) with the decoded music track.
//
//   wav_match CAPTURE.wav TRACK.ogg
//
// Finds where in the capture the track begins, from the loudness envelopes for the record and
// from the first sound to the frame. Then finds the gaps of the sound path's stream while the
// track sounds and follows the track through them as stream_gaps.h allows, a quarter second at a
// time, on both channels: the correlation and the level against the track. Prints "rate N N",
// "offset SECONDS CORRELATION", "start FRAME", "gaps N FRAMES LONGEST", "followed SECONDS" of
// the track, "pieces N" compared, "mismatched N" (and the "first mismatch"), "lost FRAMES" the
// gaps took with them, "skips N FRAMES", "unchecked FRAMES", the "lowest" correlation and "level
// MIN MAX"; "gapfault TEXT" when the gaps break their bounds, "followfault TEXT" when the pieces
// do. Exits 2 when a file cannot be read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../../support/stream_gaps.h"

#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace {

struct Sound {
  int rate = 0;
  std::vector<float> mono;
  std::vector<int16_t> stereo;  // the first two channels (or the one twice)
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
  s.stereo.resize(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) {
      int16_t v;
      std::memcpy(&v, &bytes[data + (i * channels + c) * 2], 2);
      sum += v;
      if (c < 2) s.stereo[2 * i + c] = v;
    }
    if (channels == 1) s.stereo[2 * i + 1] = s.stereo[2 * i];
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
  s.stereo.resize(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += samples[i * channels + c];
    s.mono[i] = sum / channels;
    s.stereo[2 * i] = samples[i * channels];
    s.stereo[2 * i + 1] = samples[i * channels + (channels > 1 ? 1 : 0)];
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

  // Where the track begins in the capture: its envelope (10 per second) over its first 20 s (the
  // stream's gaps add up to no more than a fifth of a second in that time), searched over the
  // capture's first 30 s.
  const size_t per_second = 10;
  std::vector<float> ce = Envelope(capture.mono, rate / per_second), te = Envelope(track.mono, rate / per_second);
  const size_t span = std::min<size_t>(20 * per_second, te.size());
  Match start = Best(ce, te, 0, span, 0, 30 * per_second);
  std::printf("offset %.1f %.4f\n", double(start.lag) / per_second, start.correlation);

  // To the frame: the capture's first sound is the track's, as no gap of the stream can fall before
  // it; so the best match of the tenth of a second from the track's first sound near there.
  size_t first = 0, heard_first = 0;
  while (first < track.mono.size() && std::fabs(track.mono[first]) <= kGapSilence) ++first;
  while (heard_first < capture.mono.size() && std::fabs(capture.mono[heard_first]) <= kGapSilence) ++heard_first;
  const size_t probe = std::min<size_t>(rate / 10, track.mono.size() - first);
  const long near = long(heard_first) - long(first);
  Match fine = Best(capture.mono, track.mono, first, probe, near - rate / 5, near + rate / 5);
  long lag = fine.lag;
  std::printf("start %ld\n", lag);
  if (lag < 0) return 2;

  // The stream's gaps while the track sounds, cut out.
  const std::vector<int16_t>& heard = capture.stereo;
  const std::vector<int16_t>& ref = track.stereo;
  const int64_t track_frames = static_cast<int64_t>(ref.size() / 2);
  // The track's own silences are no gaps.
  auto own = [&](int64_t at, int64_t, int64_t cut) { return SilentRun(ref.data(), track_frames, at - cut - lag); };
  std::vector<Gap> gaps = FindGaps(heard, lag, static_cast<int64_t>(heard.size() / 2), INT64_MAX, own);
  int64_t longest = 0;
  for (const Gap& g : gaps) longest = std::max(longest, g.frames);
  int64_t last = static_cast<int64_t>(heard.size() / 2);  // one past the last sound
  while (last > lag && SilentFrame(heard, last - 1)) --last;
  std::printf("gaps %zu %lld %lld\n", gaps.size(), static_cast<long long>(GapFrames(gaps)),
              static_cast<long long>(longest));
  std::string fault = GapFault(gaps, last - lag - GapFrames(gaps));
  if (!fault.empty()) std::printf("gapfault %s\n", fault.c_str());

  // The track through the show, a quarter second at a time, where it sounds (RMS 100 or more on
  // both channels; its fades are left out) and the capture still does.
  const int64_t to = std::min<int64_t>(track_frames, last - lag);
  auto quiet = [&](int64_t at, int64_t frames) {
    std::vector<int16_t> part(ref.begin() + 2 * at, ref.begin() + 2 * (at + frames));
    return Rms(part, 0, frames, 0) < 100 || Rms(part, 0, frames, 1) < 100;
  };
  Followed f = FollowTrack(heard, gaps, ref.data(), lag, 0, to, rate / 4, quiet);
  std::printf("followed %.1f\n", double(to) / rate);
  std::printf("pieces %d\n", f.pieces);
  std::printf("mismatched %d\n", f.mismatched);
  if (!f.first.empty()) std::printf("first mismatch %s\n", f.first.c_str());
  std::printf("lost %lld\n", static_cast<long long>(f.lost));
  std::printf("skips %d %lld\n", f.skips, static_cast<long long>(f.skipped));
  fault = FollowFault(f, last - lag - GapFrames(gaps));
  if (!fault.empty()) std::printf("followfault %s\n", fault.c_str());
  std::printf("unchecked %lld\n", static_cast<long long>(f.unchecked));
  std::printf("lowest %.4f\n", f.lowest);
  std::printf("level %.4f %.4f\n", f.quietest, f.loudest);
  return 0;
}
