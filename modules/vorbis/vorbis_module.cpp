// The Vorbis module: v_open decodes a whole Ogg Vorbis file to 16-bit interleaved stereo.
// The record and its samples are two malloc'd blocks that v_close releases.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#ifndef _WIN32
#include <thread>
#endif
#ifdef __linux__
#include <sys/mman.h>
#endif

#include "oggfile.h"
#include "vorbis_decoder.h"

#ifdef _WIN32
#define V_EXPORT extern "C" __declspec(dllexport)
#else
#define V_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// ---- completeness: the file's last complete page must close the stream

constexpr size_t kMaxPage = 27 + 255 + 255 * 255;

uint32_t OggCrc(const uint8_t* p, size_t n, size_t crc_at) {
  static uint32_t table[256];
  if (!table[1]) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      table[i] = r;
    }
  }
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t byte = (i >= crc_at && i < crc_at + 4) ? 0 : p[i];
    crc = (crc << 8) ^ table[((crc >> 24) & 0xFF) ^ byte];
  }
  return crc;
}

// Length of a complete, intact page at p, or 0.
size_t PageAt(const uint8_t* p, size_t avail) {
  if (avail < 27 || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return 0;
  size_t segments = p[26];
  if (27 + segments > avail) return 0;
  size_t len = 27 + segments;
  for (size_t i = 0; i < segments; ++i) len += p[27 + i];
  if (len > avail) return 0;
  uint32_t stored = p[22] | (p[23] << 8) | (p[24] << 16) | (static_cast<uint32_t>(p[25]) << 24);
  return OggCrc(p, len, 22) == stored ? len : 0;
}

// A file cut short loses its end-of-stream page: the decoder would return the shorter track silently.
bool StreamComplete(const char* name) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  bool complete = false;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  size_t tail = size > 0 ? std::min<size_t>(size, 2 * kMaxPage) : 0;
  auto* buf = static_cast<uint8_t*>(std::malloc(tail ? tail : 1));
  if (buf && tail && std::fseek(f, size - static_cast<long>(tail), SEEK_SET) == 0 &&
      std::fread(buf, 1, tail, f) == tail) {
    for (size_t p = tail >= 27 ? tail - 27 + 1 : 0; p-- > 0;) {
      if (PageAt(buf + p, tail - p)) {
        complete = (buf[p + 5] & 0x04) != 0;
        break;
      }
    }
  }
  std::free(buf);
  std::fclose(f);
  return complete;
}

// ---- the comment header: every length inside its packet

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The next page's stream serial, segment lengths and body; false at the end or on a non-page.
bool ReadPage(FILE* f, uint32_t* serial, std::vector<uint8_t>& lacing, std::vector<uint8_t>& body) {
  uint8_t head[27];
  if (std::fread(head, 1, 27, f) != 27 || std::memcmp(head, "OggS", 4) != 0) return false;
  *serial = Le32(head + 14);
  lacing.resize(head[26]);
  if (std::fread(lacing.data(), 1, lacing.size(), f) != lacing.size()) return false;
  size_t length = 0;
  for (uint8_t l : lacing) length += l;
  body.resize(length);
  return std::fread(body.data(), 1, length, f) == length;
}

// The second packet of the file's first stream, which a Vorbis stream gives its comments.
bool CommentPacket(FILE* f, std::vector<uint8_t>& packet) {
  std::vector<uint8_t> lacing, body;
  uint32_t first = 0, serial = 0;
  int packets = 0;
  for (bool start = true; ReadPage(f, &serial, lacing, body); start = false) {
    if (start) first = serial;
    if (serial != first) continue;
    size_t at = 0;
    for (uint8_t l : lacing) {
      if (packets == 1) packet.insert(packet.end(), body.begin() + at, body.begin() + at + l);
      at += l;
      if (l < 255 && packets++ == 1) return true;
    }
  }
  return false;
}

