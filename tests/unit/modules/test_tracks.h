#pragma once
// The tracks the Vorbis tests decode, one table for both builds. The host build encodes them with
// libvorbisenc (nw_write_test_tracks) into a fixtures folder, since the Windows build has no
// encoder; tests of either build read the files from there and compare against the same signals.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline float Tone(int64_t frame, double hz, int rate, float amplitude = 0.5f) {
  constexpr double kPi = 3.14159265358979323846;
  return amplitude * static_cast<float>(std::sin(2 * kPi * hz * frame / rate));
}

// One logical stream of a file; a file of several links is a chained one.
struct TrackLink {
  int channels;
  int rate;
  int64_t frames;
  std::function<float(int64_t, int)> sample;  // a value in -1..1 for (frame, channel)
};

struct TestTrack {
  std::string name;  // file name in the fixtures folder
  std::vector<TrackLink> links;
  int64_t frames() const;
};

// The level of the one sounding channel in "six<k>.ogg" (k = 0..5).
constexpr float kSurroundLevel = 0.8f;

const std::vector<TestTrack>& TestTracks();
const TestTrack& FindTestTrack(const std::string& name);  // aborts on a name not in the table
