// The six scenes loaded as the show loads them (scene, settings, textures through the real
// texture-loader module, particle pools) on Mesa, then drawn at frames across their parts: no
// frame may come out black. The pictures are kept as PNG files for a person to look at.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "content_scenes.h"
#include "fake_platform.h"
#include "gl.h"
#include "gl_context.h"
#include "kstutils.h"
#include "quarry.h"
#include "spline_qry.h"
#include "txman.h"

namespace {

// A small frame for the offscreen context: 320 by 240 is 76800 pixels, which is 307200 bytes of
// RGBA read back per frame.
constexpr int kW = 320, kH = 240;
const std::string kPreviewDir = std::string(NW_BINARY_DIR) + "/content-preview";

class ContentLoad : public ::testing::TestWithParam<ShowScene> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(GLContextOpen(kW, kH, &error)) << error;
    FakeWmReset();
    fakeWm.width = kW;
    fakeWm.height = kH;
    quarry_unit_init();
    spline_qry_unit_init();
    // The texture-loader module is loaded only while TXLib is unset, so later scenes in the same
    // process reuse it.
    if (!TXLib) {
      BaseDir = Text(NW_RUN_DIR "/");
      SysTLInit();
    }
    ASSERT_NE(_txload, nullptr);
    txSetQuality(0);
    txSetByteOrder(1);
    txman_init();
    ASSERT_EQ(chdir(NW_RUN_DIR), 0);
    glViewport(0, 0, kW, kH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    _qry_initframebuffer();
  }
  void TearDown() override { GLContextClose(); }

  // Share of pixels brighter than a dark threshold.
  static double LitShare(const std::vector<uint8_t>& rgba) {
    // A pixel counts as lit when its brightest channel is above 24. Dividing by size/4 gives the
    // share, so 7680 lit pixels out of 76800 give exactly 0.1.
    size_t lit = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) lit += std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) > 24;
    return double(lit) * 4 / rgba.size();
  }

  static void Keep(const std::string& name, std::vector<uint8_t> rgba) {
    std::filesystem::create_directories(kPreviewDir);
    // Rows read back from GL start at the bottom, so the PNG is flipped to stand upright.
    stbi_flip_vertically_on_write(1);
    stbi_write_png((kPreviewDir + "/" + name + ".png").c_str(), kW, kH, 4, rgba.data(), kW * 4);
  }
};

TEST_P(ContentLoad, LoadsWithTexturesAndDrawsEveryPartOfItsPart) {
  const ShowScene& s = GetParam();
  _qry_scene scene{};
  _qry_load(scene, Text("3DData/" + s.name + ".qry"));
  _qry_loadcfg(scene, Text("3DData/" + s.name + ".cfg"));
  _qry_loadtextures(scene, "Textures");
  // A pool of zero means the scene gets no particle pool.
  if (s.pool) _qry_genparticles(scene, s.pool);
  if (s.name == "particles")
    for (int i = 0; i < scene.object_count; ++i)
      for (int c = 0; c < 3; ++c) scene.objects[i].flare_color[c] = 1;

  for (int i = 0; i < scene.material_count; ++i) {
    const _qry_material& m = scene.materials[i];
    // Copied out as values, since fields of the packed material record may be misaligned for a
    // reference.
    const int32_t texture = m.texture_id, envmap = m.envmap_texture_id;
    if (m.textured) EXPECT_NE(texture, 0) << m.name.str();
    if (m.envmap) EXPECT_NE(envmap, 0) << m.name.str();
  }

  for (int step = 0; step <= 4; ++step) {
    // Five evenly spaced frames from first to last. For folyoso (12 to 1557) these are 12, 398.25,
    // 784.5, 1170.75 and 1557.
    float t = s.first_frame + (s.last_frame - s.first_frame) * step / 4.0f;
    _qry_clear();
    // Parts other than particles draw a flare map first and clear it before the scene is rendered.
    if (s.flares_and_particles && s.name != "particles") {
      _qry_flaremap(scene, t);
      _qry_clear();
    }
    _qry_rendersceneanim(scene, t);
    if (s.flares_and_particles)
      for (int k = 0; k < 30; ++k) {  // let the emitters fill the air
        _qry_renderparticles(scene, t);
      }
    if (s.flares_and_particles) _qry_renderflares(scene, t);
    std::vector<uint8_t> rgba = GLContextReadPixels(0, 0, kW, kH);
    Keep(s.name + "-" + std::to_string(int(t)), rgba);
    // More than a tenth of the frame must be brighter than the dark threshold.
    EXPECT_GT(LitShare(rgba), 0.1) << s.name << " at frame " << t << " is mostly black";
    GLContextSwap();
  }
  // Textures are released before the scene that names them is freed.
  _qry_releasetextures(scene);
  _qry_free(scene);
  _qry_freeparticles(scene);
}

INSTANTIATE_TEST_SUITE_P(Show, ContentLoad, ::testing::ValuesIn(kShowScenes),
                         [](const ::testing::TestParamInfo<ShowScene>& i) { return i.param.name; });

}  // namespace
