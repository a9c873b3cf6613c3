/*
 * Builds the stb PNG writer in this unit and wraps it as WritePng, which saves a tightly packed
 * 8-bit RGB buffer to a file.
 */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdint>
#include <string>

namespace show {
void WritePng(const std::string& path, int width, int height, const uint8_t* rgb) {
  stbi_write_png(path.c_str(), width, height, 3, rgb, width * 3);
}
}  // namespace show
