// The scene file: reader and writer. The reader keeps the whole file in one block and lets the
// materials, mesh arrays and key tracks point into it. Every count is held against the file's
// size before anything is read, so a damaged file is refused instead of read past its end.

#include <cstdio>
#include <cstring>
#include <new>

#include "kstmem.h"
#include "kstutils.h"
#include "quarry.h"
#include "spline_qry.h"

namespace {

uint8_t VersionA = 0;
uint8_t VersionB = 11;

// ---- reading

struct Reader {
  const uint8_t* buffer;
  int64_t size;
  int64_t cursor;  // bytes from the start of the file
  const Text* file_name;
};

[[noreturn]] void Damaged(const Reader& r) {
  MsgBox((Text("Scene file (") + r.file_name->view() + ") is damaged or truncated.").view());
}

// Room for count elements at the cursor, or the file is refused. Negative counts are refused here;
// callers skip the tracks whose negative counts mean "no keys".
const uint8_t* Take(Reader& r, int64_t count, int64_t element) {
  if (count < 0 || count * element > r.size - r.cursor) Damaged(r);
  const uint8_t* at = r.buffer + r.cursor;
  r.cursor += count * element;
  return at;
}

// Load: copies a number of bytes at the cursor into a field and advances.
void Load(Reader& r, void* field, int64_t bytes) { std::memcpy(field, Take(r, 1, bytes), size_t(bytes)); }

template <typename T>
const T* TakeArray(Reader& r, int32_t count) {
  return reinterpret_cast<const T*>(Take(r, count, sizeof(T)));
}

template <typename T>
const T* TakeKeys(Reader& r, int32_t count) {
  return count > 0 ? TakeArray<T>(r, count) : nullptr;
}

// Every index of a mesh must name one of its vertices: the renderer hands them to OpenGL as they
// stand, and an index past the vertices would read outside the buffer.
template <typename T>
void CheckIndices(const Reader& r, const void* indices, int64_t count, int32_t vertex_count) {
  // Eight lanes of "some index is too large", so that no step waits for the one before it and the
  // check runs at the speed of reading memory.
  if (uint64_t(vertex_count) > uint64_t(T(~T(0)))) return;  // every index of this width fits
  const uint8_t* p = static_cast<const uint8_t*>(indices);
  const T limit = T(vertex_count);
  T bad[8] = {};
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    T v[8];
    std::memcpy(v, p + i * int64_t(sizeof(T)), sizeof v);
    for (int k = 0; k < 8; k++) bad[k] |= T(v[k] >= limit);
  }
  for (; i < count; i++) {
    T v;
    std::memcpy(&v, p + i * int64_t(sizeof(T)), sizeof(T));
    bad[0] |= T(v >= limit);
  }
  for (T b : bad)
    if (b) Damaged(r);
}

// The fixed part shared by the file record and the object, copied one way on load and the other
// on save.
template <typename To, typename From>
void CopyFixedPart(To& o, const From& f) {
  o.name = f.name;
  o.vertex_count = f.vertex_count;
  o.face_count = f.face_count;
  o.material = f.material;
  o.position_key_count = f.position_key_count;
  o.rotation_key_count = f.rotation_key_count;
  o.scale_key_count = f.scale_key_count;
  o.has_texcoords = f.has_texcoords;
  o.has_colors = f.has_colors;
  o.has_normals = f.has_normals;
  o.rendermode = f.rendermode;
  o.strip_index_count = f.strip_index_count;
  o.visible = f.visible;
  o.backfacecull = f.backfacecull;
  o.passno = f.passno;
  std::memcpy(o.matrix, f.matrix, sizeof o.matrix);
  o.center = f.center;
  o.particle = f.particle;
}

