// Everything the show needs, loaded in a fixed order behind a bar that grows one segment before
// the first step and after each of the 34 steps.

#include "demo.h"
#include "gl.h"
#include "kstsoundsystem.h"
#include "txman.h"
#include "wm.h"

int32_t PP = 0;
int32_t KDLogo, D2, IL, IL2, NW, EndLogo, Credits1, Credits2, Credits3, Credits4, Greets;

namespace {

constexpr int32_t kFilterLinear = 1;  // the overlays' images: linear, no mipmaps
constexpr const char* kTextureDir = "Textures";

struct SceneStep {
  _qry_scene* scene;
  const char* name;        // base name of the scene and settings files in 3DData/
  int32_t particle_count;  // 0: the scene has no particle pool
};
const SceneStep kScenesBeforeMusic[] = {
    {&Scene, "cso", 0}, {&Scene1, "particles", 10000}, {&Scene2, "folyoso", 7000}, {&Scene3, "self", 0}};
const SceneStep kScenesAfterMusic[] = {{&Scene4, "fej", 8000}, {&Scene5, "nova01", 4000}};

struct ImageStep {
  int32_t* handle;
  const char* file;
};
const ImageStep kImages[] = {
    {&KDLogo, "Textures/kdlogo.tga"},   {&D2, "Textures/difuse-light-blue.jpg"},
    {&IL, "Textures/interlaci.jpg"},    {&IL2, "Textures/keret.jpg"},
    {&NW, "Textures/nightwane.jpg"},    {&EndLogo, "Textures/endlogo.jpg"},
    {&Credits1, "Textures/code.jpg"},   {&Credits2, "Textures/3d.jpg"},
    {&Credits3, "Textures/gfx.jpg"},    {&Credits4, "Textures/music.jpg"},
    {&Greets, "Textures/gracs.jpg"},
};

// Both bar quads carry the downward mapping of the 2D layers; texturing is off, so it has no effect.
void BarQuad(float right, float half_height, float left) { QuadDown(left, right, -half_height, half_height); }

void LoadScene(const SceneStep& step) {
  const std::string base = std::string("3DData/") + step.name;
  _qry_load(*step.scene, Text(base + ".qry"));
  Percent();
  _qry_loadcfg(*step.scene, Text(base + ".cfg"));
  Percent();
  _qry_loadtextures(*step.scene, Text(kTextureDir));
  Percent();
  if (step.particle_count > 0) {
    _qry_genparticles(*step.scene, step.particle_count);
    Percent();
  }
}

// The particle part draws its flares without the probe that measures their colour elsewhere, and
// the scene file does not carry it: white it is.
void WhiteFlares(_qry_scene& scene) {
  for (I = 0; I < scene.object_count; ++I) {
    _qry_object& object = scene.objects[I];
    object.flare_color[0] = 1;
    object.flare_color[1] = 1;
    object.flare_color[2] = 1;
  }
}

}  // namespace

void Percent() {
  ++PP;
  glDisable(GL_LIGHTING);
  glColor3f(1, 1, 1);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glColor3f(0.6f, 0.6f, 0.7f);
  BarQuad(0.99f, 0.1f, -0.99f);
  glColor3f(1, 1, 1);
  BarQuad(static_cast<float>(PP) / 18 - 0.98f, 0.09f, -0.98f);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  wmUpdate();
}

void LoadShow() {
  Percent();
  for (const SceneStep& step : kScenesBeforeMusic) LoadScene(step);
  ssLoad(Text("Music/music.ogg"));
  Percent();
  for (const SceneStep& step : kScenesAfterMusic) LoadScene(step);
  WhiteFlares(Scene1);
  for (const ImageStep& image : kImages) {
    *image.handle = txman_load(Text(image.file), kFilterLinear);
    Percent();
  }
}

void UnloadImages() {
  for (const ImageStep& image : kImages) txman_unload(*image.handle);
}
