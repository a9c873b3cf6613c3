// The decoder seam over libvorbisfile.
#include <vorbis/vorbisfile.h>

#include <cstdlib>

#include "vorbis_decoder.h"

// Allocated with malloc and released only through vdClose, which closes the OggVorbis_File before
// freeing the block.
struct VdStream {
  OggVorbis_File vf;
};

VdStream* vdOpen(const char* name, int* channels, int* rate, int64_t* frames) {
  auto* s = static_cast<VdStream*>(std::malloc(sizeof(VdStream)));
  if (!s) return nullptr;
  // When ov_fopen fails, nothing was opened, so the block is freed directly without ov_clear.
  if (ov_fopen(name, &s->vf) != 0) {
    std::free(s);
    return nullptr;
  }
  vorbis_info* vi = ov_info(&s->vf, -1);
  if (!vi || vi->channels < 1 || vi->rate < 1) {
    vdClose(s);
    return nullptr;
  }
  *channels = vi->channels;
  *rate = static_cast<int>(vi->rate);
  // With -1, ov_pcm_total sums every link; a negative result is passed on as -1, the "length
  // unknown" case.
  ogg_int64_t total = ov_pcm_total(&s->vf, -1);
  *frames = total >= 0 ? total : -1;
  return s;
}

long vdRead(VdStream* s, int16_t* out, long max_values, int* channels, int* rate) {
  int link = 0;
  // The byte budget is twice the value count; word size 2, signed, host byte order, so the bytes
  // land as native int16_t samples.
  long bytes = ov_read(&s->vf, reinterpret_cast<char*>(out), static_cast<int>(max_values * 2),
                       __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__, 2, 1, &link);
  if (bytes == OV_HOLE) return kVdHole;
  if (bytes < 0) return kVdError;
  if (bytes == 0) return 0;
  // The link just read supplies channels and rate, so a rate change in a chained file reaches the
  // caller.
  vorbis_info* vi = ov_info(&s->vf, link);
  if (!vi) return kVdError;
  *channels = vi->channels;
  *rate = static_cast<int>(vi->rate);
  // Example: 4096 bytes of stereo become 2048 values, or 1024 frames.
  return bytes / 2;
}

bool vdSeek(VdStream* s, int64_t frame) { return ov_pcm_seek(&s->vf, frame) == 0; }

void vdClose(VdStream* s) {
  if (!s) return;
  ov_clear(&s->vf);
  std::free(s);
}