void ReadObject(Reader& r, const _qry_scene& scene, _qry_object& o) {
  _qry_objectfile f;
  Load(r, &f, sizeof f);
  CopyFixedPart(o, f);
  if (o.vertex_count < 0 || o.face_count < 0 || o.strip_index_count < 0) Damaged(r);
  if (o.material < 0 || o.material >= scene.material_count) Damaged(r);
  o.strip_indices = TakeArray<uint16_t>(r, o.strip_index_count);
  o.vertices = TakeArray<_qry_vector>(r, o.vertex_count);
  o.faces = reinterpret_cast<const uint32_t*>(Take(r, o.face_count, 12));
  if (o.has_colors) o.colors = TakeArray<_qry_vector>(r, o.vertex_count);
  if (o.has_texcoords) o.texcoords = TakeArray<_qry_texcoord>(r, o.vertex_count);
  if (o.has_normals) o.normals = TakeArray<_qry_vector>(r, o.vertex_count);
  o.position_keys = TakeKeys<_qry_keyvector>(r, o.position_key_count);
  o.rotation_keys = TakeKeys<_qry_rotationkey>(r, o.rotation_key_count);
  o.scale_keys = TakeKeys<_qry_keyvector>(r, o.scale_key_count);
  CheckIndices<uint16_t>(r, o.strip_indices, o.strip_index_count, o.vertex_count);
  CheckIndices<uint32_t>(r, o.faces, int64_t(o.face_count) * 3, o.vertex_count);
}

void ReadLight(Reader& r, _qry_light& l) {
  _qry_lightfile f;
  Load(r, &f, sizeof f);
  l.name = f.name;
  l.enabled = f.enabled;
  l.position_key_count = f.position_key_count;
  l.pos = f.pos;
  l.ambient = f.ambient;
  l.diffuse = f.diffuse;
  l.specular = f.specular;
  l.position_keys = TakeKeys<_qry_keyvector>(r, l.position_key_count);
}

void ReadHeader(Reader& r, _qry_scene& scene) {
  _qry_fileheader h;
  Load(r, &h, 2);
  if (VersionB > h.version_b) MsgBox("Scene loader error higher version required");
  Load(r, reinterpret_cast<uint8_t*>(&h) + 2, sizeof h - 2);
  scene.name = h.name;
  scene.reserved = h.reserved;
  scene.material_count = h.material_count;
  scene.object_count = h.object_count;
  scene.camerafov = h.camerafov;
  scene.cameranear = h.cameranear;
  scene.camerafar = h.camerafar;
  scene.camera_position_key_count = h.camera_position_key_count;
  scene.camera_target_key_count = h.camera_target_key_count;
}

void ReadObjects(Reader& r, _qry_scene& scene) {
  const int32_t count = scene.object_count;
  // Each object takes at least its fixed part: a count the file cannot hold never sizes the list.
  if (count < 0 || count > (r.size - r.cursor) / int64_t(sizeof(_qry_objectfile))) Damaged(r);
  mem_get(scene.objects, int32_t(int64_t(count) * int64_t(sizeof(_qry_object))),
          (Text("scene.") + scene.name.view() + " objectlist").view());
  for (int32_t i = 0; i < count; i++) {
    new (&scene.objects[i]) _qry_object{};
    ReadObject(r, scene, scene.objects[i]);
  }
}

void ReadCameraAndLights(Reader& r, _qry_scene& scene) {
  scene.camera_position_keys = TakeKeys<_qry_keyvector>(r, scene.camera_position_key_count);
  scene.camera_target_keys = TakeKeys<_qry_keyvector>(r, scene.camera_target_key_count);
  for (_qry_light& l : scene.lights) ReadLight(r, l);
}

void MakeEase(_qry_scene& scene) {
  if (scene.camera_position_key_count <= 0 || scene.camera_target_key_count <= 0) return;
  mem_get(scene.camera_position_ease, scene.camera_position_key_count * int32_t(sizeof(_qry_vector)),
          (Text("scene.") + scene.name.view() + ".camera position ease").view());
  mem_get(scene.camera_target_ease, scene.camera_target_key_count * int32_t(sizeof(_qry_vector)),
          (Text("scene.") + scene.name.view() + ".camera target ease").view());
  spline_initialize(scene);
}

void ReadFile(_qry_scene& scene, const Text& file_name) {
  FILE* f = std::fopen(CStr(file_name), "rb");
  if (!f) MsgBox((Text("File (") + file_name.view() + ") not found.").view());
  const Text unreadable = Text("Scene file (") + file_name.view() + ") cannot be read.";
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) MsgBox(unreadable.view());
  if (size > INT32_MAX) MsgBox((Text("Scene file (") + file_name.view() + ") is damaged or truncated.").view());
  mem_get(scene.file_buffer, int32_t(size), (file_name + " Scene Main Data").view());
  scene.file_size = int32_t(size);
  const bool read_ok = size == 0 || std::fread(scene.file_buffer, size_t(size), 1, f) == 1;
  if (std::fclose(f) != 0 || !read_ok) MsgBox(unreadable.view());
}

