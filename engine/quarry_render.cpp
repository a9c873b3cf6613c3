// The scene renderer: camera, eight lights, the pass loop with each material's state, the
// environment-map pass, the mirror rendering and the frame-buffer texture.

#include <array>
#include <cstring>

#include "gl.h"
#include "glu.h"
#include "kstmem.h"
#include "kstutils.h"
#include "quarry.h"
#include "spline_qry.h"
#include "wm.h"

namespace {

// Each frame follows one path: QrySceneCamera builds the projection from the scene's field of
// view, the fixed aspect and _qry_gscale, samples the camera tracks into CamPosition and CamTarget
// and sets the look-at; SetLights then places the eight lights in that world space; PassLoop walks
// pass numbers upward and gives each visible object its material's alpha, blend and depth state
// before _qry_renderobject draws it. _qry_renderobject translates by the object's track, applies
// material state and client arrays, draws through QryDrawMesh and may add an environment-map pass.
// The set-camera and mirror paths instead put the whole camera into the projection matrix. All of
// this shares OpenGL's global state, so each step inherits what the previous one left.
constexpr double kAspect = 1.3333333333333333;  // every scene is framed 4:3, whatever the window
// The two messages differ only in the prefix's capitals; the animated render uses this one, the
// set-camera and mirror paths the next.
constexpr char kRenderMessage[] =
    "QUARRY: Scene not renderable without camera animation target and position track";
constexpr char kCameraMessage[] =
    "Quarry: Scene not renderable without camera animation target and position track";

// A w of 1 makes a GL_POSITION a positional light rather than a directional one, and gives colours
// full alpha.
std::array<GLfloat, 4> Rgb1(const _qry_vector& v) { return {v.x, v.y, v.z, 1.0f}; }

void SetCapability(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

void ApplyAlphaTest(const _qry_material& m) {
  // Zero turns the test off; any other value keeps only fragments with alpha strictly greater, so
  // with 0.5 a texel of alpha 0.5 is dropped.
  const float reference = m.alphatest;
  if (reference == 0.0f) {
    glDisable(GL_ALPHA_TEST);
    return;
  }
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, reference);
}

void Blend(GLenum source, GLenum destination) {
  glEnable(GL_BLEND);
  glBlendFunc(source, destination);
}

// A value without a name makes no call: blending stays as the previous object left it.
void ApplyBlendMode(_qry_blendmode mode) {
  switch (mode) {
    case blend_off: glDisable(GL_BLEND); break;
    case blend_add: Blend(GL_ONE, GL_ONE); break;
    case blend_alpha: Blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    case blend_inverse_alpha: Blend(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA); break;
    case blend_color: Blend(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR); break;
    default: break;
  }
}

void Depth(GLboolean write, bool test) {
  glDepthMask(write);
  SetCapability(GL_DEPTH_TEST, test);
}

// A value without a name makes no call: the depth state stays as it was.
void ApplyDepthMode(_qry_depthmode mode) {
  switch (mode) {
    case depth_test_write: Depth(GL_TRUE, true); break;
    case depth_test_nowrite: Depth(GL_FALSE, true); break;
    case depth_notest_write: Depth(GL_TRUE, false); break;
    case depth_notest_nowrite: Depth(GL_FALSE, false); break;
    default: break;
  }
}

// Only wrap_clamp clamps; every other value repeats.
void ApplyWrapMode(_qry_wrapmode mode) {
  const GLint wrap = mode == wrap_clamp ? GL_CLAMP : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void ScenePerspective(const _qry_scene& scene) {
  // camerafov is taken in radians and turned into the degrees gluPerspective expects: a fov of kPi
  // / 4 gives 45.
  gluPerspective(static_cast<double>(scene.camerafov) * 180.0 / kPi, kAspect, scene.cameranear, scene.camerafar);
}

void LookAt(const _qry_vector& eye, const _qry_vector& centre) {
  // The up vector is +Z, so the scene's Z axis points up on screen.
  gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0.0, 0.0, 1.0);
}

// Positions given right after the camera set-up are world coordinates.
void SetLights(_qry_scene& scene, float frame) {
  // All eight GL lights are touched on every call, so a light a previous scene enabled is switched
  // off when this scene's slot is disabled.
  for (int32_t i = 0; i < 8; ++i) {
    const _qry_light& light = scene.lights[i];
    const GLenum id = GL_LIGHT0 + static_cast<GLenum>(i);
    if (!light.enabled) {
      glDisable(id);
      continue;
    }
    glEnable(id);
    glLightfv(id, GL_AMBIENT, Rgb1(light.ambient).data());
    glLightfv(id, GL_DIFFUSE, Rgb1(light.diffuse).data());
    glLightfv(id, GL_SPECULAR, Rgb1(light.specular).data());
    // 180 is the cutoff that gives no spot cone, so each enabled light shines in every direction.
    glLightf(id, GL_SPOT_CUTOFF, 180.0f);
    _qry_vector position = light.pos;
    // The track's value replaces pos outright, unlike QryAnchor, which adds the track to the
    // object's centre.
    if (light.position_key_count > 0) spline_light_pos(position, scene, i, frame);
    glLightfv(id, GL_POSITION, Rgb1(position).data());
  }
}

void PassLoop(_qry_scene& scene, float frame) {
  // Blend off and depth writes on give the first object a known state even when its material's
  // modes are unnamed and make no call.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  const int64_t max_pass = scene.max_pass;
  // Objects whose passno is negative or above max_pass are never drawn here; a negative max_pass
  // draws nothing.
  for (int64_t pass = 0; pass <= max_pass; ++pass) {
    for (int32_t i = 0; i < scene.object_count; ++i) {
      const _qry_object& o = scene.objects[i];
      if (!o.visible || o.passno != pass) continue;
      const _qry_material* m = QryMaterialOf(scene, o);
      if (!m) continue;
      ApplyAlphaTest(*m);
      ApplyBlendMode(m->blend);
      ApplyDepthMode(m->depthtest);
      _qry_renderobject(scene, i, frame);
    }
  }
  // Alpha test off and depth writes on leave a known state for the flare and particle code that
  // runs afterwards.
  glDisable(GL_ALPHA_TEST);
  glDepthMask(GL_TRUE);
}

// Strides 12 and 8 mean tightly packed three-float and two-float records; _qry_renderobject
// disables these arrays again after drawing.
void BindArrays(const _qry_object& o, bool with_texcoords) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 12, o.vertices);
  if (o.has_normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 12, o.normals);
  }
  if (with_texcoords) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 8, o.texcoords);
  }
  if (o.has_colors) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 12, o.colors);
  }
}

