// The decoder seam over stb_vorbis, for systems without libvorbisfile. stb_vorbis decodes one
// logical stream; a chained file (links one after another, each beginning with its own first page)
// is split into its links here and each link decoded in turn, as libvorbisfile does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

#include "vorbis_decoder.h"

struct VdStream {
  std::vector<unsigned char> file;
  std::vector<size_t> links;  // offset of each link's first page, then the file's size
  size_t link = 0;            // the link `v` decodes
  stb_vorbis* v = nullptr;
  int channels = 0;
  int rate = 0;
};

namespace {

constexpr long kMaxFileSize = 1L << 30;

bool ReadFile(const char* name, std::vector<unsigned char>& out) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  bool ok = size > 0 && size <= kMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}

// Offsets of the pages that begin a logical stream. A page header is 27 bytes and its segment table.
std::vector<size_t> LinkStarts(const std::vector<unsigned char>& file) {
  std::vector<size_t> starts;
  size_t p = 0;
  while (p + 27 <= file.size() && std::memcmp(&file[p], "OggS", 4) == 0) {
    size_t segments = file[p + 26];
    if (p + 27 + segments > file.size()) break;
    size_t len = 27 + segments;
    for (size_t i = 0; i < segments; ++i) len += file[p + 27 + i];
    if (file[p + 5] & 0x02) starts.push_back(p);
    p += len;
  }
  return starts;
}

stb_vorbis* OpenLink(const VdStream& s, size_t link) {
  int error = 0;
  size_t from = s.links[link], to = s.links[link + 1];
  return stb_vorbis_open_memory(s.file.data() + from, static_cast<int>(to - from), &error, nullptr);
}

bool UseLink(VdStream& s, size_t link) {
  if (s.v) stb_vorbis_close(s.v);
  s.v = OpenLink(s, link);
  s.link = link;
  if (!s.v) return false;
  stb_vorbis_info info = stb_vorbis_get_info(s.v);
  s.channels = info.channels;
  s.rate = static_cast<int>(info.sample_rate);
  return s.channels >= 1 && s.rate >= 1;
}

// The whole file's length in frames, or -1 when a link does not tell its own.
int64_t TotalFrames(const VdStream& s) {
  int64_t total = 0;
  for (size_t link = 0; link + 1 < s.links.size(); ++link) {
    stb_vorbis* v = link == s.link ? s.v : OpenLink(s, link);
    unsigned length = v ? stb_vorbis_stream_length_in_samples(v) : 0;
    if (v && v != s.v) stb_vorbis_close(v);
    if (!length) return -1;
    total += length;
  }
  return total;
}

}  // namespace

VdStream* vdOpen(const char* name, int* channels, int* rate, int64_t* frames) {
  auto* s = new VdStream;
  if (!ReadFile(name, s->file) || (s->links = LinkStarts(s->file)).empty() || s->links[0] != 0) {
    delete s;
    return nullptr;
  }
  s->links.push_back(s->file.size());
  if (!UseLink(*s, 0)) {
    vdClose(s);
    return nullptr;
  }
  *channels = s->channels;
  *rate = s->rate;
  *frames = TotalFrames(*s);
  return s;
}

long vdRead(VdStream* s, int16_t* out, long max_values, int* channels, int* rate) {
  for (;;) {
    int frames = stb_vorbis_get_samples_short_interleaved(s->v, s->channels, out, static_cast<int>(max_values));
    *channels = s->channels;
    *rate = s->rate;
    if (frames > 0) return static_cast<long>(frames) * s->channels;
    // stb_vorbis ends a stream where it cannot decode further, as at its end: the next link follows.
    if (s->link + 2 >= s->links.size()) return 0;
    if (!UseLink(*s, s->link + 1)) return kVdError;
  }
}

void vdClose(VdStream* s) {
  if (!s) return;
  if (s->v) stb_vorbis_close(s->v);
  delete s;
}
