// Scene records and lifecycle: unit variables, textures of a scene, freeing, name searches.

#include "quarry.h"

#include "kstmem.h"
#include "txman.h"

// Holds the engine's shared state: the camera QrySceneCamera last placed, global scale, the flare
// probe's point size, counters, the frame-buffer texture and ambient and move values, with
// quarry_unit_init giving their defaults. Per scene, textures are loaded through txman under the
// same conditions they are released, so the shared frame-buffer texture is neither loaded nor
// unloaded by a scene. Objects are looked up by name for visibility changes and index queries.
_qry_vector CamPosition;
_qry_vector CamTarget;
float _qry_gscale;
int32_t _qry_flare_internal;
int32_t _qry_rendered_face;
int32_t _qry_rendered_particle;
int32_t _qry_fbsize;
txman_handle _qry_frame_buffer_texture;
float _qry_ambient_r, _qry_ambient_g, _qry_ambient_b;
float _qry_move_x, _qry_move_y, _qry_move_z;

namespace {

float _qry_iambient_r, _qry_iambient_g, _qry_iambient_b;  // set by _qry_iambient, read by nothing

// A material whose texture name equals this borrows the frame-buffer texture.
const Text framebuffer_name("_framebuffer_.jpg");

Text TexturePath(const Text& directory, const Text& file) { return directory + "/" + file.view(); }

}  // namespace

void quarry_unit_init() {
  CamPosition = {0, 0, 0};
  CamTarget = {0, 0, 0};
  _qry_gscale = 1.0f;
  _qry_flare_internal = 5;
  _qry_rendered_face = 0;
  _qry_rendered_particle = 0;
  _qry_fbsize = 0;
  _qry_frame_buffer_texture = 0;
  _qry_ambient_r = _qry_ambient_g = _qry_ambient_b = 1.0f;
  _qry_iambient_r = _qry_iambient_g = _qry_iambient_b = 1.0f;
  _qry_move_x = _qry_move_y = _qry_move_z = 0;
}

void _qry_loadtextures(_qry_scene& scene, const Text& directory) {
  for (int32_t i = 0; i < scene.material_count; i++) {
    _qry_material& m = scene.materials[i];
    if (m.textured) {
      if (m.texturename == framebuffer_name) {
        // No datatype is read here; the handle is only nonzero once _qry_initframebuffer has run.
        m.texture_id = _qry_frame_buffer_texture;
      } else {
        m.texture_id = txman_load(TexturePath(directory, m.texturename), m.magtype);
        m.datatype = uint8_t(txman_datatype(m.texture_id));
      }
    }
    if (m.envmap) m.envmap_texture_id = txman_load(TexturePath(directory, m.envmaptexture), filter_linear_mipmap);
  }
  for (int32_t i = 0; i < scene.object_count; i++) {
    _qry_particleblock& p = scene.objects[i].particle;
    if (p.particleenabled)
      p.particle_texture_id = txman_load(TexturePath(directory, p.particletexture), filter_linear_mipmap);
  }
}

void _qry_releasetextures(_qry_scene& scene) {
  for (int32_t i = 0; i < scene.material_count; i++) {
    const _qry_material& m = scene.materials[i];
    // Mirrors the load condition, so the shared frame-buffer texture outlives every scene.
    if (m.textured && m.texture_id != _qry_frame_buffer_texture) txman_unload(m.texture_id);
    if (m.envmap) txman_unload(m.envmap_texture_id);
  }
  for (int32_t i = 0; i < scene.object_count; i++) {
    const _qry_particleblock& p = scene.objects[i].particle;
    if (p.particleenabled) txman_unload(p.particle_texture_id);
  }
}

void _qry_free(_qry_scene& scene) {
  mem_free(scene.objects);
  // Ease arrays are freed only when both camera tracks hold keys; textures go through
  // _qry_releasetextures and particles through _qry_freeparticles.
  if (scene.camera_position_key_count > 0 && scene.camera_target_key_count > 0) {
    mem_free(scene.camera_position_ease);
    mem_free(scene.camera_target_ease);
  }
  mem_free(scene.file_buffer);
}

namespace {

void SetVisible(_qry_scene& scene, const Text& name, qry_bool visible) {
  for (int32_t i = 0; i < scene.object_count; i++)
    if (scene.objects[i].name == name) scene.objects[i].visible = visible;
}

}  // namespace

void _qry_enable(_qry_scene& scene, const Text& name) { SetVisible(scene, name, 1); }
void _qry_disable(_qry_scene& scene, const Text& name) { SetVisible(scene, name, 0); }

int32_t _qry_indexbyname(_qry_scene& scene, const Text& name) {
  // 65535 when no name matches; with duplicates the last wins, so matches at 2 and 5 give 5.
  int32_t found = 65535;
  for (int32_t i = 0; i < scene.object_count; i++)
    if (scene.objects[i].name == name) found = i;
  return found;
}

void _qry_ambient(float r, float g, float b) {
  _qry_ambient_r = r;
  _qry_ambient_g = g;
  _qry_ambient_b = b;
}

void _qry_iambient(float r, float g, float b) {
  _qry_iambient_r = r;
  _qry_iambient_g = g;
  _qry_iambient_b = b;
}

void _qry_move(float x, float y, float z) {
  _qry_move_x = x;
  _qry_move_y = y;
  _qry_move_z = z;
}

void _qry_dump(_qry_scene) {}
