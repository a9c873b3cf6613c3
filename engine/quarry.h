#pragma once
// The scene engine: one animated scene per _qry_scene record, loaded from a ".qry" scene file,
// adjusted by its ".cfg" settings file, given its textures, rendered, released and freed.
//
// A scene lives mostly inside its file: the whole file is read into file_buffer and the materials,
// the mesh arrays and every key track point into it. Those arrays start wherever the preceding
// bytes end, so every record that can lie in the buffer is packed (alignment 1): reading a field
// through such a pointer is always well-defined. Do not bind references or float* to fields of
// packed records (they would be misaligned); copy the value, or hand the base pointer to OpenGL.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text.h"
#include "txman.h"

// One byte: 0 false, any other value true. File bytes are used as they stand, so not C++ bool.
using qry_bool = uint8_t;

// The mode fields of materials and objects are single bytes as the scene file stores them, so
// every byte value can stand in them; the named values are the ones that switch something, and
// the renderer makes no call for any other (the wrap and render modes treat any other value as
// their second name).

// A material's blending, set before each of its objects.
using _qry_blendmode = uint8_t;
enum : _qry_blendmode {
  blend_off = 0,
  blend_add = 1,
  blend_alpha = 2,
  blend_inverse_alpha = 3,
  blend_color = 4,
};

// A material's depth test and depth writes, set after its blending.
using _qry_depthmode = uint8_t;
enum : _qry_depthmode {
  depth_test_write = 0,
  depth_test_nowrite = 1,
  depth_notest_write = 2,
  depth_notest_nowrite = 3,
};

// How a material's texture wraps: wrap_clamp, or wrap_repeat for every other value.
using _qry_wrapmode = uint8_t;
enum : _qry_wrapmode {
  wrap_repeat = 0,
  wrap_clamp = 1,
};

// What an object's draw call takes: render_strip, or render_triangles for every other value.
using _qry_rendermode = uint8_t;
enum : _qry_rendermode {
  render_triangles = 0,
  render_strip = 1,
};

// Bits of an emitter's colorattrib: how a particle's colour and size follow its life fraction.
using _qry_particleattrib = uint8_t;
enum : _qry_particleattrib {
  attrib_fade_out = 1,  // colour x life
  attrib_shrink = 2,    // half size x life
  attrib_fade_in = 4,   // colour x (1 - life)
  attrib_grow = 8,      // half size x (1 - life)
};

#pragma pack(push, 1)

struct _qry_vector {
  float x, y, z;
};

// One animation key: frame number, then the position.
struct _qry_keyvector {
  int32_t frame;
  float x, y, z;
};

// Object rotation key: read and written with the scene file, never applied.
struct _qry_rotationkey {
  int32_t frame;
  float x, y, z, w;
};

struct _qry_texcoord {
  float s, t;
};

// Stored byte for byte in the scene file and used where it lies in file_buffer.
struct _qry_material {
  Text name;
  Text texturename;  // relative to the texture directory, or "_framebuffer_.jpg"
  float transparency;
  int32_t texture_id;  // txman_handle; stale in the file
  float utile;
  float vtile;
  uint8_t datatype;  // bits per pixel of the texture; 24 after loading
  qry_bool textured;
  _qry_vector ambient;  // also the flat colour of the object
  _qry_vector diffuse;
  _qry_vector specular;
  int32_t shine;
  Text envmaptexture;
  qry_bool envmap;
  uint8_t spare1;
  int32_t envmap_texture_id;  // stale in the file
  int32_t magtype;            // txman_filter of the material texture
  qry_bool receivelight;
  uint8_t spare2;
  float alphatest;  // 0: no alpha test, else the GL_GREATER reference
  _qry_depthmode depthtest;
  _qry_blendmode blend;
  _qry_wrapmode texturewrap;
  uint8_t spare3;
  float constantalpha;
  float flaresize;  // above 0: objects of this material are lens flares of this half size
};

// The particle-emitter settings of an object, copied from the file as one block.
struct _qry_particleblock {
  qry_bool particleenabled;
  uint8_t spare1;
  _qry_vector deltavector;
  _qry_vector deltavectorspread;
  _qry_vector color;
  _qry_vector colorspread;
  _qry_particleattrib colorattrib;  // a set of bits
  uint8_t spare2;
  float power;
  float deltapower;
  int32_t newparticle;
  Text particletexture;
  int32_t particle_texture_id;  // stale in the file, set by _qry_loadtextures
  float size;
};

