#include "ksttl_check.h"

#include <cstring>

namespace {

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
uint32_t Be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }
uint32_t Be32(const uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }

// What a JPEG file has declared so far: the tables it defined, and its frame with the tables and
// sampling its components call for. The decoder takes a table that was never defined from memory it
// never set.
struct JpegTables {
  uint8_t huffman[2] = {0, 0};  // bit n: table n of class DC (0) or AC (1)
  uint8_t quant = 0;
  uint8_t frameQuant = 0;  // the quantisation tables the frame's components name
  bool frame = false;
  bool progressive = false;
  uint32_t width = 0, height = 0;
  struct Component {
    uint8_t id, h, v;
  };
  Component components[4] = {};
  size_t count = 0;
  uint8_t hMax = 1, vMax = 1;
};

// Segments are passed from their length field on, with the segment's length LEN.

// Each Huffman table of a DHT segment holds at most 256 codes, all inside the segment: the decoder
// builds its tables in arrays of that size from the counts alone.
bool JpegHuffmanTables(const uint8_t* d, size_t len, JpegTables& t) {
  size_t pos = 2;
  while (pos < len) {
    if (pos + 17 > len || (d[pos] >> 4) > 1 || (d[pos] & 15) > 3) return false;
    t.huffman[d[pos] >> 4] |= 1 << (d[pos] & 15);
    size_t codes = 0;
    for (int i = 1; i <= 16; ++i) codes += d[pos + i];
    pos += 17;
    if (codes > 256 || codes > len - pos) return false;
    pos += codes;
  }
  return true;
}

bool JpegQuantTables(const uint8_t* d, size_t len, JpegTables& t) {
  size_t pos = 2;
  while (pos < len) {
    const uint8_t precision = d[pos] >> 4, id = d[pos] & 15;
    if (precision > 1 || id > 3) return false;
    pos += 1 + (precision ? 128 : 64);
    if (pos > len) return false;
    t.quant |= 1 << id;
  }
  return true;
}

bool JpegFrame(const uint8_t* d, size_t len, bool progressive, JpegTables& t) {
  if (len < 8) return false;
  const size_t components = d[7];
  if (components < 1 || components > 4 || len < 8 + 3 * components) return false;
  t.height = Be16(d + 3);
  t.width = Be16(d + 5);
  for (size_t k = 0; k < components; ++k) {
    const uint8_t* c = d + 8 + 3 * k;
    const uint8_t h = c[1] >> 4, v = c[1] & 15, quant = c[2];
    if (quant > 3 || h < 1 || h > 4 || v < 1 || v > 4) return false;
    t.frameQuant |= 1 << quant;
    t.components[k] = {c[0], h, v};
    t.hMax = h > t.hMax ? h : t.hMax;
    t.vMax = v > t.vMax ? v : t.vMax;
  }
  t.count = components;
  t.frame = true;
  t.progressive = progressive;
  return true;
}

// The fewest bits a scan's entropy-coded data can take. Each block of a baseline scan holds at
// least a DC code and an end-of-block code, a block of a progressive scan's first DC pass a DC
// code, each at least one bit; other progressive passes can skip any number of blocks in a few bits.
// The decoder reads zeros past the data's end, so a frame that its data cannot fill would come out
// as a made-up image of any size.
uint64_t JpegScanLeastBits(const uint8_t* d, const JpegTables& t) {
  const size_t components = d[2];
  const uint8_t start = d[3 + 2 * components], high = d[5 + 2 * components] >> 4;
  const uint64_t perBlock = !t.progressive ? 2 : start == 0 && high == 0 ? 1 : 0;
  uint64_t blocks = 0;
  for (size_t k = 0; k < components; ++k) {
    for (size_t i = 0; i < t.count; ++i) {
      if (t.components[i].id != d[3 + 2 * k]) continue;
      // The component's own size in samples, then in 8x8 blocks.
      const uint64_t w = (static_cast<uint64_t>(t.width) * t.components[i].h + t.hMax - 1) / t.hMax;
      const uint64_t h = (static_cast<uint64_t>(t.height) * t.components[i].v + t.vMax - 1) / t.vMax;
      blocks += ((w + 7) / 8) * ((h + 7) / 8);
      break;
    }
  }
  return blocks * perBlock;
}

// A scan after its frame, and every table it decodes with defined: baseline scans use both
// Huffman tables of each component; progressive scans the DC ones for a first DC pass and the
// AC ones for AC bands.
bool JpegScanTablesDefined(const uint8_t* d, size_t len, const JpegTables& t) {
  if (!t.frame || (t.frameQuant & ~t.quant) != 0 || len < 3) return false;
  const size_t components = d[2];
  if (len < 6 + 2 * components) return false;
  const uint8_t start = d[3 + 2 * components], high = d[5 + 2 * components] >> 4;
  const bool dc = !t.progressive || (start == 0 && high == 0);
  const bool ac = !t.progressive || start > 0;
  for (size_t k = 0; k < components; ++k) {
    const uint8_t dcTable = d[4 + 2 * k] >> 4, acTable = d[4 + 2 * k] & 15;
    if (dcTable > 3 || acTable > 3) return false;
    if (dc && !(t.huffman[0] >> dcTable & 1)) return false;
    if (ac && !(t.huffman[1] >> acTable & 1)) return false;
  }
  return true;
}

