/*
 * Turns a SceneDef into the engine's _qry_ structures, writes them with _qry_save, and then writes
 * the settings lines as a text file beside them. Material copies each Mat field by field. Fill
 * copies each object's mesh into an ObjArrays and points the _qry_object at those arrays and at
 * the mesh's own faces or strip. Save keeps every such array, and the camera and light key
 * vectors, alive in locals until _qry_save returns. TexturesOf is separate: it lists every texture
 * file the scene needs.
 */
#include "scene_build.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

_qry_vector Q(V3 v) { return {v.x, v.y, v.z}; }

// Produces one keyvector per key, in track order, as frame then x, y, z. An empty track gives an
// empty vector.
std::vector<_qry_keyvector> Keys(const Track& t) {
  std::vector<_qry_keyvector> k;
  for (const Key& key : t) k.push_back({key.frame, key.p.x, key.p.y, key.p.z});
  return k;
}

_qry_material Material(const Mat& m) {
  _qry_material r{};
  r.name = Text(m.name);
  r.texturename = Text(m.texture);
  // Transparency is the complement of alpha, while constantalpha keeps alpha itself. Alpha 1 gives
  // transparency 0; alpha 0.25 gives 0.75.
  r.transparency = 1 - m.alpha;
  r.utile = m.utile;
  r.vtile = m.vtile;
  r.datatype = 24;
  r.textured = m.textured;
  r.ambient = Q(m.ambient);
  r.diffuse = Q(m.diffuse);
  r.specular = Q(m.specular);
  r.shine = m.shine;
  r.envmaptexture = Text(m.envmap);
  r.envmap = m.env;
  r.magtype = m.magtype;
  r.receivelight = m.lit;
  r.alphatest = m.alphatest;
  r.depthtest = uint8_t(m.depthtest);
  r.blend = uint8_t(m.blend);
  r.texturewrap = uint8_t(m.wrap);
  r.constantalpha = m.alpha;
  r.flaresize = m.flaresize;
  return r;
}

// The arrays one object points at, kept alive until the writer has run.
struct ObjArrays {
  std::vector<_qry_vector> pos, normal, colour;
  std::vector<_qry_texcoord> uv;
  std::vector<_qry_keyvector> keys;
};

// Resets o, then points it into both a and d.mesh. Neither may be moved, resized or destroyed
// before the writer runs.
void Fill(_qry_object& o, const Obj& d, ObjArrays& a) {
  o = _qry_object{};
  const Mesh& m = d.mesh;
  // Only strip mode is limited: more than 65535 vertices ends the program with status 1. Indexed
  // faces have no such check here.
  if (m.pos.size() > 65535 && m.strip_mode) {
    std::fprintf(stderr, "object %s: a strip takes at most 65535 vertices\n", d.name.c_str());
    std::exit(1);
  }
  for (V3 p : m.pos) a.pos.push_back(Q(p));
  for (V3 n : m.normal) a.normal.push_back(Q(n));
  for (V3 c : m.colour) a.colour.push_back(Q(c));
  // uv is flat u,v pairs, so an odd trailing value is dropped. Five floats give two texcoords.
  for (size_t i = 0; i + 1 < m.uv.size(); i += 2) a.uv.push_back({m.uv[i], m.uv[i + 1]});
  a.keys = Keys(d.track);
  o.rendermode = m.strip_mode ? 1 : 0;
  o.has_normals = !a.normal.empty();
  o.has_texcoords = !a.uv.empty();
  o.has_colors = !a.colour.empty();
  o.visible = d.visible;
  o.name = Text(d.name);
  o.vertex_count = int32_t(a.pos.size());
  // faces holds three indices per triangle, so 9 indices give 3 faces. A strip reports zero faces
  // and gives its length in strip_index_count instead.
  o.face_count = m.strip_mode ? 0 : int32_t(m.faces.size() / 3);
  o.material = d.material;
  o.position_key_count = int32_t(a.keys.size());
  o.strip_index_count = m.strip_mode ? int32_t(m.strip.size()) : 0;
  o.backfacecull = d.cull;
  o.passno = d.pass;
  // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix. With the rest zeroed by the reset
  // above, this gives the identity.
  for (int i = 0; i < 4; ++i) o.matrix[i * 5] = 1;
  o.center = Q(d.centre);
  // Each array pointer is null exactly when its data is absent, matching the has_ flags and the
  // render mode.
  o.strip_indices = m.strip_mode ? m.strip.data() : nullptr;
  o.faces = m.strip_mode ? nullptr : m.faces.data();
  o.vertices = a.pos.data();
  o.colors = o.has_colors ? a.colour.data() : nullptr;
  o.texcoords = o.has_texcoords ? a.uv.data() : nullptr;
  o.normals = o.has_normals ? a.normal.data() : nullptr;
  o.position_keys = a.keys.empty() ? nullptr : a.keys.data();
  _qry_particleblock& p = o.particle;
  const Emitter& e = d.emitter;
  // The particle block is filled even when the object does not emit; only particleenabled tells
  // the two cases apart.
  p.particleenabled = d.emits;
  p.deltavector = Q(e.velocity);
  p.deltavectorspread = Q(e.velocity_spread);
  p.color = Q(e.colour);
  p.colorspread = Q(e.colour_spread);
  p.colorattrib = uint8_t(e.attrib);
  p.power = e.power;
  p.deltapower = e.deltapower;
  p.newparticle = e.count;
  p.particletexture = Text(e.texture);
  p.size = e.size;
}

}  // namespace

