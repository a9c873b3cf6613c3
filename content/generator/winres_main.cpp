// Draws the Windows program's compiled-in pictures and writes them as the resource compiler takes
// them: bitmap 101 (the maker's logo, 73 x 91, 24 bits) and icon 54 (a cog wheel, two 64 x 64
// images of 16 and 256 colours).
//
// usage: nw_winres_gen OUTPUT_DIR   (writes logo.bmp and program.ico)

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "canvas.h"
#include "logo.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Box filter from a picture drawn at `k` times the size.
Canvas Reduce(const Canvas& big, int k) {
  // Integer division drops any remainder rows and columns: 292 x 364 at k = 4 gives 73 x 91.
  Canvas c(big.w / k, big.h / k);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      Rgb sum{0, 0, 0};
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) sum = sum + big.at(x * k + i, y * k + j);
      // Each output pixel is the plain mean of its k·k source pixels, 16 when k = 4.
      c.at(x, y) = sum * (1.0f / (k * k));
    }
  return c;
}

Canvas Logo() {
  const int k = 4;
  Canvas big(73 * k, 91 * k, {0.96f, 0.95f, 0.92f});
  LogoStyle s;
  s.on_black = false;
  // 36.5·k is the horizontal middle of the 73-pixel width, scaled to the large canvas.
  DrawMakerLogo(big, 36.5f * k, 40.0f * k, 58.0f * k, s);
  return Reduce(big, k);
}

Canvas Cog() {
  const int k = 4, n = 64 * k;
  Canvas big(n, n);
  Shade(big, [](float u, float v) {
    Rgb ground = Mix(Rgb{0.78f, 0.86f, 0.98f}, Rgb{0.98f, 0.82f, 0.88f}, (u + v) / 2);
    float x = u - 0.5f, y = v - 0.5f;
    float r = std::sqrt(x * x + y * y), a = std::atan2(y, x);
    // cos(9a) > 0.1 splits the circle into nine teeth. A tooth reaches radius 0.42, a gap 0.33,
    // and the hole is anything under 0.11.
    float tooth = std::cos(a * 9) > 0.1f ? 1.0f : 0.0f;
    float outer = 0.33f + 0.09f * tooth;
    if (r > outer || r < 0.11f) return ground;
    // -(x + y)/r ranges over ±√2, so the shading spans about 0.34 to 0.76, brightest toward the
    // low-x, low-y corner. The 1e-3 keeps the centre from dividing by zero.
    float light = 0.55f + 0.3f * (-(x + y) / (r + 1e-3f)) * 0.5f;
    if (r < 0.2f) light -= 0.12f;
    return Rgb{light, light, light * 1.03f};
  });
  return Reduce(big, k);
}

