// The scene settings file: lines of key=value and kind(name).key=value that edit a loaded scene.
// Every line is cut into four parts (word, name, key, value) by fixed rules and then compared; a
// line that matches nothing is passed over.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "kstutils.h"
#include "quarry.h"

namespace {

// The file being applied, for the messages about values it holds.
const Text* cfg_file_name;

// ---- cutting a line, with 1-based positions as the rules count them

constexpr int32_t missing = 999;  // a character the line lacks counts as lying here

int32_t Pos(char c, const Text& s) {
  for (int32_t i = 0; i < s.len; i++)
    if (s.chars[i] == c) return i + 1;
  return 0;
}

int32_t PosOrMissing(char c, const Text& s) {
  const int32_t p = Pos(c, s);
  return p ? p : missing;
}

// A text that would start before the line starts at its first character, one that would start
// after its end is empty, a negative length is empty, and the text stops at the line's end.
Text Copy(const Text& s, int32_t index, int32_t count) {
  if (index < 1) index = 1;
  if (index > s.len || count <= 0) return Text();
  const int32_t room = s.len - index + 1;
  return Text(std::string_view(s.chars + index - 1, size_t(count < room ? count : room)));
}

// The text between the first `open` and the first `close`; before `close` when there is no `open`.
Text Between(const Text& s, char open, char close) {
  const int32_t p2 = Pos(close, s);
  if (p2 == 0) return Text();
  const int32_t p1 = Pos(open, s);
  return Copy(s, p1 + 1, p2 - p1 - 1);
}

// ---- number conversions

std::string_view SkipBlanks(std::string_view v) {
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) i++;
  return v.substr(i);
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Sign, base mark and digits of at most 32 bits; false when malformed or beyond 32 bits.
bool ParseWhole(std::string_view v, bool allow_minus, uint64_t& magnitude, bool& negative, int& base) {
  v = SkipBlanks(v);
  negative = false;
  if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
    negative = v[0] == '-';
    if (negative && !allow_minus) return false;
    v.remove_prefix(1);
  }
  base = 10;
  if (!v.empty() && (v[0] == '$' || v[0] == '%')) {
    base = v[0] == '$' ? 16 : 2;
    v.remove_prefix(1);
  }
  if (v.empty()) return false;
  uint64_t value = 0;
  for (char c : v) {
    const int d = DigitValue(c);
    if (d >= base) return false;
    value = value * uint64_t(base) + uint64_t(d);
    if (value > 0xFFFFFFFFull) return false;
  }
  magnitude = value;
  return true;
}

// ---- applying values to fields

enum Conversion { ToText, ToFlag, ToReal, ToInteger, ToByte, ToStrictInteger, ToStrictByte, ToTriple };

struct FieldKey {
  const char* key;
  Conversion conversion;
  size_t offset;  // of the field inside its record
};

[[noreturn]] void Malformed(std::string_view value) {
  MsgBox((Text("Config file (") + cfg_file_name->view() + ") holds a value that is not a whole number: " + value)
             .view());
}

int32_t StrictInt(const Text& value) {
  bool ok = false;
  const int32_t v = CfgInt(value.view(), &ok);
  if (!ok) Malformed(value.view());
  return v;
}

void Store(void* field, const void* data, size_t bytes) { std::memcpy(field, data, bytes); }

void Convert(Conversion conversion, void* field, const Text& value) {
  switch (conversion) {
    case ToText: Store(field, &value, sizeof value); break;
    case ToFlag: { const uint8_t b = value.view() == "1"; Store(field, &b, 1); break; }
    case ToReal: { const float f = CfgReal(value.view()); Store(field, &f, 4); break; }
    case ToInteger: { const int32_t i = CfgInt(value.view()); Store(field, &i, 4); break; }
    case ToByte: { const uint8_t b = uint8_t(CfgUnsigned(value.view())); Store(field, &b, 1); break; }
    case ToStrictInteger: { const int32_t i = StrictInt(value); Store(field, &i, 4); break; }
    case ToStrictByte: { const uint8_t b = uint8_t(StrictInt(value)); Store(field, &b, 1); break; }
    case ToTriple: {
      const _qry_vector v{CfgReal(Val1(value).view()), CfgReal(Val2(value).view()), CfgReal(Val3(value).view())};
      Store(field, &v, sizeof v);
      break;
    }
  }
}

