// The generated data as the show loads it: every scene and settings file through the engine's
// reader, every texture named by a scene and every image of the loading sequence decoded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "content_scenes.h"
#include "fake_platform.h"
#include "kstmem.h"
#include "quarry.h"
#include "spline_qry.h"

namespace {

const std::string kRun = NW_RUN_DIR;

class ContentScene : public ::testing::TestWithParam<ShowScene> {
 protected:
  void SetUp() override {
    FakeWmReset();
    quarry_unit_init();
    spline_qry_unit_init();
    ASSERT_EQ(chdir(kRun.c_str()), 0);
    const std::string& n = GetParam().name;
    _qry_load(scene, Text("3DData/" + n + ".qry"));
    _qry_loadcfg(scene, Text("3DData/" + n + ".cfg"));
  }
  void TearDown() override { _qry_free(scene); }

  const _qry_material& MaterialOf(const _qry_object& o) const { return scene.materials[o.material]; }
  _qry_scene scene{};
};

// Fields of the packed scene records are read by value: a reference to one may be misaligned.
template <class T>
T Val(T v) {
  return v;
}

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

void ExpectImage(const std::string& file) {
  int w = 0, h = 0, n = 0;
  unsigned char* p = stbi_load((kRun + "/Textures/" + file).c_str(), &w, &h, &n, 0);
  ASSERT_NE(p, nullptr) << file << " does not decode";
  EXPECT_TRUE(IsPowerOfTwo(w) && IsPowerOfTwo(h)) << file << " is " << w << " x " << h;
  long sum = 0;
  for (int i = 0; i < w * h * n; ++i) sum += p[i];
  EXPECT_GT(sum, 0) << file << " is all black";
  stbi_image_free(p);
}

TEST_P(ContentScene, CameraTracksCoverEveryFrameThePartPlays) {
  const ShowScene& s = GetParam();
  ASSERT_GT(scene.camera_position_key_count, 1);
  ASSERT_GT(scene.camera_target_key_count, 1);
  for (const _qry_keyvector* k : {scene.camera_position_keys, scene.camera_target_keys}) {
    int count = k == scene.camera_position_keys ? scene.camera_position_key_count : scene.camera_target_key_count;
    EXPECT_LE(Val(k[0].frame), s.first_frame);
    EXPECT_GE(Val(k[count - 1].frame), s.last_frame);
    for (int i = 1; i < count; ++i) EXPECT_LT(Val(k[i - 1].frame), Val(k[i].frame));
  }
  // The camera never sits on its target (the view would have no direction).
  for (int f = s.first_frame; f <= s.last_frame; f += 7) {
    _qry_vector p, t;
    spline_camvectors(p, t, scene, float(f));
    float d = std::hypot(p.x - t.x, p.y - t.y, p.z - t.z);
    EXPECT_GT(d, 1.0f) << "frame " << f;
  }
}

TEST_P(ContentScene, MeshesIndexOnlyTheirOwnVerticesAndMaterials) {
  bool strip = false;
  for (int i = 0; i < scene.object_count; ++i) {
    const _qry_object& o = scene.objects[i];
    ASSERT_GE(Val(o.material), 0);
    ASSERT_LT(Val(o.material), scene.material_count) << o.name.str();
    if (o.vertex_count > 0) {
      EXPECT_TRUE(o.has_normals) << o.name.str();
      EXPECT_TRUE(o.has_texcoords) << o.name.str();
    }
    if (o.rendermode == render_strip) {
      strip = true;
      for (int k = 0; k < o.strip_index_count; ++k) {
        uint16_t v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(o.strip_indices) + 2 * k, 2);
        ASSERT_LT(v, o.vertex_count) << o.name.str();
      }
    } else {
      for (int k = 0; k < 3 * o.face_count; ++k) {
        uint32_t v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(o.faces) + 4 * k, 4);
        ASSERT_LT(v, uint32_t(o.vertex_count)) << o.name.str();
      }
    }
  }
  EXPECT_TRUE(strip) << "no object in strip mode";
}

TEST_P(ContentScene, EveryNamedTextureExistsAndDecodes) {
  std::set<std::string> names;
  for (int i = 0; i < scene.material_count; ++i) {
    const _qry_material& m = scene.materials[i];
    if (m.textured && m.texturename.str() != "_framebuffer_.jpg") names.insert(m.texturename.str());
    if (m.envmap) names.insert(m.envmaptexture.str());
  }
  for (int i = 0; i < scene.object_count; ++i)
    if (scene.objects[i].particle.particleenabled) names.insert(scene.objects[i].particle.particletexture.str());
  ASSERT_FALSE(names.empty());
  for (const std::string& n : names) ExpectImage(n);
}

TEST_P(ContentScene, EightLightsSomeOfThemMoving) {
  int moving = 0, on = 0;
  for (const _qry_light& l : scene.lights) {
    moving += l.position_key_count > 1;
    on += l.enabled != 0;
  }
  EXPECT_GE(moving, 1);
  EXPECT_GE(on, 4);
}

TEST_P(ContentScene, MaterialsAreTexturedLitBlendedAndEnvironmentMapped) {
  bool textured = false, lit = false, blended = false, env = false;
  for (int i = 0; i < scene.material_count; ++i) {
    const _qry_material& m = scene.materials[i];
    textured |= m.textured != 0;
    lit |= m.receivelight != 0;
    blended |= m.blend != blend_off;
    env |= m.envmap != 0;
  }
  EXPECT_TRUE(textured && lit && blended && env);
}

