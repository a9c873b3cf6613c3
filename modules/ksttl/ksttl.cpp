// The texture-loader module: sixteen entry points over the image codecs.
// Every bitmap it hands out is one malloc'd record plus one malloc'd pixel block; txFree takes both.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "ksttl_check.h"
#include "ksttl_codec.h"
#include "ksttl_pixels.h"
#include "pxbitmap.h"

#ifdef _WIN32
// TX_EXPORT gives each entry point C linkage and exports it from the shared library, so the
// binding finds it by its plain name: dllexport on Windows, default symbol visibility elsewhere.
#define TX_EXPORT extern "C" __declspec(dllexport)
#else
#define TX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The number txGetVersion reports.
constexpr int32_t kVersion = 3;
// The largest file ReadFile reads, 256 << 20 bytes; a longer file comes back as nil, so txLoad
// reports it as unreadable.
constexpr long kMaxFileSize = 256L << 20;

// Code of the latest call that went through Result or Fail, shared by every entry point and read
// back by txGetResult.
int32_t lastResult = TX_OK;
// Set by txSetQuality and read by txLoad and ApplyQuality at each load, so it affects only later
// loads.
int32_t quality = 0;    // 0 as stored; 1 halves sides above 256; 2 halves sides above 128
// Applies only to bitmaps txLoad makes later; every bitmap carries its own byteOrder field, which
// the other entry points read instead.
int32_t byteOrder = 1;  // 1 red first, 0 blue first
bool verbose = false;

// Records r as the last result and hands it back, so an entry point can end with return
// Result(code).
int32_t Result(int32_t r) { return lastResult = r; }

// Records r, logs only when verbose, and returns nil, so a failing loader ends with one return
// Fail(...).
PXBitmap Fail(int32_t r, const char* name, const char* why) {
  Result(r);
  if (verbose) std::fprintf(stderr, "[ksttl] %s: %s\n", name ? name : "(nil)", why);
  return nullptr;
}

// Row bytes rounded up to a multiple of 4. Example: width 5 at depth 24 is 15 bytes, (15 + 3) & ~3
// = 16; at depth 32 it is 20, already a multiple.
int32_t RowPitch(int32_t width, int32_t depth) { return ((width * (depth / 8)) + 3) & ~3; }

// Takes ownership of pixels only when it returns a record; on nil the caller still owns them and
// must free them, as txLoad does. The pixels must already be laid out with RowPitch(w, depth)
// bytes per row.
PXBitmap MakeBitmap(int32_t w, int32_t h, int32_t depth, uint8_t* pixels, int32_t order) {
  auto* b = static_cast<PXBitmap>(std::malloc(sizeof(PXBitmapRec)));
  if (!b) return nullptr;
  b->width = w;
  b->height = h;
  b->depth = depth;
  b->pitch = RowPitch(w, depth);
  b->size = b->pitch * h;
  b->byteOrder = order;
  b->pixels = pixels;
  return b;
}

// Gate for every bitmap passed in: one of the three depths, a pitch that holds a whole row, and
// pitch * height within int32 so the size field and row offsets fit.
bool Valid(PXBitmap b) {
  if (!b || !b->pixels || b->width <= 0 || b->height <= 0) return false;
  if (b->depth != 8 && b->depth != 24 && b->depth != 32) return false;
  int64_t row = static_cast<int64_t>(b->width) * (b->depth / 8);
  return b->pitch >= row && static_cast<int64_t>(b->pitch) * b->height <= INT32_MAX;
}

int Channels(PXBitmap b) { return b->depth / 8; }

// Whole file into one malloc'd block; nil when it cannot be opened or read.
uint8_t* ReadFile(const char* name, size_t* size) {
  // The length comes from seeking to the end, so a stream that cannot seek yields nil.
  FILE* f = std::fopen(name, "rb");
  if (!f) return nullptr;
  uint8_t* data = nullptr;
  long len = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) len = std::ftell(f);
  if (len >= 0 && len <= kMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0) {
    // At least one byte, so an empty file still gives a non-nil block; txCheckFormat then rejects
    // the size of 0.
    data = static_cast<uint8_t*>(std::malloc(len > 0 ? len : 1));
    // A short read frees the block and returns nil.
    if (data && std::fread(data, 1, len, f) != static_cast<size_t>(len)) {
      std::free(data);
      data = nullptr;
    }
  }
  std::fclose(f);
  *size = static_cast<size_t>(len);
  return data;
}

