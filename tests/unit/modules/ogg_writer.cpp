/*
 * Encodes samples taken from a callback into an Ogg Vorbis stream and appends it to a file.
 * WriteOggVorbis sets up the libvorbis state held in one Encoder and flushes the three header
 * packets onto pages of their own. It then feeds frames in blocks of at most 4096. After each
 * block Drain pulls the analysed blocks out as packets and writes each finished page through
 * WritePage. A final zero-length write marks the end of the stream before the last pages are
 * flushed.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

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
      // n is a full 4096 until the tail: for 70001 frames, seventeen blocks take 69632 frames and
      // the last one gets 369.
      int n = static_cast<int>(std::min(kBlock, frames - done));
      float** buffer = vorbis_analysis_buffer(&e.vd, n);
      for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i) buffer[c][i] = sample(done + i, c);
      vorbis_analysis_wrote(&e.vd, n);
      done += n;
      ok = Drain(e, f);
    }
    // A write of zero frames tells the encoder the input has ended, so the final Drain emits the
    // last packets with the end-of-stream mark. This runs even when frames is 0.
    vorbis_analysis_wrote(&e.vd, 0);
    ok = ok && Drain(e, f);
    while (ok && ogg_stream_flush(&e.os, &og)) ok = WritePage(f, og);
    ogg_stream_clear(&e.os);
    vorbis_block_clear(&e.vb);
    vorbis_dsp_clear(&e.vd);
    vorbis_comment_clear(&e.vc);
  }
  vorbis_info_clear(&e.vi);
  // A failed close counts as a failure, because buffered pages may never reach the file.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}
