// A scene's textures on the real texture manager: which materials and emitters load what, with
// which filter, how they share, and what releasing gives back. Also the name searches.

#include <sys/stat.h>

#include <cstdio>

#include "scene_fixture.h"
#include "tx_fixture.h"

namespace {

using SceneTexturesTest = TxTest;

int Reqs(txman_handle h) {
  for (const txman_texture& t : Textures)
    if (!t.free && t.uploaded && t.gl_name == h) return t.reqs;
  return 0;
}

int TypeOf(txman_handle h) {
  for (const txman_texture& t : Textures)
    if (!t.free && t.uploaded && t.gl_name == h) return t.type;
  return -1;
}

TEST_F(SceneTexturesTest, MaterialsAndEmittersGetTheirTextures) {
  ASSERT_EQ(mkdir("tex", 0755), 0);
  WriteImage("tex/a.png", 2, 2, 1, 2, 3, 255);
  WriteImage("tex/shared.png", 2, 2, 4, 5, 6, 255);
  WriteImage("tex/env.png", 2, 2, 7, 8, 9, 255);
  // PNG bytes under a .jpg name: the module decodes by content.
  WriteImage("tex/fb-case.png", 2, 2, 10, 11, 12, 255);
  ASSERT_EQ(std::rename("tex/fb-case.png", "tex/_Framebuffer_.jpg"), 0);
  WriteImage("tex/spark.png", 2, 2, 13, 14, 15, 255);
  WriteImage("fb.png", 2, 2, 0, 0, 0, 255);
  // The frame-buffer texture is some live texture the scene must neither load nor give back.
  _qry_frame_buffer_texture = txman_load("fb.png", filter_linear);

  SceneFixture f;
  for (int i = 0; i < 7; i++) f.materials.push_back(FixtureMaterial(("m" + std::to_string(i)).c_str(), 0));
  for (_qry_material& m : f.materials) {
    m.textured = 1;
    m.envmap = 0;
    m.datatype = 24;
    m.magtype = filter_linear;
  }
  f.materials[0].textured = 0;  // off: its name and stale handle stay
  f.materials[0].texturename = Text("a.png");
  f.materials[0].texture_id = 555;
  f.materials[1].texturename = Text("_framebuffer_.jpg");
  f.materials[2].texturename = Text("_Framebuffer_.jpg");  // another case: an ordinary file
  f.materials[3].textured = 0;
  f.materials[3].envmap = 1;  // the environment map is mipmapped whatever magtype says
  f.materials[3].magtype = filter_nearest;
  f.materials[3].envmaptexture = Text("env.png");
  for (int i : {4, 5, 6}) f.materials[i].texturename = Text("shared.png");
  AddFixtureObject(f, "emitter", 3, false, false, false, 0, 0, 0, 1);  // seed 1: particles on
  AddFixtureObject(f, "quiet", 3, false, false, false, 0, 0, 0, 2);
  f.objects[0].particle.particletexture = Text("spark.png");
  f.objects[1].particle.particle_texture_id = 999;
  f.Link();

  _qry_loadtextures(f.scene, "tex");
  const std::vector<_qry_material>& m = f.materials;
  EXPECT_EQ(+m[0].texture_id, 555);
  EXPECT_EQ(+m[1].texture_id, _qry_frame_buffer_texture);
  EXPECT_EQ(+m[1].datatype, 24);
  EXPECT_NE(+m[2].texture_id, _qry_frame_buffer_texture);
  EXPECT_EQ(+m[2].datatype, 32);
  EXPECT_EQ(TypeOf(m[2].texture_id), filter_linear);
  EXPECT_EQ(TypeOf(m[3].envmap_texture_id), filter_linear_mipmap);
  EXPECT_EQ(+m[4].texture_id, +m[5].texture_id);
  EXPECT_EQ(+m[4].texture_id, +m[6].texture_id);
  EXPECT_EQ(Reqs(m[4].texture_id), 3);
  const txman_handle spark = f.objects[0].particle.particle_texture_id;
  EXPECT_EQ(TypeOf(spark), filter_linear_mipmap);
  EXPECT_EQ(f.objects[1].particle.particle_texture_id, 999);
  EXPECT_EQ(Reqs(_qry_frame_buffer_texture), 1);

  // Another holder of the shared texture keeps it alive through the release.
  const txman_handle shared = m[4].texture_id;
  const txman_handle other = txman_load("tex/shared.png", filter_linear);
  EXPECT_EQ(other, shared);
  _qry_releasetextures(f.scene);
  EXPECT_EQ(Reqs(shared), 1);
  EXPECT_EQ(Reqs(_qry_frame_buffer_texture), 1);
  EXPECT_EQ(Reqs(m[2].texture_id), 0);
  EXPECT_EQ(Reqs(m[3].envmap_texture_id), 0);
  EXPECT_EQ(Reqs(spark), 0);
  EXPECT_EQ(+m[4].texture_id, shared);  // the handles stay in the records
  txman_unload(other);
  EXPECT_FALSE(glIsTexture(GLuint(shared)));
}

TEST(SceneNamesTest, SearchesWalkEveryObject) {
  SceneFixture f;
  f.materials.push_back(FixtureMaterial("m", 0));
  const char* names[] = {"a", "b", "twin", "c", "d", "twin", "e"};
  for (const char* n : names) AddFixtureObject(f, n, 3, false, false, false, 0, 0, 0, 0);
  f.Link();
  EXPECT_EQ(_qry_indexbyname(f.scene, "twin"), 5);
  EXPECT_EQ(_qry_indexbyname(f.scene, "a"), 0);
  EXPECT_EQ(_qry_indexbyname(f.scene, "absent"), 65535);
  EXPECT_EQ(_qry_indexbyname(f.scene, "Twin"), 65535);
  _qry_disable(f.scene, "twin");
  EXPECT_EQ(f.objects[2].visible, 0);
  EXPECT_EQ(f.objects[5].visible, 0);
  EXPECT_EQ(f.objects[3].visible, 1);
  _qry_disable(f.scene, "absent");
  _qry_enable(f.scene, "twin");
  EXPECT_EQ(f.objects[2].visible, 1);
  EXPECT_EQ(f.objects[5].visible, 1);
}

TEST(SceneUnitTest, SettersAndInitialValues) {
  quarry_unit_init();
  EXPECT_EQ(_qry_gscale, 1.0f);
  EXPECT_EQ(_qry_flare_internal, 5);
  EXPECT_EQ(_qry_ambient_r, 1.0f);
  EXPECT_EQ(_qry_frame_buffer_texture, 0);
  _qry_ambient(0.1f, 0.2f, 0.3f);
  _qry_move(1, 2, 3);
  EXPECT_EQ(_qry_ambient_g, 0.2f);
  EXPECT_EQ(_qry_move_z, 3.0f);
}

}  // namespace
