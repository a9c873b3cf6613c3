// Writes the fuzzers' seed corpora into the two directories given: scene files made by the
// engine's own writer from the test fixture, and settings files with lines of every kind.

#include <cstdio>
#include <string>

#include "scene_fixture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds SCENE_DIR SETTINGS_DIR\n");
    return 2;
  }
  const std::string scenes = argv[1], settings = argv[2];
  SceneFixture standard;
  BuildStandardScene(standard);
  _qry_save(standard.scene, Text(scenes + "/standard.qry"));

  SceneFixture small;
  small.scene.name = Text("small");
  small.materials.push_back(FixtureMaterial("m", 0));
  AddFixtureObject(small, "tri", 3, false, true, false, 2, 0, 1, 0);
  SetFixtureLights(small);
  small.Link();
  _qry_save(small.scene, Text(scenes + "/small.qry"));

  SceneFixture empty;
  empty.scene.name = Text("empty");
  empty.Link();
  _qry_save(empty.scene, Text(scenes + "/empty.qry"));

  const char* lines[] = {
      "camerafov=0.9\ncameranear=0.5\ncamerafar=1e3\n",
      "# comment\nmaterial(a).texturename=x.png\nmaterial(b).blend=$FF\nmaterial(a).ambient=1, 0.5,0\n",
      "object(o).material=1\nobject(p).passno=%101\nobject(o).rendermode=257\nobject(p).visible=1\r\n",
      "object(o).particleenabled=1\robject(o).color=1,2,3\robject(p).newparticle=-$10\r",
      "light(3).enabled=1\nlight(7).pos=-1,2e2,.5\nlight.diffuse=1,1\nmaterial.shine=1.5\n",
      "object(o).material=9\n",
      "object(p).colorattrib=x\n",
  };
  int n = 0;
  for (const char* text : lines) WriteText(settings + "/seed" + std::to_string(n++) + ".cfg", text);
  return 0;
}
