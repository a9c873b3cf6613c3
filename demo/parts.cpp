// The effect parts: each draws the whole picture of one frame from x, the milliseconds since the
// start of its window. They share one GL state with the scene engine and rely on what it leaves.

#include <cmath>

#include "demo.h"
#include "gl.h"
#include "wm.h"

float Tim1, Tim2, Tim3, Tim4, Tim5;

namespace {

// 16.7 as the 32-bit float the fourth part's time scale is taken as.
constexpr float kPart4Scale = 16.7f;

void Corner(float s, float t, float x, float y) {
  glTexCoord2f(s, t);
  glVertex3f(x, y, 0);
}

void AdditiveLayer() {
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
}

// Material 0 of the feedback scene tints the trail. A scene without materials adds no trail.
void FeedbackTint(float& r, float& g, float& b) {
  r = g = b = 0;
  if (Scene3.material_count < 1 || Scene3.materials == nullptr) return;
  const _qry_vector diffuse = Scene3.materials[0].diffuse;
  r = diffuse.x;
  g = diffuse.y;
  b = diffuse.z;
}

void FrameBufferViewport() { glViewport(0, 0, _qry_fbsize, _qry_fbsize); }
void WindowViewport() { glViewport(0, 0, wmGetWidth(), wmGetHeight()); }

// The particle scene's five engine calls of one pass: forwards at t and mirrored at 500 - t.
void ParticlePass(float t) {
  _qry_rendersceneanim(Scene1, t);
  _qry_renderparticles(Scene1, t);
  _qry_renderparticles(Scene1, 500 - t);
  _qry_renderflares(Scene1, t);
  _qry_renderflares(Scene1, 500 - t);
}

// The feedback scene drawn forwards and backwards into one depth buffer over the last copy.
void FeedbackPass(float t) {
  RenderPreFrame();
  _qry_rendersceneanim(Scene3, t);
  _qry_rendersceneanim(Scene3, 1000 - t);
}

// Parts 5 and 5B; without the image the pulsing layer shows whatever texture the engine bound last.
void RenderFeedbackPart(float x, bool with_image) {
  const float t = x / 85;
  _qry_clear();
  FrameBufferViewport();
  FeedbackPass(t);
  _qry_getframebuffer();

  WindowViewport();
  _qry_clear();
  FeedbackPass(t);

  const float a = static_cast<float>((std::sin(x / 1600.0) + 1) / 2);
  glColor4f(1, 1, 1, a);
  if (with_image) glBindTexture(GL_TEXTURE_2D, D2);
  IdentityProjectionModelview();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  QuadUp(-1, 1, -1, 1);
}

// Parts 4 and 7: probe the flare colours, wipe the probe, then scene, particles and flares.
void RenderProbedScene(_qry_scene& scene, float t) {
  _qry_clear();
  _qry_flaremap(scene, t);
  _qry_clear();
  _qry_rendersceneanim(scene, t);
  _qry_renderparticles(scene, t);
  _qry_renderflares(scene, t);
}

}  // namespace

void IdentityProjectionModelview() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void QuadDown(float left, float right, float bottom, float top) {
  glBegin(GL_QUADS);
  Corner(1, 0, right, top);
  Corner(1, 1, right, bottom);
  Corner(0, 1, left, bottom);
  Corner(0, 0, left, top);
  glEnd();
}

void QuadUp(float left, float right, float bottom, float top) {
  glBegin(GL_QUADS);
  Corner(1, 1, right, top);
  Corner(1, 0, right, bottom);
  Corner(0, 0, left, bottom);
  Corner(0, 1, left, top);
  glEnd();
}

void DrawLogo() {
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  QuadDown(-1, 1, -1, 1);
}

// The maker's logo with a spiral of additive echoes; the transforms accumulate on purpose.
void RenderPart1(float x) {
  const float t = x + 4000;
  glBindTexture(GL_TEXTURE_2D, KDLogo);
  IdentityProjectionModelview();
  _qry_clear();
  glColor3f(0.05f, 0.05f, 0.05f);
  DrawLogo();
  Tim5 = static_cast<float>(1 - std::sin(t / 15000.0));
  Tim3 = static_cast<float>(std::sin(t / 1000.0) * 0.04 * Tim5);
  Tim4 = static_cast<float>(std::cos(t / 1000.0) * 0.04 * Tim5);
  for (I = 1; I <= 19; ++I) {
    Tim2 = Tim5 + 0.05f;
    Tim1 = Tim5 * 0.04f + 1;
    glTranslatef(Tim3 * I / 20, Tim4 * I / 20, 0);
    glColor3f(Tim2, Tim2, Tim2);
    glScalef(Tim1, Tim1, Tim1);
    DrawLogo();
  }
}

void RenderPart2(float x) {
  _qry_clear();
  _qry_rendersceneanim(Scene, x / 8);
}

// The particle scene with a glow made of its own copy in the frame-buffer texture.
void RenderPart3(float x) {
  const float t = x / 32;
  _qry_clear();
  FrameBufferViewport();
  _qry_clear();
  ParticlePass(t);
  _qry_getframebuffer();

  WindowViewport();
  _qry_clear();
  ParticlePass(t);

  glColor3f(0.12f, 0.12f, 0.12f);
  glBindTexture(GL_TEXTURE_2D, _qry_frame_buffer_texture);
  IdentityProjectionModelview();
  AdditiveLayer();
  for (I = 1; I <= 8; ++I) {
    glScalef(1.02f, 1.02f, 1.02f);
    QuadUp(-1, 1, -1, 1);
  }
}

void RenderPart4(float x) { RenderProbedScene(Scene2, x / kPart4Scale); }

void RenderPreFrame() {
  float r, g, b;
  FeedbackTint(r, g, b);
  glColor3f(r, g, b);
  glBindTexture(GL_TEXTURE_2D, _qry_frame_buffer_texture);
  IdentityProjectionModelview();
  AdditiveLayer();
  QuadDown(-1, 1, -1, 1);
}

void RenderPart5(float x) { RenderFeedbackPart(x, false); }
void RenderPart5B(float x) { RenderFeedbackPart(x, true); }

// Flares before particles here, unlike parts 4 and 7.
void RenderPart6(float x) {
  const float t = (x + 9000) / 51;
  _qry_clear();
  _qry_flaremap(Scene4, t);
  _qry_clear();
  _qry_rendersceneanim(Scene4, t);
  _qry_renderflares(Scene4, t);
  _qry_renderparticles(Scene4, t);
}

void RenderPart7(float x) { RenderProbedScene(Scene5, x / 18); }
