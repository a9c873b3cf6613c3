// "particles": an arena where four fountains of sparks circle a chrome column under three
// orbiting lights; the part draws it with a glow and runs the sparks forwards and backwards.

#include "scene_common.h"

SceneDef BuildParticles() {
  SceneDef s;
  s.name = "particles";
  s.fov = 1.0f;
  s.znear = 1;
  s.zfar = 800;

  Mat floor = Lit("floor", "grid-glow.jpg", 6, 6);
  floor.diffuse = {0.6f, 0.65f, 0.8f};
  floor.ambient = {0.3f, 0.3f, 0.38f};
  int m_floor = s.material(floor);
  Mat chrome = Lit("chrome", "metal-plate.jpg", 2, 2, "env-dark.jpg");
  chrome.diffuse = {0.45f, 0.45f, 0.5f};  // the part's glow adds most of a second copy on top
  int m_chrome = s.material(chrome);
  int m_nozzle = s.material(Glow("nozzle", "spark.jpg", {1.0f, 0.7f, 0.4f}));
  int m_orb = s.material(FlareMat("orb", "flare-star.jpg", 7, {1, 1, 1}));
  Mat halo = Glow("halo", "grid-glow.jpg", {0.18f, 0.26f, 0.5f});
  halo.vtile = -1;  // the glow copies the frame through this scale: -1 keeps it upright
  int m_halo = s.material(halo);

  Obj ground;
  ground.name = "floor";
  ground.mesh = Floor(-90, -90, 90, 90, 0, 30, 30, 6, 6);
  ground.material = m_floor;
  s.object(std::move(ground));

  Obj column;
  column.name = "column";
  column.material = m_chrome;
  column.mesh = Tube({{0, 0, 0}, {0, 0, 8}, {0, 0, 16}, {0, 0, 24}}, 3, 24, 2, 3, false, false);
  column.mesh.append(Sphere({0, 0, 28}, 5, 32, 16, 2, 1));
  column.mesh.append(Torus({0, 0, 4}, {0, 0, 1}, 18, 1, 48, 8, 8, 1));
  column.cull = true;
  s.object(std::move(column));

  // Half as many sparks, each larger and brighter, draw the same fountains: the part steps and draws
  // the pool four times a frame, so every spark saved counts four times.
  const V3 spark[4] = {{0.56f, 0.27f, 0.07f}, {0.12f, 0.37f, 0.62f}, {0.56f, 0.15f, 0.44f}, {0.31f, 0.56f, 0.15f}};
  for (int i = 0; i < 4; ++i) {
    Obj f;
    f.name = "fountain" + std::to_string(i);
    f.material = m_nozzle;
    f.mesh = Octahedron({0, 0, 0}, 0.8f);
    float phase = i * kPi / 2;
    f.track = Sampled(0, 500, 10, [=](float t) { return Orbit(18, phase + t * 2 * kPi / 250, 5); });
    f.emits = true;
    f.emitter.velocity = {0, 0, 0.2f};
    f.emitter.velocity_spread = {0.14f, 0.14f, 0.1f};
    f.emitter.colour = spark[i];
    f.emitter.colour_spread = {0.1f, 0.1f, 0.1f};
    f.emitter.attrib = 3;
    f.emitter.deltapower = 0.008f;
    f.emitter.count = 3;
    f.emitter.texture = "spark.jpg";
    f.emitter.size = 0.8f;
    s.object(std::move(f));
  }

  for (int i = 0; i < 3; ++i) {
    Obj o;
    o.name = "orb" + std::to_string(i);
    o.material = m_orb;
    o.mesh = Octahedron({0, 0, 0}, 0.8f);
    float phase = i * 2 * kPi / 3, speed = 0.011f + 0.004f * i;
    o.track = Sampled(0, 500, 10, [=](float t) {
      return Orbit(32 - 4 * i, phase - t * speed, 14 + 5 * std::sin(t * 0.03f + i));
    });
    s.object(std::move(o));
  }

  Obj ring;
  ring.name = "halo";
  ring.material = m_halo;
  ring.pass = 1;
  ring.mesh = Annulus({0, 0, 0.1f}, {0, 0, 1}, 20, 25, 64, 8);
  s.object(std::move(ring));

  s.camera = Sampled(0, 500, 20, [](float t) {
    float k = t / 500;
    return Orbit(75 - 30 * k, 0.3f + 1.25f * kPi * k, 32 - 16 * k);
  });
  s.target = Sampled(0, 500, 20, [](float t) { return V3{0, 0, 10 + 4 * std::sin(t / 80)}; });

  Light& top = s.lights[0];
  top.name = "top";
  top.pos = {0, 0, 80};
  top.diffuse = {0.5f, 0.5f, 0.55f};
  for (int i = 1; i < 5; ++i) {
    Light& l = s.lights[i];
    l.name = "fountain light " + std::to_string(i - 1);
    float phase = (i - 1) * kPi / 2;
    l.track = Sampled(0, 500, 10, [=](float t) { return Orbit(18, phase + t * 2 * kPi / 250, 8); });
    l.diffuse = spark[i - 1] * 0.96f;
    l.specular = spark[i - 1] * 0.8f;
  }
  for (int i = 5; i < 8; ++i) {
    Light& l = s.lights[i];
    l.name = "rim" + std::to_string(i - 5);
    l.pos = Orbit(120, i * 2.1f, 40);
    l.diffuse = {0.15f, 0.2f, 0.35f};
  }

  s.cfg = {
      "# sparks in the arena",
      "camerafov=0.95",
      "material(chrome).shine=80",
      "material(chrome).specular=0.6,0.6,0.65",
      "material(halo).blend=1",
      "object(fountain0).newparticle=3",
      "object(fountain1).deltavector=0,0,0.22",
      "object(fountain2).colorattrib=3",
      "object(fountain3).power=1",
      "object(halo).passno=1",
      "light(top).diffuse=0.55,0.55,0.6",
      "light(rim2).enabled=1",
  };
  return s;
}
