#include "kstmem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "args.h"
#include "kstlog.h"
#include "kstutils.h"

bool mem_debug = false;

namespace {

struct MemHeader {
  Text info;
  bool active;
  int32_t size;
  void* data;
  void* data2;
  void* data3;
};

struct MemNode {
  MemHeader h;
  MemNode* next;
};

// Blocks start right behind their header, so the header keeps the caller's data max-aligned.
constexpr size_t kHeaderSize = (sizeof(MemHeader) + alignof(std::max_align_t) - 1) /
                               alignof(std::max_align_t) * alignof(std::max_align_t);

MemNode* Memory = nullptr;

#ifdef _WIN32
// The Windows program takes its blocks from msvcrt40.dll, as the rest of its run-time does.
using MallocFn = void*(__cdecl*)(size_t);
using FreeFn = void(__cdecl*)(void*);
MallocFn crt_malloc = nullptr;
FreeFn crt_free = nullptr;

void BindCrt() {
  if (crt_malloc) return;
  HMODULE crt = LoadLibraryA("msvcrt40.dll");
  if (crt) {
    crt_malloc = reinterpret_cast<MallocFn>(GetProcAddress(crt, "malloc"));
    crt_free = reinterpret_cast<FreeFn>(GetProcAddress(crt, "free"));
  }
  if (!crt_malloc || !crt_free) {
    crt_malloc = std::malloc;
    crt_free = std::free;
  }
}
void* Alloc(size_t n) {
  BindCrt();
  return crt_malloc(n);
}
void Release(void* p) {
  BindCrt();
  crt_free(p);
}
#else
void* Alloc(size_t n) { return std::malloc(n); }
void Release(void* p) { std::free(p); }
#endif

MemHeader* HeaderOf(void* p) {
  return reinterpret_cast<MemHeader*>(static_cast<char*>(p) - kHeaderSize);
}

void WriteLine(FILE* f, std::string_view line) {
  Text cut(line);
  std::fwrite(cut.chars, 1, cut.len, f);
  std::fputc('\n', f);
}

}  // namespace

void mem_get_raw(void*& p, int32_t size, std::string_view info) {
  if (!mem_debug) {
    // A negative size is no size the C library could give: hand back nil, as for a failed malloc.
    p = size < 0 ? nullptr : Alloc(static_cast<size_t>(size));
    return;
  }
  MemNode* node = static_cast<MemNode*>(Alloc(sizeof(MemNode)));
  if (!node) MsgBox("Memory allocation failed: _size_:" + IntToStr(size) + " _info_:" + std::string(info));
  *node = MemNode{MemHeader{Text(info), true, size, nullptr, nullptr, nullptr}, nullptr};
  if (!Memory) {
    Memory = node;
  } else {
    MemNode* tail = Memory;
    while (tail->next) tail = tail->next;
    tail->next = node;
  }

  // A request of 0 bytes (or a negative one) still gets a block with its header, so that every
  // tracked address can be released and reported like any other.
  size_t bytes = static_cast<size_t>(size < 0 ? 0 : size) + kHeaderSize;
  void* block = (size < 0) ? nullptr : Alloc(bytes);
  if (!block) {
    mem_info("memdebug.txt");
    MsgBox("Memory allocation failed: _size_:" + IntToStr(size) + " _info_:" + std::string(info));
  }
  void* data = static_cast<char*>(block) + kHeaderSize;
  node->h.data = node->h.data2 = node->h.data3 = data;
  std::memcpy(block, &node->h, sizeof(MemHeader));
  p = data;
}

void mem_free_raw(void*& p) {
  if (!mem_debug) {
    Release(p);
    p = nullptr;
    return;
  }
  if (!Memory) MsgBox("Cannot release memory, there`s no memory allocated");

  int matches = 0;
  MemNode** link = &Memory;
  while (*link) {
    MemNode* node = *link;
    if (node->h.data == p) {
      *link = node->next;
      if (matches == 0) Release(HeaderOf(p));
      Release(node);
      ++matches;
    } else {
      link = &node->next;
    }
  }
  if (matches == 0) {
    mem_info("memdebug.txt");
    MsgBox("Cannot release memory, selected node not found : ");
  }
  if (matches > 1) {
    mem_info("memdebug.txt");
    MsgBox("Multiple nodes released : _size_:");
  }
  p = nullptr;
}

void mem_info(std::string_view file_name) {
  if (!mem_debug) return;
  FILE* f = std::fopen(CStr(file_name), "w");
  if (!f) return;
  WriteLine(f, "kestrel!dunhollow memory manager");
  WriteLine(f, "");
  Log("[mem] --- memory manager ---");
  if (!Memory) {
    Log("[mem]  No memory allocated.");
    WriteLine(f, "No memory allocated.");
  }
  for (MemNode* node = Memory; node; node = node->next) {
    std::string line = node->h.info.str() + " -> " + IntToStr(node->h.size) + " Bytes  [not released]";
    WriteLine(f, line);
    Log("[mem]  " + line);
  }
  std::fclose(f);
}

void mem_dump(void* p) {
  // Only a block that the list holds has a header to read; anything else is passed over.
  if (!mem_debug || !p) return;
  bool tracked = false;
  for (MemNode* node = Memory; node; node = node->next) tracked = tracked || node->h.data == p;
  if (!tracked) return;
  const MemHeader* h = HeaderOf(p);
  FILE* f = std::fopen(CStr(h->info + ".memdump"), "wb");
  if (!f) return;
  std::fwrite(p, 1, static_cast<size_t>(h->size), f);
  std::fclose(f);
}

void mem_done() {
  MemNode* node = Memory;
  while (node) {
    MemNode* next = node->next;
    if (node->h.data) Release(HeaderOf(node->h.data));
    Release(node);
    node = next;
  }
  Memory = nullptr;
}

void kstmem_unit_init() {
  if (ArgGiven("-d", "-D")) mem_debug = true;
  RegisterExitProc("Free unfreed memory ...", mem_done);
}
