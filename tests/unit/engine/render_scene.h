/*
 * Builds small scenes in memory for the renderer tests, and turns GL constant names in expected
 * call strings into their numeric values. RenderScene owns the materials, the objects and one
 * RenderMesh per object. AddMaterial, AddObject and AddSquare append records; each returns the new
 * record's index. Link then points the _qry_scene and each object's pointer fields at those
 * vectors, sets the fixed camera parameters, runs the spline set-up and computes max_pass. Link
 * must run after the last Add or edit, because a later push_back can move the vectors' storage.
 */
#pragma once
// Small scenes built in memory for the renderer, flare and particle tests, and a way to write
// expected GL calls with the constants' names ("glEnable(GL_DEPTH_TEST)").

#include <cctype>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "gltypes.h"
#include "quarry.h"
#include "spline_qry.h"

// One object's arrays; a deque keeps them in place while more objects are added.
struct RenderMesh {
  std::vector<_qry_vector> vertices;
  std::vector<_qry_vector> normals;
  std::vector<_qry_texcoord> texcoords;
  std::vector<_qry_vector> colors;
  std::vector<uint32_t> faces;
  std::vector<uint16_t> strip;
  std::vector<_qry_keyvector> keys;
};

struct RenderScene {
  std::vector<_qry_material> materials;
  std::vector<_qry_object> objects;
  // meshes[i] belongs to objects[i]; Link pairs them by index, so both must always be appended
  // together.
  std::deque<RenderMesh> meshes;
  std::vector<_qry_keyvector> camera_position{{0, 0, 0, 10}, {100, 0, 0, 10}};
  std::vector<_qry_keyvector> camera_target{{0, 0, 0, 0}, {100, 0, 0, 0}};
  // One key track for each of the eight scene.lights entries; Link points light i at track i, even
  // when the track is empty.
  std::vector<_qry_keyvector> light_keys[8];
  // Held here so that the ease pointers handed to the scene stay valid as long as this RenderScene
  // lives.
  std::vector<_qry_vector> position_ease, target_ease;
  // Value-initialised, so every field that Link does not set starts at zero.
  _qry_scene scene{};

  // A plain material: untextured, unlit, no blending or alpha test, writing depth, not a flare.
  int AddMaterial(_qry_vector ambient) {
    _qry_material m{};
    // Named from the current count ("m0", "m1", …), so names are unique within one scene.
    m.name = Text("m" + std::to_string(materials.size()));
    m.utile = 1;
    m.vtile = 1;
    m.ambient = ambient;
    m.diffuse = {0.5f, 0.5f, 0.5f};
    m.specular = {0.25f, 0.25f, 0.25f};
    m.shine = 8;
    m.constantalpha = 1;
    m.flaresize = -1;
    materials.push_back(m);
    // The returned index is what AddObject takes as its material argument.
    return static_cast<int>(materials.size()) - 1;
  }

  // A visible pass-0 object of triangles from the given vertices (three per triangle).
  int AddObject(int material, std::vector<_qry_vector> vertices) {
    _qry_object o{};
    o.name = Text("o" + std::to_string(objects.size()));
    o.visible = 1;
    o.material = material;
    RenderMesh mesh;
    mesh.vertices = std::move(vertices);
    // Each vertex gets its own face index and strip index, so both lists run 0..n-1. Normals point
    // along +Z, texture coordinates sit at the texture's centre, and vertex colours are white.
    for (uint32_t i = 0; i < mesh.vertices.size(); ++i) {
      mesh.faces.push_back(i);
      mesh.strip.push_back(static_cast<uint16_t>(i));
      mesh.normals.push_back({0, 0, 1});
      mesh.texcoords.push_back({0.5f, 0.5f});
      mesh.colors.push_back({1, 1, 1});
    }
    // Integer division drops leftovers: 6 vertices give 2 faces, and 7 vertices also give 2.
    o.face_count = static_cast<int32_t>(mesh.vertices.size() / 3);
    o.vertex_count = static_cast<int32_t>(mesh.vertices.size());
    objects.push_back(o);
    // The array pointers are left unset here; Link fills them from this mesh.
    meshes.push_back(std::move(mesh));
    return static_cast<int>(objects.size()) - 1;
  }

