// Draws the pictures the programs carry inside them and writes each as an XPM source.
// Every picture is rendered in floating point with 4 x 4 supersampling, then reduced by median cut
// to exactly the number of colours its format asks for, so the output is the same on every run.
//
// usage: nw_picture_gen OUTPUT_DIR

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Rgba {
  float r, g, b, a;
};

struct Rgb8 {
  int r, g, b;
  bool operator<(const Rgb8& o) const { return r != o.r ? r < o.r : g != o.g ? g < o.g : b < o.b; }
  bool operator==(const Rgb8& o) const { return r == o.r && g == o.g && b == o.b; }
};

using Shader = std::function<Rgba(float x, float y)>;

struct Picture {
  const char* file;      // output file name
  const char* variable;  // the array's name in the program
  int width, height;
  int colours;           // in the XPM colour table, the transparent one included
  bool transparent;
  int charsPerPixel;
  float noise;           // deterministic grain, 0..255 units, that keeps neighbouring pixels apart
  Shader shade;
};

// ---- small drawing helpers

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }
Rgba Mix(Rgba a, Rgba b, float t) { return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)}; }
Rgba Over(Rgba top, Rgba under) {
  float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto ch = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {ch(top.r, under.r), ch(top.g, under.g), ch(top.b, under.b), a};
}
Rgba Opaque(float r, float g, float b) { return {r, g, b, 1}; }

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float t = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

bool InPolygon(float x, float y, const std::vector<std::array<float, 2>>& p) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i][1] > y) != (p[j][1] > y) &&
        x < (p[j][0] - p[i][0]) * (y - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0])
      in = !in;
  }
  return in;
}

bool InRect(float x, float y, float x0, float y0, float x1, float y1) {
  return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// ---- the setup logo: a pale head in profile, the brain drawn, a red cross over it, the initials

bool LogoHead(float x, float y) {
  if (std::hypot(x - 42, y - 38) < 30) return true;
  static const std::vector<std::array<float, 2>> face = {
      {56, 16}, {68, 34}, {70, 46}, {78, 58}, {70, 62}, {71, 67}, {67, 70}, {69, 75},
      {64, 82}, {52, 84}, {50, 88}, {30, 88}, {32, 66}, {20, 56}};
  return InPolygon(x, y, face);
}

bool LogoBrain(float x, float y) {
  float dx = (x - 39) / 24, dy = (y - 31) / 17;
  return dx * dx + dy * dy < 1;
}

bool LetterK(float x, float y) {
  if (InRect(x, y, 18, 91, 25, 109)) return true;
  return SegmentDistance(x, y, 25, 100, 36, 91) < 3.6f || SegmentDistance(x, y, 26, 99, 37, 109) < 3.6f;
}

bool LetterD(float x, float y) {
  if (y < 91 || y >= 109 || x < 50) return false;
  float ox = (x - 57) / 11, oy = (y - 100) / 9;
  bool outer = x < 57 || ox * ox + oy * oy < 1;
  float ix = (x - 56) / 6.5f, iy = (y - 100) / 4.5f;
  bool hole = x >= 56 && ix * ix + iy * iy < 1;
  return outer && !hole;
}

Rgba LogoShade(float x, float y) {
  Rgba colour{0, 0, 0, 0};
  if (LogoHead(x, y)) {
    float light = Clamp01(1.0f - std::hypot(x - 60, y - 22) / 90);
    colour = Opaque(Mix(0.80f, 1.0f, light), Mix(0.70f, 0.93f, light), Mix(0.60f, 0.84f, light));
    if (LogoBrain(x, y)) {
      float fold = std::sin(x * 0.55f + std::sin(y * 0.45f) * 2.2f) * std::cos(y * 0.6f - x * 0.1f);
      float depth = Clamp01((fold - 0.45f) * 3);
      Rgba brain = Opaque(Mix(0.96f, 0.70f, depth), Mix(0.72f, 0.42f, depth), Mix(0.76f, 0.50f, depth));
      colour = Mix(brain, colour, Clamp01(1 - light) * 0.25f);
    }
  }
  float cross = std::min(SegmentDistance(x, y, 16, 10, 66, 58), SegmentDistance(x, y, 66, 10, 16, 58));
  if (cross < 3.5f) {
    float edge = cross / 3.5f;
    colour = Over(Opaque(Mix(0.95f, 0.62f, edge), Mix(0.10f, 0.02f, edge), Mix(0.08f, 0.02f, edge)), colour);
  }
  if (LetterK(x, y) || LetterD(x, y)) {
    float sheen = Clamp01((109 - y) / 18);
    colour = Opaque(0.02f + 0.10f * sheen, 0.02f + 0.10f * sheen, 0.03f + 0.12f * sheen);
  }
  return colour;
}

// ---- the program icon: a grey cog wheel on a ground from pale blue to pale pink

Rgba IconShade(float x, float y) {
  float t = Clamp01((x + y) / 128);
  Rgba colour = Mix(Opaque(0.72f, 0.84f, 0.98f), Opaque(0.98f, 0.78f, 0.86f), t);
  float dx = x - 32, dy = y - 32, r = std::hypot(dx, dy), angle = std::atan2(dy, dx);
  float tooth = std::cos(angle * 10) > 0.15f ? 26.0f : 21.0f;
  if (r < tooth && r > 8) {
    float light = Clamp01(0.5f + 0.5f * (-dx - dy) / (r + 1e-3f));
    float g = Mix(0.38f, 0.80f, light) - (r < 14 ? 0.08f : 0.0f);
    colour = Opaque(g, g, g * 1.02f);
  }
  return colour;
}

// ---- the no-entry sign: a red disc with a yellow bar

Rgba NoEntryShade(float x, float y) {
  float r = std::hypot(x - 21.5f, y - 21.5f);
  if (r > 21.3f) return {0, 0, 0, 0};
  float light = Clamp01(1 - std::hypot(x - 14, y - 12) / 34);
  Rgba colour = Opaque(Mix(0.55f, 1.0f, light), Mix(0.02f, 0.30f, light * light), Mix(0.02f, 0.25f, light * light));
  if (r > 19) colour = Mix(colour, Opaque(0.40f, 0.0f, 0.0f), Clamp01((r - 19) / 2.3f));
  if (InRect(x, y, 8, 18, 35, 25.5f)) {
    float s = Clamp01((y - 18) / 7.5f);
    colour = Opaque(Mix(1.0f, 0.88f, s), Mix(0.95f, 0.72f, s), Mix(0.35f, 0.05f, s) + 0.1f * Clamp01((x - 8) / 27));
  }
  return colour;
}

// ---- the warning triangle: yellow with a red rim and a black exclamation mark

Rgba WarningShade(float x, float y) {
  static const std::vector<std::array<float, 2>> outer = {{21.5f, 0.3f}, {42.9f, 41.5f}, {0.1f, 41.5f}};
  static const std::vector<std::array<float, 2>> inner = {{21.5f, 9.5f}, {35.5f, 36.5f}, {7.5f, 36.5f}};
  if (!InPolygon(x, y, outer)) return {0, 0, 0, 0};
  float light = Clamp01(1 - std::hypot(x - 16, y - 10) / 44);
  Rgba colour = Opaque(Mix(0.62f, 0.98f, light), Mix(0.02f, 0.18f, light), Mix(0.02f, 0.12f, light));
  if (InPolygon(x, y, inner)) {
    colour = Opaque(Mix(0.92f, 1.0f, light), Mix(0.68f, 0.94f, light), Mix(0.02f, 0.30f, light));
    bool bar = SegmentDistance(x, y, 21.5f, 16, 21.5f, 27) < 2.2f;
    bool dot = std::hypot(x - 21.5f, y - 32) < 2.1f;
    if (bar || dot) colour = Opaque(0.04f * light, 0.04f * light, 0.05f * light);
  }
  return colour;
}

// ---- rendering and colour reduction

uint32_t Hash(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  v ^= v >> 16;
  return v;
}

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb8> pixels;
  std::vector<bool> opaque;
};