// Quality: a side above the limit is halved once, so Medium and Low really take less memory.
uint8_t* ApplyQuality(uint8_t* rgba, int* w, int* h) {
  // Limit 0 (quality 0) means no scaling at all.
  int limit = quality == 1 ? 256 : quality == 2 ? 128 : 0;
  if (!limit || (*w <= limit && *h <= limit)) return rgba;
  int nw, nh;
  // Only the sides over the limit are halved. Example: 600x200 at quality 1 becomes 300x200; at
  // quality 2 it becomes 300x100.
  uint8_t* half = txHalve(rgba, *w, *h, *w > limit, *h > limit, &nw, &nh);
  // The decoded block is freed whether or not halving worked; on nil the caller reports out of
  // memory.
  txDecodeFree(rgba);
  if (half) {
    *w = nw;
    *h = nh;
  }
  return half;
}

// Copies rows into a tightly packed red-first buffer, as the encoders take them.
uint8_t* PackForWrite(PXBitmap b) {
  // Drops the row padding: the result is width * channels * height bytes. One-channel bitmaps are
  // copied as they are.
  int ch = Channels(b);
  size_t row = static_cast<size_t>(b->width) * ch;
  auto* out = static_cast<uint8_t*>(std::malloc(row * b->height));
  if (!out) return nullptr;
  for (int y = 0; y < b->height; ++y)
    std::memcpy(out + y * row, b->pixels + static_cast<size_t>(y) * b->pitch, row);
  if (ch >= 3 && b->byteOrder == 0) txSwapRedBlue(out, static_cast<size_t>(b->width) * b->height, ch);
  return out;
}

// Case-insensitive for name only, so ext must be given in lower case.
bool EndsWith(const char* name, const char* ext) {
  size_t n = std::strlen(name), e = std::strlen(ext);
  if (n < e) return false;
  for (size_t i = 0; i < e; ++i)
    if (std::tolower(static_cast<unsigned char>(name[n - e + i])) != ext[i]) return false;
  return true;
}

// Any other extension, or none, is written as TGA.
TxWriteFormat FormatByName(const char* name) {
  if (EndsWith(name, ".png")) return TxWriteFormat::Png;
  if (EndsWith(name, ".jpg") || EndsWith(name, ".jpeg")) return TxWriteFormat::Jpeg;
  return TxWriteFormat::Tga;
}

// ok goes false at the first short write and stays false; WriteToFile then skips every later
// chunk.
struct WriteSink {
  FILE* f;
  bool ok;
};

void WriteToFile(void* context, void* data, int size) {
  auto* sink = static_cast<WriteSink*>(context);
  if (sink->ok && std::fwrite(data, 1, size, sink->f) != static_cast<size_t>(size)) sink->ok = false;
}

// Replaces the pixel block of b with one of another depth, converting each pixel with convert.
template <typename Convert>
int32_t Reformat(PXBitmap b, int32_t depth, Convert convert) {
  // The new block is zeroed, so the padding at row ends is zero. The old block is freed only after
  // every pixel is converted; if allocation fails the bitmap is left unchanged.
  int32_t pitch = RowPitch(b->width, depth);
  auto* out = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(pitch) * b->height, 1));
  if (!out) return Result(TX_ERR_MEMORY);
  int from = Channels(b), to = depth / 8;
  for (int y = 0; y < b->height; ++y) {
    const uint8_t* s = b->pixels + static_cast<size_t>(y) * b->pitch;
    uint8_t* d = out + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < b->width; ++x) convert(s + x * from, d + x * to);
  }
  std::free(b->pixels);
  b->pixels = out;
  b->depth = depth;
  b->pitch = pitch;
  b->size = pitch * b->height;
  return Result(TX_OK);
}

// Luminance of a pixel whatever the bitmap's channel order.
uint8_t PixelLuminance(const uint8_t* p, int channels, int32_t order) {
  // Order 0 is blue first, so red is p[2] there.
  if (channels == 1) return p[0];
  return order == 0 ? txLuminance(p[2], p[1], p[0]) : txLuminance(p[0], p[1], p[2]);
}

}  // namespace

TX_EXPORT int32_t txGetResult() { return lastResult; }

TX_EXPORT int32_t txGetVersion() { return kVersion; }

// Ignores its argument and always succeeds.
TX_EXPORT int32_t txInit(PXFunctions) { return Result(TX_OK); }

TX_EXPORT int32_t txSetQuality(int32_t q) {
  // A value out of range leaves the current quality unchanged.
  if (q < 0 || q > 2) return Result(TX_ERR_ARGUMENT);
  quality = q;
  return Result(TX_OK);
}

TX_EXPORT int32_t txSetByteOrder(int32_t order) {
  if (order != 0 && order != 1) return Result(TX_ERR_ARGUMENT);
  byteOrder = order;
  return Result(TX_OK);
}

TX_EXPORT int32_t txSetVerbose(int32_t on) {
  verbose = on != 0;
  return Result(TX_OK);
}