void ApplyKey(const FieldKey* table, size_t count, const Text& key, const Text& value, void* record) {
  for (size_t i = 0; i < count; i++)
    if (key.view() == table[i].key)
      Convert(table[i].conversion, static_cast<uint8_t*>(record) + table[i].offset, value);
}

// Byte and strict byte values store one byte: the mode fields and colorattrib are that wide.
static_assert(sizeof(_qry_blendmode) == 1 && sizeof(_qry_depthmode) == 1 && sizeof(_qry_wrapmode) == 1 &&
                  sizeof(_qry_rendermode) == 1 && sizeof(_qry_particleattrib) == 1,
              "one-byte mode fields");

#define MAT(k, c) {#k, c, offsetof(_qry_material, k)}
const FieldKey material_keys[] = {
    MAT(texturename, ToText),   MAT(envmaptexture, ToText), MAT(envmap, ToFlag),
    MAT(transparency, ToReal),  MAT(utile, ToReal),         MAT(vtile, ToReal),
    MAT(textured, ToFlag),      MAT(receivelight, ToFlag),  MAT(shine, ToInteger),
    MAT(alphatest, ToReal),     MAT(flaresize, ToReal),     MAT(magtype, ToInteger),
    MAT(blend, ToByte),         MAT(texturewrap, ToByte),   MAT(constantalpha, ToReal),
    MAT(depthtest, ToByte),     MAT(ambient, ToTriple),     MAT(diffuse, ToTriple),
    MAT(specular, ToTriple),
};
#undef MAT

#define LIGHT(k, c) {#k, c, offsetof(_qry_light, k)}
const FieldKey light_keys[] = {
    LIGHT(enabled, ToFlag), LIGHT(pos, ToTriple), LIGHT(ambient, ToTriple),
    LIGHT(diffuse, ToTriple), LIGHT(specular, ToTriple),
};
#undef LIGHT

#define OBJ(k, c) {#k, c, offsetof(_qry_object, k)}
#define EMIT(k, c) {#k, c, offsetof(_qry_object, particle) + offsetof(_qry_particleblock, k)}
const FieldKey object_keys[] = {
    OBJ(material, ToStrictInteger),  OBJ(rendermode, ToStrictByte),    OBJ(passno, ToStrictInteger),
    OBJ(visible, ToFlag),            OBJ(backfacecull, ToFlag),        EMIT(particleenabled, ToFlag),
    EMIT(colorattrib, ToStrictByte), EMIT(newparticle, ToStrictInteger), EMIT(particletexture, ToText),
    EMIT(power, ToReal),             EMIT(size, ToReal),               EMIT(deltapower, ToReal),
    EMIT(deltavector, ToTriple),     EMIT(deltavectorspread, ToTriple), EMIT(color, ToTriple),
    EMIT(colorspread, ToTriple),
};
#undef OBJ
#undef EMIT

template <size_t N>
constexpr size_t Count(const FieldKey (&)[N]) { return N; }

// The renderer indexes materials with an object's material: an index the scene lacks is refused.
void CheckMaterialIndex(const _qry_scene& scene, const _qry_object& o) {
  if (o.material >= 0 && o.material < scene.material_count) return;
  MsgBox((Text("Config file (") + cfg_file_name->view() + ") gives object " + o.name.view() +
          " a material the scene does not have: " + IntToStr(o.material))
             .view());
}

void Material(const Text& key, const Text& value, const Text& name, _qry_scene& scene) {
  const int32_t i = MatByIndex(scene, name);
  if (scene.material_count <= 0) return;  // no entry 0 to edit
  ApplyKey(material_keys, Count(material_keys), key, value, &scene.materials[i]);
}

