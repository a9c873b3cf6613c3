#pragma once
// The texture-loader module's image record, shared by the module and the program.
// Laid out in 32-bit words with the pixel pointer at natural width, seventh word first.

#include <cstddef>
#include <cstdint>

struct PXBitmapRec {
  int32_t width;
  int32_t height;
  int32_t depth;     // bits per pixel: 32 RGBA, 24 RGB
  int32_t pitch;     // bytes per row, a multiple of 4
  int32_t size;      // bytes at pixels
  int32_t flags;
  uint8_t* pixels;   // rows top first, 8 bits per channel
};
static_assert(offsetof(PXBitmapRec, width) == 0 && offsetof(PXBitmapRec, height) == 4 &&
                  offsetof(PXBitmapRec, depth) == 8 && offsetof(PXBitmapRec, pixels) == 24,
              "the program reads width, height, depth and the seventh word");

using PXBitmap = PXBitmapRec*;
using PXFunctions = void*;  // callback table offered to the module; always nil
