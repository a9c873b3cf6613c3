// The renderer and the flares on the real OpenGL of Mesa: what ends up in the frame buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "gl.h"
#include "gl_context.h"
#include "render_scene.h"
#include "spline_qry.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class RenderPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeWmReset();
    quarry_unit_init();
    spline_qry_unit_init();
    std::string error;
    ASSERT_TRUE(GLContextOpen(kWidth, kHeight, &error)) << error;
    // The camera looks from +X at the origin, Z up: the view runs across Y, so sprites have a basis.
    r.camera_position = {{0, 10, 0, 0}, {100, 10, 0, 0}};
  }
  void TearDown() override { GLContextClose(); }

  // A square in the plane x, facing the camera, centred on the view axis.
  int AddWall(int material, float half, float x) {
    return r.AddObject(material, {{x, -half, -half}, {x, half, -half}, {x, half, half},
                                  {x, -half, -half}, {x, half, half}, {x, -half, half}});
  }

  // A one-texel texture of the given colour that needs no mipmaps.
  GLuint SolidTexture(uint8_t red, uint8_t green, uint8_t blue) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const uint8_t texel[4] = {red, green, blue, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    return name;
  }

  RenderScene r;
};

void ExpectPixel(RGBA p, int red, int green, int blue) {
  EXPECT_NEAR(p.r, red, 1);
  EXPECT_NEAR(p.g, green, 1);
  EXPECT_NEAR(p.b, blue, 1);
}

class FlarePixels : public RenderPixels {
 protected:
  // A flare of ambient (1, 0.5, 0) at the origin and an occluding wall, in front of it or behind.
  _qry_scene& Build(bool occluded) {
    const int flare = r.AddMaterial({1, 0.5f, 0});
    r.materials[flare].flaresize = 1;
    const int wall = r.AddMaterial({0.2f, 0.2f, 0.2f});
    r.materials[wall].flaresize = 0;
    r.AddObject(flare, {{0, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}});
    AddWall(wall, 2, occluded ? 5.0f : -5.0f);
    return r.Link();
  }
};

TEST_F(FlarePixels, UnoccludedFlareReadsItsAmbientColourAndItsSpriteShowsIt) {
  _qry_scene& scene = Build(false);
  _qry_clear();
  _qry_flaremap(scene, 0);
  const float* c = scene.objects[0].flare_color;
  EXPECT_NEAR(c[0], 1.0, 1.0 / 255);
  EXPECT_NEAR(c[1], 0.5, 1.0 / 255);
  EXPECT_NEAR(c[2], 0.0, 1.0 / 255);

  scene.materials[0].texture_id = static_cast<int32_t>(SolidTexture(255, 255, 255));
  _qry_clear();
  _qry_renderflares(scene, 0);
  ExpectPixel(GLContextPixel(kWidth / 2, kHeight / 2), 255, 128, 0);
}

TEST_F(FlarePixels, OccludedFlareReadsBlackAndItsSpriteAddsNothing) {
  _qry_scene& scene = Build(true);
  _qry_clear();
  _qry_flaremap(scene, 0);
  const float* c = scene.objects[0].flare_color;
  EXPECT_EQ(c[0], 0.0f);
  EXPECT_EQ(c[1], 0.0f);
  EXPECT_EQ(c[2], 0.0f);

  scene.materials[0].texture_id = static_cast<int32_t>(SolidTexture(255, 255, 255));
  _qry_clear();
  _qry_renderflares(scene, 0);
  ExpectPixel(GLContextPixel(kWidth / 2, kHeight / 2), 0, 0, 0);
}

TEST_F(FlarePixels, FlareBehindTheCameraSeesNothing) {
  _qry_scene& scene = Build(false);
  scene.objects[0].center = {20, 0, 0};
  scene.objects[0].flare_color[0] = 1;
  _qry_clear();
  _qry_flaremap(scene, 0);
  EXPECT_EQ(scene.objects[0].flare_color[0], 0.0f);
}

struct AlphaCase {
  float alphatest;
  float constantalpha;
  bool drawn;
};

TEST_F(RenderPixels, AlphaTestDiscardsAlphaAtOrBelowItsReference) {
  const AlphaCase cases[] = {{0.5f, 0.5f, false}, {0.5f, 0.25f, false}, {0.5f, 0.6f, true}, {0, 0.1f, true}};
  for (const AlphaCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "alphatest " << c.alphatest << ", alpha " << c.constantalpha);
    r = RenderScene();
    r.camera_position = {{0, 10, 0, 0}, {100, 10, 0, 0}};
    const int m = r.AddMaterial({1, 1, 1});
    r.materials[m].alphatest = c.alphatest;
    r.materials[m].constantalpha = c.constantalpha;
    AddWall(m, 1, 0);
    _qry_scene& scene = r.Link();
    _qry_clear();
    _qry_rendersceneanim(scene, 0);
    const int v = c.drawn ? 255 : 0;
    ExpectPixel(GLContextPixel(kWidth / 2, kHeight / 2), v, v, v);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST)) << "the render leaves the alpha test off";
  }
}