int ToByte(float v) { return static_cast<int>(std::lround(Clamp01(v) * 255)); }

Image Render(const Picture& p) {
  Image img;
  img.width = p.width;
  img.height = p.height;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          Rgba c = p.shade(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      bool opaque = !p.transparent || a >= 8;
      Rgb8 px{0, 0, 0};
      if (a > 0) {
        uint32_t h = Hash(static_cast<uint32_t>(y * p.width + x) * 3 + 1);
        auto grain = [&](int shift) { return ((h >> shift) & 0xFF) / 255.0f * 2 - 1; };
        px = {ToByte(r / a + p.noise * grain(0) / 255), ToByte(g / a + p.noise * grain(8) / 255),
              ToByte(b / a + p.noise * grain(16) / 255)};
      }
      img.pixels.push_back(px);
      img.opaque.push_back(opaque);
    }
  }
  return img;
}

struct Box {
  std::vector<Rgb8> colours;  // distinct colours in the box
};

// The widest channel range of the box; its channel goes to *out_axis.
int Range(const Box& box, int* out_axis = nullptr) {
  int best = -1, best_axis = 0;
  for (int a = 0; a < 3; ++a) {
    int lo = 255, hi = 0;
    for (const Rgb8& c : box.colours) {
      int v = a == 0 ? c.r : a == 1 ? c.g : c.b;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    if (hi - lo > best) best = hi - lo, best_axis = a;
  }
  if (out_axis) *out_axis = best_axis;
  return best;
}

// Median cut over the distinct colours until exactly `count` boxes exist; every pixel then takes
// its box's mean colour, nudged where two means would coincide.
std::map<Rgb8, Rgb8> Reduce(const Image& img, int count, bool* ok) {
  std::map<Rgb8, int> weight;
  for (size_t i = 0; i < img.pixels.size(); ++i)
    if (img.opaque[i]) ++weight[img.pixels[i]];
  *ok = static_cast<int>(weight.size()) >= count;
  std::vector<Box> boxes(1);
  for (const auto& [colour, w] : weight) boxes[0].colours.push_back(colour);
  while (*ok && static_cast<int>(boxes.size()) < count) {
    int pick = -1, pick_score = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].colours.size() < 2) continue;
      int score = Range(boxes[i]) * 4096 + static_cast<int>(boxes[i].colours.size());
      if (score > pick_score) pick_score = score, pick = static_cast<int>(i);
    }
    int axis = 0;
    Range(boxes[pick], &axis);
    std::vector<Rgb8>& cs = boxes[pick].colours;
    std::sort(cs.begin(), cs.end(), [axis](const Rgb8& a, const Rgb8& b) {
      int va = axis == 0 ? a.r : axis == 1 ? a.g : a.b, vb = axis == 0 ? b.r : axis == 1 ? b.g : b.b;
      return va != vb ? va < vb : a < b;
    });
    Box upper;
    upper.colours.assign(cs.begin() + cs.size() / 2, cs.end());
    cs.resize(cs.size() / 2);
    boxes.push_back(std::move(upper));
  }
  std::map<Rgb8, Rgb8> mapping;
  std::set<Rgb8> used;
  for (const Box& box : boxes) {
    double r = 0, g = 0, b = 0, n = 0;
    for (const Rgb8& c : box.colours) {
      int w = weight[c];
      r += c.r * w, g += c.g * w, b += c.b * w, n += w;
    }
    Rgb8 mean{static_cast<int>(std::lround(r / n)), static_cast<int>(std::lround(g / n)),
              static_cast<int>(std::lround(b / n))};
    for (int step = 0; used.count(mean); ++step) {
      int* ch = step % 3 == 0 ? &mean.r : step % 3 == 1 ? &mean.g : &mean.b;
      *ch = *ch < 255 ? *ch + 1 : 0;
    }
    used.insert(mean);
    for (const Rgb8& c : box.colours) mapping[c] = mean;
  }
  return mapping;
}

