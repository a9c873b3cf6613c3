#pragma once
// Pixel work on tightly packed 8-bit channel data.

#include <cstddef>
#include <cstdint>

// Luminance with integer weights that sum to 256, so white stays 255.
inline uint8_t txLuminance(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>((77u * r + 150u * g + 29u * b + 128u) >> 8);
}

// RGBA pixels: alpha := luminance of each pixel's first three channels.
void txAlphaFromLuminance(uint8_t* rgba, size_t pixels);

// Swaps the first and third channel of every pixel.
void txSwapRedBlue(uint8_t* data, size_t pixels, int channels);

// Box-filtered halving of the sides marked; an odd side keeps its last pixel as its own half.
// Returns a malloc'd RGBA buffer of out_w x out_h, nil when out of memory.
uint8_t* txHalve(const uint8_t* rgba, int w, int h, bool half_w, bool half_h, int* out_w, int* out_h);
