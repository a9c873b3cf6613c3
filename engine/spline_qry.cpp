// Key-frame interpolation of camera, object and light tracks.

#include "spline_qry.h"

#include "quarry.h"

namespace {

int32_t pos_keys, tar_keys;
float pos_keymin, pos_keymax, tar_keymin, tar_keymax;
int32_t pos_act, tar_act;  // interval found last, kept between calls and scenes
float Delta;
float B0, B1, B2, B3;
int32_t I;

_qry_vector Point(const _qry_keyvector& k) { return {k.x, k.y, k.z}; }

void FillEase(_qry_vector* ease, const _qry_keyvector* keys, int32_t n) {
  if (n < 2) {
    // A lone key is never interpolated (every time clamps to it); its ease stays flat.
    ease[0] = {0, 0, 0};
    return;
  }
  spline_init_ease(ease[0], keys[0], keys[1]);
  spline_init_ease(ease[n - 1], keys[n - 2], keys[n - 1]);
  for (I = 1; I <= n - 2; I++) spline_init_ease(ease[I], keys[I - 1], keys[I + 1]);
}

// The interval of a track holding time t: the last i with F[i] <= t < F[i+1]; -1 when none.
int32_t FindInterval(const _qry_keyvector* keys, int32_t n, float t) {
  int32_t found = -1;
  for (I = 0; I <= n - 2; I++)
    if (double(keys[I].frame) <= t && double(t) < keys[I + 1].frame) found = I;
  return found;
}

// Keys out of frame order can leave a time without interval: the kept one is reused, held inside
// this track's own range since it may come from another track.
int32_t KeepInside(int32_t kept, int32_t n) { return (kept < 0 || kept > n - 2) ? n - 2 : kept; }

float Bezier(double b0, double b1, double b2, double b3, float p0, float e0, float p1, float e1) {
  return float(b0 * p0 + b1 * (double(p0) + e0) + b2 * (double(p1) - e1) + b3 * p1);
}

_qry_vector CameraPoint(const _qry_keyvector* keys, const _qry_vector* ease, int32_t n, float& keymin,
                        float& keymax, int32_t& act, float t) {
  keymin = float(keys[0].frame);
  keymax = float(keys[n - 1].frame);
  if (double(t) <= keys[0].frame) return Point(keys[0]);
  if (double(t) >= keys[n - 1].frame) return Point(keys[n - 1]);
  int32_t found = FindInterval(keys, n, t);
  act = found >= 0 ? found : KeepInside(act, n);
  const int32_t a = act;
  const int64_t span = int64_t(keys[a + 1].frame) - keys[a].frame;
  Delta = span != 0 ? float((double(t) - keys[a].frame) / double(span)) : 0.0f;
  const double u = Delta;
  B0 = float((1 - u) * (1 - u) * (1 - u));
  B1 = float(3 * u * (1 - u) * (1 - u));
  B2 = float(3 * u * u * (1 - u));
  B3 = float(u * u * u);
  const _qry_keyvector k0 = keys[a], k1 = keys[a + 1];
  const _qry_vector e0 = ease[a], e1 = ease[a + 1];
  return {Bezier(B0, B1, B2, B3, k0.x, e0.x, k1.x, e1.x), Bezier(B0, B1, B2, B3, k0.y, e0.y, k1.y, e1.y),
          Bezier(B0, B1, B2, B3, k0.z, e0.z, k1.z, e1.z)};
}

_qry_vector LinearPoint(const _qry_keyvector* keys, int32_t n, float t) {
  if (double(t) <= keys[0].frame) return Point(keys[0]);
  if (double(t) >= keys[n - 1].frame) return Point(keys[n - 1]);
  int32_t i = FindInterval(keys, n, t);
  if (i < 0) i = 0;  // keys out of order: the first interval, never outside the track
  const _qry_keyvector k0 = keys[i], k1 = keys[i + 1];
  Delta = float(int64_t(k1.frame) - k0.frame);
  if (Delta == 0) return Point(k0);
  const double d = float(double(t) - k0.frame);
  auto lerp = [&](float p0, float p1) { return float((double(p1) - p0) * d / Delta + p0); };
  return {lerp(k0.x, k1.x), lerp(k0.y, k1.y), lerp(k0.z, k1.z)};
}

}  // namespace

void spline_qry_unit_init() {}

void spline_init_ease(_qry_vector& ease, const _qry_keyvector& a, const _qry_keyvector& b) {
  ease.x = float((double(b.x) - a.x) / 6);
  ease.y = float((double(b.y) - a.y) / 6);
  ease.z = float((double(b.z) - a.z) / 6);
}

void spline_initialize(_qry_scene& scene) {
  pos_keys = scene.camera_position_key_count;
  pos_keymin = float(scene.camera_position_keys[0].frame);
  pos_keymax = float(scene.camera_position_keys[pos_keys - 1].frame);
  FillEase(scene.camera_position_ease, scene.camera_position_keys, pos_keys);
  tar_keys = scene.camera_target_key_count;
  tar_keymin = float(scene.camera_target_keys[0].frame);
  tar_keymax = float(scene.camera_target_keys[tar_keys - 1].frame);
  FillEase(scene.camera_target_ease, scene.camera_target_keys, tar_keys);
}

void spline_camvectors(_qry_vector& position, _qry_vector& target, _qry_scene& scene, float time) {
  pos_keys = scene.camera_position_key_count;
  position = CameraPoint(scene.camera_position_keys, scene.camera_position_ease, pos_keys, pos_keymin, pos_keymax,
                         pos_act, time);
  tar_keys = scene.camera_target_key_count;
  target = CameraPoint(scene.camera_target_keys, scene.camera_target_ease, tar_keys, tar_keymin, tar_keymax,
                       tar_act, time);
}

void spline_linear_pos(_qry_vector& position, _qry_scene& scene, int32_t object, float time) {
  const _qry_object& o = scene.objects[object];
  position = LinearPoint(o.position_keys, o.position_key_count, time);
}

void spline_light_pos(_qry_vector& position, _qry_scene& scene, int32_t light, float time) {
  const _qry_light& l = scene.lights[light];
  position = LinearPoint(l.position_keys, l.position_key_count, time);
}
