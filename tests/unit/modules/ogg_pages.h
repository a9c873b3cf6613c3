#pragma once
// Edits of the headers of an Ogg Vorbis file in place, each page's checksum made valid again, as a
// damaged or hostile file would carry them. Free of any codec library, so both builds have it.

#include <cstddef>
#include <cstdint>
#include <string>

// The checksum an Ogg page carries at bytes 22..25: CRC-32 with the polynomial 0x04C11DB7, no
// reflection, start value 0, over the whole page with those four bytes taken as zero.
uint32_t OggPageChecksum(const uint8_t* page, size_t length);

// Rewrites the channel count and sample rate in the identification header on the file's first page.
bool RewriteIdentification(const std::string& path, int channels, uint32_t rate);
// Rewrites the number of user comments in the comment header on the file's second page.
bool RewriteCommentCount(const std::string& path, uint32_t count);
