// The scene file: what the writer lays down is what the reader finds, field by field; the version
// rule; arrays under their conditions; and damaged files refused before anything is read past them.

#include <cmath>

#include "engine_test_dir.h"
#include "scene_fixture.h"

namespace {

using SceneFileTest = EngineDirTest;

// Returning early when n is 0 keeps memcmp from being called on the null pointers of empty arrays.
bool SameBytes(const void* a, const void* b, size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

// Packed fields are compared as values: gtest would bind references to unaligned floats.
void ExpectSameVector(const _qry_vector& a, const _qry_vector& b) {
  EXPECT_EQ(+a.x, +b.x);
  EXPECT_EQ(+a.y, +b.y);
  EXPECT_EQ(+a.z, +b.z);
}

void ExpectSameObject(const _qry_object& got, const _qry_object& want) {
  SCOPED_TRACE(want.name.str());
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.rendermode, want.rendermode);
  EXPECT_EQ(got.has_normals, want.has_normals);
  EXPECT_EQ(got.has_texcoords, want.has_texcoords);
  EXPECT_EQ(got.has_colors, want.has_colors);
  EXPECT_EQ(got.visible, want.visible);
  EXPECT_EQ(got.vertex_count, want.vertex_count);
  EXPECT_EQ(got.face_count, want.face_count);
  EXPECT_EQ(got.material, want.material);
  EXPECT_EQ(got.position_key_count, want.position_key_count);
  EXPECT_EQ(got.rotation_key_count, want.rotation_key_count);
  EXPECT_EQ(got.scale_key_count, want.scale_key_count);
  EXPECT_EQ(got.strip_index_count, want.strip_index_count);
  EXPECT_EQ(got.backfacecull, want.backfacecull);
  EXPECT_EQ(got.passno, want.passno);
  EXPECT_TRUE(SameBytes(got.matrix, want.matrix, sizeof got.matrix));
  ExpectSameVector(got.center, want.center);
  EXPECT_TRUE(SameBytes(&got.particle, &want.particle, sizeof got.particle));
  // Bytes per element as the format lays them out: 2 per strip index, 12 per vertex or face, 8 per
  // texture coordinate, 16 per position or scale key, and 20 per rotation key.
  EXPECT_TRUE(SameBytes(got.strip_indices, want.strip_indices, 2 * size_t(want.strip_index_count)));
  EXPECT_TRUE(SameBytes(got.vertices, want.vertices, 12 * size_t(want.vertex_count)));
  EXPECT_TRUE(SameBytes(got.faces, want.faces, 12 * size_t(want.face_count)));
  // An array that is present must match byte for byte. An absent one must load as a null pointer
  // rather than pointing into the file.
  auto check_array = [&](bool present, const void* g, const void* w, size_t bytes) {
    if (present) {
      EXPECT_TRUE(SameBytes(g, w, bytes));
    } else {
      EXPECT_EQ(g, nullptr);
    }
  };
  check_array(want.has_colors, got.colors, want.colors, 12 * size_t(want.vertex_count));
  check_array(want.has_texcoords, got.texcoords, want.texcoords, 8 * size_t(want.vertex_count));
  check_array(want.has_normals, got.normals, want.normals, 12 * size_t(want.vertex_count));
  // A negative key count is treated as zero bytes, matching the layout check that negative counts
  // take no space.
  auto keys = [](int32_t n) { return n > 0 ? size_t(n) : 0; };
  check_array(want.position_key_count > 0, got.position_keys, want.position_keys, 16 * keys(want.position_key_count));
  check_array(want.rotation_key_count > 0, got.rotation_keys, want.rotation_keys, 20 * keys(want.rotation_key_count));
  check_array(want.scale_key_count > 0, got.scale_keys, want.scale_keys, 16 * keys(want.scale_key_count));
}

void ExpectSameScene(const _qry_scene& got, const _qry_scene& want) {
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.reserved, want.reserved);
  EXPECT_EQ(got.camerafov, want.camerafov);
  EXPECT_EQ(got.cameranear, want.cameranear);
  EXPECT_EQ(got.camerafar, want.camerafar);
  ASSERT_EQ(got.material_count, want.material_count);
  for (int i = 0; i < want.material_count; i++) {
    _qry_material m = want.materials[i];
    // Patching the expected copy lets the whole material still be compared as raw bytes.
    m.datatype = 24;  // the reader sets it on every material
    EXPECT_TRUE(SameBytes(&got.materials[i], &m, sizeof m)) << "material " << i;
  }
  ASSERT_EQ(got.object_count, want.object_count);
  for (int i = 0; i < want.object_count; i++) ExpectSameObject(got.objects[i], want.objects[i]);
  ASSERT_EQ(got.camera_position_key_count, want.camera_position_key_count);
  ASSERT_EQ(got.camera_target_key_count, want.camera_target_key_count);
  if (want.camera_position_key_count > 0) {
    EXPECT_TRUE(SameBytes(got.camera_position_keys, want.camera_position_keys, 16 * size_t(want.camera_position_key_count)));
  }
  if (want.camera_target_key_count > 0) {
    EXPECT_TRUE(SameBytes(got.camera_target_keys, want.camera_target_keys, 16 * size_t(want.camera_target_key_count)));
  }
  for (int i = 0; i < 8; i++) {
    const _qry_light& g = got.lights[i];
    const _qry_light& w = want.lights[i];
    SCOPED_TRACE(w.name.str());
    EXPECT_EQ(g.name, w.name);
    ExpectSameVector(g.pos, w.pos);
    ExpectSameVector(g.ambient, w.ambient);
    ExpectSameVector(g.diffuse, w.diffuse);
    ExpectSameVector(g.specular, w.specular);
    EXPECT_EQ(g.enabled, w.enabled);
    // Asserted, because the byte comparison below takes its length from this count.
    ASSERT_EQ(g.position_key_count, w.position_key_count);
    if (w.position_key_count > 0) {
      EXPECT_TRUE(SameBytes(g.position_keys, w.position_keys, 16 * size_t(w.position_key_count)));
    } else {
      EXPECT_EQ(g.position_keys, nullptr);
    }
  }
}

