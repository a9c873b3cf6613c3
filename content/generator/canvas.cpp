/*
 * Holds a picture as a row-major vector of float RGB and paints into it by plain arithmetic. Noise
 * and shading build texture values, glow, line and polygon fills blend coverage into pixels, and
 * blur and bloom spread light. Nothing clamps colours until ToBytes, so additive steps may push
 * channels above 1. ToBytes clamps and rounds to 8 bits, stb_image_write saves JPEG or TGA, and a
 * failed write ends the process with exit code 1.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <stb_image_write.h>

// Linear blend per channel where t = 0 gives a and t = 1 gives b; t is not clamped, so values
// outside [0, 1] extrapolate.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Canvas::Canvas(int width, int height, Rgb fill) : w(width), h(height), px(size_t(width) * height, fill) {}

Rgb Canvas::sample(float x, float y) const {
  float fx = std::floor(x), fy = std::floor(y);
  int x0 = int(fx), y0 = int(fy);
  float tx = x - fx, ty = y - fy;
  // Wraps any integer into [0, n): with n = 256, -1 becomes 255 and 256 becomes 0, so a read at
  // the right edge blends with column 0.
  auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
  int xa = wrap(x0, w), xb = wrap(x0 + 1, w), ya = wrap(y0, h), yb = wrap(y0 + 1, h);
  Rgb top = Mix(at(xa, ya), at(xb, ya), tx), bottom = Mix(at(xa, yb), at(xb, yb), tx);
  return Mix(top, bottom, ty);
}

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Smoothstep: v is mapped linearly between e0 and e1, clamped to [0, 1], then eased by 3t^2 -
// 2t^3. When e0 exceeds e1 the edge falls instead, e.g. Smooth(1, 0.9, 0.95) gives t = 0.5 and
// returns 0.5.
float Smooth(float e0, float e1, float v) {
  float t = Clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

float Hash01(int x, int y, int seed) {
  // Arithmetic wraps modulo 2^32 because the operands are unsigned, and only the low 24 bits are
  // kept, so the result lies in [0, 1] and depends only on x, y and seed.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xffffff) / float(0xffffff);
}

float ValueNoise(float x, float y, int period, int seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  float tx = x - fx, ty = y - fy;
  // Eased weights give the noise zero slope at every lattice line, so cell borders do not show as
  // creases.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto cell = [&](int a, int b) {
    // A positive period wraps lattice indices, so ValueNoise(x + period, y) equals ValueNoise(x,
    // y) and the texture tiles. A period of 0 or less reads the lattice unwrapped.
    if (period > 0) {
      a = ((a % period) + period) % period;
      b = ((b % period) + period) % period;
    }
    return Hash01(a, b, seed);
  };
  float top = cell(ix, iy) + (cell(ix + 1, iy) - cell(ix, iy)) * tx;
  float bottom = cell(ix, iy + 1) + (cell(ix + 1, iy + 1) - cell(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

float Fbm(float x, float y, int period, int octaves, int seed) {
  // Each octave doubles frequency and period and halves amplitude, and a new seed keeps octaves
  // unrelated. Dividing by the summed amplitudes keeps the result in [0, 1]; for 3 octaves the
  // weights are 0.5, 0.25 and 0.125, with norm 0.875. Doubling the period keeps every octave
  // tiling over the same image.
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * ValueNoise(x, y, period, seed + o * 101);
    norm += amp;
    x *= 2;
    y *= 2;
    period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

void AddGlow(Canvas& c, float cx, float cy, float radius, Rgb colour, float falloff) {
  // Visits only the circle's bounding square, clipped to the canvas. It adds colour weighted by (1
  // - d)^falloff, where d is the pixel centre's distance divided by radius.
  int x0 = std::max(0, int(cx - radius)), x1 = std::min(c.w - 1, int(cx + radius) + 1);
  int y0 = std::max(0, int(cy - radius)), y1 = std::min(c.h - 1, int(cy + radius) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
      float d = std::sqrt(dx * dx + dy * dy);
      if (d >= 1) continue;
      c.at(x, y) = c.at(x, y) + colour * std::pow(1 - d, falloff);
    }
}

namespace {
float SegmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
  float dx = x1 - x0, dy = y1 - y0;
  float len2 = dx * dx + dy * dy;
  // Projects the point onto the segment and clamps it to the ends; a zero-length segment measures
  // to its start point.
  float t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}
}  // namespace

void Line(Canvas& c, float x0, float y0, float x1, float y1, float width, Rgb colour, bool add) {
  float r = width / 2 + 1;
  int xa = std::max(0, int(std::min(x0, x1) - r)), xb = std::min(c.w - 1, int(std::max(x0, x1) + r));
  int ya = std::max(0, int(std::min(y0, y1) - r)), yb = std::min(c.h - 1, int(std::max(y0, y1) + r));
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) {
      float d = SegmentDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1);
      // Coverage falls from 1 to 0 over one pixel centred on the stroke edge: for width 2, d = 1
      // gives 0.5 and d = 1.5 gives 0.
      float cover = Clamp01(width / 2 + 0.5f - d);
      if (cover <= 0) continue;
      Rgb& p = c.at(x, y);
      p = add ? p + colour * cover : Mix(p, colour, cover);
    }
}

void FillPolygon(Canvas& c, const std::vector<float>& xy, Rgb colour, float alpha) {
  size_t n = xy.size() / 2;
  if (n < 3) return;
  float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
  for (size_t i = 0; i < n; ++i) {
    minx = std::min(minx, xy[2 * i]), maxx = std::max(maxx, xy[2 * i]);
    miny = std::min(miny, xy[2 * i + 1]), maxy = std::max(maxy, xy[2 * i + 1]);
  }
  auto inside = [&](float px, float py) {
    bool in = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
      if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
  for (int y = std::max(0, int(miny)); y <= std::min(c.h - 1, int(maxy) + 1); ++y)
    for (int x = std::max(0, int(minx)); x <= std::min(c.w - 1, int(maxx) + 1); ++x) {
      int hits = 0;
      // Samples a 4x4 grid at quarter-pixel centres, so 8 hits lay the colour at half of alpha.
      for (int s = 0; s < 16; ++s)
        hits += inside(x + (s % 4 + 0.5f) / 4, y + (s / 4 + 0.5f) / 4);
      if (hits) c.at(x, y) = Mix(c.at(x, y), colour, alpha * hits / 16.0f);
    }
}

void Blur(Canvas& c, int radius, int passes) {
  std::vector<Rgb> line;
  // Running-sum box filter along one line. The line is copied first, so the sums read unblurred
  // values while results are written back in place. n counts only samples inside the line, so the
  // window shrinks at the ends instead of reading past them. Each pass does rows, then columns.
  auto pass = [&](int count, int length, auto get) {
    line.resize(length);
    for (int k = 0; k < count; ++k) {
      for (int i = 0; i < length; ++i) line[i] = get(k, i);
      Rgb sum{0, 0, 0};
      int n = 0;
      for (int i = -radius; i <= radius; ++i)
        if (i >= 0 && i < length) sum = sum + line[i], ++n;
      for (int i = 0; i < length; ++i) {
        get(k, i) = sum * (1.0f / n);
        int out = i - radius, in = i + radius + 1;
        if (out >= 0) sum = sum + line[out] * -1.0f, --n;
        if (in < length) sum = sum + line[in], ++n;
      }
    }
  };
  for (int p = 0; p < passes; ++p) {
    pass(c.h, c.w, [&](int y, int x) -> Rgb& { return c.at(x, y); });
    pass(c.w, c.h, [&](int x, int y) -> Rgb& { return c.at(x, y); });
  }
}

void Bloom(Canvas& c, int radius, float strength) {
  // The blur runs on a copy, so the sum adds soft light onto the unblurred original.
  Canvas soft = c;
  Blur(soft, radius);
  for (size_t i = 0; i < c.px.size(); ++i) c.px[i] = c.px[i] + soft.px[i] * strength;
}

void Scale(Canvas& c, float k) {
  for (Rgb& p : c.px) p = p * k;
}

std::vector<uint8_t> ToBytes(const Canvas& c) {
  std::vector<uint8_t> out(c.px.size() * 3);
  auto q = [](float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); };
  for (size_t i = 0; i < c.px.size(); ++i) {
    out[3 * i] = q(c.px[i].r);
    out[3 * i + 1] = q(c.px[i].g);
    out[3 * i + 2] = q(c.px[i].b);
  }
  return out;
}

namespace {
void Fail(const std::string& path) {
  std::fprintf(stderr, "cannot write %s\n", path.c_str());
  std::exit(1);
}
}  // namespace

void WriteJpeg(const Canvas& c, const std::string& path) {
  std::vector<uint8_t> bytes = ToBytes(c);
  if (!stbi_write_jpg(path.c_str(), c.w, c.h, 3, bytes.data(), 92)) Fail(path);
}

void WriteTga(const Canvas& c, const std::string& path) {
  std::vector<uint8_t> bytes = ToBytes(c);
  stbi_write_tga_with_rle = 1;
  if (!stbi_write_tga(path.c_str(), c.w, c.h, 3, bytes.data())) Fail(path);
}
