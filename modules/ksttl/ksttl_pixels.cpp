/*
 * Pixel helpers for the texture loader, all over tightly packed buffers: alpha from weighted
 * luminance, a red/blue swap in place, and a 2x2 box downscale into a newly malloc'd block that
 * the caller frees.
 */
#include "ksttl_pixels.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// This runs over every texture of the show, so four pixels at a time where the CPU allows:
// red and blue, and green alone, each weighted and summed by one multiply-add.
void txAlphaFromLuminance(uint8_t* rgba, size_t pixels) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
  // Per pixel, the multiply-add gives red * 77 + blue * 29 in one 32-bit lane; green * 150 adds
  // the rest. The weights sum to 256.
  const __m128i redBlue = _mm_set1_epi32((29 << 16) | 77);
  const __m128i green = _mm_set1_epi32(150);
  const __m128i half = _mm_set1_epi32(128);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= pixels; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * i));
    __m128i rb = _mm_and_si128(v, lowBytes);
    // Green lands in the low half, alpha in the high half, and the green constant is zero there,
    // so the old alpha adds nothing.
    __m128i ga = _mm_and_si128(_mm_srli_epi16(v, 8), lowBytes);
    __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rb, redBlue), _mm_madd_epi16(ga, green)), half);
    // Adds 128 and shifts by 8 to round; white gives 255 * 256 + 128, which shifts down to 255.
    __m128i alpha = _mm_slli_epi32(_mm_srli_epi32(sum, 8), 24);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + 4 * i), _mm_or_si128(_mm_and_si128(v, colour), alpha));
  }
#endif
  // The remaining fewer than four pixels, or every pixel without SSE2.
  for (; i < pixels; ++i) {
    uint8_t* p = rgba + 4 * i;
    p[3] = txLuminance(p[0], p[1], p[2]);
  }
}

void txSwapRedBlue(uint8_t* data, size_t pixels, int channels) {
  for (size_t i = 0; i < pixels; ++i) {
    uint8_t* p = data + i * channels;
    std::swap(p[0], p[2]);
  }
}

uint8_t* txHalve(const uint8_t* rgba, int w, int h, bool half_w, bool half_h, int* out_w, int* out_h) {
  // Odd sides round up; width 5 halves to 3, and its last column averages column 4 with itself.
  int nw = half_w ? (w + 1) / 2 : w;
  int nh = half_h ? (h + 1) / 2 : h;
  auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(nw) * nh * 4));
  if (!out) return nullptr;
  for (int y = 0; y < nh; ++y) {
    int y0 = half_h ? 2 * y : y;
    int y1 = half_h && y0 + 1 < h ? y0 + 1 : y0;
    const uint8_t* r0 = rgba + static_cast<size_t>(y0) * w * 4;
    const uint8_t* r1 = rgba + static_cast<size_t>(y1) * w * 4;
    uint8_t* o = out + static_cast<size_t>(y) * nw * 4;
    for (int x = 0; x < nw; ++x) {
      int x0 = half_w ? 2 * x : x;
      int x1 = half_w && x0 + 1 < w ? x0 + 1 : x0;
      for (int c = 0; c < 4; ++c) {
        unsigned sum = r0[4 * x0 + c] + r0[4 * x1 + c] + r1[4 * x0 + c] + r1[4 * x1 + c];
        // The +2 rounds the average of the four samples to nearest.
        o[4 * x + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  *out_w = nw;
  *out_h = nh;
  return out;
}
