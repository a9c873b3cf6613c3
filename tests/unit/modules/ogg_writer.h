#pragma once
// Writes Ogg Vorbis files with libvorbisenc, so tests and benchmarks make their own tracks.

#include <cstdint>
#include <functional>
#include <string>

// sample(frame, channel) gives a value in -1..1. Returns false when encoding or writing fails.
bool WriteOggVorbis(const std::string& path, int channels, int rate, int64_t frames,
                    const std::function<float(int64_t, int)>& sample, int serial = 1, float quality = 0.4f);

