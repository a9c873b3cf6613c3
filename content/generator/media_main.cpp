// Writes the demo's images and its sound track into the runnable tree.
//
// usage: nw_media_gen RUN_DIR   (writes RUN_DIR/Textures/* and RUN_DIR/Music/music.ogg)

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "images.h"
#include "music.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RUN_DIR\n", argv[0]);
    return 2;
  }
  std::string root = argv[1];
  std::filesystem::create_directories(root + "/Textures");
  std::filesystem::create_directories(root + "/Music");
  // The two halves share nothing, so they run side by side.
  std::thread images([&] { WriteImages(root + "/Textures"); });
  std::vector<float> left, right;
  SynthesiseMusic(left, right);
  EncodeOgg(left, right, root + "/Music/music.ogg");
  images.join();
  return 0;
}