void MaterialState(const _qry_object& o, const _qry_material& m) {
  if (o.backfacecull) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }
  SetCapability(GL_LIGHTING, m.receivelight);
  if (m.textured) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m.texture_id));
    ApplyWrapMode(m.texturewrap);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, Rgb1(m.ambient).data());
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, Rgb1(m.diffuse).data());
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, Rgb1(m.specular).data());
  glShadeModel(GL_SMOOTH);
  glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, m.shine);
  // This leaves the current matrix at GL_TEXTURE; _qry_renderobject switches back to modelview
  // before its pop, which would otherwise hit the texture stack.
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  // Texture coordinates are scaled per axis with v mirrored: with utile 2 and vtile 1, (0.5, 0.5)
  // becomes (1.0, -0.5).
  glScalef(m.utile, -m.vtile, 1.0f);
}

// Adds the sphere map onto exactly the pixels the first pass left at equal depth.
void EnvironmentPass(const _qry_object& o, const _qry_material& m) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m.envmap_texture_id));
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  // GL_EQUAL lets only fragments at the depth just written pass; the reset to GL_LEQUAL below is
  // what later drawing expects.
  glDepthFunc(GL_EQUAL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 12, o.vertices);
  if (o.has_normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 12, o.normals);
  }
  // Coordinates come from sphere-map generation off the normals, still passed through the texture
  // matrix MaterialState set.
  QryDrawMesh(o);
  glDisableClientState(GL_VERTEX_ARRAY);
  if (o.has_normals) glDisableClientState(GL_NORMAL_ARRAY);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_BLEND);
}