void Lights(const Text& key, const Text& value, const Text& name, _qry_scene& scene) {
  ApplyKey(light_keys, Count(light_keys), key, value, &scene.lights[LightByIndex(scene, name)]);
}

void Objects(const Text& key, const Text& value, const Text& name, _qry_scene& scene) {
  const int32_t i = ObjByIndex(scene, name);
  if (scene.object_count <= 0) return;  // no entry 0 to edit
  ApplyKey(object_keys, Count(object_keys), key, value, &scene.objects[i]);
  CheckMaterialIndex(scene, scene.objects[i]);
}

void ApplyLine(const Text& line, _qry_scene& scene) {
  if (line.len > 0 && line.chars[0] == '#') return;
  const Text word = Param1(line);
  const std::string_view w = word.view();
  if (w == "camerafov") scene.camerafov = CfgReal(Value(line).view());
  else if (w == "cameranear") scene.cameranear = CfgReal(Value(line).view());
  else if (w == "camerafar") scene.camerafar = CfgReal(Value(line).view());
  else if (w == "material") Material(Param2(line), Value(line), OName(line), scene);
  else if (w == "object") Objects(Param2(line), Value(line), OName(line), scene);
  else if (w == "light") Lights(Param2(line), Value(line), OName(line), scene);
}

// ---- reading the file line by line

struct LineReader {
  FILE* f = nullptr;
  char buffer[4096];
  size_t have = 0, at = 0;
  bool failed = false;
  ~LineReader() {
    if (f) std::fclose(f);  // only when the fatal path unwinds instead of ending the process
  }
};

int NextChar(LineReader& r) {
  if (r.at == r.have) {
    r.have = std::fread(r.buffer, 1, sizeof r.buffer, r.f);
    r.at = 0;
    if (r.have == 0) {
      r.failed = std::ferror(r.f) != 0;
      return EOF;
    }
  }
  return static_cast<unsigned char>(r.buffer[r.at++]);
}

int PeekChar(LineReader& r) {
  const int c = NextChar(r);
  if (c != EOF) r.at--;
  return c;
}

// One line without its end (LF, CRLF or CR); only its first 255 characters are kept.
Text ReadLine(LineReader& r) {
  Text line;
  for (int c = NextChar(r); c != EOF; c = NextChar(r)) {
    if (c == '\n') break;
    if (c == '\r') {
      if (PeekChar(r) == '\n') NextChar(r);
      break;
    }
    if (line.len < 255) line.chars[line.len++] = char(c);
  }
  return line;
}

#ifdef _WIN32
constexpr int end_of_file_mark = 26;  // the Windows text reader stops at it
bool AtEnd(LineReader& r) {
  const int c = PeekChar(r);
  return c == EOF || c == end_of_file_mark;
}
#else
bool AtEnd(LineReader& r) { return PeekChar(r) == EOF; }
#endif

void RecomputeMaxPass(_qry_scene& scene) {
  scene.max_pass = 0;
  for (int32_t i = 0; i < scene.object_count; i++)
    if (scene.objects[i].passno > scene.max_pass) scene.max_pass = scene.objects[i].passno;
}

int32_t LastByName(const Text& name, int32_t count, const Text& (*name_of)(const _qry_scene&, int32_t),
                   const _qry_scene& scene) {
  int32_t found = 0;
  for (int32_t i = 0; i < count; i++)
    if (name_of(scene, i) == name) found = i;
  return found;
}

}  // namespace

Text Param1(const Text& line) {
  int32_t p = PosOrMissing('=', line);
  p = std::min(p, PosOrMissing('(', line));
  p = std::min(p, PosOrMissing('.', line));
  return Copy(line, 1, p - 1);
}

Text OName(const Text& line) { return Between(line, '(', ')'); }
Text Param2(const Text& line) { return Between(line, '.', '='); }
Text Value(const Text& line) { return Copy(line, Pos('=', line) + 1, 255); }

