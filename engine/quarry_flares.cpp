// Lens flares: the probe measures how much of each flare the camera sees, the sprites draw them.

#include <algorithm>
#include <cmath>

#include "gl.h"
#include "quarry.h"
#include "spline_qry.h"

namespace {

constexpr char kProbeMessage[] =
    "QUARRY: Scene not renderable without camera animation target and position track";

enum class FlareRole { flare, occluder, none };

// What the material's flaresize makes of an object; an object without a valid material is neither.
FlareRole RoleOf(const _qry_scene& scene, const _qry_object& o) {
  const _qry_material* m = QryMaterialOf(scene, o);
  if (!m) return FlareRole::none;
  const float size = m->flaresize;
  if (size > 0.0f) return FlareRole::flare;
  return size == 0.0f ? FlareRole::occluder : FlareRole::none;
}

void DrawProbePoint(_qry_scene& scene, int32_t index, float frame) {
  _qry_object& o = scene.objects[index];
  const _qry_vector ambient = QryMaterialOf(scene, o)->ambient;
  o.visible = 0;
  const _qry_vector p = QryAnchor(scene, index, frame);
  glEnable(GL_POINT_SMOOTH);
  glPointSize(static_cast<GLfloat>(_qry_flare_internal));
  glColor3f(ambient.x, ambient.y, ambient.z);
  glBegin(GL_POINTS);
  glVertex3f(p.x, p.y, p.z);
  glEnd();
}

// Window coordinates from OpenGL are finite and near the window once the raster position is
// valid; the clamp only keeps the conversion defined.
GLint WindowCoordinate(GLfloat v) {
  const float limit = 1 << 30;
  if (!(v > -limit)) return -(1 << 30);
  if (!(v < limit)) return 1 << 30;
  return static_cast<GLint>(v);
}

// The per-channel maximum of the 3 x 3 pixels around the flare's window position.
void ReadFlareColor(_qry_scene& scene, int32_t index, float frame) {
  _qry_object& o = scene.objects[index];
  const _qry_vector p = QryAnchor(scene, index, frame);
  glRasterPos3f(p.x, p.y, p.z);
  GLfloat raster[4] = {0, 0, 0, 0};
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
  // A flare outside the view volume has no window position: it shows nothing.
  GLfloat valid = 0;
  glGetFloatv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
  float color[3] = {0, 0, 0};
  if (valid != 0) {
    // Pixels past the window edge are left untouched by OpenGL, so they count as black.
    GLfloat block[27] = {};
    glReadPixels(WindowCoordinate(raster[0]) - 1, WindowCoordinate(raster[1]) - 1, 3, 3, GL_RGB, GL_FLOAT, block);
    for (int pixel = 0; pixel < 9; ++pixel)
      for (int channel = 0; channel < 3; ++channel) color[channel] = std::max(color[channel], block[pixel * 3 + channel]);
  }
  std::copy(color, color + 3, o.flare_color);
}

}  // namespace

QrySpriteBasis QrySpriteFacingCamera() {
  const double dx = static_cast<double>(CamPosition.x) - CamTarget.x;
  const double dy = static_cast<double>(CamPosition.y) - CamTarget.y;
  const double dz = static_cast<double>(CamPosition.z) - CamTarget.z;
  const double across = dx * dx + dz * dz;
  // Looking along the Y axis leaves no horizontal direction across the view: no sprite then.
  if (!(across > 0.0) || !std::isfinite(across)) return {false, {0, 0, 0}, {0, 0, 0}};
  const double right_length = std::sqrt(across);
  const double ux = -dx * dy, uy = across, uz = -dz * dy;
  const double up_length = std::sqrt(ux * ux + uy * uy + uz * uz);
  return {true,
          {static_cast<float>(-dz / right_length), 0.0f, static_cast<float>(dx / right_length)},
          {static_cast<float>(ux / up_length), static_cast<float>(uy / up_length), static_cast<float>(uz / up_length)}};
}

void QryDrawSprite(const QrySpriteBasis& basis, const _qry_vector& c, float s) {
  if (!basis.valid) return;
  const _qry_vector& r = basis.right;
  const _qry_vector& u = basis.up;
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(c.x - s * r.x, c.y - s * r.y, c.z - s * r.z);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(c.x - s * u.x, c.y - s * u.y, c.z - s * u.z);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(c.x + s * u.x, c.y + s * u.y, c.z + s * u.z);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(c.x + s * r.x, c.y + s * r.y, c.z + s * r.z);
  glEnd();
}

void _qry_flaremap(_qry_scene& scene, float frame) {
  QryCameraCheck(scene, kProbeMessage);
  QrySceneCamera(scene, frame);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDisable(GL_TEXTURE_2D);
  for (int32_t i = 0; i < scene.object_count; ++i)
    if (RoleOf(scene, scene.objects[i]) == FlareRole::flare) DrawProbePoint(scene, i, frame);
  // The flares were hidden just now, so they never occlude one another.
  for (int32_t i = 0; i < scene.object_count; ++i) {
    const _qry_object& o = scene.objects[i];
    if (o.visible && RoleOf(scene, o) == FlareRole::occluder) _qry_renderobjectflaremap(scene, i, frame);
  }
  for (int32_t i = 0; i < scene.object_count; ++i)
    if (RoleOf(scene, scene.objects[i]) == FlareRole::flare) ReadFlareColor(scene, i, frame);
  glDisable(GL_ALPHA_TEST);
  glDepthMask(GL_TRUE);
}

void _qry_renderobjectflaremap(_qry_scene& scene, int32_t index, float frame) {
  if (index < 0 || index > scene.object_count - 1) return;
  const _qry_object& o = scene.objects[index];
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (o.position_key_count != 0) {
    _qry_vector p{0, 0, 0};
    spline_linear_pos(p, scene, index, frame);
    glTranslatef(p.x, p.y, p.z);
  }
  if (o.backfacecull) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 12, o.vertices);
  glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
  QryDrawMesh(o);
  glDisableClientState(GL_VERTEX_ARRAY);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void _qry_renderflares(_qry_scene& scene, float frame) {
  glEnable(GL_TEXTURE_2D);
  glDepthMask(GL_FALSE);
  const QrySpriteBasis basis = QrySpriteFacingCamera();
  for (int32_t i = 0; i < scene.object_count; ++i) {
    const _qry_object& o = scene.objects[i];
    if (RoleOf(scene, o) != FlareRole::flare) continue;
    const _qry_material& m = *QryMaterialOf(scene, o);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m.texture_id));
    const float half_size = m.flaresize;
    const _qry_vector centre = QryAnchor(scene, i, frame);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(o.flare_color[0], o.flare_color[1], o.flare_color[2]);
    QryDrawSprite(basis, centre, half_size);
  }
  glDepthMask(GL_TRUE);
}
