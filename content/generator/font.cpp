/*
 * Sets ASCII text with FreeType. Load starts the library once, opens each face on first use,
 * caches it by Face and sets the style's size. Walk steps a pen through the string, adding kerning
 * and spacing. TextWidth runs Walk without drawing, and the draw functions blend each glyph's
 * coverage bitmap into the canvas.
 */
#include "font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

const char* FacePath(Face f) {
  switch (f) {
    case Face::SansBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case Face::Serif: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    case Face::Mono: return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    case Face::Sans: break;
  }
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

FT_Library library = nullptr;
std::map<Face, FT_Face> faces;

FT_Face Load(const TextStyle& s) {
  if (!library && FT_Init_FreeType(&library)) {
    std::fprintf(stderr, "FreeType does not start\n");
    std::exit(1);
  }
  // faces[s.face] inserts a null entry on first use, so each face is opened once; a failed open
  // ends the process.
  FT_Face& face = faces[s.face];
  if (!face && FT_New_Face(library, FacePath(s.face), 0, &face)) {
    std::fprintf(stderr, "font %s not found\n", FacePath(s.face));
    std::exit(1);
  }
  // The size is set on every call because one face is shared by all styles. In 26.6 fixed point at
  // 72 dpi, size is pixels per em; xscale narrows only the width.
  FT_Set_Char_Size(face, FT_F26Dot6(std::lround(s.size * s.xscale * 64)), FT_F26Dot6(std::lround(s.size * 64)),
                   72, 72);
  return face;
}

// Walks the glyphs of a UTF-8-free (ASCII) text, calling put for each rendered glyph.
template <class F>
float Walk(const std::string& text, const TextStyle& s, F put) {
  FT_Face face = Load(s);
  float pen = 0;
  FT_UInt previous = 0;
  for (unsigned char ch : text) {
    FT_UInt index = FT_Get_Char_Index(face, ch);
    if (previous && index && FT_HAS_KERNING(face)) {
      FT_Vector k;
      FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k);
      pen += k.x / 64.0f;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) continue;
    put(face->glyph, pen);
    pen += face->glyph->advance.x / 64.0f + s.spacing;
    previous = index;
  }
  // Spacing added after the last glyph is taken off, so the width ends at the last advance.
  return pen - (text.empty() ? 0 : s.spacing);
}

}  // namespace

float TextWidth(const std::string& text, const TextStyle& style) {
  return Walk(text, style, [](FT_GlyphSlot, float) {});
}

void DrawTextLeft(Canvas& c, const std::string& text, float x, float y, const TextStyle& style) {
  int ox = int(std::lround(x)), oy = int(std::lround(y));
  Walk(text, style, [&](FT_GlyphSlot g, float pen) {
    const FT_Bitmap& b = g->bitmap;
    // bitmap_top is measured upward from the baseline, hence the subtraction; rows are stepped by
    // pitch, not width.
    int left = ox + int(std::lround(pen)) + g->bitmap_left, top = oy - g->bitmap_top;
    for (unsigned row = 0; row < b.rows; ++row)
      for (unsigned col = 0; col < b.width; ++col) {
        int px = left + int(col), py = top + int(row);
        if (px < 0 || py < 0 || px >= c.w || py >= c.h) continue;
        float cover = b.buffer[row * b.pitch + col] / 255.0f;
        if (cover <= 0) continue;
        Rgb& p = c.at(px, py);
        p = style.add ? p + style.colour * cover : Mix(p, style.colour, cover);
      }
  });
}

void DrawText(Canvas& c, const std::string& text, float x, float y, const TextStyle& style) {
  // Centring measures the text first, so the glyphs are laid out twice.
  DrawTextLeft(c, text, x - TextWidth(text, style) / 2, y, style);
}