// Measures how far into the loaded file buffer a pointer lies. This works because the reader
// points the arrays into its own copy of the file.
ptrdiff_t OffsetIn(const _qry_scene& s, const void* p) { return static_cast<const uint8_t*>(p) - s.file_buffer; }

TEST_F(SceneFileTest, SavedSceneReadsBackFieldByField) {
  SceneFixture f;
  BuildStandardScene(f);
  _qry_save(f.scene, "fixture.qry");
  const std::vector<uint8_t> bytes = ReadBytes("fixture.qry");
  // 290 bytes is the fixed header; the materials start right after it.
  ASSERT_GT(bytes.size(), 290u);
  // The first two bytes are the version bytes, written here as 0 and 11.
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 11);

  _qry_scene s{};
  _qry_load(s, "fixture.qry");
  ExpectSameScene(s, f.scene);
  EXPECT_EQ(s.file_size, int32_t(bytes.size()));
  EXPECT_EQ(OffsetIn(s, s.materials), 290);
  // The loader derives this from the objects' pass numbers.
  EXPECT_EQ(s.max_pass, 3);
  // The arrays are the file's own bytes, in the order of the format.
  const _qry_object& full = s.objects[0];
  // The first object's strip indices follow the header, three materials of 854 bytes each, and the
  // object's own 698-byte fixed part.
  EXPECT_EQ(OffsetIn(s, full.strip_indices), 290 + 3 * 854 + 698);
  // In format order, the first object has 5 strip indices, 5 vertices, 3 faces, colours, texture
  // coordinates and normals for 5 vertices, 3 position keys, 2 rotation keys and then scale keys.
  EXPECT_EQ(OffsetIn(s, full.vertices), OffsetIn(s, full.strip_indices) + 2 * 5);
  EXPECT_EQ(OffsetIn(s, full.faces), OffsetIn(s, full.vertices) + 12 * 5);
  EXPECT_EQ(OffsetIn(s, full.colors), OffsetIn(s, full.faces) + 12 * 3);
  EXPECT_EQ(OffsetIn(s, full.texcoords), OffsetIn(s, full.colors) + 12 * 5);
  EXPECT_EQ(OffsetIn(s, full.normals), OffsetIn(s, full.texcoords) + 8 * 5);
  EXPECT_EQ(OffsetIn(s, full.position_keys), OffsetIn(s, full.normals) + 12 * 5);
  EXPECT_EQ(OffsetIn(s, full.rotation_keys), OffsetIn(s, full.position_keys) + 16 * 3);
  EXPECT_EQ(OffsetIn(s, full.scale_keys), OffsetIn(s, full.rotation_keys) + 20 * 2);
  // Colours off, texture coordinates on: the coordinates come right after the faces.
  const _qry_object& tex = s.objects[1];
  EXPECT_EQ(OffsetIn(s, tex.texcoords), OffsetIn(s, tex.faces) + 12 * tex.face_count);
  // Negative key counts take no bytes: the next object starts right after the faces.
  const _qry_object& neg = s.objects[2];
  const _qry_vector* camera = reinterpret_cast<const _qry_vector*>(s.camera_position_keys);
  // This object is the last one, so the camera position keys begin where its faces end.
  EXPECT_EQ(OffsetIn(s, camera), OffsetIn(s, neg.faces) + 12 * neg.face_count);
  // Both camera tracks have keys: the ease arrays exist and hold (next - previous) / 6.
  ASSERT_NE(s.camera_position_ease, nullptr);
  ASSERT_NE(s.camera_target_ease, nullptr);
  // For example, with neighbouring keys at 0 and 10 this holds 10 / 6 ≈ 1.667.
  EXPECT_FLOAT_EQ(+s.camera_position_ease[1].x, (10.0f - 0.0f) / 6);
  EXPECT_FLOAT_EQ(+s.camera_target_ease[0].y, (1.0f - 0.0f) / 6);
  // Freeing resets the released pointers to null, which the checks below depend on.
  _qry_free(s);
  EXPECT_EQ(s.objects, nullptr);
  EXPECT_EQ(s.file_buffer, nullptr);
  EXPECT_EQ(s.camera_position_ease, nullptr);
}

