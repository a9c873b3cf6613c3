// Writes the fuzzers' seed corpora into subdirectories of the directory given: scene files made by
// the engine's own writer from the test fixture, scene settings and program settings files with
// lines of every kind, small images of each format and kind the texture loader reads, and short
// Ogg Vorbis tracks.

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "image_files.h"
#include "ogg_writer.h"
#include "scene_fixture.h"

namespace {

// mkdir's result is ignored, so an existing directory is reused; the path comes back either way.
std::string Subdirectory(const std::string& root, const char* name) {
  std::string dir = root + "/" + name;
  mkdir(dir.c_str(), 0755);
  return dir;
}

// A file that cannot be opened is skipped, and write errors are not checked.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Each entry pairs a file name with the bytes the image helpers build, and each is written under
// that name into dir.
void WriteImages(const std::string& dir) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } images[] = {
      {"rgb.jpg", JpegFile(Blocks(16, 16, 3), 90)},
      {"grey.jpg", JpegFile(Blocks(8, 8, 1), 75)},
      {"rgb.tga", TgaFile(Pattern(7, 5, 3), false, false)},
      {"rgba_top_left.tga", TgaFile(Pattern(6, 4, 4), false, true)},
      {"grey.tga", TgaFile(Pattern(5, 3, 1), false, false)},
      {"rle_rgb.tga", TgaFile(Pattern(9, 4, 3), true, false)},
      {"rle_rgba.tga", TgaFile(Pattern(8, 3, 4), true, true)},
      {"indexed.tga", TgaIndexedFile(Pattern(5, 4, 3), false, false)},
      {"rle_indexed.tga", TgaIndexedFile(Pattern(6, 3, 3), true, true)},
      {"rgb.png", PngFile(Pattern(7, 5, 3))},
      {"rgba.png", PngFile(Pattern(6, 4, 4))},
      {"grey_alpha.png", PngFile(Pattern(5, 3, 2))},
      {"large.png", PngFile(Pattern(300, 3, 3))},  // halved at the lower qualities
      {"rgb.bmp", BmpFile(Pattern(5, 3, 3), false)},
      {"rgba_top_down.bmp", BmpFile(Pattern(4, 3, 4), true)},
      {"indexed.bmp", BmpIndexedFile(Pattern(5, 4, 3))},
  };
  for (const auto& image : images) WriteFile(dir + "/" + image.name, image.bytes);
}

void WriteTracks(const std::string& dir) {
  // A sine whose frequency rises with the channel index, at 0.4 of full scale; for channel 1 at
  // frame 10 it gives 0.4·sin(1.0), about 0.337.
  auto tone = [](int64_t frame, int channel) { return 0.4f * static_cast<float>(std::sin(0.05 * frame * (channel + 1))); };
  WriteOggVorbis(dir + "/stereo.ogg", 2, 44100, 2000, tone);
  // 8000 is the lowest rate the module's Playable accepts, and the six-channel track goes through
  // its mix-down table.
  WriteOggVorbis(dir + "/mono.ogg", 1, 8000, 1500, tone);
  WriteOggVorbis(dir + "/surround.ogg", 6, 22050, 800, tone, 1, 0.0f);
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the root directory; anything else prints usage and exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  const std::string scenes = Subdirectory(root, "scene"), settings = Subdirectory(root, "settings");
  // Three scene seeds: the fixture's standard scene, a small hand-built one, and an empty one. The
  // hand-built ones are linked before they are saved.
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

  // The settings lines mix comments, $ and % number prefixes, CRLF and bare CR line ends, lights
  // by index and by no name, and two single-line files holding one odd value each.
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

  const std::string config = Subdirectory(root, "cfg");
  // The program-settings lines cover CRLF and CR endings, hex and binary prefixes, a quoted value
  // holding '=', the smallest 32-bit integer, trailing letters after a number, and an unclosed
  // quote.
  const char* configs[] = {
      "mode = 3\r\nfullscreen = false\r\nquality = 1\r\nloop = true\r\nnosound = false\r\n",
      "mode=$1F\nquality = %10\ngamma =  1.500000000E+00\ntitle = \"night = wane\"\n",
      "nosound = 1\rloop = yes\rmode = -2147483648\rgamma = -.5e-3\r",
      "mode = 12abc\nquality = 2\n",
      "\"title\" = \"open\n=\n\x1a\nmode = 1\n",
  };
  // The count restarts, so the cfg directory's files also begin at seed0.cfg.
  n = 0;
  for (const char* text : configs) WriteText(config + "/seed" + std::to_string(n++) + ".cfg", text);

  WriteImages(Subdirectory(root, "texture"));
  WriteTracks(Subdirectory(root, "vorbis"));
  return 0;
}
