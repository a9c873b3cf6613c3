/*
 * Builds image files in memory for the decoder tests. TGA and BMP files are written byte by byte:
 * the rows are put into stored order (bottom-up unless flagged), RGB is swapped to BGR, and the
 * pixels are optionally run-length packed or replaced by indices into a palette in first-seen
 * order. PNG and JPEG files come from stb_image_write, whose output reaches a vector through
 * Collect. Pattern and Blocks generate the source images, and ExpectedRgba gives the RGBA a
 * decoder should return for them. PngWithHeaderByte patches one IHDR byte and recomputes that
 * chunk's CRC so the file still passes its checksum.
 */
#include "image_files.h"

#include <algorithm>
#include <cstring>
#include <map>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

// Little-endian, low byte first; Put32 writes its low half first, so 0x12345678 becomes 78 56 34
// 12.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// Row order as stored: the first stored row is the top one only for top-first files.
int StoredRow(const Image& img, int i, bool top_first) { return top_first ? i : img.h - 1 - i; }

// Pixels in storage order, each as its stored bytes.
std::vector<std::vector<uint8_t>> StoredPixels(const Image& img, bool top_first,
                                               std::vector<uint8_t> (*encode)(const uint8_t*, int)) {
  std::vector<std::vector<uint8_t>> out;
  for (int i = 0; i < img.h; ++i)
    for (int x = 0; x < img.w; ++x) out.push_back(encode(img.at(x, StoredRow(img, i, top_first)), img.channels));
  return out;
}

// Grey and grey-plus-alpha pass through unchanged; for 3 and 4 channels R and B are swapped and
// alpha stays last.
std::vector<uint8_t> BgrOrder(const uint8_t* p, int channels) {
  if (channels < 3) return std::vector<uint8_t>(p, p + channels);
  std::vector<uint8_t> v{p[2], p[1], p[0]};
  if (channels == 4) v.push_back(p[3]);
  return v;
}

// TGA run-length packets over the whole pixel sequence (packets may cross rows).
void PutRle(std::vector<uint8_t>& out, const std::vector<std::vector<uint8_t>>& pixels) {
  size_t i = 0;
  while (i < pixels.size()) {
    size_t run = 1;
    while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) ++run;
    if (run >= 2) {
      // A repeat packet has the high bit set and is followed by one pixel.
      out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      out.insert(out.end(), pixels[i].begin(), pixels[i].end());
      i += run;
      continue;
    }
    size_t raw = 1;
    // A raw packet grows until the next two pixels are equal, leaving that pair for a repeat
    // packet; for pixels A B C C this gives raw packet 0x01 with A and B, then repeat packet 0x81
    // with C.
    while (i + raw < pixels.size() && raw < 128 &&
           !(i + raw + 1 < pixels.size() && pixels[i + raw] == pixels[i + raw + 1]))
      ++raw;
    out.push_back(static_cast<uint8_t>(raw - 1));
    for (size_t k = 0; k < raw; ++k) out.insert(out.end(), pixels[i + k].begin(), pixels[i + k].end());
    i += raw;
  }
}

void PutPixels(std::vector<uint8_t>& out, const std::vector<std::vector<uint8_t>>& pixels, bool rle) {
  if (rle) {
    PutRle(out, pixels);
    return;
  }
  for (const auto& p : pixels) out.insert(out.end(), p.begin(), p.end());
}

// Writes the 18-byte TGA header: id length, colour map type, image type, map origin 0, map length,
// map entry bits, x and y origin 0, width, height, bits per pixel, and a descriptor holding the
// alpha bit count plus 0x20 for a top-left origin. The id bytes 'a', 'b', ... follow, so readers
// must skip id_len bytes.
std::vector<uint8_t> TgaHeader(int id_len, int cmap, int type, int cmap_len, int cmap_bits, const Image& img,
                               int bpp, bool top_left, int alpha_bits) {
  std::vector<uint8_t> v{static_cast<uint8_t>(id_len), static_cast<uint8_t>(cmap), static_cast<uint8_t>(type)};
  Put16(v, 0);
  Put16(v, cmap_len);
  v.push_back(static_cast<uint8_t>(cmap_bits));
  Put16(v, 0);
  Put16(v, 0);
  Put16(v, img.w);
  Put16(v, img.h);
  v.push_back(static_cast<uint8_t>(bpp));
  v.push_back(static_cast<uint8_t>((top_left ? 0x20 : 0) | alpha_bits));
  for (int i = 0; i < id_len; ++i) v.push_back(static_cast<uint8_t>('a' + i));
  return v;
}

