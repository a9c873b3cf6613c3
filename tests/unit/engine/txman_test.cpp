// The texture manager on a real OpenGL context with the real texture-loader module.

#include <cstring>

#include "tx_fixture.h"

namespace {

using TxmanTest = TxTest;

// Handles are shared by name text and filter together: equal pairs raise one slot's count, while
// any other filter or spelling gets the next slot.
TEST_F(TxmanTest, SameNameAndFilterShareOneTexture) {
  WriteImage("red.png", 4, 4, 255, 0, 0, 255);
  const txman_handle a = txman_load("red.png", filter_linear_mipmap);
  const txman_handle b = txman_load("red.png", filter_linear_mipmap);
  ASSERT_NE(a, 0);
  EXPECT_EQ(a, b);
  const int slot = SlotOf(a);
  ASSERT_EQ(slot, 0);
  EXPECT_EQ(Textures[slot].reqs, 2);
  const txman_handle linear = txman_load("red.png", filter_linear);
  EXPECT_NE(linear, a);
  EXPECT_EQ(SlotOf(linear), 1);
  // "./red.png" names the same file as "red.png" but is a different string, so it gets its own
  // slot, the third.
  EXPECT_EQ(txman_load("./red.png", filter_linear), txman_load("./red.png", filter_linear));
  EXPECT_EQ(SlotOf(txman_load("./red.png", filter_linear)), 2);  // another name, another slot

  // The first unload only lowers the count to 1; the GL texture survives until the count reaches
  // zero.
  txman_unload(a);
  EXPECT_EQ(Textures[slot].reqs, 1);
  EXPECT_TRUE(glIsTexture(GLuint(a)));
  txman_unload(a);
  EXPECT_FALSE(glIsTexture(GLuint(a)));
  EXPECT_TRUE(Textures[slot].free);
  EXPECT_FALSE(Textures[slot].uploaded);
  // The freed slot keeps its name and GL name, but txman_datatype already answers 0 for that
  // handle.
  EXPECT_EQ(Textures[slot].name.str(), "red.png");  // kept until the slot is claimed again
  EXPECT_EQ(Textures[slot].gl_name, a);
  EXPECT_EQ(txman_datatype(a), 0);
  // Unloading a handle that no live slot holds, or a number never issued, leaves slot 1's count at
  // 1.
  txman_unload(a);  // no live slot holds it any more: nothing changes
  txman_unload(12345);
  EXPECT_EQ(Textures[1].reqs, 1);
  EXPECT_TRUE(glIsTexture(GLuint(linear)));
}

// After slot 2 is freed, the next new load takes slot 2 rather than slot 5.
TEST_F(TxmanTest, NewLoadTakesTheLowestFreeSlot) {
  txman_handle h[5];
  for (int i = 0; i < 5; i++) {
    const std::string name = "t" + std::to_string(i) + ".png";
    WriteImage(name, 2, 2, uint8_t(40 * i), 0, 0, 255);
    h[i] = txman_load(Text(name), filter_nearest);
    EXPECT_EQ(SlotOf(h[i]), i);
  }
  txman_unload(h[2]);
  WriteImage("new.png", 2, 2, 1, 2, 3, 255);
  const txman_handle fresh = txman_load("new.png", filter_nearest);
  EXPECT_EQ(SlotOf(fresh), 2);
  EXPECT_EQ(Textures[2].name.str(), "new.png");
  EXPECT_EQ(Textures[2].reqs, 1);
}

// The GL state one filter type should leave on its texture.
struct FilterCase {
  txman_filter type;
  GLint mag, min;
  bool levels;  // mipmaps built
  bool image;   // level 0 uploaded
};

// Level 2 of a 4x4 texture is 1 texel wide (4, 2, 1) only when mipmaps were built. Types outside
// 0..3 upload no image and keep the GL defaults of a new texture.
TEST_F(TxmanTest, FilterTypesSetFiltersAndLevels) {
  WriteImage("f.png", 4, 4, 10, 20, 30, 255);
  const FilterCase cases[] = {
      {filter_nearest, GL_NEAREST, GL_NEAREST, false, true},
      {filter_linear, GL_LINEAR, GL_LINEAR, false, true},
      {filter_nearest_mipmap, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, true, true},
      {filter_linear_mipmap, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, true, true},
      {7, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR, false, false},  // the defaults of a new texture
      {-1, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR, false, false},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.type);
    // Each pass uses a different type, so each load creates a new slot instead of sharing one.
    const txman_handle h = txman_load("f.png", c.type);
    ASSERT_NE(h, 0);
    // The new texture stays bound with 2D texturing on.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, h);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    const int slot = SlotOf(h);
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(Textures[slot].uploaded);
    EXPECT_EQ(Textures[slot].type, c.type);
    EXPECT_EQ(TexParam(h, GL_TEXTURE_MAG_FILTER), c.mag);
    EXPECT_EQ(TexParam(h, GL_TEXTURE_MIN_FILTER), c.min);
    EXPECT_EQ(LevelParam(h, 0, GL_TEXTURE_WIDTH), c.image ? 4 : 0);
    EXPECT_EQ(LevelParam(h, 2, GL_TEXTURE_WIDTH), c.levels ? 1 : 0);
  }
}