TEST_F(RenderPixels, EnvironmentPassAddsOntoTheObjectAndLeavesTheDepthFunctionAtLequal) {
  GLint depth_function = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depth_function);
  ASSERT_EQ(depth_function, static_cast<GLint>(GL_LESS));

  // Unlit, the map modulates the flat colour: (0.25, 0.5, 0) + (0.25, 0.5, 0) x (1, 0.5, 0).
  const int m = r.AddMaterial({0.25f, 0.5f, 0});
  r.materials[m].envmap = 1;
  r.materials[m].envmap_texture_id = static_cast<int32_t>(SolidTexture(255, 128, 0));
  const int o = AddWall(m, 1, 0);
  r.objects[o].has_normals = 1;
  _qry_scene& scene = r.Link();
  _qry_clear();
  _qry_rendersceneanim(scene, 0);
  ExpectPixel(GLContextPixel(kWidth / 2, kHeight / 2), 128, 192, 0);
  glGetIntegerv(GL_DEPTH_FUNC, &depth_function);
  EXPECT_EQ(depth_function, static_cast<GLint>(GL_LEQUAL));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// Two particles on the same spot add up; the wall in front of a third hides it.
TEST_F(RenderPixels, ParticlesAddUpAndRespectDepthWithoutWritingIt) {
  AddWall(r.AddMaterial({0.2f, 0.2f, 0.2f}), 1, 2);  // covers the centre of the view
  const GLuint white = SolidTexture(255, 255, 255);
  const int dim = r.AddMaterial({0, 0, 0});
  for (_qry_vector centre : {_qry_vector{0, 0, 2.5f}, _qry_vector{-1, 0, 0}}) {
    const int o = AddWall(dim, 0.1f, 0);
    r.objects[o].visible = 0;  // emitters emit whether or not they are drawn
    r.objects[o].center = centre;
    _qry_particleblock& e = r.objects[o].particle;
    e.particleenabled = 1;
    e.newparticle = centre.z > 0 ? 2 : 1;
    e.color = {0.25f, 0.125f, 0.5f};
    e.power = 10;
    e.deltapower = 1;
    e.size = 0.5f;
    e.particle_texture_id = static_cast<int32_t>(white);
  }
  _qry_scene& scene = r.Link();
  _qry_genparticles(scene, 4);
  _qry_clear();
  _qry_rendersceneanim(scene, 0);
  _qry_renderparticles(scene, 0);
  EXPECT_EQ(_qry_rendered_particle, 3);
  const int above = kHeight / 2 + 120;  // z = 2.5 in the plane x = 0 lies above the wall
  ExpectPixel(GLContextPixel(kWidth / 2, above), 128, 64, 255);
  ExpectPixel(GLContextPixel(kWidth / 2, kHeight / 2), 51, 51, 51);
  GLboolean mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  EXPECT_EQ(mask, GL_TRUE) << "the step leaves depth writing on";
  _qry_freeparticles(scene);
}

// The frame-buffer texture takes the lower-left square of the frame: 256 up to a height of 512.
class FrameBufferPixels : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    FakeWmReset();
    quarry_unit_init();
    fakeWm.height = GetParam().first;
    std::string error;
    ASSERT_TRUE(GLContextOpen(kWidth, GetParam().first, &error)) << error;
  }
  void TearDown() override { GLContextClose(); }
};

std::vector<uint8_t> TextureImage(int size) {
  std::vector<uint8_t> image(static_cast<size_t>(size) * size * 4, 7);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
  return image;
}

TEST_P(FrameBufferPixels, CopiesTheLowerLeftSquare) {
  const int size = GetParam().second;
  _qry_initframebuffer();
  ASSERT_EQ(_qry_fbsize, size);
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, size);
  const std::vector<uint8_t> first = TextureImage(size);
  EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](uint8_t b) { return b == 0; })) << "starts black";

  // Blue frame with a red block in the corner and a green one just outside the square.
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 100, 50);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(size, 0, 20, 20);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  _qry_getframebuffer();
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(TextureImage(size), GLContextReadPixels(0, 0, size, size));
  const std::vector<uint8_t> copy = TextureImage(size);
  const auto texel = [&](int x, int y) { return &copy[(static_cast<size_t>(y) * size + x) * 4]; };
  EXPECT_EQ(texel(10, 10)[0], 255);
  EXPECT_EQ(texel(size - 1, size - 1)[2], 255);
  EXPECT_EQ(texel(size - 1, 0)[1], 0) << "nothing from outside the square";
}

INSTANTIATE_TEST_SUITE_P(WindowHeights, FrameBufferPixels,
                         ::testing::Values(std::pair{512, 256}, std::pair{600, 512}));

}  // namespace
