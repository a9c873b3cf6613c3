#pragma once
// Length-prefixed text of at most 255 characters, as records and files store it (256 bytes).
// Longer input is cut at 255. What goes to the operating system or a module is a NUL-terminated
// copy of at most 254 characters (CStr).

#include <cstdint>
#include <string>
#include <string_view>

struct Text {
  uint8_t len = 0;
  char chars[255] = {};

  Text() = default;
  Text(std::string_view s);  // cut at 255
  Text(const char* s) : Text(std::string_view(s ? s : "")) {}

  std::string_view view() const { return std::string_view(chars, len); }
  std::string str() const { return std::string(chars, len); }
  bool empty() const { return len == 0; }
};
static_assert(sizeof(Text) == 256, "Text is a length byte and 255 characters");

inline bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
inline bool operator!=(const Text& a, const Text& b) { return !(a == b); }
Text operator+(const Text& a, std::string_view b);  // joined, cut at 255

// NUL-terminated copy of a Text: at most 254 of its characters, then the NUL.
struct CString {
  char s[256];
  const char* c_str() const { return s; }
  operator const char*() const { return s; }
};
CString CStr(std::string_view t);
inline CString CStr(const Text& t) { return CStr(t.view()); }

// Decimal text of a number, as the messages and log lines write them.
std::string IntToStr(int64_t v);