Text Val1(const Text& value) { return Copy(value, 1, Pos(',', value) - 1); }

Text Val2(const Text& value) {
  // Fewer than two commas: the second field runs to the end, or is empty without any comma.
  const int32_t c1 = Pos(',', value);
  if (c1 == 0) return Text();
  const Text rest = Copy(value, c1 + 1, 255);
  const int32_t c2 = Pos(',', rest);
  return c2 ? Copy(rest, 1, c2 - 1) : rest;
}

Text Val3(const Text& value) {
  // Without a second comma there is no third field: it reads as empty.
  const int32_t c1 = Pos(',', value);
  if (c1 == 0) return Text();
  const Text rest = Copy(value, c1 + 1, 255);
  const int32_t c2 = Pos(',', rest);
  return c2 ? Copy(rest, c2 + 1, 255) : Text();
}

int32_t MatByIndex(const _qry_scene& scene, const Text& name) {
  return LastByName(name, scene.material_count,
                    [](const _qry_scene& s, int32_t i) -> const Text& { return s.materials[i].name; }, scene);
}

int32_t ObjByIndex(const _qry_scene& scene, const Text& name) {
  return LastByName(name, scene.object_count,
                    [](const _qry_scene& s, int32_t i) -> const Text& { return s.objects[i].name; }, scene);
}

int32_t LightByIndex(const _qry_scene& scene, const Text& name) {
  return LastByName(name, 8, [](const _qry_scene& s, int32_t i) -> const Text& { return s.lights[i].name; },
                    scene);
}

float CfgReal(std::string_view value) {
  std::string_view v = SkipBlanks(value);
  bool negative = false;
  if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
    negative = v[0] == '-';
    v.remove_prefix(1);
  }
  // The grammar is checked here; from_chars forms the number (never locale-dependent).
  size_t i = 0, digits = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') i++, digits++;
  if (i < v.size() && v[i] == '.') {
    i++;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') i++, digits++;
  }
  if (digits == 0) return 0;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    size_t j = i + 1, exp_digits = 0;
    if (j < v.size() && (v[j] == '+' || v[j] == '-')) j++;
    while (j < v.size() && v[j] >= '0' && v[j] <= '9') j++, exp_digits++;
    if (exp_digits == 0) return 0;
    i = j;
  }
  if (i != v.size()) return 0;
  double d = 0;
  const auto res = std::from_chars(v.data(), v.data() + v.size(), d, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != v.data() + v.size()) return 0;  // beyond a double: as malformed
  if (std::fabs(d) > 3.4028234663852886e38) return 0;                      // beyond a float: as malformed
  return float(negative ? -d : d);
}

int32_t CfgInt(std::string_view value, bool* ok) {
  uint64_t magnitude = 0;
  bool negative = false;
  int base = 10;
  bool good = ParseWhole(value, true, magnitude, negative, base);
  if (good && base == 10 && magnitude > (negative ? 2147483648ull : 2147483647ull)) good = false;
  if (ok) *ok = good;
  if (!good) return 0;
  const uint32_t bits = uint32_t(magnitude);
  return int32_t(negative ? 0u - bits : bits);
}

uint32_t CfgUnsigned(std::string_view value) {
  uint64_t magnitude = 0;
  bool negative = false;
  int base = 10;
  return ParseWhole(value, false, magnitude, negative, base) ? uint32_t(magnitude) : 0;
}

void _qry_loadcfg(_qry_scene& scene, const Text& file_name) {
  LineReader r;
  r.f = std::fopen(CStr(file_name), "rb");
  if (!r.f) MsgBox((Text("Config file (") + file_name.view() + ") not found.").view());
  cfg_file_name = &file_name;
  do {
    ApplyLine(ReadLine(r), scene);
  } while (!AtEnd(r));
  const bool closed = std::fclose(r.f) == 0;
  r.f = nullptr;
  if (!closed || r.failed) MsgBox((Text("Config file (") + file_name.view() + ") cannot be read.").view());
  RecomputeMaxPass(scene);
}