// The module delivers every image at depth 32; a loader that repacks to 24 bits stands in for an
// image of depth 24, the one way to reach the RGB path with real pixels.
PXBitmap (*real_load)(const char*) = nullptr;
// Wraps the saved loader and repacks each 4-byte pixel into 3 bytes, dropping alpha, into a new
// zeroed buffer that replaces the old one.
PXBitmap LoadAs24(const char* name) {
  PXBitmap b = real_load(name);
  if (!b) return b;
  // Rounds the row up to a multiple of 4 bytes: width 2 gives 6 bytes, and (6+3)&~3 = 8.
  const int32_t pitch = (b->width * 3 + 3) & ~3;
  auto* rgb = static_cast<uint8_t*>(std::calloc(size_t(pitch) * b->height, 1));
  for (int y = 0; y < b->height; y++)
    for (int x = 0; x < b->width; x++) std::memcpy(rgb + y * pitch + x * 3, b->pixels + y * b->pitch + x * 4, 3);
  std::free(b->pixels);
  b->pixels = rgb;
  b->depth = 24;
  b->pitch = pitch;
  b->size = pitch * b->height;
  return b;
}

TEST_F(TxmanTest, Depth32UploadsRgbaAndDepth24Rgb) {
  WriteImage("px.png", 2, 2, 200, 100, 50, 128);
  const txman_handle rgba = txman_load("px.png", filter_nearest);
  EXPECT_EQ(txman_datatype(rgba), 32);
  EXPECT_EQ(LevelParam(rgba, 0, kTextureInternalFormat), 4);  // uploaded with 4 components
  uint8_t got[16] = {};
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, got);
  EXPECT_EQ(got[0], 200);
  EXPECT_EQ(got[1], 100);
  EXPECT_EQ(got[2], 50);
  EXPECT_EQ(got[3], 128);

  // The loader is swapped for one load only and then restored, so later loads get depth 32 again.
  real_load = _txload;
  _txload = LoadAs24;
  const txman_handle rgb = txman_load("px.png", filter_linear);
  _txload = real_load;
  EXPECT_EQ(txman_datatype(rgb), 24);
  EXPECT_EQ(Textures[SlotOf(rgb)].datatype, 24);
  EXPECT_EQ(LevelParam(rgb, 0, kTextureInternalFormat), 3);
  uint8_t rgb_got[4 * 8] = {};
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb_got);
  // glGetTexImage packs rows to 4-byte alignment by default, so the 6-byte first row takes 8 bytes
  // and the second row starts at index 8.
  EXPECT_EQ(rgb_got[8], 200);  // second row after the padded first one
  EXPECT_EQ(rgb_got[9], 100);
  EXPECT_EQ(rgb_got[10], 50);
  EXPECT_EQ(txman_datatype(999999), 0);
}

