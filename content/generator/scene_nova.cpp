// "nova01": a star throwing off its shell, a ringed giant and a small rocky world in orbit, far
// stars as flares that the planets eclipse; the credits and the end logo play over it.

#include "scene_common.h"

namespace {

V3 GiantAt(float t) { return Orbit(70, 0.6f + t * 0.0011f, 6 * std::sin(t * 0.0011f)); }
V3 RockAt(float t) { return Orbit(38, 2.5f + t * 0.0026f, -3); }

V3 CameraAt(float t) {
  // Two phases meet without a jump at t = 2500: the first ends at k = 1 with 110, -0.4 + 1.1π and
  // 25 + 10·sin(3π) = 25, which are the second phase's values at k = 0.
  if (t < 2500) {
    float k = t / 2500;
    return Orbit(260 - 150 * k, -0.4f + 1.1f * kPi * k, 70 - 45 * k + 10 * std::sin(k * 3 * kPi));
  }
  // The second phase reaches k = 1 at t = 3083, giving 280, -0.4 + 1.1π + 0.25 and 105. Sampling
  // runs to 3090, so k ends slightly above 1 (about 1.012), and the quadratic terms keep growing.
  float k = (t - 2500) / 583;
  return Orbit(110 + 170 * k * k, -0.4f + 1.1f * kPi + 0.25f * k, 25 + 80 * k * k);
}

}  // namespace

