/*
 * Builds Text by cutting input at 255 characters, joins through std::string before cutting again,
 * and copies at most 254 characters for C calls.
 */
#include "text.h"

#include <algorithm>
#include <cstring>

Text::Text(std::string_view s) {
  len = static_cast<uint8_t>(std::min<size_t>(s.size(), sizeof chars));
  if (len > 0) std::memcpy(chars, s.data(), len);  // an empty view may have no data at all
}

Text operator+(const Text& a, std::string_view b) {
  std::string joined = a.str();
  joined.append(b);
  return Text(joined);
}

CString CStr(std::string_view t) {
  CString c;
  size_t n = std::min<size_t>(t.size(), 254);
  if (n > 0) std::memcpy(c.s, t.data(), n);
  // n is at most 254, so the NUL always lands inside the 256-byte buffer.
  c.s[n] = '\0';
  return c;
}

std::string IntToStr(int64_t v) { return std::to_string(v); }
