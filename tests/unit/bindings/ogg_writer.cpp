/*
 * Encodes interleaved 16-bit stereo samples as an Ogg Vorbis file with libvorbis's VBR encoder.
 * The three header packets are flushed onto their own pages, audio is fed in chunks of up to 1024
 * frames with each block's packets paged out, and a last flush writes the rest.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>

namespace {
// Flushing forces out a partly filled page, while pageout gives only full pages.
void WritePages(ogg_stream_state& os, FILE* f, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
    std::fwrite(page.header, 1, page.header_len, f);
    std::fwrite(page.body, 1, page.body_len, f);
  }
}
}  // namespace

bool WriteOggVorbis(const std::string& path, const std::vector<int16_t>& stereo, int rate) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, rate, 1.0f) != 0) return false;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  WritePages(os, f, true);

  // An odd trailing sample is dropped, so 5 samples give 2 frames.
  const size_t frames = stereo.size() / 2;
  const size_t chunk = 1024;
  for (size_t at = 0;; at += chunk) {
    // A final pass with n == 0 signals end of stream so the encoder emits its last blocks; 2500
    // frames give chunks of 1024, 1024, 452, then 0.
    size_t n = at >= frames ? 0 : (frames - at < chunk ? frames - at : chunk);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t k = 0; k < n; ++k) {
        buf[0][k] = stereo[2 * (at + k)] / 32768.0f;
        buf[1][k] = stereo[2 * (at + k) + 1] / 32768.0f;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        WritePages(os, f, false);
      }
    }
    if (n == 0) break;
  }
  WritePages(os, f, true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(f) == 0;
}
