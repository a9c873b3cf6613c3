#pragma once
// A scene as the generator builds it: materials, objects with their meshes and tracks, the camera
// tracks and eight lights, plus the lines of its settings file. Save() hands it to the engine's
// own scene writer and writes the settings file beside it.

#include <string>
#include <vector>

#include "mesh.h"
#include "quarry.h"

struct Key {
  int frame;
  V3 p;
};
using Track = std::vector<Key>;

// Keys every `step` frames from `first` to `last` (both included) of the curve f(frame).
template <class F>
Track Sampled(int first, int last, int step, F f) {
  Track t;
  for (int k = first;; k += step) {
    if (k > last) k = last;
    t.push_back({k, f(float(k))});
    if (k == last) break;
  }
  return t;
}

struct Mat {
  std::string name, texture, envmap;
  bool textured = false, lit = true, env = false;
  float utile = 1, vtile = 1;
  V3 ambient{0.2f, 0.2f, 0.2f}, diffuse{0.8f, 0.8f, 0.8f}, specular{0, 0, 0};
  int shine = 0;
  int magtype = 3;
  float alphatest = 0;
  int depthtest = 0, blend = 0, wrap = 0;
  float alpha = 1;
  float flaresize = 0;
};

struct Emitter {
  V3 velocity{0, 0, 0}, velocity_spread{0, 0, 0}, colour{1, 1, 1}, colour_spread{0, 0, 0};
  int attrib = 1;
  float power = 1, deltapower = 0.01f;
  int count = 1;
  std::string texture;
  float size = 1;
};

struct Obj {
  std::string name;
  Mesh mesh;
  int material = 0;
  int pass = 0;
  bool visible = true, cull = false;
  V3 centre{0, 0, 0};
  Track track;
  bool emits = false;
  Emitter emitter;
};

struct Light {
  std::string name;
  bool enabled = true;
  V3 pos{0, 0, 0};
  Track track;
  V3 ambient{0.02f, 0.02f, 0.02f}, diffuse{0.5f, 0.5f, 0.5f}, specular{0.3f, 0.3f, 0.3f};
};

struct SceneDef {
  std::string name;
  float fov = 1.0f, znear = 1, zfar = 2000;
  std::vector<Mat> materials;
  std::vector<Obj> objects;
  Track camera, target;
  Light lights[8];
  std::vector<std::string> cfg;  // the settings file, line by line

  int material(const Mat& m) {
    materials.push_back(m);
    return int(materials.size() - 1);
  }
  Obj& object(Obj o) {
    objects.push_back(std::move(o));
    return objects.back();
  }
};

// Every texture the scene's materials and emitters name (texture, environment map, particles).
std::vector<std::string> TexturesOf(const SceneDef& s);
// Writes dir/<name>.qry through _qry_save and dir/<name>.cfg.
void Save(const SceneDef& s, const std::string& dir);

// The six scenes of the show.
SceneDef BuildCso();
SceneDef BuildParticles();
SceneDef BuildFolyoso();
SceneDef BuildSelf();
SceneDef BuildFej();
SceneDef BuildNova();
