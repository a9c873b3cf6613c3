#pragma once
// Buffers, sources and the mixer of our OpenAL library, free of any platform: the device layer
// hands the mixer a block of 16-bit stereo frames at the device rate to fill.

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gltypes.h"

struct AlBuffer {
  ALuint name = 0;
  std::vector<int16_t> pcm;  // interleaved, 16-bit whatever the upload held
  int channels = 1;
  int bits = 16;             // as uploaded (AL_BITS)
  int frequency = 0;
  ALsizei bytes = 0;         // as uploaded (AL_SIZE)
  int users = 0;             // sources holding it: while any does, it cannot be refilled or deleted
  int64_t Frames() const { return channels ? static_cast<int64_t>(pcm.size()) / channels : 0; }
};

struct AlSource {
  ALenum state = AL_INITIAL;
  ALenum type = AL_UNDETERMINED;
  bool looping = false;
  bool relative = false;
  float pitch = 1, gain = 1, minGain = 0, maxGain = 1;
  float referenceDistance = 1, rolloff = 1, maxDistance = FLT_MAX;
  float coneInner = 360, coneOuter = 360, coneOuterGain = 0;
  float position[3] = {0, 0, 0}, velocity[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
  std::vector<AlBuffer*> queue;  // one buffer for AL_BUFFER, in play order for a queue
  size_t current = 0;            // the buffer playing; queue.size() once all have played
  double cursor = 0;             // frame position in it, with the fraction resampling leaves
  double pendingOffset = -1;     // an offset set while not playing, in frames, taken by the next play
};

// The channel count and sample width of an AL_FORMAT_*; false for any other value.
bool FormatLayout(ALenum format, int* channels, int* bits);
// Copies `bytes` of samples in that layout into b, widened to 16 bits (8-bit data is unsigned).
void StoreSamples(AlBuffer& b, int channels, int bits, const void* data, ALsizei bytes, int frequency);

// Play state changes as OpenAL 1.1 defines them.
void StartSource(AlSource& s);   // from the start, or on from where a pause left it
void PauseSource(AlSource& s);
void StopSource(AlSource& s);
void RewindSource(AlSource& s);

// Lets go of every buffer the source holds; it holds none afterwards.
void DetachBuffers(AlSource& s);

// Frames before the cursor in the whole queue, and seeking to such a position. SeekSource gives
// false when the queue is shorter than `frames`.
double SourceOffsetFrames(const AlSource& s);
bool SeekSource(AlSource& s, double frames);
int64_t QueueFrames(const AlSource& s);
ALint ProcessedBuffers(const AlSource& s);

// The most source frames one output frame advances a source by. OpenAL 1.1 leaves the upper end
// of AL_PITCH to the implementation, which may clamp it: here the step (source rate x pitch / device
// rate) is clamped, which at the top rate of 192000 Hz into 44100 Hz is a pitch of about 235, and
// a 44100 Hz buffer plays at most 1024 times too fast. The music plays at pitch 1, a step of its
// rate over the device's. So bounded, the work of a block is bounded too, whatever the pitch.
constexpr double kMaxMixStep = 1024;

// Adds each playing source, resampled by linear interpolation to `rate` and scaled by its gain
// and `listenerGain`, to `frames` stereo frames of `sum` (left, right). A source that reaches the
// end of a non-looping queue stops there; a looping one goes on from its first frame, which the
// last frame's interpolation already leads into, so the seam has neither gap nor click.
void MixSources(AlSource* const* sources, size_t count, float listenerGain, int rate, float* sum,
                int frames);
// The sum as 16-bit frames, clamped.
void SumToPcm(const float* sum, int16_t* out, int frames);
