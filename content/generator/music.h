#pragma once
// The sound track: synthesised here note by note, mixed to 44.1 kHz stereo and encoded with
// libvorbisenc. Its sections change where the show changes part.

#include <string>
#include <vector>

constexpr int kMusicRate = 44100;
constexpr double kMusicSeconds = 225.0;

// Seconds at which one section of the track ends and the next begins.
const std::vector<double>& MusicSectionStarts();

// Left and right channels, kMusicSeconds long, samples in [-1, 1].
void SynthesiseMusic(std::vector<float>& left, std::vector<float>& right);
// Encodes the two channels as an Ogg Vorbis file.
void EncodeOgg(const std::vector<float>& left, const std::vector<float>& right, const std::string& path);