// The fixed part of an object as the scene file lays it out (not the order of _qry_object).
struct _qry_objectfile {
  Text name;
  int32_t vertex_count;
  int32_t face_count;
  int32_t material;
  int32_t position_key_count;
  int32_t rotation_key_count;
  int32_t scale_key_count;
  qry_bool has_texcoords;
  qry_bool has_colors;
  qry_bool has_normals;
  _qry_rendermode rendermode;
  int32_t strip_index_count;
  qry_bool visible;
  qry_bool backfacecull;
  int32_t passno;
  float matrix[16];
  _qry_vector center;
  _qry_particleblock particle;
};

// The fixed part of a light as the scene file lays it out; its keys follow it.
struct _qry_lightfile {
  Text name;
  qry_bool enabled;
  int32_t position_key_count;
  _qry_vector pos;
  _qry_vector ambient;
  _qry_vector diffuse;
  _qry_vector specular;
};

// The scene file's header from its first byte up to the materials.
struct _qry_fileheader {
  uint8_t version_a;
  uint8_t version_b;
  Text name;
  int32_t reserved;
  int32_t material_count;
  int32_t object_count;
  float camerafov;
  float cameranear;
  float camerafar;
  int32_t camera_position_key_count;
  int32_t camera_target_key_count;
};

#pragma pack(pop)

static_assert(sizeof(_qry_vector) == 12 && alignof(_qry_vector) == 1, "vector");
static_assert(sizeof(_qry_keyvector) == 16, "key vector");
static_assert(sizeof(_qry_rotationkey) == 20, "rotation key");
static_assert(sizeof(_qry_texcoord) == 8, "texture coordinate pair");
static_assert(sizeof(_qry_material) == 854, "material record");
static_assert(offsetof(_qry_material, texturename) == 256 && offsetof(_qry_material, transparency) == 512 &&
                  offsetof(_qry_material, texture_id) == 516 && offsetof(_qry_material, utile) == 520 &&
                  offsetof(_qry_material, vtile) == 524 && offsetof(_qry_material, datatype) == 528 &&
                  offsetof(_qry_material, textured) == 529 && offsetof(_qry_material, ambient) == 530 &&
                  offsetof(_qry_material, diffuse) == 542 && offsetof(_qry_material, specular) == 554 &&
                  offsetof(_qry_material, shine) == 566 && offsetof(_qry_material, envmaptexture) == 570 &&
                  offsetof(_qry_material, envmap) == 826 && offsetof(_qry_material, envmap_texture_id) == 828 &&
                  offsetof(_qry_material, magtype) == 832 && offsetof(_qry_material, receivelight) == 836 &&
                  offsetof(_qry_material, alphatest) == 838 && offsetof(_qry_material, depthtest) == 842 &&
                  offsetof(_qry_material, blend) == 843 && offsetof(_qry_material, texturewrap) == 844 &&
                  offsetof(_qry_material, constantalpha) == 846 && offsetof(_qry_material, flaresize) == 850,
              "material layout");
static_assert(sizeof(_qry_particleblock) == 328, "particle block");
static_assert(offsetof(_qry_particleblock, deltavector) == 2 &&
                  offsetof(_qry_particleblock, deltavectorspread) == 14 &&
                  offsetof(_qry_particleblock, color) == 26 && offsetof(_qry_particleblock, colorspread) == 38 &&
                  offsetof(_qry_particleblock, colorattrib) == 50 && offsetof(_qry_particleblock, power) == 52 &&
                  offsetof(_qry_particleblock, deltapower) == 56 &&
                  offsetof(_qry_particleblock, newparticle) == 60 &&
                  offsetof(_qry_particleblock, particletexture) == 64 &&
                  offsetof(_qry_particleblock, particle_texture_id) == 320 &&
                  offsetof(_qry_particleblock, size) == 324,
              "particle block layout");
static_assert(sizeof(_qry_objectfile) == 698, "object fixed part");
static_assert(offsetof(_qry_objectfile, vertex_count) == 256 && offsetof(_qry_objectfile, face_count) == 260 &&
                  offsetof(_qry_objectfile, material) == 264 &&
                  offsetof(_qry_objectfile, position_key_count) == 268 &&
                  offsetof(_qry_objectfile, rotation_key_count) == 272 &&
                  offsetof(_qry_objectfile, scale_key_count) == 276 &&
                  offsetof(_qry_objectfile, has_texcoords) == 280 && offsetof(_qry_objectfile, has_colors) == 281 &&
                  offsetof(_qry_objectfile, has_normals) == 282 && offsetof(_qry_objectfile, rendermode) == 283 &&
                  offsetof(_qry_objectfile, strip_index_count) == 284 &&
                  offsetof(_qry_objectfile, visible) == 288 && offsetof(_qry_objectfile, backfacecull) == 289 &&
                  offsetof(_qry_objectfile, passno) == 290 && offsetof(_qry_objectfile, matrix) == 294 &&
                  offsetof(_qry_objectfile, center) == 358 && offsetof(_qry_objectfile, particle) == 370,
              "object fixed part layout");
