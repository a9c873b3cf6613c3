#pragma once
// The texture manager: every OpenGL texture made from an image file, shared by file name and
// filter type and reference-counted. Needs the window's OpenGL context to be current.

#include <cstdint>

#include "text.h"

// The OpenGL texture name of a texture; 0 means none.
using txman_handle = int32_t;

using txman_filter = int32_t;
enum : txman_filter {
  filter_nearest = 0,
  filter_linear = 1,
  filter_nearest_mipmap = 2,
  filter_linear_mipmap = 3,
};

struct txman_texture {
  Text name;  // as the caller gave it; "empty" in a free slot
  int32_t gl_name;
  bool uploaded;
  bool free;
  int32_t type;  // txman_filter; 3 in a free slot
  int32_t reqs;
  int32_t datatype;  // bits per pixel of the decoded image; kept when the slot is freed
};

constexpr int32_t txman_slots = 1001;
extern txman_texture Textures[txman_slots];

void txman_unit_init();  // clears the table
void txman_init();
txman_handle txman_load(const Text& file_name, txman_filter filter);
void txman_unload(txman_handle handle);
int32_t txman_datatype(txman_handle handle);
void txman_info(const Text& file_name);
void txman_release_all();
void txman_reload_all();
