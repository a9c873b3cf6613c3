#include "al_mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool FormatLayout(ALenum format, int* channels, int* bits) {
  struct Layout {
    ALenum format;
    int channels, bits;
  };
  static const Layout kLayouts[] = {
      {AL_FORMAT_MONO8, 1, 8},
      {AL_FORMAT_MONO16, 1, 16},
      {AL_FORMAT_STEREO8, 2, 8},
      {AL_FORMAT_STEREO16, 2, 16},
  };
  for (const Layout& l : kLayouts) {
    if (l.format == format) {
      *channels = l.channels;
      *bits = l.bits;
      return true;
    }
  }
  return false;
}

void StoreSamples(AlBuffer& b, int channels, int bits, const void* data, ALsizei bytes, int frequency) {
  size_t count = static_cast<size_t>(bytes) / (bits / 8);
  b.pcm.resize(count);
  if (bits == 16) {
    if (count) std::memcpy(b.pcm.data(), data, count * 2);
  } else {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    for (size_t k = 0; k < count; ++k) b.pcm[k] = static_cast<int16_t>((in[k] - 128) * 256);
  }
  b.channels = channels;
  b.bits = bits;
  b.frequency = frequency;
  b.bytes = bytes;
}

void DetachBuffers(AlSource& s) {
  for (AlBuffer* b : s.queue) --b->users;
  s.queue.clear();
  s.current = 0;
  s.cursor = 0;
  s.pendingOffset = -1;
}

int64_t QueueFrames(const AlSource& s) {
  int64_t frames = 0;
  for (const AlBuffer* b : s.queue) frames += b->Frames();
  return frames;
}

bool SeekSource(AlSource& s, double frames) {
  if (frames < 0) return false;
  for (size_t k = 0; k < s.queue.size(); ++k) {
    double n = static_cast<double>(s.queue[k]->Frames());
    if (frames < n) {
      s.current = k;
      s.cursor = frames;
      return true;
    }
    frames -= n;
  }
  return false;
}

double SourceOffsetFrames(const AlSource& s) {
  if (s.state != AL_PLAYING && s.state != AL_PAUSED) return std::max(0.0, s.pendingOffset);
  double frames = s.cursor;
  for (size_t k = 0; k < s.current && k < s.queue.size(); ++k) frames += s.queue[k]->Frames();
  return frames;
}

ALint ProcessedBuffers(const AlSource& s) {
  if (s.looping || s.type != AL_STREAMING || s.state == AL_INITIAL) return 0;
  return static_cast<ALint>(std::min(s.current, s.queue.size()));
}

void StopSource(AlSource& s) {
  if (s.state != AL_INITIAL) {
    s.state = AL_STOPPED;
    s.current = s.queue.size();  // every buffer counts as played
  }
  s.cursor = 0;
  s.pendingOffset = -1;
}

void StartSource(AlSource& s) {
  if (s.state == AL_PAUSED) {
    s.state = AL_PLAYING;
    return;
  }
  s.current = 0;
  s.cursor = 0;
  if (s.pendingOffset >= 0) SeekSource(s, s.pendingOffset);
  s.pendingOffset = -1;
  if (QueueFrames(s) == 0) {
    s.state = AL_STOPPED;  // nothing to play: it has played it all at once
    s.current = s.queue.size();
    return;
  }
  s.state = AL_PLAYING;
}

void PauseSource(AlSource& s) {
  if (s.state == AL_PLAYING) s.state = AL_PAUSED;
}

void RewindSource(AlSource& s) {
  s.state = AL_INITIAL;
  s.current = 0;
  s.cursor = 0;
  s.pendingOffset = -1;
}