// Draws regardless of visible flag and pass number, and applies no material blend, depth or alpha
// modes.
void RenderAllBut(_qry_scene& scene, int32_t skipped, float frame) {
  for (int32_t i = 0; i < scene.object_count; ++i)
    if (i != skipped) _qry_renderobject(scene, i, frame);
}

// The camera in the projection matrix, the modelview matrix left at identity.
void CameraInProjection(const _qry_scene& scene, const _qry_vector& position, const _qry_vector& target) {
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  ScenePerspective(scene);
  // Eye-space distances shrink 100000 times, so 100000 scene units reach the depth range as one
  // unit, unlike the _qry_gscale used by QrySceneCamera.
  glScalef(0.00001f, 0.00001f, 0.00001f);
  LookAt(position, target);
}

}  // namespace

const _qry_material* QryMaterialOf(const _qry_scene& scene, const _qry_object& object) {
  // Callers treat nullptr as "skip this object".
  if (object.material < 0 || object.material >= scene.material_count || !scene.materials) return nullptr;
  return &scene.materials[object.material];
}

void QryCameraCheck(const _qry_scene& scene, std::string_view message) {
  // Either track being empty is enough to show the message.
  if (scene.camera_position_key_count == 0 || scene.camera_target_key_count == 0) MsgBox(message);
}

void QrySceneCamera(_qry_scene& scene, float frame) {
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  ScenePerspective(scene);
  glScalef(_qry_gscale, _qry_gscale, _qry_gscale);
  // These globals are what QrySpriteFacingCamera reads, so sprites facing the camera must be built
  // after this call.
  spline_camvectors(CamPosition, CamTarget, scene, frame);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  LookAt(CamPosition, CamTarget);
}

// Only render_strip draws the strip; every other value draws the triangles.
void QryDrawMesh(const _qry_object& object) {
  if (object.rendermode == render_strip) {
    // Only the low 16 bits count: 65536 indices draw nothing, 65540 draw four.
    const GLsizei count = static_cast<GLsizei>(static_cast<uint32_t>(object.strip_index_count) & 0xFFFFu);
    glDrawElements(GL_TRIANGLE_STRIP, count, GL_UNSIGNED_SHORT, object.strip_indices);
    return;
  }
  // Three 32-bit indices per face, the count taken in 64 bits before narrowing.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * static_cast<int64_t>(object.face_count)), GL_UNSIGNED_INT,
                 object.faces);
}

// The object's centre plus its track offset: centre (1, 0, 0) and track value (0, 2, 0) give (1,
// 2, 0).
_qry_vector QryAnchor(_qry_scene& scene, int32_t index, float frame) {
  const _qry_object& o = scene.objects[index];
  _qry_vector anchor = o.center;
  if (o.position_key_count != 0) {
    _qry_vector moved{0, 0, 0};
    spline_linear_pos(moved, scene, index, frame);
    anchor = {anchor.x + moved.x, anchor.y + moved.y, anchor.z + moved.z};
  }
  return anchor;
}

void _qry_rendersceneanim(_qry_scene& scene, float frame) {
  QryCameraCheck(scene, kRenderMessage);
  QrySceneCamera(scene, frame);
  // Lights come after the look-at so their positions are transformed as world coordinates.
  SetLights(scene, frame);
  PassLoop(scene, frame);
}