// Read, check the framing, decode to RGBA, scale, fill alpha, set channel order, wrap as a 32-bit
// bitmap. The caller owns the result and releases it with txFree.
TX_EXPORT PXBitmap txLoad(const char* name) {
  if (!name) return Fail(TX_ERR_ARGUMENT, name, "no file name");
  size_t size = 0;
  uint8_t* file = ReadFile(name, &size);
  if (!file) return Fail(TX_ERR_OPEN, name, "cannot be read");
  int w = 0, h = 0, channels = 0;
  uint8_t* rgba = nullptr;
  // Halving comes before alpha, so alpha is the luminance of the filtered colour.
  bool alphaDone = quality == 0;
  // Decoding runs only when txCheckFormat accepts the whole file, since the decoder pads truncated
  // data with zeros instead of failing.
  if (txCheckFormat(file, size) != TxFormat::None) rgba = txDecode(file, size, &w, &h, &channels, &alphaDone);
  std::free(file);
  if (!rgba) return Fail(TX_ERR_FORMAT, name, "not a complete JPEG, PNG, BMP or TGA image");
  rgba = ApplyQuality(rgba, &w, &h);
  if (!rgba) return Fail(TX_ERR_MEMORY, name, "out of memory");
  size_t pixels = static_cast<size_t>(w) * h;
  // Without an alpha channel of its own, alpha follows brightness: the overlays blend by it.
  if ((channels == 1 || channels == 3) && !alphaDone) txAlphaFromLuminance(rgba, pixels);
  // The decoder yields red first; the bytes are swapped only when blue first is wanted.
  if (byteOrder == 0) txSwapRedBlue(rgba, pixels, 4);
  // Rows from the decoder are 4 * w bytes, which equals RowPitch(w, 32), so the block is used
  // without copying.
  PXBitmap b = MakeBitmap(w, h, 32, rgba, byteOrder);
  if (!b) {
    std::free(rgba);
    return Fail(TX_ERR_MEMORY, name, "out of memory");
  }
  if (verbose) std::fprintf(stderr, "[ksttl] %s: %dx%d\n", name, w, h);
  Result(TX_OK);
  return b;
}

TX_EXPORT int32_t txSave(const char* name, PXBitmap b) {
  if (!name || !Valid(b)) return Result(TX_ERR_ARGUMENT);
  uint8_t* packed = PackForWrite(b);
  if (!packed) return Result(TX_ERR_MEMORY);
  // The file is opened only after packing succeeded; a nil handle is reported below, after packed
  // is freed.
  WriteSink sink{std::fopen(name, "wb"), true};
  int encoded = 0;
  if (sink.f) {
    encoded = txEncode(FormatByName(name), WriteToFile, &sink, b->width, b->height, Channels(b), packed);
    // A failing close counts as a write error, since buffered data may not have reached the file.
    if (std::fclose(sink.f) != 0) sink.ok = false;
  }
  std::free(packed);
  if (!sink.f) return Result(TX_ERR_WRITE);
  // Success needs a nonzero encoder result and every fwrite complete.
  return Result(encoded && sink.ok ? TX_OK : TX_ERR_WRITE);
}

TX_EXPORT int32_t txFree(PXBitmap b) {
  // Nil is reported as an argument error; otherwise both blocks go.
  if (!b) return Result(TX_ERR_ARGUMENT);
  std::free(b->pixels);
  std::free(b);
  return Result(TX_OK);
}

// Leaves the last result untouched.
TX_EXPORT int32_t txGetDepth(PXBitmap b) { return b ? b->depth : 0; }

TX_EXPORT PXBitmap txDup(PXBitmap b) {
  if (!Valid(b)) return Fail(TX_ERR_ARGUMENT, "txDup", "not a bitmap");
  // The size is recomputed from pitch and height rather than taken from b->size.
  size_t size = static_cast<size_t>(b->pitch) * b->height;
  auto* pixels = static_cast<uint8_t*>(std::malloc(size));
  // The record is allocated only once the pixels are; freeing a nil pixel block below does
  // nothing.
  PXBitmap copy = pixels ? static_cast<PXBitmap>(std::malloc(sizeof(PXBitmapRec))) : nullptr;
  if (!copy) {
    std::free(pixels);
    return Fail(TX_ERR_MEMORY, "txDup", "out of memory");
  }
  std::memcpy(pixels, b->pixels, size);
  *copy = *b;
  copy->size = static_cast<int32_t>(size);
  copy->pixels = pixels;
  Result(TX_OK);
  return copy;
}