TEST_P(ContentScene, FlaresAndEmittersWherePartDrawsThem) {
  int flares = 0, emitters = 0;
  for (int i = 0; i < scene.object_count; ++i) {
    const _qry_object& o = scene.objects[i];
    if (MaterialOf(o).flaresize > 0) {
      ++flares;
      EXPECT_TRUE(MaterialOf(o).textured) << "a flare sprite needs its texture loaded";
    }
    if (o.particle.particleenabled) {
      ++emitters;
      EXPECT_GT(Val(o.particle.newparticle), 0);
      EXPECT_GT(Val(o.particle.power), 0);
      EXPECT_GT(Val(o.particle.deltapower), 0);
      // Live particles at once must fit the pool, or the pool's last record keeps being replaced.
    }
  }
  if (GetParam().flares_and_particles) {
    EXPECT_GT(flares, 0);
    EXPECT_GT(emitters, 0);
    long live = 0;
    for (int i = 0; i < scene.object_count; ++i) {
      const _qry_particleblock& p = scene.objects[i].particle;
      if (p.particleenabled) live += long(p.newparticle * std::ceil(p.power / p.deltapower));
    }
    // The particles part advances its pool twice per rendering (forwards and backwards in time).
    EXPECT_LE(live, GetParam().pool) << "more live particles than the pool holds";
  }
}

// The overlays drawn after a part (the interlace on every frame, the title, the glow and feedback
// layers) are full-screen quads that inherit the state of the last object the scene drew: it must
// leave texturing on, lighting and culling off and the texture scale at one, or the overlays turn
// into white sheets, lit or culled quads, or scaled scan lines.
TEST_P(ContentScene, LastDrawnObjectLeavesTheOverlaysAPlainState) {
  int last = -1;
  for (int pass = 0; pass <= scene.max_pass; ++pass)
    for (int i = 0; i < scene.object_count; ++i) {
      const _qry_object& o = scene.objects[i];
      if (o.visible && o.passno == pass && MaterialOf(o).flaresize <= 0) last = i;
    }
  ASSERT_GE(last, 0);
  const _qry_object& o = scene.objects[last];
  const _qry_material& m = MaterialOf(o);
  EXPECT_TRUE(m.textured) << o.name.str();
  EXPECT_FALSE(m.receivelight) << o.name.str();
  EXPECT_FALSE(o.backfacecull) << o.name.str();
  EXPECT_FALSE(m.envmap) << o.name.str();
  EXPECT_EQ(Val(m.utile), 1.0f) << o.name.str();
  EXPECT_EQ(std::fabs(Val(m.vtile)), 1.0f) << o.name.str();
}

INSTANTIATE_TEST_SUITE_P(Show, ContentScene, ::testing::ValuesIn(kShowScenes),
                         [](const ::testing::TestParamInfo<ShowScene>& i) { return i.param.name; });

TEST(ContentData, SelfTintsItsFeedbackTrailWithMaterialZero) {
  FakeWmReset();
  quarry_unit_init();
  ASSERT_EQ(chdir(kRun.c_str()), 0);
  _qry_scene s{};
  _qry_load(s, "3DData/self.qry");
  _qry_loadcfg(s, "3DData/self.cfg");
  ASSERT_GT(s.material_count, 0);
  _qry_vector d = s.materials[0].diffuse;
  // Every generation of the trail is multiplied by it: below one it fades, not too far below or
  // the trail is gone at once.
  for (float c : {d.x, d.y, d.z}) {
    EXPECT_LT(c, 1.0f);
    EXPECT_GT(c, 0.6f);
  }
  _qry_free(s);
}

TEST(ContentData, SettingsFilesTuneCameraMaterialsObjectsAndLights) {
  for (const ShowScene& s : kShowScenes) {
    std::ifstream in(kRun + "/3DData/" + s.name + ".cfg");
    ASSERT_TRUE(in) << s.name;
    bool camera = false, material = false, object = false, light = false;
    for (std::string line; std::getline(in, line);) {
      camera |= line.rfind("camera", 0) == 0;
      material |= line.rfind("material(", 0) == 0;
      object |= line.rfind("object(", 0) == 0;
      light |= line.rfind("light(", 0) == 0;
    }
    EXPECT_TRUE(camera && material && object && light) << s.name;
  }
}

TEST(ContentData, LoadingSequenceImagesExistAndDecode) {
  for (const std::string& n : kSequenceImages) ExpectImage(n);
}

TEST(ContentData, TreeStaysSmall) {
  uintmax_t total = 0;
  for (const char* dir : {"3DData", "Textures", "Music"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(kRun + "/" + dir))
      if (e.is_regular_file()) total += e.file_size();
  EXPECT_LT(total, 20u * 1024 * 1024);
}

TEST(ContentData, NoNamesOfPeopleOrGroupsInTheData) {
  // The maker appears only as its initials in the logo; nothing in the files spells a name.
  for (const char* dir : {"3DData", "Textures", "Music"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(kRun + "/" + dir)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const char* word : {"kestrel", "dunhollow"}) EXPECT_EQ(bytes.find(word), std::string::npos) << e.path();
    }
}

}  // namespace