TEST_F(SceneFileTest, SecondSaveOfALoadedSceneIsByteIdentical) {
  SceneFixture f;
  BuildStandardScene(f);
  // Setting datatype before the first save means the first file already holds what the reader
  // writes back. Otherwise the two files would differ in those bytes.
  for (_qry_material& m : f.materials) m.datatype = 24;
  _qry_save(f.scene, "a.qry");
  _qry_scene s{};
  _qry_load(s, "a.qry");
  _qry_save(s, "b.qry");
  EXPECT_EQ(ReadBytes("a.qry"), ReadBytes("b.qry"));
  _qry_free(s);
}

struct VersionCase {
  uint8_t first, second;
  bool loads;
};

TEST_F(SceneFileTest, VersionBytes) {
  SceneFixture f;
  BuildStandardScene(f);
  _qry_save(f.scene, "v.qry");
  std::vector<uint8_t> bytes = ReadBytes("v.qry");
  // Only the second byte is compared: 11 and above, up to 255, loads whatever the first byte is
  // (even 0xab), while 10 and 0 are refused.
  const VersionCase cases[] = {{0, 11, true}, {0, 12, true}, {0xab, 11, true}, {0, 255, true},
                               {0, 10, false}, {0, 0, false}};
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(int(c.second));
    bytes[0] = c.first;
    bytes[1] = c.second;
    WriteBytes("v.qry", bytes);
    if (c.loads) {
      _qry_scene s{};
      _qry_load(s, "v.qry");
      ExpectSameScene(s, f.scene);
      _qry_free(s);
    } else {
      // The load runs in a child process. Refusal must end that process with code 1 and print this
      // message; the parentheses are escaped because the message is a regex.
      EXPECT_EXIT(
          {
            _qry_scene s{};
            _qry_load(s, "v.qry");
          },
          ::testing::ExitedWithCode(1), "box: Scene loader error higher version required \\(window closed\\)");
    }
  }
}

TEST_F(SceneFileTest, BytesAfterTheLightsAreKeptAndIgnored) {
  SceneFixture f;
  BuildStandardScene(f);
  _qry_save(f.scene, "x.qry");
  std::vector<uint8_t> bytes = ReadBytes("x.qry");
  // Seven extra bytes after the last light record.
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7});
  WriteBytes("x.qry", bytes);
  _qry_scene s{};
  _qry_load(s, "x.qry");
  ExpectSameScene(s, f.scene);
  EXPECT_EQ(s.file_size, int32_t(bytes.size()));
  // The buffer holds the whole file, trailing bytes included.
  EXPECT_EQ(s.file_buffer[bytes.size() - 1], 7);
  _qry_free(s);
}

