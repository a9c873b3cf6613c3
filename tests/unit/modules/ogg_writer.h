#pragma once
// Writes Ogg Vorbis files with libvorbisenc, so tests and benchmarks make their own tracks.

#include <cstdint>
#include <functional>
#include <string>

// sample(frame, channel) gives a value in -1..1. Returns false when encoding or writing fails.
bool WriteOggVorbis(const std::string& path, int channels, int rate, int64_t frames,
                    const std::function<float(int64_t, int)>& sample, int serial = 1, float quality = 0.4f);

// Rewrites the channel count and sample rate in the identification header of the file's first page,
// with the page's checksum made valid again, as a damaged or hostile file would carry them.
bool RewriteIdentification(const std::string& path, int channels, uint32_t rate);
// Rewrites the number of user comments in the comment header on the file's second page.
bool RewriteCommentCount(const std::string& path, uint32_t count);