// Pixel codes use the printable characters other than the quote and the backslash.
std::string Code(int index, int chars) {
  static const std::string alphabet = [] {
    std::string s;
    for (char c = ' '; c <= '~'; ++c)
      if (c != '"' && c != '\\') s += c;
    return s;
  }();
  std::string code;
  for (int i = 0; i < chars; ++i) {
    code.insert(code.begin(), alphabet[index % alphabet.size()]);
    index /= static_cast<int>(alphabet.size());
  }
  return code;
}

bool Write(const Picture& p, const std::string& dir) {
  Image img = Render(p);
  int opaque_colours = p.colours - (p.transparent ? 1 : 0);
  bool ok = false;
  std::map<Rgb8, Rgb8> mapping = Reduce(img, opaque_colours, &ok);
  if (!ok) {
    std::fprintf(stderr, "%s: the drawing has fewer than %d colours\n", p.file, opaque_colours);
    return false;
  }
  std::map<Rgb8, std::string> codes;
  int next = p.transparent ? 1 : 0;
  for (const auto& [from, to] : mapping)
    if (!codes.count(to)) codes[to] = Code(next++, p.charsPerPixel);
  if (next != p.colours) {
    std::fprintf(stderr, "%s: %d colours instead of %d\n", p.file, next, p.colours);
    return false;
  }
  std::string path = dir + "/" + p.file;
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "// Drawn by nw_picture_gen; do not edit.\n#pragma once\n\n");
  std::fprintf(f, "static const char* %s[] = {\n\"%d %d %d %d\",\n", p.variable, p.width, p.height, p.colours,
               p.charsPerPixel);
  if (p.transparent) std::fprintf(f, "\"%s c None\",\n", Code(0, p.charsPerPixel).c_str());
  for (const auto& [colour, code] : codes)
    std::fprintf(f, "\"%s c #%02X%02X%02X\",\n", code.c_str(), colour.r, colour.g, colour.b);
  for (int y = 0; y < p.height; ++y) {
    std::string row;
    for (int x = 0; x < p.width; ++x) {
      size_t i = static_cast<size_t>(y) * p.width + x;
      row += img.opaque[i] ? codes[mapping[img.pixels[i]]] : Code(0, p.charsPerPixel);
    }
    std::fprintf(f, "\"%s\"%s\n", row.c_str(), y + 1 < p.height ? "," : "");
  }
  std::fprintf(f, "};\n");
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const Picture pictures[] = {
      {"setup_logo_xpm.h", "setupPictureXpm", 89, 111, 257, true, 2, 3, LogoShade},
      {"program_icon_xpm.h", "wmIconXpm", 64, 64, 16, false, 1, 0, IconShade},
      {"no_entry_xpm.h", "msgBoxIconXpm", 43, 43, 973, true, 2, 6, NoEntryShade},
      {"warning_xpm.h", "msgBoxWarningXpm", 43, 43, 704, true, 2, 7, WarningShade},
  };
  for (const Picture& p : pictures)
    if (!Write(p, argv[1])) return 1;
  return 0;
}