// Colour table of an image, in first-seen order.
std::map<std::vector<uint8_t>, int> Palette(const Image& img, std::vector<std::vector<uint8_t>>& order) {
  // Only the first three bytes key a colour. Because emplace fails on a repeat, each colour gets
  // the index of its first appearance, and order holds the colours in that same order.
  std::map<std::vector<uint8_t>, int> index;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      std::vector<uint8_t> c(img.at(x, y), img.at(x, y) + 3);
      if (index.emplace(c, static_cast<int>(order.size())).second) order.push_back(c);
    }
  return index;
}

// The stb_image_write callback: appends each chunk it emits to the vector passed as context.
void Collect(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

}  // namespace

// Fixed-point weights that sum to 256, with +128 for rounding, so grey input comes back unchanged:
// (256*g + 128) >> 8 = g.
uint8_t Luma(uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint8_t>((77 * r + 150 * g + 29 * b + 128) >> 8); }

Image Pattern(int w, int h, int channels) {
  Image img{w, h, channels, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // On even rows k = x / 4, so four neighbouring pixels are equal and RLE repeat packets
      // occur; the uint8 cast wraps larger values.
      int k = (y % 2 == 0) ? x / 4 : x;
      for (int c = 0; c < channels; ++c) img.px.push_back(static_cast<uint8_t>(k * 37 + y * 11 + c * 71 + k * y));
    }
  return img;
}

Image Blocks(int w, int h, int channels) {
  Image img{w, h, channels, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int bx = x / 8, by = y / 8;
      // Every channel of an 8x8 block shares one value in 40..209, well away from 0 and 255.
      for (int c = 0; c < channels; ++c) img.px.push_back(static_cast<uint8_t>(40 + ((bx * 53 + by * 29 + c * 97) % 170)));
    }
  return img;
}

std::vector<uint8_t> ExpectedRgba(const Image& img) {
  std::vector<uint8_t> out;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const uint8_t* p = img.at(x, y);
      // Grey is copied into R, G and B; alpha comes from the last channel for 2 and 4 channels,
      // and otherwise is the luminance of the colour.
      uint8_t r = p[0], g = img.channels >= 3 ? p[1] : p[0], b = img.channels >= 3 ? p[2] : p[0];
      bool alpha = img.channels == 2 || img.channels == 4;
      out.insert(out.end(), {r, g, b, alpha ? p[img.channels - 1] : Luma(r, g, b)});
    }
  return out;
}

std::vector<uint8_t> TgaFile(const Image& img, bool rle, bool top_left) {
  bool grey = img.channels == 1;
  // Type 2 is truecolour and 3 is grey; adding 8 gives their run-length forms, 10 and 11.
  int type = (grey ? 3 : 2) + (rle ? 8 : 0);
  std::vector<uint8_t> v = TgaHeader(5, 0, type, 0, 0, img, img.channels * 8, top_left, img.channels == 4 ? 8 : 0);
  PutPixels(v, StoredPixels(img, top_left, BgrOrder), rle);
  return v;
}

std::vector<uint8_t> TgaIndexedFile(const Image& img, bool rle, bool top_left) {
  std::vector<std::vector<uint8_t>> colours;
  auto index = Palette(img, colours);
  // Type 1, or 9 with RLE, is colour-mapped with 24-bit BGR map entries and one index byte per
  // pixel.
  std::vector<uint8_t> v = TgaHeader(0, 1, rle ? 9 : 1, static_cast<int>(colours.size()), 24, img, 8, top_left, 0);
  for (const auto& c : colours) v.insert(v.end(), {c[2], c[1], c[0]});
  std::vector<std::vector<uint8_t>> pixels;
  for (int i = 0; i < img.h; ++i)
    for (int x = 0; x < img.w; ++x) {
      const uint8_t* p = img.at(x, StoredRow(img, i, top_left));
      pixels.push_back({static_cast<uint8_t>(index.at(std::vector<uint8_t>(p, p + 3)))});
    }
  PutPixels(v, pixels, rle);
  return v;
}