// 24 (or 8) bits to 32 in place; the new alpha is the luminance, as for every image without one.
TX_EXPORT int32_t tx24to32(PXBitmap b) {
  if (!Valid(b)) return Result(TX_ERR_ARGUMENT);
  if (b->depth == 32) return Result(TX_OK);
  int from = Channels(b);
  int32_t order = b->byteOrder;
  // An 8-bit grey value fills all three colour bytes: grey 200 gives 200, 200, 200 with alpha 200.
  // Colour bytes keep their positions, so byteOrder stays correct.
  return Reformat(b, 32, [from, order](const uint8_t* s, uint8_t* d) {
    d[0] = s[0];
    d[1] = s[from == 1 ? 0 : 1];
    d[2] = s[from == 1 ? 0 : 2];
    d[3] = PixelLuminance(s, from, order);
  });
}

// 24 or 32 bits to one grey channel in place (rows padded to 4 bytes).
TX_EXPORT int32_t tx24to8(PXBitmap b) {
  if (!Valid(b)) return Result(TX_ERR_ARGUMENT);
  if (b->depth == 8) return Result(TX_OK);
  int from = Channels(b);
  int32_t order = b->byteOrder;
  // byteOrder is still read so the weights hit the right channels.
  return Reformat(b, 8, [from, order](const uint8_t* s, uint8_t* d) { d[0] = PixelLuminance(s, from, order); });
}

// Alpha of a 32-bit bitmap := luminance.
TX_EXPORT int32_t txIntensity(PXBitmap b) {
  if (!Valid(b) || b->depth != 32) return Result(TX_ERR_ARGUMENT);
  for (int y = 0; y < b->height; ++y) {
    uint8_t* row = b->pixels + static_cast<size_t>(y) * b->pitch;
    for (int x = 0; x < b->width; ++x) row[4 * x + 3] = PixelLuminance(row + 4 * x, 4, b->byteOrder);
  }
  return Result(TX_OK);
}

// Mirrors every row left to right.
TX_EXPORT int32_t txHFlip(PXBitmap b) {
  if (!Valid(b)) return Result(TX_ERR_ARGUMENT);
  int ch = Channels(b);
  for (int y = 0; y < b->height; ++y) {
    uint8_t* row = b->pixels + static_cast<size_t>(y) * b->pitch;
    // Stops where l meets r, so the middle pixel of an odd width stays put: width 5 swaps 0 with 4
    // and 1 with 3.
    for (int l = 0, r = b->width - 1; l < r; ++l, --r)
      for (int c = 0; c < ch; ++c) std::swap(row[l * ch + c], row[r * ch + c]);
  }
  return Result(TX_OK);
}

// Swaps red and blue in place and records the new channel order.
TX_EXPORT int32_t txBGR2RGB(PXBitmap b) {
  if (!Valid(b)) return Result(TX_ERR_ARGUMENT);
  // A grey bitmap has no red or blue; its byteOrder stays as it is.
  if (b->depth == 8) return Result(TX_OK);
  for (int y = 0; y < b->height; ++y)
    txSwapRedBlue(b->pixels + static_cast<size_t>(y) * b->pitch, b->width, Channels(b));
  // 0 becomes 1 and any nonzero value becomes 0.
  b->byteOrder = 1 - (b->byteOrder != 0);
  return Result(TX_OK);
}

// The binding and the module must agree on every entry point's type.
static_assert(std::is_same_v<decltype(&txGetResult), TxGetResultProc>);
static_assert(std::is_same_v<decltype(&txGetVersion), TxGetVersionProc>);
static_assert(std::is_same_v<decltype(&txFree), TxFreeProc>);
static_assert(std::is_same_v<decltype(&txGetDepth), TxGetDepthProc>);
static_assert(std::is_same_v<decltype(&txDup), TxDupProc>);
static_assert(std::is_same_v<decltype(&tx24to32), Tx24to32Proc>);
static_assert(std::is_same_v<decltype(&tx24to8), Tx24to8Proc>);
static_assert(std::is_same_v<decltype(&txIntensity), TxIntensityProc>);
static_assert(std::is_same_v<decltype(&txSetByteOrder), TxSetByteOrderProc>);
static_assert(std::is_same_v<decltype(&txSetVerbose), TxSetVerboseProc>);
static_assert(std::is_same_v<decltype(&txSetQuality), TxSetQualityProc>);
static_assert(std::is_same_v<decltype(&txHFlip), TxHFlipProc>);
static_assert(std::is_same_v<decltype(&txBGR2RGB), TxBGR2RGBProc>);
static_assert(std::is_same_v<decltype(&txInit), TxInitProc>);
static_assert(std::is_same_v<decltype(&txLoad), TxLoadProc>);
static_assert(std::is_same_v<decltype(&txSave), TxSaveProc>);
