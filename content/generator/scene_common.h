#pragma once
// Small helpers the six scene builders share.

#include <cmath>
#include <string>

#include "scene_build.h"

constexpr float kPi = 3.14159265358979f;

inline V3 Orbit(float radius, float angle, float height) {
  return {radius * std::cos(angle), radius * std::sin(angle), height};
}

inline std::string Num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", double(v));
  return b;
}
inline std::string Triple(V3 v) { return Num(v.x) + "," + Num(v.y) + "," + Num(v.z); }

// A material that shows its texture as it is, unlit, added onto the picture without writing depth:
// glows, sprites, lamp panels and halos.
inline Mat Glow(const std::string& name, const std::string& texture, V3 colour) {
  Mat m;
  m.name = name;
  m.texture = texture;
  m.textured = true;
  m.lit = false;
  m.ambient = colour;
  m.diffuse = colour;
  m.blend = 1;
  m.depthtest = 1;
  return m;
}

// A lit, textured surface, optionally with a sphere environment map added on top.
inline Mat Lit(const std::string& name, const std::string& texture, float tile_u, float tile_v,
                   const std::string& envmap = "") {
  Mat m;
  m.name = name;
  m.texture = texture;
  m.textured = !texture.empty();
  m.utile = tile_u;
  m.vtile = tile_v;
  m.ambient = {0.25f, 0.25f, 0.28f};
  m.diffuse = {0.85f, 0.85f, 0.85f};
  m.specular = {0.4f, 0.4f, 0.4f};
  m.shine = 24;
  if (!envmap.empty()) m.env = true, m.envmap = envmap;
  return m;
}

// A lens flare: its objects become camera-facing sprites of half size `size`; the ambient colour is
// what the flare probe measures when the flare is in sight.
inline Mat FlareMat(const std::string& name, const std::string& texture, float size, V3 colour) {
  Mat m = Glow(name, texture, colour);
  m.flaresize = size;
  return m;
}
