/*
 * Builds engine scenes in memory for the tests. FixtureObject holds one object's arrays, and
 * SceneFixture keeps those in `arrays`, index for index with `objects`, beside the materials,
 * camera and light key vectors and the `_qry_scene` record. Link stores `data()` pointers into
 * every one of these vectors, so it must run after the last push: a later push can reallocate a
 * vector and leave the scene pointing at freed memory. FixtureMaterial and AddFixtureObject derive
 * each field from a seed so records differ from one another, and BuildStandardScene puts them
 * together in a fixed order. ReadBytes, WriteBytes and PutAt let a test load a saved file,
 * overwrite bytes at an offset and write it back.
 */
#pragma once
// Scenes built in memory for the engine tests: arrays live in the fixture, the scene points at
// them, and _qry_save turns them into a file.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "quarry.h"

// The arrays of one object; entry i of SceneFixture::arrays belongs to objects[i].
struct FixtureObject {
  std::vector<uint16_t> strips;
  std::vector<_qry_vector> vertices;
  std::vector<uint32_t> faces;
  std::vector<_qry_vector> colors;
  std::vector<_qry_texcoord> texcoords;
  std::vector<_qry_vector> normals;
  std::vector<_qry_keyvector> position_keys;
  std::vector<_qry_rotationkey> rotation_keys;
  std::vector<_qry_keyvector> scale_keys;
};

struct SceneFixture {
  std::vector<_qry_material> materials;
  std::vector<_qry_object> objects;
  // Must be exactly as long as `objects`: Link reads arrays[i] for each object, and
  // AddFixtureObject pushes to both.
  std::vector<FixtureObject> arrays;
  std::vector<_qry_keyvector> camera_position, camera_target;
  // One key track per scene light; Link points lights[i].position_keys at entry i.
  std::vector<_qry_keyvector> light_keys[8];
  _qry_scene scene{};

  // Points the scene and its objects at the fixture's arrays; call after filling them.
  void Link() {
    scene.material_count = int32_t(materials.size());
    scene.materials = materials.data();
    scene.object_count = int32_t(objects.size());
    scene.objects = objects.data();
    for (size_t i = 0; i < objects.size(); i++) {
      _qry_object& o = objects[i];
      FixtureObject& a = arrays[i];
      o.strip_indices = a.strips.data();
      o.strip_index_count = int32_t(a.strips.size());
      o.vertices = a.vertices.data();
      o.vertex_count = int32_t(a.vertices.size());
      o.faces = a.faces.data();
      // `faces` holds three indices per triangle, so the count is its size over three: a 5-vertex
      // fan has 9 indices, giving 3.
      o.face_count = int32_t(a.faces.size() / 3);
      // Colours, texcoords and normals get no count of their own; when their flag is set they hold
      // one entry per vertex, otherwise they are empty.
      o.colors = a.colors.data();
      o.texcoords = a.texcoords.data();
      o.normals = a.normals.data();
      // The key counts are not taken from the vector sizes; AddFixtureObject stores them from its
      // arguments, and those may be negative while the vectors stay empty.
      o.position_keys = a.position_keys.data();
      o.rotation_keys = a.rotation_keys.data();
      o.scale_keys = a.scale_keys.data();
    }
    scene.camera_position_keys = camera_position.data();
    scene.camera_target_keys = camera_target.data();
    // Only the pointers are set here; SetFixtureLights sets the counts and fills light_keys.
    for (int i = 0; i < 8; i++) scene.lights[i].position_keys = light_keys[i].data();
  }
};

// Every field follows the seed so that materials differ; for seed 2: transparency 0.5, texture_id
// 1002, textured 0, envmap 2, magtype 2, flaresize 3.
inline _qry_material FixtureMaterial(const char* name, int seed) {
  _qry_material m{};
  m.name = Text(name);
  m.texturename = Text(std::string("tex") + std::to_string(seed) + ".png");
  m.transparency = 0.25f * seed;
  m.texture_id = 1000 + seed;
  m.utile = 1.5f + seed;
  m.vtile = 2.5f + seed;
  m.datatype = 8;
  // The low bit of the seed, so odd seeds are textured.
  m.textured = uint8_t(seed & 1);
  m.ambient = {0.1f * seed, 0.2f, 0.3f};
  m.diffuse = {0.4f, 0.5f * seed, 0.6f};
  m.specular = {0.7f, 0.8f, 0.9f * seed};
  m.shine = 10 + seed;
  m.envmaptexture = Text(std::string("env") + std::to_string(seed) + ".jpg");
  m.envmap = uint8_t(seed & 2);
  m.spare1 = 0x5a;
  m.envmap_texture_id = 2000 + seed;
  m.magtype = seed % 4;
  m.receivelight = 1;
  m.spare2 = 0xa5;
  m.alphatest = 0.5f;
  m.depthtest = uint8_t(seed);
  m.blend = uint8_t(seed + 1);
  m.texturewrap = uint8_t(seed + 2);
  m.spare3 = 0x33;
  m.constantalpha = 0.75f;
  m.flaresize = seed == 2 ? 3.0f : 0.0f;
  return m;
}

