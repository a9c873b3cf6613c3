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

uint8_t* txDecode(const uint8_t* data, size_t size, int* w, int* h, int* channels) {
  if (size > 0x7FFFFFFF) return nullptr;
  int len = static_cast<int>(size);
  if (!stbi_info_from_memory(data, len, w, h, channels)) return nullptr;
  if (static_cast<int64_t>(*w) * *h > kTxMaxPixels) return nullptr;
  return stbi_load_from_memory(data, len, w, h, channels, 4);
}

void txDecodeFree(uint8_t* pixels) { stbi_image_free(pixels); }

int txEncode(TxWriteFormat format, TxWriteFn write, void* context, int w, int h, int channels,
             const uint8_t* pixels) {
  switch (format) {
    case TxWriteFormat::Png:
      return stbi_write_png_to_func(write, context, w, h, channels, pixels, w * channels);
    case TxWriteFormat::Jpeg:
      return stbi_write_jpg_to_func(write, context, w, h, channels, pixels, 90);
    case TxWriteFormat::Tga:
      return stbi_write_tga_to_func(write, context, w, h, channels, pixels);
  }
  return 0;
}
