// nw_write_test_tracks DIR: encodes every track of the shared table into DIR (made if missing).
#include <cstdio>
#include <filesystem>

#include "ogg_writer.h"
#include "test_tracks.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code failed;
  std::filesystem::create_directories(dir, failed);
  for (const TestTrack& track : TestTracks()) {
    std::string path = (dir / track.name).string();
    std::filesystem::remove(path, failed);  // the writer appends, to make chained files
    int serial = 1;
    for (const TrackLink& link : track.links) {
      if (!WriteOggVorbis(path, link.channels, link.rate, link.frames, link.sample, serial++)) {
        std::fprintf(stderr, "%s: could not write %s\n", argv[0], path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