void _qry_renderobject(_qry_scene& scene, int32_t index, float frame) {
  if (index < 0 || index > scene.object_count - 1) return;
  const _qry_object& o = scene.objects[index];
  // A material index outside the scene's materials is never read: such an object draws nothing.
  const _qry_material* material = QryMaterialOf(scene, o);
  if (!material) return;
  const _qry_material& m = *material;

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (o.position_key_count != 0) {
    _qry_vector p{0, 0, 0};
    spline_linear_pos(p, scene, index, frame);
    glTranslatef(p.x, p.y, p.z);
  }
  MaterialState(o, m);
  BindArrays(o, o.has_texcoords && m.textured);
  // The current colour carries the material's ambient and constantalpha for vertices without a
  // colour array.
  glColor4f(m.ambient.x, m.ambient.y, m.ambient.z, m.constantalpha);
  QryDrawMesh(o);
  glDisableClientState(GL_VERTEX_ARRAY);
  if (o.has_normals) glDisableClientState(GL_NORMAL_ARRAY);
  if (o.has_texcoords) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (o.has_colors) glDisableClientState(GL_COLOR_ARRAY);
  // Runs inside the pushed matrix, so it shares the object's translation, and after the arrays
  // above are disabled, since it binds its own.
  if (m.envmap) EnvironmentPass(o, m);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void _qry_clear() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  _qry_rendered_face = 0;
}

void _qry_scenesetcamanim(_qry_scene& scene, float frame) {
  // Unlike QrySceneCamera, this leaves CamPosition, CamTarget and _qry_gscale out of the matrices.
  QryCameraCheck(scene, kCameraMessage);
  _qry_vector position{0, 0, 0};
  _qry_vector target{0, 0, 0};
  spline_camvectors(position, target, scene, frame);  // CamPosition and CamTarget stay as they are
  CameraInProjection(scene, position, target);
}

void _qry_scenesetcam(_qry_scene& scene, _qry_vector position, _qry_vector target) {
  QryCameraCheck(scene, kCameraMessage);
  CameraInProjection(scene, position, target);
}

void _qry_rendersceneanim_mirror(_qry_scene scene, float frame, float sx, float sy, float sz, float ambient,
                                 int32_t mirror) {
  QryCameraCheck(scene, kCameraMessage);
  _qry_scenesetcamanim(scene, frame);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  // The per-axis scale is applied on top of the camera projection and stays for the rest of this
  // call.
  glScalef(sx, sy, sz);
  glMatrixMode(GL_MODELVIEW);
  // Everything but the mirror is first drawn with the global ambient set to the given grey, then
  // ambient returns to 1.
  _qry_ambient(ambient, ambient, ambient);
  RenderAllBut(scene, mirror, frame);
  _qry_ambient(1.0f, 1.0f, 1.0f);
  glMatrixMode(GL_PROJECTION);
  // Z is flipped on top of the earlier scale; the mirror object is then added with additive
  // blending, its track sampled at frame 0, and the rest drawn again under the flipped projection.
  glScalef(1.0f, 1.0f, -1.0f);
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  _qry_renderobject(scene, mirror, 0.0f);
  glDisable(GL_BLEND);
  RenderAllBut(scene, mirror, frame);
}

void _qry_initframebuffer() {
  // A window taller than 512 gives 512, else 256: height 600 gives 512, height 480 gives 256.
  _qry_fbsize = wmGetHeight() > 512 ? 512 : 256;
  uint8_t* block = nullptr;
  const int32_t bytes = _qry_fbsize * _qry_fbsize * 4;
  mem_get(block, bytes, " temporary texture data for framebuffer ");
  // Start from black rather than whatever the allocator's memory held.
  if (block) std::memset(block, 0, static_cast<size_t>(bytes));
  glEnable(GL_TEXTURE_2D);
  GLuint name = 0;
  glGenTextures(1, &name);
  _qry_frame_buffer_texture = static_cast<txman_handle>(name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Internal format 4 means four components; the square size matches what _qry_getframebuffer
  // copies.
  glTexImage2D(GL_TEXTURE_2D, 0, 4, _qry_fbsize, _qry_fbsize, 0, GL_RGBA, GL_UNSIGNED_BYTE, block);
  if (block) mem_free(block);
}

void _qry_getframebuffer() {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(_qry_frame_buffer_texture));
  // Copies the lower-left _qry_fbsize square of the read buffer; _qry_initframebuffer must run
  // first so the texture and size exist.
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, _qry_fbsize, _qry_fbsize, 0);
}
