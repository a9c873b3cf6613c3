// "cso": the flight through a winding pipe, ribbed with chrome rings, behind the title.

#include "scene_common.h"

namespace {

V3 PipePath(float s) {
  return {600 * s, 40 * std::sin(2 * kPi * 1.2f * s), 25 * std::sin(2 * kPi * 0.8f * s + 0.7f)};
}
float CameraAt(float frame) { return 0.02f + 0.9f * frame / 1250; }

}  // namespace

SceneDef BuildCso() {
  SceneDef s;
  s.name = "cso";
  s.fov = 1.1f;
  s.znear = 0.3f;
  s.zfar = 500;

  std::vector<V3> path;
  // The pipe runs on past the camera's last position, so its end never comes into view.
  for (int i = 0; i <= 560; ++i) path.push_back(PipePath(i / 480.0f));

  Mat pipe = Lit("pipe", "pipe-rings.jpg", 4, 60);
  pipe.diffuse = {0.7f, 0.75f, 0.8f};
  pipe.ambient = {0.45f, 0.45f, 0.5f};
  int m_pipe = s.material(pipe);
  int m_rib = s.material(Lit("rib", "metal-plate.jpg", 4, 1, "env-chrome.jpg"));
  Mat beacon = Glow("beacon", "spark.jpg", {1.0f, 0.6f, 0.3f});
  int m_beacon = s.material(beacon);

  Obj tube;
  tube.name = "pipe";
  tube.mesh = Tube(path, 7, 24, 4, 1, true, true);  // 25 x 561 vertices: within a strip's 16-bit indices
  tube.material = m_pipe;
  s.object(std::move(tube));

  Obj ribs;
  ribs.name = "ribs";
  ribs.material = m_rib;
  ribs.cull = true;
  for (int i = 2; i + 2 < int(path.size()); i += 10) {
    V3 axis = path[i + 1] - path[i - 1];
    ribs.mesh.append(Torus(path[i], axis, 6.3f, 0.45f, 24, 8, 1, 1));
  }
  s.object(std::move(ribs));

  // Small lights set into the wall; drawn last, unlit and textured, so the overlays that follow in
  // the same frame find texturing on and the texture scale at one.
  Obj beacons;
  beacons.name = "beacons";
  beacons.material = m_beacon;
  beacons.pass = 1;
  for (int i = 5; i + 2 < int(path.size()); i += 7) {
    V3 t = Normalize(path[i + 1] - path[i - 1]);
    V3 side = Normalize(Cross(t, V3{0, 0, 1}));
    V3 up = Cross(side, t);
    float a = i * 0.9f;
    V3 p = path[i] + (side * std::cos(a) + up * std::sin(a)) * 6.2f;
    beacons.mesh.append(Octahedron(p, 0.35f));
  }
  s.object(std::move(beacons));

  s.camera = Sampled(0, 1250, 25, [](float f) { return PipePath(CameraAt(f)) + V3{0, 0, 0.8f}; });
  s.target = Sampled(0, 1250, 25, [](float f) { return PipePath(CameraAt(f) + 0.035f); });

  const V3 colours[8] = {{0.2f, 0.7f, 1.0f}, {1.0f, 0.5f, 0.15f}, {0.9f, 0.2f, 0.8f}, {0.9f, 0.9f, 1.0f},
                         {0.2f, 1.0f, 0.6f}, {1.0f, 0.8f, 0.3f}, {0.4f, 0.4f, 1.0f}, {1.0f, 0.3f, 0.3f}};
  for (int i = 0; i < 8; ++i) {
    Light& l = s.lights[i];
    l.name = "lamp" + std::to_string(i);
    l.diffuse = colours[i] * 0.55f;
    l.specular = colours[i] * 0.6f;
    l.ambient = {0.01f, 0.01f, 0.012f};
    float ahead = 0.012f + 0.022f * i;
    float phase = i * 1.7f;
    if (i < 6)
      l.track = Sampled(0, 1250, 50, [=](float f) {
        return PipePath(CameraAt(f) + ahead) + V3{0, 3 * std::cos(phase + f / 90), 3 * std::sin(phase + f / 90)};
      });
    else
      l.pos = PipePath(i == 6 ? 0.3f : 0.7f);
  }

  s.cfg = {
      "# the flight through the pipe",
      "camerafov=1.05",
      "camerafar=450",
      "material(pipe).specular=0.3,0.35,0.4",
      "material(pipe).shine=30",
      "material(rib).diffuse=0.6,0.65,0.7",
      "material(rib).specular=0.9,0.9,1",
      "material(rib).shine=60",
      "material(beacon).ambient=1,0.55,0.25",
      "object(ribs).backfacecull=1",
      "object(beacons).passno=1",
      "light(lamp3).diffuse=0.6,0.6,0.7",
      "light(lamp7).enabled=1",
  };
  return s;
}
