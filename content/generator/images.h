#pragma once
// Every image the demo loads from "Textures/": the eleven pictures of the loading sequence and the
// textures, environment maps, particle and flare sprites that the scenes name.

#include <string>
#include <vector>

#include "canvas.h"

struct ImageSpec {
  const char* file;  // name under Textures/; the extension chooses JPEG or TGA
  Canvas (*draw)();
};

const std::vector<ImageSpec>& AllImages();
// Writes every image into dir (which must exist).
void WriteImages(const std::string& dir);
