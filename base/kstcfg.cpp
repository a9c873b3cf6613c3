#include "kstcfg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr size_t kMaxLine = 255;

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// "$" hexadecimal, "%" base 2, else decimal; nothing may follow the digits.
bool ParseInteger(std::string_view s, int32_t& out) {
  s = SkipBlanks(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
    while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  } else if (!s.empty() && s.front() == '%') {
    base = 2;
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  uint64_t value = 0;
  for (char c : s) {
    int d = DigitValue(c);
    if (d >= base) return false;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (value > 0xFFFFFFFFull) return false;
  }
  if (base == 10) {
    if (value > (negative ? 2147483648ull : 2147483647ull)) return false;
    out = static_cast<int32_t>(negative ? 0 - value : value);
    return true;
  }
  uint32_t bits = static_cast<uint32_t>(value);
  out = static_cast<int32_t>(negative ? 0u - bits : bits);
  return true;
}

// Digits with an optional point and an optional power of ten; nothing may follow. A value beyond
// the range of a 32-bit float is malformed like any other unreadable number.
bool ParseSingle(std::string_view s, float& out) {
  s = SkipBlanks(s);
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && DigitValue(s[i]) < 10) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && DigitValue(s[i]) < 10) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && DigitValue(s[i]) < 10) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != s.size()) return false;
  std::string_view number = s;
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) return false;
  if (!std::isfinite(value) || std::fabs(value) > 3.4028234663852886e38) return false;
  out = static_cast<float>(value);
  return true;
}

bool IsEof(const CfgItem& item) { return item.name.view() == "EOF"; }

// Applies one value to every entry of that name. False when a number is malformed: the entry's
// variable is then 0 and reading stops.
bool Apply(const CfgItem* table, std::string_view name, std::string_view value) {
  for (const CfgItem* item = table; !IsEof(*item); ++item) {
    if (item->name.view() != name) continue;
    switch (item->kind) {
      case CfgInteger: {
        int32_t v = 0;
        bool ok = ParseInteger(value, v);
        *static_cast<int32_t*>(item->variable) = ok ? v : 0;
        if (!ok) return false;
        break;
      }
      case CfgSingle: {
        float v = 0;
        bool ok = ParseSingle(value, v);
        *static_cast<float*>(item->variable) = ok ? v : 0.0f;
        if (!ok) return false;
        break;
      }
      case CfgString:
        *static_cast<Text*>(item->variable) = Text(value);
        break;
      case CfgBoolean:
        if (value == "true" || value == "1") *static_cast<bool*>(item->variable) = true;
        if (value == "false" || value == "0") *static_cast<bool*>(item->variable) = false;
        break;
      default:
        break;  // an unknown kind has no variable we could know how to fill
    }
  }
  return true;
}

bool ReadAll(const Text& file_name, std::string& out) {
  FILE* f = std::fopen(CStr(file_name), "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

std::string ValueText(const CfgItem& item) {
  switch (item.kind) {
    case CfgInteger:
      return std::to_string(*static_cast<const int32_t*>(item.variable));
    case CfgSingle: {
      char buf[32];
      double v = *static_cast<const float*>(item.variable);
      std::snprintf(buf, sizeof buf, "% .9E", v);
      return buf;
    }
    case CfgString: {
      std::string quoted = "\"" + static_cast<const Text*>(item.variable)->str() + "\"";
      return quoted.substr(0, kMaxLine);
    }
    case CfgBoolean:
      return *static_cast<const bool*>(item.variable) ? "true" : "false";
  }
  return {};
}

}  // namespace

// True when the file was read to its end; false when it could not be read or a number was
// malformed (the variables set before that keep their values).
bool CfgRead(const Text& file_name, const CfgItem* table) {
  std::string data;
  if (!ReadAll(file_name, data)) return false;
  size_t pos = 0;
  while (pos < data.size() && data[pos] != 26) {
    size_t end = data.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = data.size();
    std::string_view line(data.data() + pos, std::min(end - pos, kMaxLine));
    pos = end;
    if (pos < data.size() && data[pos] == '\r') ++pos;  // CR, LF and CR LF all end a line
    if (pos < data.size() && data[pos] == '\n') ++pos;
    if (line.empty()) continue;
    line = Trim(line);
    size_t eq = line.rfind('=');
    std::string_view name = eq == std::string_view::npos ? std::string_view() : Trim(line.substr(0, eq));
    std::string_view value = Trim(eq == std::string_view::npos ? line : line.substr(eq + 1));
    if (!value.empty() && value.front() == '"') value = value.substr(1, value.size() >= 2 ? value.size() - 2 : 0);
    if (!Apply(table, name, value)) return false;
  }
  return true;
}

// True when every line was written; false when the file could not be created or written.
// Entries of an unknown kind are left out: a line without a value would only confuse the reader.
bool CfgWrite(const Text& file_name, const CfgItem* table) {
  FILE* f = std::fopen(CStr(file_name), "wb");
  if (!f) return false;
  bool ok = true;
  for (const CfgItem* item = table; !IsEof(*item); ++item) {
    if (item->kind < CfgInteger || item->kind > CfgBoolean) continue;
    std::string line = item->name.str() + " = " + ValueText(*item) + "\r\n";
    ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && ok;
  }
  return std::fclose(f) == 0 && ok;
}
