#pragma once
// The readers under test take file names: each input goes to a scratch file of the process's own
// in the working directory, so parallel fuzzer jobs never share one.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

// Writes the input to this process's scratch file with the given tag and extension; "" when the
// file cannot be written.
inline std::string FuzzScratchFile(const char* tag, const char* extension, const uint8_t* data, size_t size) {
  const std::string path = std::string("nw-fuzz-") + tag + "-" + std::to_string(getpid()) + extension;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !ok) return "";
  return path;
}