SceneDef BuildNova() {
  SceneDef s;
  s.name = "nova01";
  s.fov = 0.9f;
  s.znear = 2;
  s.zfar = 2500;

  Mat sky = Glow("sky", "nebula.jpg", {0.9f, 0.9f, 1.0f});
  sky.blend = 0;
  sky.depthtest = 0;
  sky.flaresize = -1;
  int m_sky = s.material(sky);
  Mat star = Glow("star", "star-surface.jpg", {1.0f, 0.85f, 0.6f});
  star.blend = 0;
  star.depthtest = 0;
  star.flaresize = -1;  // the core flare sits inside it
  star.utile = 3;
  star.vtile = 2;
  int m_star = s.material(star);
  Mat corona = Glow("corona", "smoke.jpg", {0.55f, 0.28f, 0.1f});
  corona.flaresize = -1;
  corona.utile = 6;
  corona.vtile = 3;
  int m_corona = s.material(corona);
  int m_giant = s.material(Lit("giant", "planet.jpg", 1, 1));
  int m_rock = s.material(Lit("rock", "marble.jpg", 2, 1, "env-dark.jpg"));
  // material() returns an index into s.materials, so the diffuse colour can be changed after
  // registration; the moon shares this material and picks up the same colour.
  s.materials[m_rock].diffuse = {0.6f, 0.5f, 0.45f};
  int m_core = s.material(FlareMat("core", "flare-star.jpg", 45, {1.0f, 0.85f, 0.6f}));
  int m_far = s.material(FlareMat("far", "flare-ring.jpg", 9, {0.6f, 0.75f, 1.0f}));
  Mat ring = Glow("ring", "ring-dust.jpg", {0.8f, 0.75f, 0.65f});
  ring.flaresize = -1;  // thin dust: flares shine through it
  int m_ring = s.material(ring);

  Obj sphere;
  sphere.name = "sky";
  sphere.material = m_sky;
  sphere.mesh = Sphere({0, 0, 0}, 1800, 32, 16, 4, 2, true);
  s.object(std::move(sphere));

  Obj sun;
  sun.name = "star";
  sun.material = m_star;
  sun.mesh = Sphere({0, 0, 0}, 12, 48, 24, 1, 1, false, true);
  s.object(std::move(sun));

  Obj glow;
  glow.name = "corona";
  glow.material = m_corona;
  glow.pass = 1;
  glow.mesh = Sphere({0, 0, 0}, 15, 32, 16, 1, 1);
  s.object(std::move(glow));

  Obj giant;
  giant.name = "giant";
  giant.material = m_giant;
  giant.cull = true;
  giant.mesh = Sphere({0, 0, 0}, 9, 48, 24, 1, 1, false, true);
  giant.track = Sampled(0, 3090, 30, GiantAt);
  s.object(std::move(giant));

  Obj rock;
  rock.name = "rock";
  rock.material = m_rock;
  rock.cull = true;
  rock.mesh = Sphere({0, 0, 0}, 4, 32, 16, 1, 1);
  rock.track = Sampled(0, 3090, 30, RockAt);
  s.object(std::move(rock));

  Obj moon;
  moon.name = "moon";
  moon.material = m_rock;
  moon.cull = true;
  moon.mesh = Sphere({0, 0, 0}, 1.5f, 16, 8, 1, 1);
  // The moon's position is the giant's plus its own offset, so it follows the giant. Its step of
  // 15 samples it twice as often as the giant.
  moon.track = Sampled(0, 3090, 15, [](float t) { return GiantAt(t) + Orbit(24, t * 0.008f, 2); });
  s.object(std::move(moon));

  Obj core;
  core.name = "core";
  core.material = m_core;
  core.mesh = Octahedron({0, 0, 0}, 0.5f);
  s.object(std::move(core));

  // Each far star's mesh is built around its centre, not the origin, and has no track, so all five
  // stay fixed.
  const V3 far_stars[5] = {{-500, 300, 160}, {420, -380, 90}, {150, 520, -120}, {-300, -450, 240}, {600, 200, 320}};
  for (int i = 0; i < 5; ++i) {
    Obj f;
    f.name = "far" + std::to_string(i);
    f.material = m_far;
    f.centre = far_stars[i];
    f.mesh = Octahedron(f.centre, 1);
    s.object(std::move(f));
  }

  Obj shell;
  shell.name = "shell";
  shell.material = m_star;
  // Hidden, so only its particles show. Only a velocity spread is set, equal on all three axes.
  shell.visible = false;
  shell.emits = true;
  shell.emitter.velocity_spread = {1.1f, 1.1f, 1.1f};
  shell.emitter.colour = {0.56f, 0.31f, 0.12f};
  shell.emitter.colour_spread = {0.25f, 0.15f, 0.1f};
  shell.emitter.attrib = 3;
  shell.emitter.deltapower = 0.006f;
  shell.emitter.count = 6;
  shell.emitter.texture = "spark.jpg";
  shell.emitter.size = 2.0f;
  s.object(std::move(shell));

  Obj jets;
  jets.name = "jets";
  jets.material = m_star;
  jets.visible = false;
  jets.centre = {0, 0, 10};
  jets.emits = true;
  // The jets emit mostly along +z from a centre 10 units up the same axis, with a narrower spread
  // across than along it.
  jets.emitter.velocity = {0, 0, 0.55f};
  jets.emitter.velocity_spread = {0.08f, 0.08f, 0.2f};
  jets.emitter.colour = {0.12f, 0.25f, 0.55f};
  jets.emitter.colour_spread = {0.05f, 0.1f, 0.1f};
  jets.emitter.attrib = 3;
  jets.emitter.deltapower = 0.01f;
  jets.emitter.count = 3;
  jets.emitter.texture = "spark.jpg";
  jets.emitter.size = 1.2f;
  s.object(std::move(jets));

  // The giant's rings move with it; drawn last, unlit, textured at scale one.
  Obj rings;
  rings.name = "rings";
  rings.material = m_ring;
  rings.pass = 1;
  rings.mesh = Annulus({0, 0, 0}, {0.15f, 0.3f, 1}, 12, 20, 96, 1);
  rings.track = Sampled(0, 3090, 30, GiantAt);
  s.object(std::move(rings));

  s.camera = Sampled(0, 3090, 30, CameraAt);
  s.target = Sampled(0, 3090, 30, [](float t) {
    // k stops at 1 after t = 2500. At t = 0 the target is 0.35 of the way from the origin to the
    // giant; by t = 2500 it has slid to the origin, where the star sits.
    float k = std::min(1.0f, t / 2500);
    return GiantAt(t) * (0.35f * (1 - k)) + V3{0, 0, 0};
  });

  Light& sunlight = s.lights[0];
  sunlight.name = "sun";
  sunlight.diffuse = {1.0f, 0.9f, 0.75f};
  sunlight.specular = {1, 0.95f, 0.8f};
  sunlight.ambient = {0.03f, 0.03f, 0.04f};
  Light& flicker = s.lights[1];
  flicker.name = "flare light";
  flicker.track = Sampled(0, 3090, 60, [](float t) { return Orbit(20, t * 0.01f, 15 * std::sin(t * 0.004f)); });
  flicker.diffuse = {0.35f, 0.15f, 0.05f};
  for (int i = 2; i < 8; ++i) {
    Light& l = s.lights[i];
    l.name = "space" + std::to_string(i - 2);
    // The third argument is (i % 3 - 1)·300, so i = 2..7 gives 300, -300, 0, 300, -300, 0. Odd i
    // doubles the diffuse colour.
    l.pos = Orbit(900, i * 1.1f, (i % 3 - 1) * 300.0f);
    l.diffuse = V3{0.04f, 0.05f, 0.09f} * float(1 + i % 2);
    l.specular = {0, 0, 0};
    // Only i = 2..5 (space0..space3) are enabled; space4 and space5 start off.
    l.enabled = i < 6;
  }

  s.cfg = {
      "# the nova",
      "camerafov=0.9",
      "camerafar=2500",
      "material(giant).diffuse=0.95,0.9,0.85",
      "material(giant).specular=0.1,0.1,0.1",
      "material(core).flaresize=45",
      "material(ring).blend=1",
      "object(shell).newparticle=6",
      "object(jets).deltapower=0.01",
      "object(rings).passno=1",
      "light(sun).diffuse=1,0.9,0.75",
      "light(space4).enabled=0",
  };
  return s;
}