// Marker segments up to each scan, the entropy-coded data of each scan, and finally EOI. Every
// scan carries data and there is at least one: the decoder would turn headers alone into an image.
bool JpegComplete(const uint8_t* d, size_t n) {
  JpegTables tables;
  bool scanned = false;
  size_t pos = 2;
  while (pos < n) {
    if (d[pos] != 0xFF) return false;
    while (pos < n && d[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= n) return false;
    uint8_t marker = d[pos++];
    if (marker == 0xD9) return scanned;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (pos + 2 > n) return false;
    size_t len = Be16(d + pos);
    if (len < 2 || pos + len > n) return false;
    const uint8_t* segment = d + pos;
    if (marker == 0xC4 && !JpegHuffmanTables(segment, len, tables)) return false;
    if (marker == 0xDB && !JpegQuantTables(segment, len, tables)) return false;
    if (marker >= 0xC0 && marker <= 0xC2 && !JpegFrame(segment, len, marker == 0xC2, tables)) return false;
    if (marker == 0xDA && !JpegScanTablesDefined(segment, len, tables)) return false;
    pos += len;
    if (marker != 0xDA) continue;
    const uint64_t leastBits = JpegScanLeastBits(segment, tables);
    // Entropy-coded data: an 0xFF is a marker unless stuffed (00) or a restart (D0-D7).
    const size_t data = pos;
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
    if (pos == data || (pos - data) * 8 < leastBits) return false;
    scanned = true;
  }
  return false;
}

// The bit depths PNG allows for each colour type (bit n set: depth n), by colour type.
constexpr uint32_t kPngDepths[7] = {
    1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 16,  // grey
    0,
    1u << 8 | 1u << 16,                      // RGB
    1u << 1 | 1u << 2 | 1u << 4 | 1u << 8,   // indexed
    1u << 8 | 1u << 16,                      // grey with alpha
    0,
    1u << 8 | 1u << 16,                      // RGBA
};

// IHDR first, with a size, a colour type and depth, and methods the format defines.
bool PngHeaderValid(const uint8_t* d, size_t n) {
  if (n < 33 || Be32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  uint32_t w = Be32(d + 16), h = Be32(d + 20), depth = d[24], colour = d[25];
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
  if (colour > 6 || depth > 16 || !(kPngDepths[colour] >> depth & 1)) return false;
  return d[26] == 0 && d[27] == 0 && d[28] <= 1;
}

// Every chunk lies inside the file, up to and including IEND, and image data comes before it.
bool PngComplete(const uint8_t* d, size_t n) {
  if (!PngHeaderValid(d, n)) return false;
  bool data = false;
  size_t pos = 8;
  while (pos + 12 <= n) {
    uint64_t len = Be32(d + pos);
    if (len > 0x7FFFFFFF || pos + 12 + len > n) return false;
    if (std::memcmp(d + pos + 4, "IEND", 4) == 0) return data;
    if (std::memcmp(d + pos + 4, "IDAT", 4) == 0) data = true;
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
  if (compression == 3 && bpp != 16 && bpp != 32) return false;  // bit fields exist at these depths only
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (h < 0) h = -h;
  if (w <= 0 || h == 0 || w > 0xFFFFFF || h > 0xFFFFFF) return false;
  uint64_t row = ((static_cast<uint64_t>(w) * bpp + 31) / 32) * 4;
  return offset + row * static_cast<uint64_t>(h) <= n;
}

uint32_t TgaEntryBytes(uint32_t bits) { return (bits + 7) / 8; }

bool TgaPaletteBits(uint32_t bits) { return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// A pixel depth the image type defines; a palette only for indexed images, with entries.
bool TgaHeaderValid(const uint8_t* d) {
  uint32_t cmap = d[1], type = d[2], bpp = d[16];
  if (cmap > 1 || Le16(d + 12) == 0 || Le16(d + 14) == 0) return false;
  switch (type) {
    case 1:
    case 9:  // indexed
      return cmap == 1 && Le16(d + 5) != 0 && TgaPaletteBits(d[7]) && (bpp == 8 || bpp == 16);
    case 2:
    case 10:  // true colour
      return cmap == 0 && (bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32);
    case 3:
    case 11:  // grey, with alpha at 16 bits
      return cmap == 0 && (bpp == 8 || bpp == 16);
    default:
      return false;
  }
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
