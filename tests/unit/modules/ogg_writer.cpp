#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool WritePage(FILE* f, const ogg_page& page) {
  return std::fwrite(page.header, 1, page.header_len, f) == static_cast<size_t>(page.header_len) &&
         std::fwrite(page.body, 1, page.body_len, f) == static_cast<size_t>(page.body_len);
}

struct Encoder {
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_dsp_state vd;
  vorbis_block vb;
  ogg_stream_state os;
};

bool Drain(Encoder& e, FILE* f) {
  ogg_packet op;
  ogg_page og;
  while (vorbis_analysis_blockout(&e.vd, &e.vb) == 1) {
    vorbis_analysis(&e.vb, nullptr);
    vorbis_bitrate_addblock(&e.vb);
    while (vorbis_bitrate_flushpacket(&e.vd, &op)) {
      ogg_stream_packetin(&e.os, &op);
      while (ogg_stream_pageout(&e.os, &og))
        if (!WritePage(f, og)) return false;
    }
  }
  return true;
}

}  // namespace

bool WriteOggVorbis(const std::string& path, int channels, int rate, int64_t frames,
                    const std::function<float(int64_t, int)>& sample, int serial, float quality) {
  FILE* f = std::fopen(path.c_str(), "ab");  // appending makes chained files
  if (!f) return false;
  Encoder e;
  vorbis_info_init(&e.vi);
  bool ok = vorbis_encode_init_vbr(&e.vi, channels, rate, quality) == 0;
  if (ok) {
    vorbis_comment_init(&e.vc);
    vorbis_analysis_init(&e.vd, &e.vi);
    vorbis_block_init(&e.vd, &e.vb);
    ogg_stream_init(&e.os, serial);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&e.vd, &e.vc, &header, &comment, &code);
    ogg_stream_packetin(&e.os, &header);
    ogg_stream_packetin(&e.os, &comment);
    ogg_stream_packetin(&e.os, &code);
    ogg_page og;
    while (ok && ogg_stream_flush(&e.os, &og)) ok = WritePage(f, og);
    const int64_t kBlock = 4096;
    for (int64_t done = 0; ok && done < frames;) {
      int n = static_cast<int>(std::min(kBlock, frames - done));
      float** buffer = vorbis_analysis_buffer(&e.vd, n);
      for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i) buffer[c][i] = sample(done + i, c);
      vorbis_analysis_wrote(&e.vd, n);
      done += n;
      ok = Drain(e, f);
    }
    vorbis_analysis_wrote(&e.vd, 0);
    ok = ok && Drain(e, f);
    while (ok && ogg_stream_flush(&e.os, &og)) ok = WritePage(f, og);
    ogg_stream_clear(&e.os);
    vorbis_block_clear(&e.vb);
    vorbis_dsp_clear(&e.vd);
    vorbis_comment_clear(&e.vc);
  }
  vorbis_info_clear(&e.vi);
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

namespace {

// Loads the file, lets patch change the body of its page number `page` (from 0; false: not the
// packet expected), makes the page's checksum valid again and writes the file back.
bool PatchPage(const std::string& path, int page, const std::function<bool(unsigned char*, size_t)>& patch) {
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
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
  ogg_page og;
  og.header = &bytes[at];
  og.header_len = static_cast<long>(body);
  og.body = &bytes[at + body];
  og.body_len = static_cast<long>(length - body);
  ogg_page_checksum_set(&og);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

void PutLe32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

bool RewriteIdentification(const std::string& path, int channels, uint32_t rate) {
  // The first page holds the identification packet alone: type 1, "vorbis", version, channels, rate.
  return PatchPage(path, 0, [&](unsigned char* p, size_t n) {
    if (n < 16 || std::memcmp(p, "\x01vorbis", 7) != 0) return false;
    p[11] = static_cast<unsigned char>(channels);
    PutLe32(p + 12, rate);
    return true;
  });
}

bool RewriteCommentCount(const std::string& path, uint32_t count) {
  // The second page begins with the comment packet: type 3, "vorbis", the vendor text, the count.
  return PatchPage(path, 1, [&](unsigned char* p, size_t n) {
    if (n < 11 || std::memcmp(p, "\x03vorbis", 7) != 0) return false;
    size_t vendor = p[7] | p[8] << 8 | p[9] << 16 | static_cast<size_t>(p[10]) << 24;
    if (vendor + 15 > n) return false;
    PutLe32(p + 11 + vendor, count);
    return true;
  });
}