TEST_F(SceneFileTest, OnlyOneCameraTrackWithKeysMakesNoEase) {
  SceneFixture f;
  BuildStandardScene(f);
  // Empties the target track and gives it a negative count; Link then re-points the scene. Neither
  // ease array should then be made.
  f.camera_target.clear();
  f.scene.camera_target_key_count = -1;
  f.Link();
  _qry_save(f.scene, "c.qry");
  _qry_scene s{};
  _qry_load(s, "c.qry");
  ExpectSameScene(s, f.scene);
  EXPECT_EQ(s.camera_position_ease, nullptr);
  EXPECT_EQ(s.camera_target_ease, nullptr);
  EXPECT_EQ(s.camera_target_keys, nullptr);
  _qry_free(s);
  EXPECT_EQ(s.objects, nullptr);
  EXPECT_EQ(s.file_buffer, nullptr);
}

TEST_F(SceneFileTest, MaxPassIsAtLeastZeroAndSceneWithoutObjectsLoads) {
  SceneFixture f;
  BuildStandardScene(f);
  // With every pass number negative, max_pass should still come out as 0.
  for (_qry_object& o : f.objects) o.passno = -4;
  _qry_save(f.scene, "p.qry");
  _qry_scene s{};
  _qry_load(s, "p.qry");
  EXPECT_EQ(s.max_pass, 0);
  _qry_free(s);

  SceneFixture empty;
  BuildStandardScene(empty);
  // Both the object records and their arrays are cleared, so Link produces a scene with no
  // objects.
  empty.objects.clear();
  empty.arrays.clear();
  empty.Link();
  _qry_save(empty.scene, "e.qry");
  _qry_scene e{};
  _qry_load(e, "e.qry");
  EXPECT_EQ(e.object_count, 0);
  EXPECT_EQ(e.max_pass, 0);
  ExpectSameScene(e, empty.scene);
  _qry_free(e);
}

// The missing path appears inside the fatal message.
TEST_F(SceneFileTest, MissingFileIsFatal) {
  EXPECT_EXIT(
      {
        _qry_scene s{};
        _qry_load(s, "3DData/none.qry");
      },
      ::testing::ExitedWithCode(1), "box: File \\(3DData/none.qry\\) not found\\.");
}

// A small scene whose byte offsets the damaged-file cases patch: one material, one object of three
// vertices, one face and three strip indices, no keys anywhere.
constexpr size_t kObject = 290 + 854;
// The object's 698-byte fixed part is followed by three 2-byte strip indices and three 12-byte
// vertices. Worked through: kObject = 1144, kFaces = 1884, kCamera = 1896.
constexpr size_t kFaces = kObject + 698 + 3 * 2 + 3 * 12;
constexpr size_t kCamera = kFaces + 12;
// With no camera keys, the lights start where the camera keys would.
constexpr size_t kLights = kCamera;
// Eight light records of 309 bytes each, making the file 4368 bytes in all.
constexpr size_t kSmallSize = kLights + 8 * 309;

// Saves the scene and returns its bytes, with no keys on the object, the camera or the lights.
std::vector<uint8_t> SmallScene() {
  SceneFixture f;
  f.scene.name = Text("small");
  f.materials.push_back(FixtureMaterial("m", 0));
  AddFixtureObject(f, "tri", 3, false, false, false, 0, 0, 0, 0);
  SetFixtureLights(f);
  for (_qry_light& l : f.scene.lights) l.position_key_count = 0;
  f.Link();
  _qry_save(f.scene, "small.qry");
  return ReadBytes("small.qry");
}

struct DamageCase {
  const char* what;
  size_t offset;      // where a 32-bit value is written; SIZE_MAX for none
  int64_t value;      // the value, or the new length when truncating
  bool truncate;
};