// Little-endian, low byte first, as the BMP and ICO headers need.
void Put16(std::vector<uint8_t>& b, int v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Put32(std::vector<uint8_t>& b, int v) { Put16(b, v & 0xffff), Put16(b, (v >> 16) & 0xffff); }

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // Open, full write and close are all checked; any failure ends the program with status 1.
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void InfoHeader(std::vector<uint8_t>& b, int w, int h, int bits, int image_size, int colours) {
  // A 40-byte BITMAPINFOHEADER with one plane and no compression; 2835 pixels per metre is about
  // 72 dpi.
  Put32(b, 40), Put32(b, w), Put32(b, h), Put16(b, 1), Put16(b, bits), Put32(b, 0);
  Put32(b, image_size), Put32(b, 2835), Put32(b, 2835), Put32(b, colours), Put32(b, 0);
}

void WriteBmp(const Canvas& c, const std::string& path) {
  std::vector<uint8_t> px = ToBytes(c);
  // Rows are padded to four bytes: 73·3 = 219 becomes 220.
  int row = (c.w * 3 + 3) / 4 * 4;
  std::vector<uint8_t> b = {'B', 'M'};
  // File size 14 + 40 + 220·91 = 20074; the pixels start after the two headers, at byte 54.
  Put32(b, 14 + 40 + row * c.h), Put32(b, 0), Put32(b, 14 + 40);
  InfoHeader(b, c.w, c.h, 24, row * c.h, 0);
  // BMP stores rows bottom-up and each pixel as blue, green, red.
  for (int y = c.h - 1; y >= 0; --y) {
    for (int x = 0; x < c.w; ++x) {
      const uint8_t* p = &px[(size_t(y) * c.w + x) * 3];
      b.push_back(p[2]), b.push_back(p[1]), b.push_back(p[0]);
    }
    for (int pad = c.w * 3; pad < row; ++pad) b.push_back(0);
  }
  Write(path, b);
}

using Colour = std::array<uint8_t, 3>;

// The `count` most frequent colours at 4 bits a channel (ties by value), then every pixel
// mapped to its nearest palette entry.
std::vector<Colour> Palette(const std::vector<uint8_t>& px, int count) {
  std::map<Colour, int> freq;
  for (size_t i = 0; i < px.size(); i += 3) freq[{uint8_t(px[i] >> 4), uint8_t(px[i + 1] >> 4), uint8_t(px[i + 2] >> 4)}]++;
  std::vector<std::pair<int, Colour>> order;
  // Counts are negated so an ascending sort puts the most frequent first, with equal counts
  // ordered by colour value.
  for (auto& [c, n] : freq) order.push_back({-n, c});
  std::sort(order.begin(), order.end());
  std::vector<Colour> pal;
  for (auto& [n, c] : order) {
    if (int(pal.size()) == count) break;
    // Times 17 spreads 0..15 over 0..255 (15·17 = 255).
    pal.push_back({uint8_t(c[0] * 17), uint8_t(c[1] * 17), uint8_t(c[2] * 17)});
  }
  while (int(pal.size()) < count) pal.push_back({0, 0, 0});
  return pal;
}

int Nearest(const std::vector<Colour>& pal, const uint8_t* p) {
  // Squared RGB distance; the strict < keeps the lower index on a tie.
  int best = 0, best_d = 1 << 30;
  for (size_t i = 0; i < pal.size(); ++i) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += (pal[i][k] - p[k]) * (pal[i][k] - p[k]);
    if (d < best_d) best = int(i), best_d = d;
  }
  return best;
}

std::vector<uint8_t> IconImage(const Canvas& c, int bits) {
  std::vector<uint8_t> px = ToBytes(c);
  int colours = 1 << bits;
  std::vector<Colour> pal = Palette(px, colours);
  // For 64 pixels: 4 bits give 32 bytes a row, 8 bits 64, and the 1-bit mask 8. All are already
  // multiples of four.
  int row = (c.w * bits / 8 + 3) / 4 * 4, mask_row = (c.w / 8 + 3) / 4 * 4;
  std::vector<uint8_t> b;
  // The height is doubled because the image block holds the colour rows followed by the AND mask.
  InfoHeader(b, c.w, c.h * 2, bits, (row + mask_row) * c.h, colours);
  for (const Colour& p : pal) b.push_back(p[2]), b.push_back(p[1]), b.push_back(p[0]), b.push_back(0);
  for (int y = c.h - 1; y >= 0; --y) {
    std::vector<uint8_t> line(row, 0);
    for (int x = 0; x < c.w; ++x) {
      int index = Nearest(pal, &px[(size_t(y) * c.w + x) * 3]);
      if (bits == 8) line[x] = uint8_t(index);
      else line[x / 2] |= uint8_t(x % 2 ? index : index << 4);
    }
    b.insert(b.end(), line.begin(), line.end());
  }
  b.insert(b.end(), size_t(mask_row) * c.h, 0);  // the AND mask: every pixel opaque
  return b;
}

void WriteIco(const Canvas& c, const std::string& path) {
  std::vector<uint8_t> images[2] = {IconImage(c, 4), IconImage(c, 8)};
  std::vector<uint8_t> b;
  Put16(b, 0), Put16(b, 1), Put16(b, 2);
  // Image data starts after the 6-byte header and two 16-byte directory entries, at byte 38.
  int offset = 6 + 2 * 16;
  for (int i = 0; i < 2; ++i) {
    // 64 fits the width and height bytes. The colour-count byte is 16 for the 4-bit image and 0
    // for 256 colours.
    b.push_back(uint8_t(c.w)), b.push_back(uint8_t(c.h)), b.push_back(i == 0 ? 16 : 0), b.push_back(0);
    Put16(b, 1), Put16(b, i == 0 ? 4 : 8), Put32(b, int(images[i].size())), Put32(b, offset);
    offset += int(images[i].size());
  }
  for (auto& img : images) b.insert(b.end(), img.begin(), img.end());
  Write(path, b);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  WriteBmp(Logo(), dir + "/logo.bmp");
  WriteIco(Cog(), dir + "/program.ico");
  return 0;
}
