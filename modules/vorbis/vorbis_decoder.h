#pragma once
// The seam to the Vorbis decoder library: libvorbisfile on Linux, stb_vorbis where it is absent.

#include <cstdint>

struct VdStream;

// Opens an Ogg Vorbis file; nil when it is missing or not Vorbis. *channels and *rate are those of
// the first link, *frames the whole file's length in sample frames or -1 when unknown.
VdStream* vdOpen(const char* name, int* channels, int* rate, int64_t* frames);

constexpr long kVdHole = -1;   // a gap in the data; decoding goes on after it
constexpr long kVdError = -2;  // the data cannot be decoded further

// Decodes the next samples as 16-bit values interleaved at the current link's channel count, at most
// max_values of them. Returns the number written (whole frames), 0 at the end, or kVdHole / kVdError.
// *channels and *rate describe what was written.
long vdRead(VdStream* s, int16_t* out, long max_values, int* channels, int* rate);

// Moves to the sample frame `frame` counted from the start of the file, so that the next vdRead
// delivers it first. False when the stream cannot seek there.
bool vdSeek(VdStream* s, int64_t frame);

void vdClose(VdStream* s);