std::vector<uint8_t> BmpFile(const Image& img, bool top_down) {
  int bpp = img.channels * 8;
  // Rows are padded to whole 32-bit words: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16
  // bytes, which is 15 bytes of data and 1 of padding.
  uint32_t row = ((img.w * bpp + 31) / 32) * 4;
  std::vector<uint8_t> v{'B', 'M'};
  Put32(v, 54 + row * img.h);
  Put32(v, 0);
  // 54 is the 14-byte file header plus the 40-byte info header.
  Put32(v, 54);
  Put32(v, 40);
  Put32(v, img.w);
  // A negative height marks rows stored top row first.
  Put32(v, static_cast<uint32_t>(top_down ? -img.h : img.h));
  Put16(v, 1);
  Put16(v, bpp);
  // Compression, image size, both resolutions, colours used and important colours are all left 0.
  for (int i = 0; i < 6; ++i) Put32(v, 0);
  for (int i = 0; i < img.h; ++i) {
    size_t start = v.size();
    for (int x = 0; x < img.w; ++x) {
      auto p = BgrOrder(img.at(x, StoredRow(img, i, top_down)), img.channels);
      v.insert(v.end(), p.begin(), p.end());
    }
    v.resize(start + row, 0);
  }
  return v;
}

std::vector<uint8_t> BmpIndexedFile(const Image& img) {
  std::vector<std::vector<uint8_t>> colours;
  auto index = Palette(img, colours);
  // At 8 bits per pixel, a row is its width rounded up to a multiple of 4.
  uint32_t row = (img.w + 3) & ~3u;
  uint32_t offset = 54 + 4 * static_cast<uint32_t>(colours.size());
  std::vector<uint8_t> v{'B', 'M'};
  Put32(v, offset + row * img.h);
  Put32(v, 0);
  Put32(v, offset);
  Put32(v, 40);
  Put32(v, img.w);
  Put32(v, img.h);
  Put16(v, 1);
  Put16(v, 8);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, 0);
  // The colours-used field tells the reader how many 4-byte BGR0 entries sit between the header
  // and the pixels.
  Put32(v, static_cast<uint32_t>(colours.size()));
  Put32(v, 0);
  for (const auto& c : colours) v.insert(v.end(), {c[2], c[1], c[0], 0});
  for (int i = 0; i < img.h; ++i) {
    size_t start = v.size();
    for (int x = 0; x < img.w; ++x) {
      const uint8_t* p = img.at(x, img.h - 1 - i);
      v.push_back(static_cast<uint8_t>(index.at(std::vector<uint8_t>(p, p + 3))));
    }
    v.resize(start + row, 0);
  }
  return v;
}

std::vector<uint8_t> PngFile(const Image& img) {
  std::vector<uint8_t> out;
  // The stride w * channels matches Image's tight packing.
  stbi_write_png_to_func(Collect, &out, img.w, img.h, img.channels, img.px.data(), img.w * img.channels);
  return out;
}

std::vector<uint8_t> PngWithHeaderByte(std::vector<uint8_t> png, size_t field, uint8_t value) {
  // After the 8-byte signature, the IHDR length sits at 8, its type at 12 and its 13 data bytes at
  // 16.
  const size_t type = 12, data = 16, length = 13;  // IHDR is the first chunk
  png.at(data + field) = value;
  // The CRC covers the type and data, 17 bytes, and is stored big-endian directly after the data.
  uint32_t crc = stbiw__crc32(png.data() + type, static_cast<int>(4 + length));
  for (int i = 0; i < 4; ++i) png.at(data + length + i) = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

std::vector<uint8_t> JpegFile(const Image& img, int quality) {
  std::vector<uint8_t> out;
  stbi_write_jpg_to_func(Collect, &out, img.w, img.h, img.channels, img.px.data(), quality);
  return out;
}
