#pragma once
// Writes a test track as Ogg Vorbis (libvorbisenc), so the real Vorbis module can decode it.
#include <cstdint>
#include <string>
#include <vector>

bool WriteOggVorbis(const std::string& path, const std::vector<int16_t>& stereo, int rate);