static_assert(sizeof(_qry_lightfile) == 309, "light fixed part");
static_assert(offsetof(_qry_lightfile, enabled) == 256 && offsetof(_qry_lightfile, position_key_count) == 257 &&
                  offsetof(_qry_lightfile, pos) == 261 && offsetof(_qry_lightfile, ambient) == 273 &&
                  offsetof(_qry_lightfile, diffuse) == 285 && offsetof(_qry_lightfile, specular) == 297,
              "light fixed part layout");
static_assert(sizeof(_qry_fileheader) == 290 && offsetof(_qry_fileheader, name) == 2 &&
                  offsetof(_qry_fileheader, reserved) == 258 && offsetof(_qry_fileheader, material_count) == 262 &&
                  offsetof(_qry_fileheader, object_count) == 266 && offsetof(_qry_fileheader, camerafov) == 270 &&
                  offsetof(_qry_fileheader, cameranear) == 274 && offsetof(_qry_fileheader, camerafar) == 278 &&
                  offsetof(_qry_fileheader, camera_position_key_count) == 282 &&
                  offsetof(_qry_fileheader, camera_target_key_count) == 286,
              "file header layout");

// An object of a scene, in memory. Array pointers point into file_buffer (unaligned: strip_indices
// and faces are read with memcpy on the CPU side); a pointer whose condition fails is unset.
struct _qry_object {
  _qry_rendermode rendermode;
  qry_bool has_normals;
  qry_bool has_texcoords;
  qry_bool has_colors;
  qry_bool visible;
  Text name;
  int32_t vertex_count;
  int32_t face_count;
  int32_t material;  // index into materials; within 0..material_count-1 once loaded
  int32_t position_key_count;
  int32_t rotation_key_count;
  int32_t scale_key_count;
  int32_t strip_index_count;
  qry_bool backfacecull;
  int32_t passno;
  float matrix[16];  // stored, never read
  _qry_vector center;  // origin of flare and emitter, added to the animated position
  const uint16_t* strip_indices;
  const uint32_t* faces;             // three per triangle
  const _qry_vector* vertices;
  const _qry_vector* colors;         // only when has_colors
  const _qry_texcoord* texcoords;    // only when has_texcoords
  const _qry_vector* normals;        // only when has_normals
  const _qry_keyvector* position_keys;    // only when position_key_count > 0
  const _qry_rotationkey* rotation_keys;  // only when rotation_key_count > 0; never applied
  const _qry_keyvector* scale_keys;       // only when scale_key_count > 0; never applied
  float flare_color[3];  // set by the flare probe or the caller, not by the reader
  _qry_particleblock particle;
};

struct _qry_light {
  Text name;
  _qry_vector pos;  // position when the light has no keys
  int32_t position_key_count;
  const _qry_keyvector* position_keys;  // only when position_key_count > 0
  _qry_vector ambient;
  _qry_vector diffuse;
  _qry_vector specular;
  qry_bool enabled;
};

// One particle of a scene's pool.
struct _qry_particle {
  qry_bool dead;
  _qry_vector pos;
  _qry_vector color;
  _qry_vector velocity;
  _qry_particleattrib colorattrib;  // the emitter's, at birth
  float power;
  float deltapower;
  int32_t object_index;
};

// The caller owns the record (all zero when empty); the engine fills and empties it.
struct _qry_scene {
  Text name;
  int32_t reserved;
  int32_t material_count;
  _qry_material* materials;  // inside file_buffer
  int32_t object_count;
  _qry_object* objects;      // own allocation
  int32_t max_pass;          // highest passno of all objects, at least 0
  float camerafov;           // vertical, radians
  float cameranear;
  float camerafar;
  int32_t camera_position_key_count;
  int32_t camera_target_key_count;
  const _qry_keyvector* camera_position_keys;  // inside file_buffer
  const _qry_keyvector* camera_target_keys;    // inside file_buffer
  _qry_vector* camera_position_ease;  // own allocation, only when both camera tracks have keys
  _qry_vector* camera_target_ease;
  _qry_light lights[8];
  uint8_t* file_buffer;
  int32_t file_size;
  _qry_particle* particles;
  int32_t particle_count;
};

