// "self": a crystal core with orbiting spheres and rings, drawn by its part forwards and backwards
// at once over a feedback trail tinted by material 0's diffuse colour.

#include "scene_common.h"

SceneDef BuildSelf() {
  SceneDef s;
  s.name = "self";
  s.fov = 0.95f;
  s.znear = 1;
  s.zfar = 600;

  // Material 0: its diffuse colour also tints each generation of the feedback trail. Whatever is
  // still in the picture settles at 1 / (1 - colour) times its own brightness, so every channel
  // stays well below one and the trail fades within a dozen frames.
  Mat trail = Lit("trail", "crystal.jpg", 1, 1, "env-dark.jpg");
  trail.diffuse = {0.76f, 0.70f, 0.82f};
  trail.specular = {0.9f, 0.9f, 1.0f};
  trail.shine = 64;
  int m_trail = s.material(trail);
  int m_core = s.material(Lit("core", "crystal.jpg", 2, 2, "env-gold.jpg"));
  int m_ring = s.material(Lit("ring", "metal-plate.jpg", 6, 1, "env-chrome.jpg"));
  Mat screen = Glow("screen", "_framebuffer_.jpg", {0.8f, 0.8f, 0.9f});
  screen.blend = 0;
  screen.depthtest = 0;
  screen.magtype = 1;
  int m_screen = s.material(screen);
  // The feedback adds most of the last frame again every frame, so a backdrop settles at several
  // times its own brightness: keep it faint.
  Mat veil = Glow("veil", "self-glow.jpg", {0.05f, 0.045f, 0.06f});
  veil.depthtest = 1;
  int m_veil = s.material(veil);

  // The part renders the scene four times a frame under eight lights, each lit object twice with
  // its environment pass: the tessellation is as fine as the silhouettes need and no finer.
  Obj core;
  core.name = "core";
  core.material = m_core;
  core.mesh = Sphere({0, 0, 0}, 6, 36, 18, 2, 1, false, true);
  core.cull = true;
  s.object(std::move(core));

  for (int i = 0; i < 3; ++i) {
    Obj r;
    r.name = "ring" + std::to_string(i);
    r.material = m_ring;
    V3 axis = i == 0 ? V3{0, 0, 1} : i == 1 ? V3{1, 0.3f, 0.2f} : V3{-0.3f, 1, 0.4f};
    r.mesh = Torus({0, 0, 0}, axis, 10 + 2.5f * i, 0.5f, 48, 8, 6, 1);
    r.cull = true;
    s.object(std::move(r));
  }

  for (int i = 0; i < 6; ++i) {
    Obj b;
    b.name = "moon" + std::to_string(i);
    b.material = m_trail;
    b.mesh = Sphere({0, 0, 0}, 1.6f + 0.3f * (i % 3), 18, 9, 1, 1);
    b.cull = true;
    float a = 0.011f + 0.002f * i, ph = i * 1.05f;
    b.track = Sampled(0, 1000, 10, [=](float t) {
      return V3{17 * std::cos(a * t + ph), 15 * std::sin(a * 1.3f * t + ph), 7 * std::sin(a * 2.1f * t + 2 * ph)};
    });
    s.object(std::move(b));
  }

  Obj monitor;
  monitor.name = "monitor";
  monitor.material = m_screen;
  monitor.mesh = Panel({-30, 0, 0}, {0, 8, 0}, {0, 0, 6}, 1, 1);
  s.object(std::move(monitor));

  // The backdrop, drawn last: unlit, textured, no culling and texture scale one. The part's
  // feedback and pulsing layers are full-screen quads that pass through the state it leaves.
  Obj backdrop;
  backdrop.name = "veil";
  backdrop.material = m_veil;
  backdrop.pass = 1;
  backdrop.mesh = Sphere({0, 0, 0}, 250, 32, 16, 3, 2, true, false);
  s.object(std::move(backdrop));

  s.camera = Sampled(0, 1000, 20, [](float t) {
    float a = t * 0.0075f;
    return V3{40 * std::cos(a), 40 * std::sin(a), 12 * std::sin(t * 0.004f)};
  });
  s.target = Sampled(0, 1000, 20, [](float t) { return V3{0, 0, 2 * std::sin(t * 0.01f)}; });

  const V3 colours[8] = {{0.8f, 0.6f, 1.0f}, {0.3f, 0.6f, 1.0f}, {1.0f, 0.5f, 0.4f}, {0.6f, 1.0f, 0.8f},
                         {0.9f, 0.9f, 0.9f}, {0.4f, 0.3f, 0.9f}, {1.0f, 0.8f, 0.5f}, {0.5f, 0.5f, 0.6f}};
  for (int i = 0; i < 8; ++i) {
    Light& l = s.lights[i];
    l.name = "glow" + std::to_string(i);
    l.diffuse = colours[i] * 0.4f;
    l.specular = colours[i] * 0.5f;
    if (i < 4)
      l.track = Sampled(0, 1000, 25, [=](float t) { return Orbit(28, i * kPi / 2 + t * 0.01f, 10 * std::sin(t * 0.02f + i)); });
    else
      l.pos = Orbit(60, i * 1.3f, i % 2 ? 30.0f : -20.0f);
  }

  s.cfg = {
      "# the sculpture that meets itself",
      "camerafov=0.9",
      "material(trail).diffuse=0.76,0.7,0.82",
      "material(core).shine=90",
      "material(ring).specular=1,1,1",
      "material(veil).blend=1",
      "object(monitor).visible=1",
      "object(veil).passno=1",
      "light(glow4).diffuse=0.3,0.3,0.35",
      "light(glow7).enabled=1",
  };
  return s;
}
