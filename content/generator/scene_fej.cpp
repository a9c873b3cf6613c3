// "fej": a marble head on a pedestal with glowing eyes (two lens flares that the head itself hides
// when the camera passes behind it) and thoughts rising from its crown.

#include "scene_common.h"

namespace {

// Clamps t to [0, 1], then returns 3t² − 2t³. t = 0.25 gives 0.15625, t = 0.5 gives 0.5, and t =
// −1 gives 0.
float Smoothstep(float t) {
  t = std::min(1.0f, std::max(0.0f, t));
  return t * t * (3 - 2 * t);
}

// The head's surface: an ellipsoid facing +x shaped with a brow, eye sockets, a nose and a chin.
V3 HeadPoint(float u, float v) {
  // u runs around the z axis. v runs from the top pole (v = 0, d.z = 1) to the bottom (v = 1, d.z
  // = −1).
  float a = u * 2 * kPi, b = v * kPi;
  V3 d{std::sin(b) * std::cos(a), std::sin(b) * std::sin(a), std::cos(b)};
  // A rounder cranium behind, a narrower jaw below.
  float back = Smoothstep(0.5f - d.x * 2);  // 0 at the face, 1 at the back, smooth between
  // The semi-axes are 6.3 at the face growing to 7.0 at the back, 5.6 across and 8.0 tall.
  V3 p{d.x * (6.3f + 0.7f * back), d.y * 5.6f, d.z * 8.0f};
  if (p.z < -1.5f) {
    // The narrowing grows from 0 at z = −1.5 to 22% at z = −6.5. x is narrowed only in proportion
    // to back, so the face keeps its depth.
    float narrow = 0.22f * Smoothstep((-1.5f - p.z) / 5.0f);
    p.y *= 1 - narrow;
    p.x *= 1 - narrow * back;
  }
  float front = std::max(0.0f, d.x);
  // y and z are taken before the ear pushes p.y out, so the facial features below are placed on
  // the unshifted surface.
  float y = p.y, z = p.z;
  float ear = std::exp(-(p.x + 0.8f) * (p.x + 0.8f) / 1.2f - (z - 0.3f) * (z - 0.3f) / 2.5f);
  // The ear is a bump centred near x = −0.8, z = 0.3. It pushes outward on whichever side y is on,
  // scaled by |d.y| so it fades to zero on the mid-plane.
  p.y += (y > 0 ? 1.0f : -1.0f) * 0.8f * ear * std::fabs(d.y);
  // Every feature term is multiplied by front = max(0, d.x), so all of them vanish on the back
  // half of the head.
  p.x += front * 2.4f * std::exp(-(y * y / 0.9f + (z + 0.6f) * (z + 0.6f) / 3.5f));           // nose
  p.x += front * 0.9f * std::exp(-((z - 2.2f) * (z - 2.2f) / 0.5f)) * (std::fabs(y) < 4.2f);  // brow
  // The sockets are centred at |y| = 2.1, z = 1.0, the same y and z as kEyeLeft and kEyeRight.
  float eye = std::exp(-((std::fabs(y) - 2.1f) * (std::fabs(y) - 2.1f) / 0.7f + (z - 1.0f) * (z - 1.0f) / 0.7f));
  p.x -= front * 1.1f * eye;
  p.x -= front * 0.4f * std::exp(-(y * y / 3.0f + (z + 3.6f) * (z + 3.6f) / 0.12f));  // mouth
  p.x += front * 0.8f * std::exp(-(y * y / 3.0f + (z + 6.0f) * (z + 6.0f) / 1.5f));   // chin
  if (z < -5.5f) {  // the neck narrows towards the pedestal
    // k is 1 at z = −5.5 and falls towards 0.55. At z = −7.5, exp(−1) ≈ 0.37 gives k ≈ 0.72.
    float k = 0.55f + 0.45f * std::exp(-(z + 5.5f) * (z + 5.5f) / 4.0f);
    p.x *= k, p.y *= k;
  }
  return p;
}

constexpr V3 kEyeLeft{6.0f, 2.1f, 1.0f}, kEyeRight{6.0f, -2.1f, 1.0f};

}  // namespace

