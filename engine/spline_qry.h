#pragma once
// Key-frame interpolation: the camera tracks follow a cubic curve through their keys (uniform
// Catmull-Rom built from ease vectors), object and light tracks are linear. Every routine clamps
// to the first and last key. Not reentrant: the routines share the unit's working variables.

#include <cstdint>

struct _qry_vector;
struct _qry_keyvector;
struct _qry_scene;

void spline_qry_unit_init();

void spline_init_ease(_qry_vector& ease, const _qry_keyvector& a, const _qry_keyvector& b);
void spline_initialize(_qry_scene& scene);
void spline_camvectors(_qry_vector& position, _qry_vector& target, _qry_scene& scene, float time);
void spline_linear_pos(_qry_vector& position, _qry_scene& scene, int32_t object, float time);
void spline_light_pos(_qry_vector& position, _qry_scene& scene, int32_t light, float time);