  // A square of half size `half` in the plane z, facing +Z, as two triangles.
  int AddSquare(int material, float half, float z, float cx = 0, float cy = 0) {
    // Two triangles share the diagonal from (cx-half, cy-half) to (cx+half, cy+half), both wound
    // counter-clockwise as seen from +Z.
    return AddObject(material, {{cx - half, cy - half, z}, {cx + half, cy - half, z}, {cx + half, cy + half, z},
                                {cx - half, cy - half, z}, {cx + half, cy + half, z}, {cx - half, cy + half, z}});
  }

  // Points the records at the arrays; call after the last change of the vectors.
  _qry_scene& Link() {
    // These are raw pointers into the vectors. Any push_back after this call can reallocate the
    // vectors, which is why Link must come after the last change.
    scene.material_count = static_cast<int32_t>(materials.size());
    scene.materials = materials.data();
    scene.object_count = static_cast<int32_t>(objects.size());
    scene.objects = objects.data();
    for (size_t i = 0; i < objects.size(); ++i) {
      _qry_object& o = objects[i];
      RenderMesh& m = meshes[i];
      o.vertices = m.vertices.data();
      o.normals = m.normals.data();
      o.texcoords = m.texcoords.data();
      o.colors = m.colors.data();
      o.faces = m.faces.data();
      o.strip_indices = m.strip.data();
      // A count a test set before Link is kept, so the test can draw fewer strip indices than
      // there are vertices; otherwise the count is one per vertex.
      if (o.strip_index_count == 0) o.strip_index_count = static_cast<int32_t>(m.strip.size());
      o.position_keys = m.keys.data();
      o.position_key_count = static_cast<int32_t>(m.keys.size());
    }
    // These are reset on every Link call, overriding any value set on scene beforehand.
    scene.camerafov = 0.9f;
    scene.cameranear = 1;
    scene.camerafar = 100;
    scene.camera_position_keys = camera_position.data();
    scene.camera_target_keys = camera_target.data();
    scene.camera_position_key_count = static_cast<int32_t>(camera_position.size());
    scene.camera_target_key_count = static_cast<int32_t>(camera_target.size());
    // Reallocated on every call, with one zero vector per camera key.
    position_ease.assign(camera_position.size(), {0, 0, 0});
    target_ease.assign(camera_target.size(), {0, 0, 0});
    scene.camera_position_ease = position_ease.data();
    scene.camera_target_ease = target_ease.data();
    // Skipped when either track is empty.
    if (!camera_position.empty() && !camera_target.empty()) spline_initialize(scene);
    for (int i = 0; i < 8; ++i) {
      scene.lights[i].position_keys = light_keys[i].data();
      scene.lights[i].position_key_count = static_cast<int32_t>(light_keys[i].size());
    }
    // Starting from 0 makes max_pass at least 0, even if every passno is negative.
    int32_t max_pass = 0;
    for (const _qry_object& o : objects) max_pass = o.passno > max_pass ? o.passno : max_pass;
    scene.max_pass = max_pass;
    return scene;
  }
};