// ---- unit variables
extern _qry_vector CamPosition;   // camera of the last render or flare probe
extern _qry_vector CamTarget;
extern float _qry_gscale;
extern int32_t _qry_flare_internal;
extern int32_t _qry_rendered_face;
extern int32_t _qry_rendered_particle;
extern int32_t _qry_fbsize;
extern txman_handle _qry_frame_buffer_texture;
extern float _qry_ambient_r, _qry_ambient_g, _qry_ambient_b;
extern float _qry_move_x, _qry_move_y, _qry_move_z;

void quarry_unit_init();

// ---- records and lifecycle
void _qry_loadtextures(_qry_scene& scene, const Text& directory);
void _qry_releasetextures(_qry_scene& scene);
void _qry_free(_qry_scene& scene);
void _qry_enable(_qry_scene& scene, const Text& name);
void _qry_disable(_qry_scene& scene, const Text& name);
int32_t _qry_indexbyname(_qry_scene& scene, const Text& name);  // 65535 when absent
void _qry_ambient(float r, float g, float b);
void _qry_iambient(float r, float g, float b);
void _qry_move(float x, float y, float z);
void _qry_dump(_qry_scene scene);

// ---- scene file
void _qry_load(_qry_scene& scene, const Text& file_name);
void _qry_save(_qry_scene& scene, const Text& file_name);

// ---- scene settings file
void _qry_loadcfg(_qry_scene& scene, const Text& file_name);
// The parts of a settings line and the lookups, as the reader cuts and resolves them.
Text Param1(const Text& line);
Text OName(const Text& line);
Text Param2(const Text& line);
Text Value(const Text& line);
Text Val1(const Text& value);
Text Val2(const Text& value);
Text Val3(const Text& value);
int32_t MatByIndex(const _qry_scene& scene, const Text& name);
int32_t ObjByIndex(const _qry_scene& scene, const Text& name);
int32_t LightByIndex(const _qry_scene& scene, const Text& name);
// Number conversions of settings values (malformed reads as 0; `ok` tells whether it converted).
float CfgReal(std::string_view value);
int32_t CfgInt(std::string_view value, bool* ok = nullptr);
uint32_t CfgUnsigned(std::string_view value);

// ---- renderer and frame-buffer texture
// Each entry point leaves the OpenGL state that the flares, the particles and the timeline's 2D
// layers rely on; nothing saves or restores state for the caller.
void _qry_rendersceneanim(_qry_scene& scene, float frame);
void _qry_renderobject(_qry_scene& scene, int32_t index, float frame);
void _qry_clear();
void _qry_scenesetcamanim(_qry_scene& scene, float frame);
void _qry_scenesetcam(_qry_scene& scene, _qry_vector position, _qry_vector target);
void _qry_rendersceneanim_mirror(_qry_scene scene, float frame, float sx, float sy, float sz, float ambient,
                                 int32_t mirror);
void _qry_initframebuffer();
void _qry_getframebuffer();

// ---- lens flares (drawn in the camera of the last render or probe)
void _qry_flaremap(_qry_scene& scene, float frame);
void _qry_renderobjectflaremap(_qry_scene& scene, int32_t index, float frame);
void _qry_renderflares(_qry_scene& scene, float frame);

// ---- particles (one step per _qry_renderparticles call)
void _qry_genparticles(_qry_scene& scene, int32_t count);
void _qry_freeparticles(_qry_scene& scene);
void _qry_renderparticles(_qry_scene& scene, float frame);

// ---- drawing helpers shared by the renderer, the flares and the particles
// The object's material, or nil when its index lies outside the scene's materials.
const _qry_material* QryMaterialOf(const _qry_scene& scene, const _qry_object& object);
// Fatal (through MsgBox) unless both camera tracks have keys.
void QryCameraCheck(const _qry_scene& scene, std::string_view message);
// Depth test, texture matrix, perspective, CamPosition/CamTarget of the frame, camera matrix.
void QrySceneCamera(_qry_scene& scene, float frame);
// The object's one glDrawElements, by its render mode.
void QryDrawMesh(const _qry_object& object);
// Where an object's flare or emitter sits: center plus the animated position.
_qry_vector QryAnchor(_qry_scene& scene, int32_t index, float frame);
// The right and up vectors of a camera-facing sprite; not valid when the view runs along Y.
struct QrySpriteBasis {
  bool valid;
  _qry_vector right;
  _qry_vector up;
};
QrySpriteBasis QrySpriteFacingCamera();
void QryDrawSprite(const QrySpriteBasis& basis, const _qry_vector& centre, float half_size);
