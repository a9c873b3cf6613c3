// The decoder seam over stb_vorbis, for systems without libvorbisfile. It reads one link only.
#include <cstdlib>

#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

#include "vorbis_decoder.h"

struct VdStream {
  stb_vorbis* v;
  int channels;
  int rate;
};

VdStream* vdOpen(const char* name, int* channels, int* rate, int64_t* frames) {
  int error = 0;
  stb_vorbis* v = stb_vorbis_open_filename(name, &error, nullptr);
  if (!v) return nullptr;
  stb_vorbis_info info = stb_vorbis_get_info(v);
  auto* s = info.channels >= 1 && info.sample_rate >= 1 ? static_cast<VdStream*>(std::malloc(sizeof(VdStream)))
                                                        : nullptr;
  if (!s) {
    stb_vorbis_close(v);
    return nullptr;
  }
  *s = VdStream{v, info.channels, static_cast<int>(info.sample_rate)};
  *channels = s->channels;
  *rate = s->rate;
  unsigned length = stb_vorbis_stream_length_in_samples(v);
  *frames = length ? static_cast<int64_t>(length) : -1;
  return s;
}

long vdRead(VdStream* s, int16_t* out, long max_values, int* channels, int* rate) {
  int frames = stb_vorbis_get_samples_short_interleaved(s->v, s->channels, out, static_cast<int>(max_values));
  *channels = s->channels;
  *rate = s->rate;
  return static_cast<long>(frames) * s->channels;
}

bool vdSeek(VdStream* s, int64_t frame) {
  return frame >= 0 && frame <= UINT32_MAX && stb_vorbis_seek(s->v, static_cast<unsigned>(frame)) != 0;
}

void vdClose(VdStream* s) {
  if (!s) return;
  stb_vorbis_close(s->v);
  std::free(s);
}
