#pragma once
// What the show asks of each scene: its file, the engine frames its part plays, its particle pool
// and whether the part draws flares and particles.

#include <ostream>
#include <string>
#include <vector>

struct ShowScene {
  std::string name;
  int first_frame, last_frame;  // engine frames the part plays (inclusive)
  int pool;                      // particle pool the loading sequence gives it
  bool flares_and_particles;
};

inline const std::vector<ShowScene> kShowScenes = {
    {"cso", 0, 1250, 0, false},        {"particles", 0, 500, 10000, true}, {"folyoso", 12, 1557, 7000, true},
    {"self", 0, 1000, 0, false},       {"fej", 176, 931, 8000, true},      {"nova01", 0, 3083, 4000, true},
};

inline const std::vector<std::string> kSequenceImages = {
    "kdlogo.tga", "difuse-light-blue.jpg", "interlaci.jpg", "keret.jpg", "nightwane.jpg", "endlogo.jpg",
    "code.jpg",   "3d.jpg",                "gfx.jpg",       "music.jpg", "gracs.jpg",
};

inline void PrintTo(const ShowScene& s, std::ostream* os) { *os << s.name; }
