#include "ksttl_check.h"

#include <cstring>

namespace {

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
uint32_t Be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }
uint32_t Be32(const uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }

// Marker segments up to each scan, the entropy-coded data of each scan, and finally EOI.
bool JpegComplete(const uint8_t* d, size_t n) {
  size_t pos = 2;
  while (pos < n) {
    if (d[pos] != 0xFF) return false;
    while (pos < n && d[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= n) return false;
    uint8_t marker = d[pos++];
    if (marker == 0xD9) return true;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (pos + 2 > n) return false;
    size_t len = Be16(d + pos);
    if (len < 2 || pos + len > n) return false;
    pos += len;
    if (marker != 0xDA) continue;
    // Entropy-coded data: an 0xFF is a marker unless stuffed (00) or a restart (D0-D7).
    for (;;) {
      const void* ff = std::memchr(d + pos, 0xFF, n - pos);
      if (!ff) return false;
      pos = static_cast<const uint8_t*>(ff) - d;
      if (pos + 1 >= n) return false;
      uint8_t next = d[pos + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        pos += 2;
      } else if (next == 0xFF) {
        ++pos;
      } else {
        break;
      }
    }
  }
  return false;
}

// Every chunk lies inside the file, up to and including IEND.
bool PngComplete(const uint8_t* d, size_t n) {
  size_t pos = 8;
  while (pos + 12 <= n) {
    uint64_t len = Be32(d + pos);
    if (len > 0x7FFFFFFF || pos + 12 + len > n) return false;
    if (std::memcmp(d + pos + 4, "IEND", 4) == 0) return true;
    pos += 12 + len;
  }
  return false;
}

// The pixel array at its offset holds every row of an uncompressed or bit-field image.
bool BmpComplete(const uint8_t* d, size_t n) {
  if (n < 18) return false;
  uint32_t offset = Le32(d + 10);
  uint32_t hsz = Le32(d + 14);
  if (hsz != 12 && hsz != 40 && hsz != 56 && hsz != 108 && hsz != 124) return false;
  if (14 + static_cast<uint64_t>(hsz) > n) return false;
  int64_t w, h;
  uint32_t bpp, compression = 0;
  if (hsz == 12) {
    w = Le16(d + 18);
    h = Le16(d + 20);
    bpp = Le16(d + 24);
  } else {
    w = static_cast<int32_t>(Le32(d + 18));
    h = static_cast<int32_t>(Le32(d + 22));
    bpp = Le16(d + 28);
    compression = Le32(d + 30);
  }
  if (compression != 0 && compression != 3) return false;  // RLE and embedded images are not read
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (h < 0) h = -h;
  if (w <= 0 || h == 0 || w > 0xFFFFFF || h > 0xFFFFFF) return false;
  uint64_t row = ((static_cast<uint64_t>(w) * bpp + 31) / 32) * 4;
  return offset + row * static_cast<uint64_t>(h) <= n;
}

uint32_t TgaEntryBytes(uint32_t bits) { return (bits + 7) / 8; }

bool TgaHeaderValid(const uint8_t* d) {
  uint32_t cmap = d[1], type = d[2], bpp = d[16];
  if (cmap > 1) return false;
  if (cmap == 1) {
    if (type != 1 && type != 9) return false;
    uint32_t pbits = d[7];
    if (pbits != 8 && pbits != 15 && pbits != 16 && pbits != 24 && pbits != 32) return false;
    if (Le16(d + 5) == 0) return false;
    if (bpp != 8 && bpp != 16) return false;
  } else if (type != 2 && type != 3 && type != 10 && type != 11) {
    return false;
  }
  if (Le16(d + 12) == 0 || Le16(d + 14) == 0) return false;
  return bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Header, id, palette and every pixel (or every run packet) inside the file.
bool TgaComplete(const uint8_t* d, size_t n) {
  if (n < 18 || !TgaHeaderValid(d)) return false;
  bool indexed = d[1] == 1;
  uint64_t pos = 18 + d[0];
  if (indexed) pos += Le16(d + 3) + static_cast<uint64_t>(Le16(d + 5)) * TgaEntryBytes(d[7]);
  uint64_t pixel = TgaEntryBytes(d[16]);
  uint64_t count = static_cast<uint64_t>(Le16(d + 12)) * Le16(d + 14);
  if (d[2] < 8) return pos + count * pixel <= n;
  for (uint64_t done = 0; done < count;) {
    if (pos >= n) return false;
    uint8_t cmd = d[pos++];
    uint64_t run = 1 + (cmd & 0x7F);
    pos += (cmd & 0x80) ? pixel : run * pixel;
    if (pos > n) return false;
    done += run;
  }
  return true;
}

}  // namespace

TxFormat txCheckFormat(const uint8_t* data, size_t size) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    return JpegComplete(data, size) ? TxFormat::Jpeg : TxFormat::None;
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0)
    return PngComplete(data, size) ? TxFormat::Png : TxFormat::None;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M')
    return BmpComplete(data, size) ? TxFormat::Bmp : TxFormat::None;
  return TgaComplete(data, size) ? TxFormat::Tga : TxFormat::None;
}
