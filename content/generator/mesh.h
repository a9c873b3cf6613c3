#pragma once
// Meshes for the scenes, built in plain arrays in the layout the scene file stores: positions,
// normals, texture coordinates, optional colours, and either triangles or one triangle strip.

#include <cstdint>
#include <functional>
#include <vector>

struct V3 {
  float x, y, z;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(V3 a, V3 b);
V3 Cross(V3 a, V3 b);
V3 Normalize(V3 a);
float Length(V3 a);

struct Mesh {
  std::vector<V3> pos, normal, colour;
  std::vector<float> uv;          // s, t per vertex
  std::vector<uint32_t> faces;    // three per triangle (triangle mode)
  std::vector<uint16_t> strip;    // one strip (strip mode)
  bool strip_mode = false;

  uint32_t add(V3 p, V3 n, float s, float t);
  void tri(uint32_t a, uint32_t b, uint32_t c) { faces.insert(faces.end(), {a, b, c}); }
  // Appends another triangle mesh (both in triangle mode).
  void append(const Mesh& m);
  void translate(V3 d);
};

// A grid of (cols + 1) x (rows + 1) vertices from f(u, v, &pos, &normal), u and v in [0, 1],
// with texture coordinates (u * su, v * sv). As triangles, or as one strip joined by degenerate
// triangles (16-bit indices, so at most 65535 vertices).
using Surface = std::function<void(float u, float v, V3& pos, V3& normal)>;
Mesh Grid(int cols, int rows, const Surface& f, float su, float sv, bool strip);

Mesh Sphere(V3 centre, float radius, int cols, int rows, float su, float sv, bool inward = false,
            bool strip = false);
Mesh Torus(V3 centre, V3 axis, float major, float minor, int cols, int rows, float su, float sv);
// A tube of the given radius along a path (points of a curve), with normals inward or outward.
Mesh Tube(const std::vector<V3>& path, float radius, int sides, float su, float sv, bool inward, bool strip);
Mesh Box(V3 lo, V3 hi, float tile);
// A flat rectangle in the plane z = height (normals up), as a strip.
Mesh Floor(float x0, float y0, float x1, float y1, float z, int cols, int rows, float su, float sv);
// A flat ring in the plane through centre perpendicular to axis.
Mesh Annulus(V3 centre, V3 axis, float inner, float outer, int cols, float su);
Mesh Octahedron(V3 centre, float radius);
// A vertical quad facing -x or +x (for lamp panels and screens), in the plane x = x.
Mesh Panel(V3 centre, V3 right, V3 up, float su, float sv);
