#pragma once
// Text set with FreeType in one of the DejaVu faces that Debian installs.

#include <string>

#include "canvas.h"

enum class Face { Sans, SansBold, Serif, Mono };

struct TextStyle {
  Face face = Face::Sans;
  float size = 32;      // pixel height of the em square
  float xscale = 1;     // glyph width factor, to pre-distort text shown on a stretched quad
  float spacing = 0;    // extra pixels between letters
  Rgb colour{1, 1, 1};
  bool add = false;     // add the coverage instead of laying the colour over
};

// Width in pixels of the text as `DrawText` would set it.
float TextWidth(const std::string& text, const TextStyle& style);
// Sets the text with its baseline at y, centred on x.
void DrawText(Canvas& c, const std::string& text, float x, float y, const TextStyle& style);
// Sets the text with its baseline at y, starting at x.
void DrawTextLeft(Canvas& c, const std::string& text, float x, float y, const TextStyle& style);