// ---- writing

struct Writer {
  FILE* f;
  const Text* file_name;
};

void Put(Writer& w, const void* data, int64_t bytes) {
  if (bytes <= 0) return;
  if (std::fwrite(data, size_t(bytes), 1, w.f) != 1)
    MsgBox((Text("Scene file (") + w.file_name->view() + ") cannot be written.").view());
}

template <typename T>
void PutArray(Writer& w, const T* data, int32_t count) {
  if (count > 0) Put(w, data, int64_t(count) * int64_t(sizeof(T)));
}

void WriteObject(Writer& w, const _qry_object& o) {
  _qry_objectfile f;
  CopyFixedPart(f, o);
  Put(w, &f, sizeof f);
  PutArray(w, o.strip_indices, o.strip_index_count);
  PutArray(w, o.vertices, o.vertex_count);
  if (o.face_count > 0) Put(w, o.faces, int64_t(o.face_count) * 12);
  if (o.has_colors) PutArray(w, o.colors, o.vertex_count);
  if (o.has_texcoords) PutArray(w, o.texcoords, o.vertex_count);
  if (o.has_normals) PutArray(w, o.normals, o.vertex_count);
  PutArray(w, o.position_keys, o.position_key_count);
  PutArray(w, o.rotation_keys, o.rotation_key_count);
  PutArray(w, o.scale_keys, o.scale_key_count);
}

void WriteLight(Writer& w, const _qry_light& l) {
  _qry_lightfile f;
  f.name = l.name;
  f.enabled = l.enabled;
  f.position_key_count = l.position_key_count;
  f.pos = l.pos;
  f.ambient = l.ambient;
  f.diffuse = l.diffuse;
  f.specular = l.specular;
  Put(w, &f, sizeof f);
  PutArray(w, l.position_keys, l.position_key_count);
}

void WriteHeader(Writer& w, const _qry_scene& scene) {
  _qry_fileheader h;
  h.version_a = VersionA;
  h.version_b = VersionB;
  h.name = scene.name;
  h.reserved = scene.reserved;
  h.material_count = scene.material_count;
  h.object_count = scene.object_count;
  h.camerafov = scene.camerafov;
  h.cameranear = scene.cameranear;
  h.camerafar = scene.camerafar;
  h.camera_position_key_count = scene.camera_position_key_count;
  h.camera_target_key_count = scene.camera_target_key_count;
  Put(w, &h, sizeof h);
}

}  // namespace

void _qry_load(_qry_scene& scene, const Text& file_name) {
  ReadFile(scene, file_name);
  Reader r{scene.file_buffer, scene.file_size, 0, &file_name};
  ReadHeader(r, scene);
  scene.materials = reinterpret_cast<_qry_material*>(scene.file_buffer + r.cursor);
  Take(r, scene.material_count, sizeof(_qry_material));
  ReadObjects(r, scene);
  ReadCameraAndLights(r, scene);
  MakeEase(scene);
  for (int32_t i = 0; i < scene.material_count; i++) scene.materials[i].datatype = 24;
  scene.max_pass = 0;
  for (int32_t i = 0; i < scene.object_count; i++)
    if (scene.objects[i].passno > scene.max_pass) scene.max_pass = scene.objects[i].passno;
}

void _qry_save(_qry_scene& scene, const Text& file_name) {
  Writer w{std::fopen(CStr(file_name), "wb"), &file_name};
  if (!w.f) MsgBox((Text("Scene file (") + file_name.view() + ") cannot be written.").view());
  WriteHeader(w, scene);
  PutArray(w, scene.materials, scene.material_count);
  for (int32_t i = 0; i < scene.object_count; i++) WriteObject(w, scene.objects[i]);
  PutArray(w, scene.camera_position_keys, scene.camera_position_key_count);
  PutArray(w, scene.camera_target_keys, scene.camera_target_key_count);
  for (const _qry_light& l : scene.lights) WriteLight(w, l);
  if (std::fclose(w.f) != 0) MsgBox((Text("Scene file (") + file_name.view() + ") cannot be written.").view());
}
