#pragma once
// The Vorbis module's record of a decoded track, shared by the module and the program.
// Laid out in 32-bit words in the order the player knows, with the sample pointer at natural width.

#include <cstddef>
#include <cstdint>

struct TOggFile {
  int32_t channels;       // channel count of the file as stored
  int32_t bitsPerSample;  // always 16
  int16_t* pcmData;       // the whole track, 16-bit signed, stereo interleaved (left, right)
  int32_t pcmSize;        // bytes at pcmData
  int32_t frames;         // sample frames at pcmData
  int32_t sampleRate;     // sample frames per second
};
static_assert(offsetof(TOggFile, pcmData) == 8 && offsetof(TOggFile, pcmSize) == 16 &&
                  offsetof(TOggFile, sampleRate) == 24,
              "the player reads pcmData, pcmSize and sampleRate at these places");

using POggFile = TOggFile*;