// One line per taken slot under a two-line header; the two loads share one slot, so the line shows
// reqs 2.
TEST_F(TxmanTest, ReportListsTakenSlots) {
  WriteImage("r.png", 2, 2, 1, 1, 1, 255);
  const txman_handle h = txman_load("r.png", filter_linear_mipmap);
  txman_load("r.png", filter_linear_mipmap);
  txman_info("report.txt");
  const std::vector<std::string> lines = Lines("report.txt");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "kestrel!dunhollow texture management system");
  EXPECT_EQ(lines[1], " ");
  EXPECT_EQ(lines[2], "r.png OpenGL ref.:" + std::to_string(h) + " uploaded:TRUE type:3 reqs.:2");
  txman_info("/nonexistent-dir/report.txt");  // cannot be created: nothing happens
  txman_unload(h);
  txman_unload(h);
  // With both references gone, only the two header lines remain.
  txman_info("empty.txt");
  EXPECT_EQ(Lines("empty.txt").size(), 2u);
}

// Every slot is reset, including slot 1000, which was never loaded: name "empty", free, type 3,
// count 0, GL name 0.
TEST_F(TxmanTest, ReleaseAllDeletesAndResetsEverySlot) {
  WriteImage("a.png", 2, 2, 9, 9, 9, 255);
  const txman_handle a = txman_load("a.png", filter_linear);
  const txman_handle b = txman_load("a.png", filter_nearest_mipmap);
  txman_release_all();
  EXPECT_FALSE(glIsTexture(GLuint(a)));
  EXPECT_FALSE(glIsTexture(GLuint(b)));
  for (int i : {0, 1, 1000}) {
    EXPECT_EQ(Textures[i].name.str(), "empty");
    EXPECT_TRUE(Textures[i].free);
    EXPECT_EQ(Textures[i].type, 3);
    EXPECT_EQ(Textures[i].reqs, 0);
    EXPECT_EQ(Textures[i].gl_name, 0);
  }
}

// Reloading reads the files again but keeps each slot's count and type; the green byte shows the
// changed file was read.
TEST_F(TxmanTest, ReloadAllKeepsCountsAndMakesLiveTextures) {
  WriteImage("a.png", 2, 2, 9, 9, 9, 255);
  txman_load("a.png", filter_linear);
  txman_load("a.png", filter_linear);
  const txman_handle b = txman_load("a.png", 7);
  WriteImage("a.png", 2, 2, 0, 200, 0, 255);  // the file changed on disk
  txman_reload_all();
  EXPECT_EQ(Textures[0].reqs, 2);
  EXPECT_TRUE(Textures[0].uploaded);
  EXPECT_TRUE(glIsTexture(GLuint(Textures[0].gl_name)));
  EXPECT_TRUE(glIsTexture(GLuint(Textures[1].gl_name)));
  EXPECT_EQ(Textures[1].type, 7);
  uint8_t got[16] = {};
  glBindTexture(GL_TEXTURE_2D, GLuint(Textures[0].gl_name));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, got);
  EXPECT_EQ(got[1], 200);
  (void)b;
}

// Each death test runs in a child process, and the threadsafe style re-runs the test binary in
// that child. A missing file exits with code 1 and its name, as does a file gone at reload time;
// taking a slot beyond the 1001 also exits with code 1.
TEST_F(TxmanTest, FatalCases) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(txman_load("nope.png", filter_linear), ::testing::ExitedWithCode(1),
              "box: Error occoured ! Texture Loader Error\\. \\( nope\\.png \\)");
  EXPECT_EXIT(
      {
        WriteImage("gone.png", 2, 2, 1, 1, 1, 255);
        txman_load("gone.png", filter_linear);
        std::remove("gone.png");
        txman_reload_all();
      },
      ::testing::ExitedWithCode(1), "box: Error occoured ! Texture Loader Error\\. \\(NIL RETURN VALUE\\)");
  // Types 100+i are all different, so each load takes a new slot until all are full; the stderr
  // line shows the fill finished before the failing load.
  EXPECT_EXIT(
      {
        WriteImage("one.png", 1, 1, 1, 1, 1, 255);
        // Filter types outside 0..3 upload nothing, which keeps 1001 slots quick to fill.
        for (int i = 0; i < txman_slots; i++) txman_load("one.png", 100 + i);
        std::fprintf(stderr, "all slots taken\n");
        txman_load("one.png", 99);
      },
      ::testing::ExitedWithCode(1),
      "all slots taken\n.*box: Texture manager error: all 1001 texture slots are taken\\. \\( one\\.png \\)");
}

}  // namespace
