// Key-frame interpolation against values computed here in another form: the camera curve as a
// cubic Hermite segment with Catmull-Rom tangents, the linear tracks as plain mixes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "quarry.h"
#include "spline_qry.h"

namespace {

struct Track {
  std::vector<_qry_keyvector> keys;
  std::vector<_qry_vector> ease;
};

// A scene with only camera tracks, objects and lights pointing at the given keys.
struct SplineScene {
  Track position, target;
  std::vector<_qry_object> objects;
  std::vector<std::vector<_qry_keyvector>> object_keys;
  std::vector<_qry_keyvector> light_keys;
  _qry_scene scene{};

  void Camera(std::vector<_qry_keyvector> pos, std::vector<_qry_keyvector> tar) {
    position.keys = std::move(pos);
    target.keys = std::move(tar);
    position.ease.assign(position.keys.size(), {});
    target.ease.assign(target.keys.size(), {});
    scene.camera_position_key_count = int32_t(position.keys.size());
    scene.camera_target_key_count = int32_t(target.keys.size());
    scene.camera_position_keys = position.keys.data();
    scene.camera_target_keys = target.keys.data();
    scene.camera_position_ease = position.ease.data();
    scene.camera_target_ease = target.ease.data();
    spline_initialize(scene);
  }
  void Object(std::vector<_qry_keyvector> keys) {
    object_keys.push_back(std::move(keys));
    objects.assign(object_keys.size(), _qry_object{});
    for (size_t i = 0; i < objects.size(); i++) {
      objects[i].position_key_count = int32_t(object_keys[i].size());
      objects[i].position_keys = object_keys[i].data();
    }
    scene.objects = objects.data();
    scene.object_count = int32_t(objects.size());
  }
  void Light(int index, std::vector<_qry_keyvector> keys) {
    light_keys = std::move(keys);
    scene.lights[index].position_key_count = int32_t(light_keys.size());
    scene.lights[index].position_keys = light_keys.data();
  }
};

struct V3 {
  double x, y, z;
};
V3 P(const _qry_keyvector& k) { return {k.x, k.y, k.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }

// Catmull-Rom through the keys, each interval on its own parameter 0..1, the end tangents taken
// from the single neighbour.
V3 CatmullRom(const std::vector<_qry_keyvector>& k, double t) {
  const size_t n = k.size();
  if (t <= k[0].frame) return P(k[0]);
  if (t >= k[n - 1].frame) return P(k[n - 1]);
  size_t a = 0;
  while (!(k[a].frame <= t && t < k[a + 1].frame)) a++;
  auto tangent = [&](size_t i) {
    if (i == 0) return 0.5 * (P(k[1]) - P(k[0]));
    if (i == n - 1) return 0.5 * (P(k[n - 1]) - P(k[n - 2]));
    return 0.5 * (P(k[i + 1]) - P(k[i - 1]));
  };
  const double u = (t - k[a].frame) / double(k[a + 1].frame - k[a].frame);
  const double h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
  const double h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
  return h00 * P(k[a]) + h10 * tangent(a) + h01 * P(k[a + 1]) + h11 * tangent(a + 1);
}

void ExpectNear(const _qry_vector& got, V3 want, double tol = 1e-4) {
  EXPECT_NEAR(+got.x, want.x, tol);
  EXPECT_NEAR(+got.y, want.y, tol);
  EXPECT_NEAR(+got.z, want.z, tol);
}

// Packed fields are compared as values: gtest would bind references to unaligned floats.
void ExpectKey(const _qry_vector& got, const _qry_keyvector& k) {
  EXPECT_EQ(+got.x, +k.x);
  EXPECT_EQ(+got.y, +k.y);
  EXPECT_EQ(+got.z, +k.z);
}

const std::vector<_qry_keyvector> kPath = {{0, 0, 0, 0}, {10, 10, 5, -2}, {25, 4, 20, 3}, {40, -6, 8, 9}, {60, 0, 0, 0}};
const std::vector<_qry_keyvector> kLook = {{-5, 1, 1, 1}, {30, 7, -3, 2}, {90, 2, 4, 6}};

TEST(SplineTest, EaseVectorsAreNeighbourDifferencesOverSix) {
  SplineScene s;
  s.Camera(kPath, kLook);
  const auto& e = s.position.ease;
  EXPECT_FLOAT_EQ(+e[0].x, (10.0f - 0) / 6);
  EXPECT_FLOAT_EQ(+e[2].y, (8.0f - 5) / 6);
  EXPECT_FLOAT_EQ(+e[4].z, (0.0f - 9) / 6);
  EXPECT_FLOAT_EQ(+s.target.ease[1].x, (2.0f - 1) / 6);
  _qry_vector v;
  spline_init_ease(v, kPath[1], kPath[3]);
  EXPECT_FLOAT_EQ(+v.x, (-6.0f - 10) / 6);
}

TEST(SplineTest, CameraFollowsCatmullRomThroughTheKeys) {
  SplineScene s;
  s.Camera(kPath, kLook);
  const float times[] = {-10, 0, 0.5f, 3, 9.999f, 10, 12.25f, 24.5f, 25, 33, 39.9f, 41, 59, 60, 75};
  for (float t : times) {
    SCOPED_TRACE(t);
    _qry_vector pos, tar;
    spline_camvectors(pos, tar, s.scene, t);
    ExpectNear(pos, CatmullRom(kPath, t));
    ExpectNear(tar, CatmullRom(kLook, t));
  }
}

TEST(SplineTest, CameraAtKeysAndBeyondTheEnds) {
  SplineScene s;
  s.Camera(kPath, kLook);
  _qry_vector pos, tar;
  for (const _qry_keyvector& k : kPath) {
    spline_camvectors(pos, tar, s.scene, float(k.frame));
    ExpectKey(pos, k);
  }
  spline_camvectors(pos, tar, s.scene, -1e6f);
  ExpectKey(pos, kPath.front());
  ExpectKey(tar, kLook.front());
  spline_camvectors(pos, tar, s.scene, 1e6f);
  ExpectKey(pos, kPath.back());
  ExpectKey(tar, kLook.back());
}

TEST(SplineTest, TwoKeyCameraMovesOnTheLineSlowAtTheEnds) {
  SplineScene s;
  s.Camera({{0, 0, 0, 0}, {100, 10, 20, -30}}, {{0, 0, 0, 0}, {100, 1, 1, 1}});
  _qry_vector pos, tar;
  spline_camvectors(pos, tar, s.scene, 50);
  ExpectNear(pos, {5, 10, -15}, 1e-5);
  spline_camvectors(pos, tar, s.scene, 10);
  const double early = pos.x / 10;
  EXPECT_NEAR(pos.y / 20, early, 1e-6);  // on the line
  EXPECT_NEAR(pos.z / -30, early, 1e-6);
  EXPECT_LT(early, 0.1);  // slower than uniform at the start
  _qry_vector mid;
  spline_camvectors(mid, tar, s.scene, 60);
  EXPECT_GT(mid.x - 5, pos.x);  // ten frames in the middle cover more than the first ten
  // Control points 0, 1/6, 5/6, 1 of the way: at u = 0.1 the weights give 0.064 of it.
  EXPECT_NEAR(pos.x, 10 * (3 * 0.1 * 0.9 * 0.9 / 6 + 3 * 0.01 * 0.9 * 5 / 6 + 0.001), 1e-5);
}

TEST(SplineTest, EqualFramesFormNoInterval) {
  SplineScene s;
  const std::vector<_qry_keyvector> keys = {{0, 0, 0, 0}, {10, 1, 1, 1}, {10, 5, 5, 5}, {20, 9, 9, 9}};
  s.Camera(keys, keys);
  _qry_vector pos, tar;
  spline_camvectors(pos, tar, s.scene, 10);
  ExpectKey(pos, keys[2]);  // the interval starting at frame 10 is the third key's
  s.Object(keys);
  spline_linear_pos(pos, s.scene, 0, 10);
  ExpectKey(pos, keys[2]);
  spline_linear_pos(pos, s.scene, 0, 15);
  ExpectNear(pos, {7, 7, 7});
}

TEST(SplineTest, OneKeyTracksStayAtTheirKey) {
  SplineScene s;
  const std::vector<_qry_keyvector> one = {{7, 3, -4, 5}};
  s.Camera(one, one);
  EXPECT_EQ(s.position.ease.size(), 1u);  // filled without reading past the track
  s.Object(one);
  s.Light(6, one);
  for (float t : {-100.0f, 7.0f, 7.5f, 1000.0f}) {
    _qry_vector pos, tar, obj, light;
    spline_camvectors(pos, tar, s.scene, t);
    spline_linear_pos(obj, s.scene, 0, t);
    spline_light_pos(light, s.scene, 6, t);
    ExpectKey(pos, one[0]);
    ExpectKey(tar, one[0]);
    ExpectKey(obj, one[0]);
    ExpectKey(light, one[0]);
  }
}

TEST(SplineTest, LinearTracksMixTheirKeysAndClamp) {
  SplineScene s;
  s.Object({{0, 0, 0, 0}});
  s.Object({{10, 2, 4, 6}, {20, 12, -4, 6}, {50, 0, 0, 0}});
  s.Light(3, {{-10, 1, 1, 1}, {10, 3, 5, 7}});
  struct Case {
    float t;
    V3 object, light;
  };
  const Case cases[] = {
      {-20, {2, 4, 6}, {1, 1, 1}},     {0, {2, 4, 6}, {2, 3, 4}},     {10, {2, 4, 6}, {3, 5, 7}},
      {15, {7, 0, 6}, {3, 5, 7}},      {12.5f, {4.5, 2, 6}, {3, 5, 7}}, {35, {6, -2, 3}, {3, 5, 7}},
      {50, {0, 0, 0}, {3, 5, 7}},      {80, {0, 0, 0}, {3, 5, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    _qry_vector obj, light;
    spline_linear_pos(obj, s.scene, 1, c.t);
    spline_light_pos(light, s.scene, 3, c.t);
    ExpectNear(obj, c.object, 1e-5);
    ExpectNear(light, c.light, 1e-5);
  }
}

// A time that finds no interval (not a number) reuses the kept one, which a longer track of
// another scene left behind: it must stay inside this track. Every key of the shorter tracks lies
// at one frame, so whichever of their intervals is taken gives a key's position, never a made-up one;
// the sanitizer build also sees that nothing outside the keys is read.
TEST(SplineTest, KeptIntervalStaysInsideAShorterTrack) {
  SplineScene longer;
  longer.Camera(kPath, kPath);
  _qry_vector pos, tar;
  spline_camvectors(pos, tar, longer.scene, 55);  // interval 3
  const std::vector<_qry_keyvector> keys = {{4, 1, -2, 3}, {4, 2, -1, 5}, {4, 3, 0, 4}};
  SplineScene shorter;
  shorter.Camera(keys, keys);
  shorter.Object(keys);
  auto ExpectAmongTheKeys = [&](const _qry_vector& v) {
    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << v.x << " " << v.y << " " << v.z;
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(),
                            [&](const _qry_keyvector& k) { return k.x == v.x && k.y == v.y && k.z == v.z; }))
        << v.x << " " << v.y << " " << v.z;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  spline_camvectors(pos, tar, shorter.scene, nan);
  ExpectAmongTheKeys(pos);
  ExpectAmongTheKeys(tar);
  spline_linear_pos(pos, shorter.scene, 0, nan);
  ExpectAmongTheKeys(pos);
}

}  // namespace