// The GL constants the engine passes, by name, for readable expectations.
inline const std::map<std::string, long>& GLNames() {
  // A function-local static, built once on the first call and shared by all later calls.
  static const std::map<std::string, long> names = {
      {"GL_TRUE", GL_TRUE}, {"GL_FALSE", GL_FALSE},
      {"GL_DEPTH_TEST", GL_DEPTH_TEST}, {"GL_BLEND", GL_BLEND}, {"GL_ALPHA_TEST", GL_ALPHA_TEST},
      {"GL_CULL_FACE", GL_CULL_FACE}, {"GL_BACK", GL_BACK}, {"GL_LIGHTING", GL_LIGHTING},
      {"GL_TEXTURE_2D", GL_TEXTURE_2D}, {"GL_TEXTURE", GL_TEXTURE}, {"GL_PROJECTION", GL_PROJECTION},
      {"GL_MODELVIEW", GL_MODELVIEW}, {"GL_GREATER", GL_GREATER}, {"GL_EQUAL", GL_EQUAL},
      {"GL_LEQUAL", GL_LEQUAL}, {"GL_ONE", GL_ONE}, {"GL_SRC_ALPHA", GL_SRC_ALPHA},
      {"GL_ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA}, {"GL_SRC_COLOR", GL_SRC_COLOR},
      {"GL_ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR}, {"GL_TEXTURE_WRAP_S", GL_TEXTURE_WRAP_S},
      {"GL_TEXTURE_WRAP_T", GL_TEXTURE_WRAP_T}, {"GL_CLAMP", GL_CLAMP}, {"GL_REPEAT", GL_REPEAT},
      {"GL_FRONT_AND_BACK", GL_FRONT_AND_BACK}, {"GL_AMBIENT", GL_AMBIENT}, {"GL_DIFFUSE", GL_DIFFUSE},
      {"GL_SPECULAR", GL_SPECULAR}, {"GL_POSITION", GL_POSITION}, {"GL_SPOT_CUTOFF", GL_SPOT_CUTOFF},
      {"GL_SHININESS", GL_SHININESS}, {"GL_SMOOTH", GL_SMOOTH}, {"GL_VERTEX_ARRAY", GL_VERTEX_ARRAY},
      {"GL_NORMAL_ARRAY", GL_NORMAL_ARRAY}, {"GL_TEXTURE_COORD_ARRAY", GL_TEXTURE_COORD_ARRAY},
      {"GL_COLOR_ARRAY", GL_COLOR_ARRAY}, {"GL_FLOAT", GL_FLOAT}, {"GL_TRIANGLES", GL_TRIANGLES},
      {"GL_TRIANGLE_STRIP", GL_TRIANGLE_STRIP}, {"GL_UNSIGNED_INT", GL_UNSIGNED_INT},
      {"GL_UNSIGNED_SHORT", GL_UNSIGNED_SHORT}, {"GL_TEXTURE_GEN_S", GL_TEXTURE_GEN_S},
      {"GL_TEXTURE_GEN_T", GL_TEXTURE_GEN_T}, {"GL_S", GL_S}, {"GL_T", GL_T},
      {"GL_TEXTURE_GEN_MODE", GL_TEXTURE_GEN_MODE}, {"GL_SPHERE_MAP", GL_SPHERE_MAP},
      {"GL_COLOR_BUFFER_BIT", GL_COLOR_BUFFER_BIT}, {"GL_DEPTH_BUFFER_BIT", GL_DEPTH_BUFFER_BIT},
      {"GL_LIGHT0", GL_LIGHT0}, {"GL_LIGHT1", GL_LIGHT1}, {"GL_LIGHT2", GL_LIGHT2}, {"GL_LIGHT3", GL_LIGHT3},
      {"GL_LIGHT4", GL_LIGHT4}, {"GL_LIGHT5", GL_LIGHT5}, {"GL_LIGHT6", GL_LIGHT6}, {"GL_LIGHT7", GL_LIGHT7},
      {"GL_POINT_SMOOTH", GL_POINT_SMOOTH}, {"GL_POINTS", GL_POINTS}, {"GL_RGB", GL_RGB}, {"GL_RGBA", GL_RGBA},
      {"GL_CURRENT_RASTER_POSITION", GL_CURRENT_RASTER_POSITION},
      {"GL_CURRENT_RASTER_POSITION_VALID", GL_CURRENT_RASTER_POSITION_VALID},
      {"GL_TEXTURE_MIN_FILTER", GL_TEXTURE_MIN_FILTER}, {"GL_TEXTURE_MAG_FILTER", GL_TEXTURE_MAG_FILTER},
      {"GL_LINEAR", GL_LINEAR}, {"GL_UNSIGNED_BYTE", GL_UNSIGNED_BYTE},
  };
  return names;
}

// "glEnable(GL_DEPTH_TEST)" -> "glEnable(2929)"; names joined by "|" are or-ed.
inline std::string GLText(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 3, "GL_") != 0) {
      out += text[i++];
      continue;
    }
    long value = 0;
    while (text.compare(i, 3, "GL_") == 0) {
      size_t end = i;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
      const std::string name = text.substr(i, end - i);
      auto it = GLNames().find(name);
      value |= it == GLNames().end() ? -1000000 : it->second;  // an unknown name fails the comparison
      i = end;
      // A '|' right after a name is consumed so the next name joins the same value. If no "GL_"
      // follows it, the '|' is dropped: "GL_ONE|x" yields "1x".
      if (i < text.size() && text[i] == '|') ++i;
    }
    out += std::to_string(value);
  }
  return out;
}

// Converts each expected string through GLText, keeping their order.
inline std::vector<std::string> GLTexts(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts) out.push_back(GLText(t));
  return out;
}
