#pragma once
// Structural checks that run before decoding. The decoder fills missing bytes with zeros instead of
// failing, so a truncated file has to be caught here by walking the format's own framing.

#include <cstddef>
#include <cstdint>

enum class TxFormat { None, Jpeg, Png, Bmp, Tga };

// The format of a complete, well-framed file; None for anything else (unknown, truncated, malformed).
TxFormat txCheckFormat(const uint8_t* data, size_t size);