TEST_F(SceneFileTest, DamagedFilesAreRefusedWithOneMessage) {
  const std::vector<uint8_t> good = SmallScene();
  // Checking the size first confirms the offset constants before any of them is patched.
  ASSERT_EQ(good.size(), kSmallSize);
  {
    _qry_scene s{};
    _qry_load(s, "small.qry");  // the undamaged file loads
    EXPECT_EQ(s.objects[0].face_count, 1);
    _qry_free(s);
  }
  // Truncations stop one byte short of each section's end. The other cases overwrite counts and
  // indices: material count at 262, object count at 266, camera keys at 282, and the object fields
  // at +256 to +284. For example, a face count of 0x15555556 times 12 is 0x100000008, which wraps
  // to 8 in 32 bits.
  const DamageCase cases[] = {
      {"empty file", SIZE_MAX, 0, true},
      {"one byte", SIZE_MAX, 1, true},
      {"version bytes only", SIZE_MAX, 2, true},
      {"header cut", SIZE_MAX, 289, true},
      {"material cut", SIZE_MAX, 290 + 853, true},
      {"object fixed part cut", SIZE_MAX, kObject + 697, true},
      {"faces cut", SIZE_MAX, kFaces + 11, true},
      {"lights cut", SIZE_MAX, kLights + 309 * 4 + 100, true},
      {"last byte missing", SIZE_MAX, kSmallSize - 1, true},
      {"negative material count", 262, -1, false},
      {"material count beyond the file", 262, 0x7fffffff, false},
      {"negative object count", 266, -1, false},
      {"object count beyond the file", 266, 0x7fffffff, false},
      {"object count one too many", 266, 2, false},
      {"negative vertex count", kObject + 256, -3, false},
      {"vertex count overflowing 32 bits", kObject + 256, 0x7fffffff, false},
      {"negative face count", kObject + 260, -1, false},
      {"face count overflowing 32 bits", kObject + 260, 0x15555556, false},
      {"negative strip count", kObject + 284, -2, false},
      {"strip count beyond the file", kObject + 284, 0x7fffffff, false},
      {"material index past the materials", kObject + 264, 1, false},
      {"negative material index", kObject + 264, -1, false},
      {"position keys beyond the file", kObject + 268, 0x7fffffff, false},
      {"rotation keys beyond the file", kObject + 272, 0x10000000, false},
      {"camera keys beyond the file", 282, 0x7fffffff, false},
      {"light keys beyond the file", kLights + 257, 1000, false},
      {"face index past the vertices", kFaces + 8, 3, false},
      {"strip index past the vertices", kObject + 698, 0x0003, false},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    if (c.truncate) {
      bytes.resize(size_t(c.value));
    } else if (c.offset == kObject + 698) {
      PutAt<uint16_t>(bytes, c.offset, uint16_t(c.value));
    } else {
      PutAt<int32_t>(bytes, c.offset, int32_t(c.value));
    }
    WriteBytes("small.qry", bytes);
    // Every case must end in the same exit code and the same message.
    EXPECT_EXIT(
        {
          _qry_scene s{};
          _qry_load(s, "small.qry");
        },
        ::testing::ExitedWithCode(1), "box: Scene file \\(small.qry\\) is damaged or truncated\\.");
  }
}

// Indices deep inside longer meshes are checked as well as those at the end.
TEST_F(SceneFileTest, EveryIndexOfALongerMeshIsChecked) {
  SceneFixture f;
  f.scene.name = Text("fan");
  f.materials.push_back(FixtureMaterial("m", 0));
  // A fan of 20 vertices, so the vertex limit for the indices below is 19.
  AddFixtureObject(f, "fan", 20, false, false, false, 0, 0, 0, 0);  // 20 strip indices, 18 faces
  SetFixtureLights(f);
  for (_qry_light& l : f.scene.lights) l.position_key_count = 0;
  f.Link();
  _qry_save(f.scene, "fan.qry");
  const std::vector<uint8_t> good = ReadBytes("fan.qry");
  // strips follows the header, one 854-byte material and the 698-byte fixed part. faces follows 20
  // two-byte strip indices and 20 twelve-byte vertices.
  const size_t strips = 290 + 854 + 698, faces = strips + 20 * 2 + 20 * 12;
  const struct {
    size_t offset;
    uint32_t value;
    bool wide, loads;
  } cases[] = {
      {strips + 2 * 12, 19, false, true}, {strips + 2 * 12, 20, false, false}, {strips + 2 * 3, 0xffff, false, false},
      {faces + 4 * 40, 19, true, true},   {faces + 4 * 40, 20, true, false},   {faces + 4 * 5, 0xffffffff, true, false},
      {faces + 4 * 53, 20, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    std::vector<uint8_t> bytes = good;
    if (c.wide) {
      // Face indices are 32-bit words and strip indices are 16-bit.
      PutAt<uint32_t>(bytes, c.offset, c.value);
    } else {
      PutAt<uint16_t>(bytes, c.offset, uint16_t(c.value));
    }
    WriteBytes("fan.qry", bytes);
    if (c.loads) {
      _qry_scene s{};
      _qry_load(s, "fan.qry");
      _qry_free(s);
    } else {
      EXPECT_EXIT(
          {
            _qry_scene s{};
            _qry_load(s, "fan.qry");
          },
          ::testing::ExitedWithCode(1), "box: Scene file \\(fan.qry\\) is damaged or truncated\\.");
    }
  }
}

}  // namespace