// stb_vorbis trusts the comment count: a count too large for memory leaves it freeing a list it
// never allocated. libvorbisfile refuses such a header itself; checked here, both decoders refuse it.
bool CommentsFit(const char* name) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  std::vector<uint8_t> p;
  bool found = CommentPacket(f, p);
  std::fclose(f);
  size_t pos = 7;
  auto length = [&](uint64_t* v) {
    if (pos + 4 > p.size()) return false;
    *v = Le32(&p[pos]);
    pos += 4;
    return *v <= p.size() - pos;
  };
  uint64_t vendor = 0, count = 0, text = 0;
  if (!found || p.size() < pos || p[0] != 3 || std::memcmp(&p[1], "vorbis", 6) != 0) return false;
  if (!length(&vendor)) return false;
  pos += vendor;
  if (!length(&count) || count > (p.size() - pos) / 4) return false;
  for (uint64_t i = 0; i < count; ++i, pos += text)
    if (!length(&text)) return false;
  return true;
}

// ---- conversion to stereo

struct Weights {
  float left, right;
};

constexpr float kC = 0.70710678f;  // centre and rear-centre speakers feed both sides at -3 dB

// Vorbis channel order for three to eight channels; the low-frequency channel is left out.
const Weights kMix3[] = {{1, 0}, {kC, kC}, {0, 1}};
const Weights kMix4[] = {{1, 0}, {0, 1}, {1, 0}, {0, 1}};
const Weights kMix5[] = {{1, 0}, {kC, kC}, {0, 1}, {1, 0}, {0, 1}};
const Weights kMix6[] = {{1, 0}, {kC, kC}, {0, 1}, {1, 0}, {0, 1}, {0, 0}};
const Weights kMix7[] = {{1, 0}, {kC, kC}, {0, 1}, {1, 0}, {0, 1}, {kC, kC}, {0, 0}};
const Weights kMix8[] = {{1, 0}, {kC, kC}, {0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 1}, {0, 0}};
const Weights* const kMixes[] = {nullptr, nullptr, nullptr, kMix3, kMix4, kMix5, kMix6, kMix7, kMix8};

int16_t Clamp16(float v) {
  long r = std::lround(v);
  return static_cast<int16_t>(std::clamp(r, -32768L, 32767L));
}

// Sums each side with its weights, scaled so a full-scale signal on every channel stays in range.
void MixDown(const int16_t* in, long frames, int channels, int16_t* out) {
  const Weights* w = channels <= 8 ? kMixes[channels] : nullptr;
  float scale = 0;
  for (int c = 0; c < channels; ++c) scale += w ? w[c].left : 1.0f;
  scale = 1.0f / scale;
  for (long i = 0; i < frames; ++i, in += channels) {
    float l = 0, r = 0;
    for (int c = 0; c < channels; ++c) {
      l += in[c] * (w ? w[c].left : 1.0f);
      r += in[c] * (w ? w[c].right : 1.0f);
    }
    out[2 * i] = Clamp16(l * scale);
    out[2 * i + 1] = Clamp16(r * scale);
  }
}

