#pragma once
// The seam to the image codec library, so that only one source sees its many macros.

#include <cstddef>
#include <cstdint>

// Larger images are refused before any pixel memory is taken: 8192 x 8192 is already 256 MB.
constexpr int64_t kTxMaxPixels = int64_t(1) << 26;

// Decodes a complete file to RGBA; *channels is what the file stored (1 grey, 2 grey+alpha, 3, 4).
// nil when the data cannot be decoded. When *luma_alpha is true on entry the decoder may already set
// alpha to the luminance on the way; it leaves *luma_alpha true only if it did.
uint8_t* txDecode(const uint8_t* data, size_t size, int* w, int* h, int* channels, bool* luma_alpha);
void txDecodeFree(uint8_t* pixels);

enum class TxWriteFormat { Tga, Png, Jpeg };
using TxWriteFn = void (*)(void* context, void* data, int size);
// Encodes tightly packed pixels of 1, 3 or 4 channels; nonzero on success.
int txEncode(TxWriteFormat format, TxWriteFn write, void* context, int w, int h, int channels,
             const uint8_t* pixels);
