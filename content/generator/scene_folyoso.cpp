// "folyoso": a long corridor of panels and pillars under a row of ceiling lamps whose flares the
// probe dims behind the pillars, with steam from floor vents and sparks from a torn cable.

#include "scene_common.h"

namespace {

// The corridor runs along x from 0 to 640, y from −8 to 8 and z from 0 (floor) to 12 (ceiling).
constexpr float kLength = 640, kHalfWidth = 8, kHeight = 12;

V3 CameraAt(float f) {
  // Over frames 0–1560 the camera goes from x = 12 to x = 592. It weaves ±2.2 in y and 5.2 ± 0.6
  // in z.
  float k = f / 1560;
  return {12 + 580 * k, 2.2f * std::sin(f / 140), 5.2f + 0.6f * std::sin(f / 95)};
}

// The floor vents stand between two pillars, near a wall: the camera's path keeps clear of their
// steam, whose sprites would each fill the whole picture from inside the plume.
V3 VentAt(int i) { return {120.0f + 120 * i, i % 2 ? -5.6f : 5.6f, 0}; }

}  // namespace

SceneDef BuildFolyoso() {
  SceneDef s;
  s.name = "folyoso";
  s.fov = 1.05f;
  s.znear = 0.5f;
  s.zfar = 700;

  // A u tiling of kLength / 8 gives 80 repeats along the corridor. The Floor call below is given
  // the same figures.
  int m_floor = s.material(Lit("floor", "floor-tiles.jpg", kLength / 8, 2));
  Mat wall = Lit("wall", "wall-panel.jpg", kLength / 12, 1);
  wall.specular = {0.2f, 0.2f, 0.2f};
  int m_wall = s.material(wall);
  int m_ceiling = s.material(Lit("ceiling", "metal-plate.jpg", kLength / 8, 2));
  Mat pillar = Lit("pillar", "metal-plate.jpg", 1, 1, "env-dark.jpg");
  pillar.diffuse = {0.55f, 0.55f, 0.6f};
  int m_pillar = s.material(pillar);
  int m_pipe = s.material(Lit("conduit", "", 1, 1, "env-chrome.jpg"));
  int m_lamp = s.material(Glow("lamp", "ceiling-light.jpg", {1, 1, 1}));
  // Puts blend and depthtest back to the Mat defaults, which Glow had set to 1, editing the stored
  // material through its index.
  s.materials[m_lamp].blend = 0;
  s.materials[m_lamp].depthtest = 0;
  int m_flare = s.material(FlareMat("lampflare", "flare-star.jpg", 3.5f, {0.75f, 0.85f, 1.0f}));
  int m_vent = s.material(Lit("vent", "metal-plate.jpg", 1, 1));

  Obj floor;
  floor.name = "floor";
  floor.material = m_floor;
  floor.mesh = Floor(0, -kHalfWidth, kLength, kHalfWidth, 0, 160, 4, kLength / 8, 2);
  s.object(std::move(floor));

  Obj ceiling;
  ceiling.name = "ceiling";
  ceiling.material = m_ceiling;
  ceiling.mesh = Grid(
      160, 4,
      [](float u, float v, V3& p, V3& n) {
        // The ceiling plane sits at z = kHeight, facing down into the corridor.
        p = {kLength * u, -kHalfWidth + 2 * kHalfWidth * v, kHeight};
        n = {0, 0, -1};
      },
      kLength / 8, 2, true);
  s.object(std::move(ceiling));

  for (int side = 0; side < 2; ++side) {
    Obj w;
    w.name = side ? "wall right" : "wall left";
    w.material = m_wall;
    float y = side ? -kHalfWidth : kHalfWidth;
    w.mesh = Grid(
        160, 3,
        [=](float u, float v, V3& p, V3& n) {
          // v = 0 is the top edge. The normal faces into the corridor: −y for the left wall at y =
          // +8, +y for the right wall.
          p = {kLength * u, y, kHeight * (1 - v)};
          n = {0, side ? 1.0f : -1.0f, 0};
        },
        kLength / 12, 1, true);
    s.object(std::move(w));
  }

  Obj pillars;
  pillars.name = "pillars";
  pillars.material = m_pillar;
  pillars.cull = true;
  // Frames stand at x = 20, 60, … 620, sixteen in all. Each frame is two side posts 1.6 deep plus
  // a 1.2-high beam across the ceiling.
  for (float x = 20; x < kLength; x += 40) {
    pillars.mesh.append(Box({x - 1.2f, kHalfWidth - 1.6f, 0}, {x + 1.2f, kHalfWidth, kHeight}, 0.25f));
    pillars.mesh.append(Box({x - 1.2f, -kHalfWidth, 0}, {x + 1.2f, -kHalfWidth + 1.6f, kHeight}, 0.25f));
    pillars.mesh.append(Box({x - 1.2f, -kHalfWidth, kHeight - 1.2f}, {x + 1.2f, kHalfWidth, kHeight}, 0.25f));
  }
  // Closes the far end with a wall from x = 638 to 640.
  pillars.mesh.append(Box({kLength - 2, -kHalfWidth, 0}, {kLength, kHalfWidth, kHeight}, 0.25f));
  s.object(std::move(pillars));

  Obj conduits;
  conduits.name = "conduits";
  conduits.material = m_pipe;
  for (int k = 0; k < 3; ++k) {
    // The three conduits step 0.7 in from the left wall (y = 5.8, 5.1, 4.4) and alternate in
    // height (z = 10.2, 9.7, 10.2).
    float y = kHalfWidth - 2.2f - 0.7f * k, z = kHeight - 1.8f - 0.5f * (k % 2);
    conduits.mesh.append(Tube({{0, y, z}, {kLength / 2, y, z}, {kLength, y, z}}, 0.25f, 10, 1, 1, false, false));
  }
  s.object(std::move(conduits));

  Obj vents;
  vents.name = "vents";
  vents.material = m_vent;
  for (int i = 0; i < 5; ++i) {
    // Vents stand at x = 120, 240, … 600, on alternate sides. x = 120 lies midway between the
    // frames at 100 and 140.
    V3 at = VentAt(i);
    vents.mesh.append(Box({at.x - 1.2f, at.y - 1.2f, 0}, {at.x + 1.2f, at.y + 1.2f, 0.3f}, 0.5f));
  }
  s.object(std::move(vents));

  for (int i = 0; i < 5; ++i) {
    Obj steam;
    steam.name = "steam" + std::to_string(i);
    steam.material = m_vent;
    steam.visible = false;
    steam.centre = VentAt(i) + V3{0, 0, 0.4f};
    steam.emits = true;
    steam.emitter.velocity = {0, 0, 0.05f};
    steam.emitter.velocity_spread = {0.025f, 0.025f, 0.02f};
    steam.emitter.colour = {0.05f, 0.053f, 0.063f};  // hundreds overlap: each adds little
    steam.emitter.colour_spread = {0.02f, 0.02f, 0.02f};
    steam.emitter.attrib = 1 | 8;
    steam.emitter.deltapower = 0.006f;
    steam.emitter.count = 1;
    steam.emitter.texture = "smoke.jpg";
    steam.emitter.size = 3.0f;
    s.object(std::move(steam));
  }
  for (int i = 0; i < 2; ++i) {
    Obj sparks;
    sparks.name = "sparks" + std::to_string(i);
    sparks.material = m_vent;
    sparks.visible = false;
    float y = i ? -kHalfWidth + 0.3f : kHalfWidth - 0.3f;
    // Sparks0 sits on the left wall at x = 260, sparks1 on the right at x = 460. Each shoots away
    // from its wall and slightly downward.
    sparks.centre = {float(260 + 200 * i), y, 9.5f};
    sparks.emits = true;
    sparks.emitter.velocity = {0, i ? 0.09f : -0.09f, -0.04f};
    sparks.emitter.velocity_spread = {0.1f, 0.06f, 0.1f};
    sparks.emitter.colour = {0.9f, 0.55f, 0.2f};
    sparks.emitter.colour_spread = {0.1f, 0.2f, 0.1f};
    sparks.emitter.attrib = 3;
    sparks.emitter.deltapower = 0.025f;
    sparks.emitter.count = 3;
    sparks.emitter.texture = "spark.jpg";
    sparks.emitter.size = 0.26f;
    s.object(std::move(sparks));
  }

  // One flare under every lamp, a little below the panel so the ceiling does not hide it.
  int lamp_index = 0;
  Obj lamps;
  lamps.name = "lamps";
  lamps.material = m_lamp;
  lamps.pass = 1;
  // Lamps at x = 40, 80, … 600 give fifteen panels and flares flare0 to flare14. Every flare is
  // added before the lamps object.
  for (float x = 40; x < kLength; x += 40, ++lamp_index) {
    // The panel hangs 0.05 below the ceiling so the two surfaces do not coincide.
    lamps.mesh.append(Panel({x, 0, kHeight - 0.05f}, {2.5f, 0, 0}, {0, 1.4f, 0}, 1, 1));
    Obj f;
    f.name = "flare" + std::to_string(lamp_index);
    f.material = m_flare;
    f.centre = {x, 0, kHeight - 0.5f};
    f.mesh = Octahedron(f.centre, 0.3f);
    s.object(std::move(f));
  }
  // Drawn last, unlit and textured at scale one: the overlays of the frame read that state.
  s.object(std::move(lamps));

  // Keys every 30 frames give 53 keys, the last at exactly 1560.
  s.camera = Sampled(0, 1560, 30, CameraAt);
  s.target = Sampled(0, 1560, 30, [](float f) {
    // The view aims 20 units ahead of where the camera will be 60 frames later, with its own slow
    // sway in y and z.
    V3 c = CameraAt(f + 60);
    return V3{c.x + 20, 1.5f * std::sin(f / 200), 4.5f + 1.5f * std::sin(f / 170)};
  });

  for (int i = 0; i < 6; ++i) {
    Light& l = s.lights[i];
    l.name = "ceiling" + std::to_string(i);
    // Six fixed lights at x = 60, 160, … 560, one unit below the ceiling.
    l.pos = {60.0f + 100 * i, 0, kHeight - 1};
    l.diffuse = {0.35f, 0.38f, 0.45f};
    l.specular = {0.3f, 0.3f, 0.35f};
  }
  Light& lead = s.lights[6];
  lead.name = "lead";
  // The lead light rides 25 ahead of and 2 above the camera; follow rides 6 behind it.
  lead.track = Sampled(0, 1560, 60, [](float f) { return CameraAt(f) + V3{25, 0, 2}; });
  lead.diffuse = {0.45f, 0.3f, 0.15f};
  Light& follow = s.lights[7];
  follow.name = "follow";
  follow.track = Sampled(0, 1560, 60, [](float f) { return CameraAt(f) + V3{-6, -3, 3}; });
  follow.diffuse = {0.1f, 0.2f, 0.4f};

  s.cfg = {
      "# the corridor",
      "camerafov=1.0",
      "cameranear=0.5",
      "material(wall).diffuse=0.8,0.82,0.9",
      "material(floor).specular=0.5,0.5,0.55",
      "material(floor).shine=40",
      "material(lamp).receivelight=0",
      "material(lampflare).flaresize=3.5",
      "object(steam2).newparticle=2",
      "object(sparks0).size=0.26",
      "object(sparks1).color=0.95,0.6,0.25",
      "object(lamps).passno=1",
      "light(lead).diffuse=0.5,0.32,0.15",
      "light(ceiling5).specular=0.4,0.4,0.45",
  };
  return s;
}