SceneDef BuildFej() {
  SceneDef s;
  s.name = "fej";
  s.fov = 0.9f;
  s.znear = 1;
  s.zfar = 900;

  Mat marble = Lit("marble", "marble.jpg", 2, 2, "env-chrome.jpg");
  marble.specular = {0.7f, 0.7f, 0.7f};
  marble.shine = 40;
  int m_head = s.material(marble);
  int m_stone = s.material(Lit("stone", "metal-plate.jpg", 1, 1, "env-dark.jpg"));
  int m_floor = s.material(Lit("floor", "floor-tiles.jpg", 12, 12));
  Mat sky = Glow("sky", "nebula.jpg", {0.7f, 0.7f, 0.8f});
  sky.blend = 0;
  sky.depthtest = 0;
  sky.flaresize = -1;  // far behind everything: it hides no flare
  int m_sky = s.material(sky);
  int m_eye = s.material(FlareMat("eye", "flare-ring.jpg", 2.8f, {0.45f, 0.8f, 1.0f}));
  int m_halo = s.material(Glow("halo", "ring-dust.jpg", {0.6f, 0.7f, 1.0f}));

  Obj sphere;
  sphere.name = "sky";
  sphere.material = m_sky;
  // A sphere of radius 600, centred on the head, stays inside zfar = 900.
  sphere.mesh = Sphere({0, 0, 0}, 600, 32, 16, 4, 2, true);
  s.object(std::move(sphere));

  Obj head;
  head.name = "head";
  head.material = m_head;
  const int cols = 72, rows = 48;
  head.mesh = Grid(
      cols, rows,
      [](float u, float v, V3& p, V3& n) {
        const float e = 0.002f;
        p = HeadPoint(u, v);
        V3 du = HeadPoint(u + e, v) - HeadPoint(u - e, v);
        V3 dv = HeadPoint(u, std::min(v + e, 1.0f)) - HeadPoint(u, std::max(v - e, 0.0f));
        n = Normalize(Cross(du, dv));
        // The normal is flipped outward whenever it points towards the origin.
        if (Dot(n, p) < 0) n = n * -1.0f;
        // At the poles the cross product degenerates, so the normal is fixed to +z at the top and
        // −z at the bottom.
        if (v < 0.01f) n = {0, 0, 1};
        if (v > 0.99f) n = {0, 0, -1};
      },
      2, 2, true);
  s.object(std::move(head));

  Obj pedestal;
  pedestal.name = "pedestal";
  pedestal.material = m_stone;
  pedestal.cull = true;
  // The column tops out at z = −7.6, below the neck. The base slab spans z −22 to −20 and rests on
  // the floor at −22.
  pedestal.mesh = Box({-4, -4, -20}, {4, 4, -7.6f}, 0.15f);
  pedestal.mesh.append(Box({-6.5f, -6.5f, -22}, {6.5f, 6.5f, -20}, 0.15f));
  s.object(std::move(pedestal));

  Obj floor;
  floor.name = "floor";
  floor.material = m_floor;
  floor.mesh = Floor(-120, -120, 120, 120, -22, 24, 24, 12, 12);
  s.object(std::move(floor));

  const V3 eyes[2] = {kEyeLeft, kEyeRight};
  for (int i = 0; i < 2; ++i) {
    Obj e;
    e.name = i ? "eye right" : "eye left";
    e.material = m_eye;
    // Each flare sits 0.5 further along +x, the way the face points, than its socket centre, with
    // a small octahedron there.
    e.centre = eyes[i] + V3{0.5f, 0, 0};
    e.mesh = Octahedron(e.centre, 0.3f);
    s.object(std::move(e));
  }

  Obj thoughts;
  thoughts.name = "thoughts";
  thoughts.material = m_stone;
  // Invisible: only the emitter matters. It rises from z = 9.5, above the crown at z = 8.
  thoughts.visible = false;
  thoughts.centre = {0, 0, 9.5f};
  thoughts.emits = true;
  thoughts.emitter.velocity = {0, 0, 0.07f};
  thoughts.emitter.velocity_spread = {0.14f, 0.14f, 0.05f};
  thoughts.emitter.colour = {0.2f, 0.4f, 0.8f};
  thoughts.emitter.colour_spread = {0.1f, 0.1f, 0.2f};
  thoughts.emitter.attrib = 3;
  thoughts.emitter.deltapower = 0.005f;
  thoughts.emitter.count = 4;
  thoughts.emitter.texture = "spark.jpg";
  thoughts.emitter.size = 0.7f;
  s.object(std::move(thoughts));

  Obj comet;
  comet.name = "comet";
  comet.material = m_stone;
  comet.visible = false;
  // Keys every 10 frames from 170 to 940. At 0.02 radians per frame, one circle of radius 13 takes
  // about 314 frames.
  comet.track = Sampled(170, 940, 10, [](float t) { return Orbit(13, t * 0.02f, 3 * std::sin(t * 0.013f)); });
  comet.emits = true;
  comet.emitter.velocity_spread = {0.02f, 0.02f, 0.02f};
  comet.emitter.colour = {0.85f, 0.43f, 0.15f};
  comet.emitter.colour_spread = {0.1f, 0.1f, 0.05f};
  comet.emitter.attrib = 3;
  comet.emitter.deltapower = 0.012f;
  comet.emitter.count = 3;
  comet.emitter.texture = "spark.jpg";
  comet.emitter.size = 0.6f;
  s.object(std::move(comet));

  // The halo over the head, drawn last: unlit, textured, texture scale one.
  Obj halo;
  halo.name = "halo";
  halo.material = m_halo;
  halo.pass = 1;
  halo.mesh = Annulus({0, 0, 11.5f}, {0, 0, 1}, 4.5f, 6.5f, 48, 1);
  s.object(std::move(halo));

  // k runs from 0 to 1 over frames 170–940, taking the radius from 36 to 26 over a 1.9π sweep. The
  // height 3 + 6 sin(2πk) reaches 9 at k = 0.25. Keys fall at 170, 185, … 935, then a clamped last
  // key at 940.
  s.camera = Sampled(170, 940, 15, [](float t) {
    float k = (t - 170) / 770;
    return Orbit(36 - 10 * k, -0.35f * kPi + 1.9f * kPi * k, 3 + 6 * std::sin(k * 2 * kPi));
  });
  s.target = Sampled(170, 940, 15, [](float t) { return V3{0, 0, 1 + 1.5f * std::sin(t * 0.01f)}; });

  Light& key = s.lights[0];
  key.name = "key";
  key.pos = {40, 30, 25};
  key.diffuse = {0.75f, 0.68f, 0.6f};
  key.specular = {0.8f, 0.8f, 0.7f};
  Light& rim = s.lights[1];
  rim.name = "rim";
  rim.pos = {-40, -20, 15};
  rim.diffuse = {0.2f, 0.35f, 0.7f};
  for (int i = 2; i < 5; ++i) {
    Light& l = s.lights[i];
    l.name = "orbit" + std::to_string(i - 2);
    // For i = 2, 3, 4 the heights are −6, 0 and 6, and the angular speeds are 0.018, 0.022 and
    // 0.026 per frame.
    l.track = Sampled(170, 940, 20, [=](float t) { return Orbit(20, t * (0.01f + 0.004f * i) + i, 6.0f * (i - 3)); });
    const V3 c[3] = {{0.5f, 0.2f, 0.1f}, {0.1f, 0.4f, 0.3f}, {0.35f, 0.1f, 0.45f}};
    l.diffuse = c[i - 2];
  }
  for (int i = 5; i < 8; ++i) {
    Light& l = s.lights[i];
    l.name = "fill" + std::to_string(i - 5);
    l.pos = Orbit(80, i * 2.0f, -10);
    l.diffuse = {0.08f, 0.08f, 0.1f};
    // Only fill2 (i = 7) starts disabled, matching its settings line.
    l.enabled = i != 7;
  }

  // Settings lines refer to materials, objects and lights by the names given above. Renaming any
  // of them means changing its line too.
  s.cfg = {
      "# the head",
      "camerafov=0.85",
      "camerafar=900",
      "material(marble).diffuse=0.85,0.84,0.82",
      "material(eye).ambient=0.45,0.8,1",
      "material(halo).blend=1",
      "object(thoughts).newparticle=4",
      "object(comet).power=1",
      "object(halo).passno=1",
      "light(key).diffuse=0.75,0.68,0.6",
      "light(fill2).enabled=0",
  };
  return s;
}
