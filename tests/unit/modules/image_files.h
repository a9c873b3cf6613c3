#pragma once
// Image files made by the tests themselves: TGA and BMP byte by byte, PNG and JPEG by stb_image_write.

#include <cstddef>
#include <cstdint>
#include <vector>

// Pixels top row first, tightly packed, 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) channels.
struct Image {
  int w = 0, h = 0, channels = 0;
  std::vector<uint8_t> px;
  const uint8_t* at(int x, int y) const { return px.data() + (static_cast<size_t>(y) * w + x) * channels; }
};

// Distinct values per pixel, with runs of equal pixels on even rows (so run-length packets occur).
Image Pattern(int w, int h, int channels);
// Flat 8x8 blocks, which survive JPEG coding nearly unchanged.
Image Blocks(int w, int h, int channels);

uint8_t Luma(uint8_t r, uint8_t g, uint8_t b);
// What the module must deliver: RGBA, alpha kept when the image has one, else its luminance.
std::vector<uint8_t> ExpectedRgba(const Image& img);

std::vector<uint8_t> TgaFile(const Image& img, bool rle, bool top_left);
std::vector<uint8_t> TgaIndexedFile(const Image& img, bool rle, bool top_left);  // 3 channels, <= 256 colours
std::vector<uint8_t> BmpFile(const Image& img, bool top_down);                    // 3 or 4 channels
std::vector<uint8_t> BmpIndexedFile(const Image& img);                            // 3 channels, <= 256 colours
std::vector<uint8_t> PngFile(const Image& img);
std::vector<uint8_t> JpegFile(const Image& img, int quality);

// A copy of a PNG file with one byte of its header chunk's data (0 width ... 12 interlace method)
// set to value and the chunk's checksum made valid again.
std::vector<uint8_t> PngWithHeaderByte(std::vector<uint8_t> png, size_t field, uint8_t value);