// The std::set removes duplicates and returns the names sorted. Texture names count only when
// textured and not "_framebuffer_.jpg". An environment map counts only with env set, and a
// particle texture only with emits set.
std::vector<std::string> TexturesOf(const SceneDef& s) {
  std::set<std::string> names;
  for (const Mat& m : s.materials) {
    if (m.textured && m.texture != "_framebuffer_.jpg") names.insert(m.texture);
    if (m.env) names.insert(m.envmap);
  }
  for (const Obj& o : s.objects)
    if (o.emits) names.insert(o.emitter.texture);
  return {names.begin(), names.end()};
}

void Save(const SceneDef& s, const std::string& dir) {
  std::vector<_qry_material> materials;
  for (const Mat& m : s.materials) materials.push_back(Material(m));
  // Both vectors are sized once and never grown, so the pointers Fill stores into arrays[i] stay
  // valid.
  std::vector<_qry_object> objects(s.objects.size());
  std::vector<ObjArrays> arrays(s.objects.size());
  for (size_t i = 0; i < s.objects.size(); ++i) Fill(objects[i], s.objects[i], arrays[i]);
  std::vector<_qry_keyvector> camera = Keys(s.camera), target = Keys(s.target);
  std::vector<_qry_keyvector> light_keys[8];

  _qry_scene scene{};
  scene.name = Text(s.name);
  scene.material_count = int32_t(materials.size());
  scene.materials = materials.data();
  scene.object_count = int32_t(objects.size());
  scene.objects = objects.data();
  scene.camerafov = s.fov;
  scene.cameranear = s.znear;
  scene.camerafar = s.zfar;
  scene.camera_position_key_count = int32_t(camera.size());
  scene.camera_target_key_count = int32_t(target.size());
  scene.camera_position_keys = camera.data();
  scene.camera_target_keys = target.data();
  // All eight lights are written, disabled ones included. An unnamed light at index 3 is written
  // as "light3".
  for (int i = 0; i < 8; ++i) {
    const Light& l = s.lights[i];
    _qry_light& r = scene.lights[i];
    light_keys[i] = Keys(l.track);
    r.name = Text(l.name.empty() ? "light" + std::to_string(i) : l.name);
    r.pos = Q(l.pos);
    r.position_key_count = int32_t(light_keys[i].size());
    r.position_keys = light_keys[i].empty() ? nullptr : light_keys[i].data();
    r.ambient = Q(l.ambient);
    r.diffuse = Q(l.diffuse);
    r.specular = Q(l.specular);
    r.enabled = l.enabled;
  }
  // The .qry file is written before the .cfg. A failure to open or to close the .cfg ends the
  // program with status 1; fclose flushes, so a failed write can surface there.
  _qry_save(scene, Text(dir + "/" + s.name + ".qry"));

  std::string path = dir + "/" + s.name + ".cfg";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  for (const std::string& line : s.cfg) std::fprintf(f, "%s\n", line.c_str());
  if (std::fclose(f)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}
