#pragma once
// The allocator for the scene engine's buffers; tracks every block with "-d" or "-D".

#include <cstdint>
#include <string_view>

#include "text.h"

extern bool mem_debug;

void mem_get_raw(void*& p, int32_t size, std::string_view info);
void mem_free_raw(void*& p);

// Typed forms: the caller's pointer variable is set to the block, or to nil on release.
template <typename T>
void mem_get(T*& p, int32_t size, std::string_view info) {
  void* raw = nullptr;
  mem_get_raw(raw, size, info);
  p = static_cast<T*>(raw);
}
template <typename T>
void mem_free(T*& p) {
  void* raw = const_cast<void*>(static_cast<const void*>(p));
  mem_free_raw(raw);
  p = nullptr;
}

void mem_info(std::string_view file_name);
void mem_dump(void* p);
void mem_done();

void kstmem_unit_init();  // reads "-d"/"-D", registers mem_done
