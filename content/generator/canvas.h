#pragma once
// A floating-point RGB picture and the few drawing operations the demo's images are made of.
// Everything is plain arithmetic on the pixels, so the same inputs give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  float r, g, b;
};
inline Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
Rgb Mix(Rgb a, Rgb b, float t);

struct Canvas {
  int w = 0, h = 0;
  std::vector<Rgb> px;  // rows top first

  Canvas(int width, int height, Rgb fill = {0, 0, 0});
  Rgb& at(int x, int y) { return px[size_t(y) * w + x]; }
  const Rgb& at(int x, int y) const { return px[size_t(y) * w + x]; }
  // Bilinear read with wrap-around, for tiling textures.
  Rgb sample(float x, float y) const;
};

float Clamp01(float v);
float Smooth(float e0, float e1, float v);

// Deterministic lattice noise in [0, 1]: value noise with smooth interpolation, tiling with the
// given period (in lattice cells), and its fractal sum.
float Hash01(int x, int y, int seed);
float ValueNoise(float x, float y, int period, int seed);
float Fbm(float x, float y, int period, int octaves, int seed);

// Every pixel gets shade(u, v) with u, v in [0, 1) at the pixel centre (v = 0 at the top row).
template <class F>
void Shade(Canvas& c, F shade) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.at(x, y) = shade((x + 0.5f) / c.w, (y + 0.5f) / c.h);
}

void AddGlow(Canvas& c, float cx, float cy, float radius, Rgb colour, float falloff = 2.0f);
// A line of the given width, antialiased, added (add) or laid over (!add).
void Line(Canvas& c, float x0, float y0, float x1, float y1, float width, Rgb colour, bool add = false);
// Polygon fill with 4x4 supersampled coverage, laid over the picture.
void FillPolygon(Canvas& c, const std::vector<float>& xy, Rgb colour, float alpha = 1.0f);
// Separable box blur of the given radius, repeated `passes` times (three approximate a Gaussian).
void Blur(Canvas& c, int radius, int passes = 3);
// Adds a blurred copy of the picture to itself: the soft light around bright strokes.
void Bloom(Canvas& c, int radius, float strength);
void Scale(Canvas& c, float k);

// 8-bit output. JPEG quality 92; TGA with run-length encoding, 24 bits.
std::vector<uint8_t> ToBytes(const Canvas& c);
void WriteJpeg(const Canvas& c, const std::string& path);
void WriteTga(const Canvas& c, const std::string& path);
