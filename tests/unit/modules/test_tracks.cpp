#include "test_tracks.h"

#include <cstdio>
#include <cstdlib>

int64_t TestTrack::frames() const {
  int64_t n = 0;
  for (const TrackLink& link : links) n += link.frames;
  return n;
}

const std::vector<TestTrack>& TestTracks() {
  static const std::vector<TestTrack> tracks = [] {
    std::vector<TestTrack> t = {
        {"stereo.ogg",
         {{2, 44100, 70001, [](int64_t i, int c) { return c == 0 ? Tone(i, 440, 44100) : Tone(i, 660, 44100, 0.25f); }}}},
        {"mono.ogg", {{1, 22050, 30000, [](int64_t i, int) { return Tone(i, 300, 22050); }}}},
        // Links long enough to span several pages: libvorbisfile skips a first link of only a page or two.
        {"chain.ogg",
         {{1, 44100, 300000, [](int64_t i, int) { return Tone(i, 200, 44100); }},
          {2, 44100, 30000, [](int64_t i, int) { return Tone(i, 900, 44100); }}}},
        {"rates.ogg",
         {{2, 44100, 300000, [](int64_t, int) { return 0.1f; }}, {2, 22050, 30000, [](int64_t, int) { return 0.1f; }}}},
        {"whole.ogg", {{2, 44100, 50000, [](int64_t i, int c) { return Tone(i, 100 + 50 * c, 44100); }}}},
        // What the tests rewrite into damaged headers, and a stream with headers but no sample frame.
        {"tone.ogg", {{2, 44100, 20000, [](int64_t i, int) { return Tone(i, 440, 44100); }}}},
        {"silent.ogg", {{2, 44100, 0, [](int64_t, int) { return 0.0f; }}}},
        // Long enough to be decoded in pieces side by side.
        {"long.ogg",
         {{2, 44100, 41 * 44100 + 123, [](int64_t i, int c) { return c == 0 ? Tone(i, 3000, 44100) : Tone(i, 2100, 44100, 0.3f); }}}},
    };
    // Six channels (front left, centre, front right, rear left, rear right, LFE), one sounding at a time.
    for (int k = 0; k < 6; ++k) {
      t.push_back({"six" + std::to_string(k) + ".ogg",
                   {{6, 44100, 44100, [k](int64_t i, int c) {
                       return c == k ? Tone(i, k == 5 ? 60 : 500, 44100, kSurroundLevel) : 0.0f;
                     }}}});
    }
    return t;
  }();
  return tracks;
}

const TestTrack& FindTestTrack(const std::string& name) {
  for (const TestTrack& track : TestTracks())
    if (track.name == name) return track;
  std::fprintf(stderr, "no test track named %s\n", name.c_str());
  std::abort();
}