// An object of `vertices` vertices in a fan; the arrays it carries follow its flags.
inline void AddFixtureObject(SceneFixture& f, const char* name, int vertices, bool colors, bool texcoords,
                             bool normals, int position_keys, int rotation_keys, int scale_keys, int seed) {
  _qry_object o{};
  o.name = Text(name);
  o.rendermode = uint8_t(seed & 1);
  o.has_colors = colors;
  o.has_texcoords = texcoords;
  o.has_normals = normals;
  o.visible = 1;
  // Materials must be added first: the index is the seed modulo the material count, and an empty
  // list would divide by zero.
  o.material = seed % int32_t(f.materials.size());
  // Counts are kept as given even when negative; the loops below then add no keys.
  o.position_key_count = position_keys;
  o.rotation_key_count = rotation_keys;
  o.scale_key_count = scale_keys;
  o.backfacecull = uint8_t(seed & 2);
  o.passno = seed;
  for (int i = 0; i < 16; i++) o.matrix[i] = float(i * seed) + 0.5f;
  o.center = {1.0f * seed, 2.0f, -3.0f};
  o.particle.particleenabled = uint8_t(seed & 1);
  o.particle.spare1 = 7;
  o.particle.deltavector = {0.1f, 0.2f, 0.3f};
  o.particle.deltavectorspread = {0.01f, 0.02f, 0.03f};
  o.particle.color = {1, 0.5f, 0.25f};
  o.particle.colorspread = {0.1f, 0.1f, 0.1f};
  o.particle.colorattrib = uint8_t(seed * 3);
  o.particle.spare2 = 9;
  o.particle.power = 10;
  o.particle.deltapower = 0.5f;
  o.particle.newparticle = 4 + seed;
  o.particle.particletexture = Text("spark.png");
  o.particle.particle_texture_id = 77;
  o.particle.size = 0.125f;
  FixtureObject a;
  for (int i = 0; i < vertices; i++) {
    a.vertices.push_back({float(i), float(i * seed), 0.5f});
    if (colors) a.colors.push_back({0.1f * i, 0.2f, 0.3f});
    if (texcoords) a.texcoords.push_back({0.5f * i, 1.0f - 0.5f * i});
    if (normals) a.normals.push_back({0, 0, 1});
    a.strips.push_back(uint16_t(i));
  }
  // Fan triangles (0, i, i+1): n vertices give n-2 triangles, and fewer than 3 give none; 4
  // vertices give (0,1,2) and (0,2,3).
  for (int i = 1; i + 1 < vertices; i++) a.faces.insert(a.faces.end(), {0u, uint32_t(i), uint32_t(i + 1)});
  for (int i = 0; i < position_keys; i++) a.position_keys.push_back({i * 10, float(i), 2.0f * i, -1.0f * i});
  for (int i = 0; i < rotation_keys; i++) a.rotation_keys.push_back({i * 5, 0.1f * i, 0.2f, 0.3f, 0.4f});
  for (int i = 0; i < scale_keys; i++) a.scale_keys.push_back({i * 7, 1.0f, 1.0f + i, 1.0f});
  // Pushing both together keeps objects[i] and arrays[i] aligned for Link.
  f.objects.push_back(o);
  f.arrays.push_back(a);
}

inline void SetFixtureLights(SceneFixture& f) {
  for (int i = 0; i < 8; i++) {
    _qry_light& l = f.scene.lights[i];
    l.name = Text(std::string("light") + std::to_string(i));
    l.pos = {float(i), 1, 2};
    l.ambient = {0.1f, 0.1f * i, 0.1f};
    l.diffuse = {0.2f * i, 0.2f, 0.2f};
    l.specular = {0.3f, 0.3f, 0.3f * i};
    l.enabled = uint8_t(i % 2);
    // Light 1 gets three keys, light 2 a count of -2 with no keys, and every other light 0; odd
    // lights are enabled.
    l.position_key_count = i == 1 ? 3 : (i == 2 ? -2 : 0);
    for (int k = 0; k < l.position_key_count; k++) f.light_keys[i].push_back({k * 20, float(k), 0, 1});
  }
}

// The scene the file tests start from: three materials, three objects with different arrays,
// both camera tracks, lights with and without keys.
inline void BuildStandardScene(SceneFixture& f) {
  // Materials go in before the objects, because of the modulo in AddFixtureObject, and Link comes
  // last.
  f.scene.name = Text("fixture scene");
  f.scene.reserved = 0x12345678;
  f.scene.camerafov = 0.9f;
  f.scene.cameranear = 0.5f;
  f.scene.camerafar = 900.0f;
  for (int i = 0; i < 3; i++) f.materials.push_back(FixtureMaterial(("mat" + std::to_string(i)).c_str(), i));
  // Seeds 1, 2 and 3 pick materials 1, 2 and 0 and give full arrays, texcoords only, and negative
  // key counts with no keys.
  AddFixtureObject(f, "full", 5, true, true, true, 3, 2, 2, 1);
  AddFixtureObject(f, "texonly", 4, false, true, false, 0, 0, 0, 2);
  AddFixtureObject(f, "negative", 3, false, false, false, -5, -1, -3, 3);
  f.camera_position = {{0, 0, 0, 0}, {10, 10, 0, 0}, {30, 10, 10, 0}, {40, 0, 10, 5}};
  f.camera_target = {{0, 0, 0, 1}, {20, 1, 1, 1}, {40, 2, 0, 1}};
  f.scene.camera_position_key_count = int32_t(f.camera_position.size());
  f.scene.camera_target_key_count = int32_t(f.camera_target.size());
  SetFixtureLights(f);
  f.Link();
}

// An unreadable file gives an empty vector; bytes are read one at a time until EOF.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* fp = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(fp)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(fp);
  }
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), fp);
  std::fclose(fp);
}

inline void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Copies the raw bytes of `value` at `offset` in host byte order; offset plus sizeof(T) must lie
// within `bytes`.
template <typename T>
void PutAt(std::vector<uint8_t>& bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}