namespace {

// The buffer after `k` in play order (around again when looping), or -1 at the end.
long NextIndex(const AlSource& s, size_t k) {
  if (k + 1 < s.queue.size()) return static_cast<long>(k + 1);
  return s.looping ? 0 : -1;
}

// The frame that follows the last one of the current buffer: the first of the next buffer that has
// any, or the last frame held when the source ends there.
void FrameAfterCurrent(const AlSource& s, const int16_t* last, int channels, float* l, float* r) {
  long k = static_cast<long>(s.current);
  for (size_t tries = 0; tries < s.queue.size(); ++tries) {
    k = NextIndex(s, static_cast<size_t>(k));
    if (k < 0) break;
    const AlBuffer* b = s.queue[static_cast<size_t>(k)];
    if (b->Frames() > 0) {
      *l = b->pcm[0];
      *r = b->channels == 2 ? b->pcm[1] : b->pcm[0];
      return;
    }
  }
  *l = last[0];
  *r = channels == 2 ? last[1] : last[0];
}

void EndSource(AlSource& s) {
  s.state = AL_STOPPED;
  s.current = s.queue.size();
  s.cursor = 0;
}

// Where a source goes on once its cursor has run past the current buffer and past the next one
// too: the place in the whole queue, taken modulo the queue's length when looping, found in one
// step however far the step has carried it. False when the source ends there.
bool Leap(AlSource& s) {
  const double total = static_cast<double>(QueueFrames(s));
  double at = s.cursor;
  for (size_t k = 0; k < s.current && k < s.queue.size(); ++k) at += static_cast<double>(s.queue[k]->Frames());
  if (s.looping && total > 0) at = std::fmod(at, total);
  return at < total && SeekSource(s, at);
}

void MixSource(AlSource& s, float gain, int rate, float* sum, int frames) {
  double step = static_cast<double>(s.queue.front()->frequency) * s.pitch / rate;
  if (!(step <= kMaxMixStep)) step = kMaxMixStep;  // NaN too
  if (!(step >= 0)) step = 0;
  size_t emptyInARow = 0;  // a queue of empty buffers only ends, looping or not
  // Round until the block is full and the cursor is inside a buffer again, so that between blocks
  // the source is where it will go on from (or has ended).
  for (int k = 0;;) {
    if (s.current >= s.queue.size()) return EndSource(s);
    const AlBuffer* b = s.queue[s.current];
    const int64_t n = b->Frames();
    const int ch = b->channels;
    const int16_t* pcm = b->pcm.data();
    // The cursor stays below n + kMaxMixStep, far inside int64_t.
    if (static_cast<int64_t>(s.cursor) >= n) {
      if (n == 0 && ++emptyInARow > s.queue.size()) return EndSource(s);
      long next = NextIndex(s, s.current);
      if (next < 0) return EndSource(s);
      const double rest = s.cursor - static_cast<double>(n);
      if (!(rest < static_cast<double>(s.queue[static_cast<size_t>(next)]->Frames()))) {
        if (!Leap(s)) return EndSource(s);
        continue;
      }
      s.cursor = rest;
      s.current = static_cast<size_t>(next);
      continue;
    }
    emptyInARow = 0;
    if (k == frames) return;
    for (; k < frames; ++k, s.cursor += step) {
      int64_t i = static_cast<int64_t>(s.cursor);
      if (i >= n) break;
      const float t = static_cast<float>(s.cursor - static_cast<double>(i));
      const int16_t* a = pcm + i * ch;
      float l0 = a[0], r0 = ch == 2 ? a[1] : a[0], l1, r1;
      if (i + 1 < n) {
        l1 = a[ch];
        r1 = ch == 2 ? a[ch + 1] : l1;
      } else {
        FrameAfterCurrent(s, a, ch, &l1, &r1);
      }
      sum[2 * k] += (l0 + (l1 - l0) * t) * gain;
      sum[2 * k + 1] += (r0 + (r1 - r0) * t) * gain;
    }
  }
}

}  // namespace

void MixSources(AlSource* const* sources, size_t count, float listenerGain, int rate, float* sum,
                int frames) {
  for (size_t k = 0; k < count; ++k) {
    AlSource& s = *sources[k];
    if (s.state != AL_PLAYING || s.queue.empty()) continue;
    float gain = std::min(std::max(s.gain, s.minGain), s.maxGain) * listenerGain;
    MixSource(s, gain, rate, sum, frames);
  }
}

void SumToPcm(const float* sum, int16_t* out, int frames) {
  for (int k = 0; k < 2 * frames; ++k) {
    float v = std::clamp(sum[k], -32768.0f, 32767.0f);
    out[k] = static_cast<int16_t>(std::lrint(v));
  }
}
