// The image codecs: only the four formats the module reads, and only the writers txSave offers.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS (1 << 14)
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "ksttl_codec.h"
#include "ksttl_pixels.h"

namespace {

// Colour conversion of one JPEG row that also sets alpha while the row is still in the cache:
// a separate pass over a large picture costs a fifth of its decoding time.
using RowKernel = void (*)(stbi_uc*, const stbi_uc*, const stbi_uc*, const stbi_uc*, int, int);
RowKernel plainKernel = nullptr;  // the module runs on its caller's one thread
bool kernelRan = false;

void RowWithLumaAlpha(stbi_uc* out, const stbi_uc* y, const stbi_uc* cb, const stbi_uc* cr, int count, int step) {
  plainKernel(out, y, cb, cr, count, step);
  if (step == 4) {
    txAlphaFromLuminance(out, static_cast<size_t>(count));
    kernelRan = true;
  }
}

// The library's own JPEG entry, with the row conversion swapped. Only three-component YCbCr images
// go through that conversion alone; for the others *luma_alpha comes back false.
uint8_t* DecodeJpeg(const uint8_t* data, int len, int* w, int* h, int* channels, bool* luma_alpha) {
  stbi__context s;
  stbi__start_mem(&s, data, len);
  auto* j = static_cast<stbi__jpeg*>(stbi__malloc(sizeof(stbi__jpeg)));
  if (!j) return nullptr;
  j->s = &s;
  stbi__setup_jpeg(j);
  plainKernel = j->YCbCr_to_RGB_kernel;
  j->YCbCr_to_RGB_kernel = RowWithLumaAlpha;
  kernelRan = false;
  uint8_t* pixels = load_jpeg_image(j, w, h, channels, 4);
  STBI_FREE(j);
  *luma_alpha = pixels && kernelRan && s.img_n == 3;
  return pixels;
}

}  // namespace

uint8_t* txDecode(const uint8_t* data, size_t size, int* w, int* h, int* channels, bool* luma_alpha) {
  bool wanted = *luma_alpha;
  *luma_alpha = false;
  if (size > 0x7FFFFFFF) return nullptr;
  int len = static_cast<int>(size);
  if (!stbi_info_from_memory(data, len, w, h, channels)) return nullptr;
  if (static_cast<int64_t>(*w) * *h > kTxMaxPixels) return nullptr;
  if (wanted && data[0] == 0xFF && data[1] == 0xD8) return DecodeJpeg(data, len, w, h, channels, luma_alpha);
  return stbi_load_from_memory(data, len, w, h, channels, 4);
}

void txDecodeFree(uint8_t* pixels) { stbi_image_free(pixels); }

int txEncode(TxWriteFormat format, TxWriteFn write, void* context, int w, int h, int channels,
             const uint8_t* pixels) {
  switch (format) {
    case TxWriteFormat::Png:
      return stbi_write_png_to_func(write, context, w, h, channels, pixels, w * channels);
    case TxWriteFormat::Jpeg:
      return stbi_write_jpg_to_func(write, context, w, h, channels, pixels, 95);
    case TxWriteFormat::Tga:
      return stbi_write_tga_to_func(write, context, w, h, channels, pixels);
  }
  return 0;
}