void ToStereo(const int16_t* in, long frames, int channels, int16_t* out) {
  if (channels == 2) {
    std::memcpy(out, in, static_cast<size_t>(frames) * 4);
  } else if (channels == 1) {
    for (long i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = in[i];
  } else {
    MixDown(in, frames, channels, out);
  }
}

// ---- what the player can use

// The player hands the rate to OpenAL as it stands and knows nothing of the file: a rate no sound
// device plays (telephone speech at 8 kHz up to studio masters at 192 kHz) fails there under
// another name, or plays the show in silence. Both decoders pass the header's value through.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;

bool Playable(int channels, int rate) { return channels >= 1 && rate >= kMinRate && rate <= kMaxRate; }

// ---- the growing sample buffer

// pcmSize is a 32-bit byte count.
constexpr size_t kMaxFrames = 0x7FFFFFFF / 4;

struct Pcm {
  int16_t* data = nullptr;
  size_t frames = 0;
  size_t capacity = 0;  // frames
};

// A whole track is tens of megabytes that the decoder touches once: in 4 KB pages that is ten
// thousand page faults, which cost more than the memory copies of loading on a virtual machine.
// Backed by huge pages where the system grants them on request, the first block of the buffer
// takes a few dozen. It stays an ordinary malloc'd block for realloc and free.
#ifdef __linux__
constexpr size_t kHugePage = 2 << 20;

void* AllocateTrack(size_t bytes) {
  if (bytes < kHugePage) return std::malloc(bytes);
  void* p = nullptr;
  if (posix_memalign(&p, kHugePage, bytes) != 0) return nullptr;
  madvise(p, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);  // advice only: refused, it changes nothing
  return p;
}
#else
void* AllocateTrack(size_t bytes) { return std::malloc(bytes); }
#endif

bool Reserve(Pcm& pcm, size_t frames) {
  if (frames <= pcm.capacity) return true;
  if (frames > kMaxFrames) return false;
  size_t grown = std::min(kMaxFrames, std::max(frames, pcm.capacity + pcm.capacity / 2));
  auto* data = static_cast<int16_t*>(pcm.data ? std::realloc(pcm.data, grown * 4) : AllocateTrack(grown * 4));
  if (!data) return false;
  pcm.data = data;
  pcm.capacity = grown;
  return true;
}

constexpr long kChunkValues = 1 << 15;

// Decodes the whole stream; false when it cannot be decoded to the end or the rate changes.
bool DecodeChunks(VdStream* s, int rate, Pcm& pcm, int16_t* chunk) {
  for (;;) {
    int channels = 0, chunk_rate = 0;
    long values = vdRead(s, chunk, kChunkValues, &channels, &chunk_rate);
    if (values == 0) return true;
    if (values == kVdHole) continue;
    if (values < 0 || channels < 1) return false;
    // One buffer plays at one rate: a chained file whose links change the rate cannot be held.
    if (chunk_rate != rate) return false;
    long frames = values / channels;
    if (!Reserve(pcm, pcm.frames + frames)) return false;
    ToStereo(chunk, frames, channels, pcm.data + 2 * pcm.frames);
    pcm.frames += frames;
  }
}

bool DecodeAll(VdStream* s, int rate, Pcm& pcm) {
  auto* chunk = static_cast<int16_t*>(std::malloc(kChunkValues * sizeof(int16_t)));
  bool ok = chunk && DecodeChunks(s, rate, pcm, chunk);
  std::free(chunk);
  return ok;
}

// ---- decoding a long track in pieces side by side

// Decoding is most of the loading time. A track whose length is known is cut into pieces that
// threads decode at once, each from its own stream seeked to its first frame, straight into the
// buffer at its place; they are joined before v_open returns. Anything unexpected (a short piece,
// another rate, data past the stated end) falls back to decoding the file in one go.
// The Windows module links no thread library, so it decodes in one go.
#ifndef _WIN32
constexpr unsigned kMaxPieces = 4;
constexpr size_t kMinPieceFrames = 44100 * 20;

// The next `count` frames of the stream into out, exactly; with must_end the stream must end there.
bool ReadWindow(VdStream* s, int rate, int16_t* out, size_t count, bool must_end) {
  auto* chunk = static_cast<int16_t*>(std::malloc(kChunkValues * sizeof(int16_t)));
  bool ok = chunk != nullptr;
  size_t done = 0;
  while (ok && done < count) {
    int channels = 0, chunk_rate = 0;
    long values = vdRead(s, chunk, kChunkValues, &channels, &chunk_rate);
    if (values == kVdHole) continue;
    ok = values > 0 && channels >= 1 && chunk_rate == rate;
    if (!ok) break;
    size_t frames = static_cast<size_t>(values / channels), got = std::min(frames, count - done);
    ToStereo(chunk, static_cast<long>(got), channels, out + 2 * done);
    done += got;
    if (must_end && got < frames) ok = false;  // more data than the stated length
  }
  if (ok && must_end) {
    int channels = 0, chunk_rate = 0;
    long values;
    while ((values = vdRead(s, chunk, kChunkValues, &channels, &chunk_rate)) == kVdHole) {
    }
    ok = values == 0;
  }
  std::free(chunk);
  return ok;
}

// Frames [first, first + count) of the file, from a stream of its own.
bool DecodePiece(const char* name, int rate, size_t first, size_t count, bool last, int16_t* out) {
  int channels = 0, piece_rate = 0;
  int64_t frames = -1;
  VdStream* s = vdOpen(name, &channels, &piece_rate, &frames);
  bool ok = s && piece_rate == rate && vdSeek(s, static_cast<int64_t>(first)) && ReadWindow(s, rate, out, count, last);
  vdClose(s);
  return ok;
}

size_t PieceCount(size_t frames) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return std::min<size_t>({kMaxPieces, cores, frames / kMinPieceFrames});
}

