#pragma once
// The texture-loader module's image record and entry points, shared by the module and the program.
// Laid out in 32-bit words with the pixel pointer at natural width, seventh word first.

#include <cstddef>
#include <cstdint>

struct PXBitmapRec {
  int32_t width;
  int32_t height;
  int32_t depth;      // bits per pixel: 32 RGBA, 24 RGB, 8 grey
  int32_t pitch;      // bytes per row, a multiple of 4
  int32_t size;       // bytes at pixels (pitch * height)
  int32_t byteOrder;  // 1: red first (RGB, RGBA), 0: blue first (BGR, BGRA)
  uint8_t* pixels;    // rows top first, 8 bits per channel
};
static_assert(offsetof(PXBitmapRec, width) == 0 && offsetof(PXBitmapRec, height) == 4 &&
                  offsetof(PXBitmapRec, depth) == 8 && offsetof(PXBitmapRec, pixels) == 24,
              "the program reads width, height, depth and the seventh word");

using PXBitmap = PXBitmapRec*;
using PXFunctions = void*;  // callback table offered to the module; always nil

// Results of txGetResult and of the entry points that return a code.
enum : int32_t {
  TX_OK = 0,
  TX_ERR_OPEN = 1,     // the file cannot be opened or read
  TX_ERR_FORMAT = 2,   // not an image the module reads: unknown, truncated or malformed
  TX_ERR_MEMORY = 3,   // out of memory, or an image too large to hold
  TX_ERR_ARGUMENT = 4, // nil bitmap, a depth the operation does not take, a value out of range
  TX_ERR_WRITE = 5,    // the file cannot be written
};

// The sixteen entry points, as the module exports them and the program binds them.
extern "C" {
using TxGetResultProc = int32_t (*)();
using TxGetVersionProc = int32_t (*)();
using TxFreeProc = int32_t (*)(PXBitmap);
using TxGetDepthProc = int32_t (*)(PXBitmap);
using TxDupProc = PXBitmap (*)(PXBitmap);
using Tx24to32Proc = int32_t (*)(PXBitmap);
using Tx24to8Proc = int32_t (*)(PXBitmap);
using TxIntensityProc = int32_t (*)(PXBitmap);
using TxSetByteOrderProc = int32_t (*)(int32_t);
using TxSetVerboseProc = int32_t (*)(int32_t);
using TxSetQualityProc = int32_t (*)(int32_t);
using TxHFlipProc = int32_t (*)(PXBitmap);
using TxBGR2RGBProc = int32_t (*)(PXBitmap);
using TxInitProc = int32_t (*)(PXFunctions);
using TxLoadProc = PXBitmap (*)(const char*);
using TxSaveProc = int32_t (*)(const char*, PXBitmap);
}
