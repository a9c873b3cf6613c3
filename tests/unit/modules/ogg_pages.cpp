#include "ogg_pages.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr size_t kChecksumAt = 22;

std::array<uint32_t, 256> ChecksumTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = r & 0x80000000u ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[i] = r;
  }
  return table;
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Loads the file, lets patch change the body of its page number `page` (from 0; false: not the
// packet expected), makes the page's checksum valid again and writes the file back.
bool PatchPage(const std::string& path, int page, const std::function<bool(uint8_t*, size_t)>& patch) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  size_t at = 0, body = 0, length = 0;
  for (int i = 0; i <= page; ++i, at += length) {
    if (at + 27 > bytes.size() || std::memcmp(&bytes[at], "OggS", 4) != 0) return false;
    body = 27 + bytes[at + 26];
    length = body;
    for (size_t k = 27; k < body && at + k < bytes.size(); ++k) length += bytes[at + k];
    if (at + length > bytes.size()) return false;
  }
  at -= length;
  if (!patch(&bytes[at + body], length - body)) return false;
  PutLe32(&bytes[at + kChecksumAt], OggPageChecksum(&bytes[at], length));
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

uint32_t OggPageChecksum(const uint8_t* page, size_t length) {
  static const std::array<uint32_t, 256> table = ChecksumTable();
  uint32_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = i >= kChecksumAt && i < kChecksumAt + 4 ? 0 : page[i];
    crc = (crc << 8) ^ table[(crc >> 24) ^ byte];
  }
  return crc;
}

bool RewriteIdentification(const std::string& path, int channels, uint32_t rate) {
  // The first page holds the identification packet alone: type 1, "vorbis", version, channels, rate.
  return PatchPage(path, 0, [&](uint8_t* p, size_t n) {
    if (n < 16 || std::memcmp(p, "\x01vorbis", 7) != 0) return false;
    p[11] = static_cast<uint8_t>(channels);
    PutLe32(p + 12, rate);
    return true;
  });
}

bool RewriteCommentCount(const std::string& path, uint32_t count) {
  // The second page begins with the comment packet: type 3, "vorbis", the vendor text, the count.
  return PatchPage(path, 1, [&](uint8_t* p, size_t n) {
    if (n < 11 || std::memcmp(p, "\x03vorbis", 7) != 0) return false;
    size_t vendor = p[7] | p[8] << 8 | p[9] << 16 | static_cast<size_t>(p[10]) << 24;
    if (vendor + 15 > n) return false;
    PutLe32(p + 11 + vendor, count);
    return true;
  });
}