// The pieces after the first run on threads, the first on this thread from the stream v_open
// opened; the last piece's stream must end where the stated length does.
bool DecodeInPieces(const char* name, VdStream* s, int rate, Pcm& pcm, size_t frames, size_t pieces) {
  const size_t per_piece = frames / pieces;
  std::vector<char> piece_ok(pieces, 0);
  std::vector<std::thread> threads;
  for (size_t k = 1; k < pieces; ++k) {
    const size_t first = k * per_piece;
    const bool last = k + 1 == pieces;
    const size_t count = last ? frames - first : per_piece;
    int16_t* out = pcm.data + 2 * first;
    threads.emplace_back([&piece_ok, name, rate, first, count, last, out, k] {
      piece_ok[k] = DecodePiece(name, rate, first, count, last, out);
    });
  }
  bool ok = ReadWindow(s, rate, pcm.data, per_piece, false);
  for (std::thread& t : threads) t.join();
  for (size_t k = 1; k < pieces; ++k) ok = ok && piece_ok[k];
  pcm.frames = ok ? frames : 0;
  return ok;
}
#endif

}  // namespace

V_EXPORT POggFile v_open(const char* name) {
  if (!name || !StreamComplete(name) || !CommentsFit(name)) return nullptr;
  int channels = 0, rate = 0;
  int64_t frames = -1;
  VdStream* s = vdOpen(name, &channels, &rate, &frames);
  if (!s) return nullptr;
  if (!Playable(channels, rate)) {
    vdClose(s);
    return nullptr;
  }
  Pcm pcm;
  // The length from the file's last page sizes the buffer at once; a length no buffer could hold
  // (a damaged last page, or a track of hours) fails here instead of after decoding.
  bool ok = frames < 0 || Reserve(pcm, static_cast<size_t>(frames));
#ifndef _WIN32
  const size_t pieces = ok && frames > 0 ? PieceCount(static_cast<size_t>(frames)) : 1;
  if (pieces > 1 && !DecodeInPieces(name, s, rate, pcm, static_cast<size_t>(frames), pieces)) {
    // From the start again, in one go.
    vdClose(s);
    s = vdOpen(name, &channels, &rate, &frames);
    ok = s != nullptr;
  }
#endif
  if (ok && pcm.frames == 0) ok = DecodeAll(s, rate, pcm);
  vdClose(s);
  auto* ogg = ok && pcm.frames > 0 ? static_cast<POggFile>(std::malloc(sizeof(TOggFile))) : nullptr;
  if (!ogg) {
    std::free(pcm.data);
    return nullptr;
  }
  ogg->channels = channels;
  ogg->bitsPerSample = 16;
  ogg->pcmData = pcm.data;
  ogg->pcmSize = static_cast<int32_t>(pcm.frames * 4);
  ogg->frames = static_cast<int32_t>(pcm.frames);
  ogg->sampleRate = rate;
  return ogg;
}

V_EXPORT void v_close(POggFile ogg) {
  if (!ogg) return;
  std::free(ogg->pcmData);
  std::free(ogg);
}
