/*
 * Builds scene meshes from parametric surfaces and small fixed shapes. Most shapes hand a lambda
 * to Grid, which samples it on a (cols + 1) x (rows + 1) lattice and emits either triangle indices
 * or one 16-bit strip. Box, Octahedron and Panel add their vertices and triangles directly.
 * Mesh::add grows pos, normal and uv in step, and indices point into those arrays, which is why
 * append shifts the incoming ones.
 */
#include "mesh.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;

// Two unit vectors perpendicular to n and to each other.
void Basis(V3 n, V3& a, V3& b) {
  // The helper must not be nearly parallel to n, or the cross product would shrink towards zero.
  // So z is swapped for x once |n.z| reaches 0.9.
  V3 helper = std::fabs(n.z) < 0.9f ? V3{0, 0, 1} : V3{1, 0, 0};
  a = Normalize(Cross(helper, n));
  // n and a are unit length and perpendicular, so b needs no normalising.
  b = Cross(n, a);
}
}  // namespace

float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Normalize(V3 a) {
  float l = Length(a);
  // A zero vector yields +z instead of a division by zero.
  return l > 0 ? a * (1 / l) : V3{0, 0, 1};
}

uint32_t Mesh::add(V3 p, V3 n, float s, float t) {
  pos.push_back(p);
  normal.push_back(n);
  uv.push_back(s);
  uv.push_back(t);
  // Returns the new vertex's index, for use by tri and by strip building.
  return uint32_t(pos.size() - 1);
}

void Mesh::append(const Mesh& m) {
  // Incoming indices are offset by the current vertex count so they keep pointing at the copied
  // vertices.
  uint32_t base = uint32_t(pos.size());
  pos.insert(pos.end(), m.pos.begin(), m.pos.end());
  normal.insert(normal.end(), m.normal.begin(), m.normal.end());
  colour.insert(colour.end(), m.colour.begin(), m.colour.end());
  uv.insert(uv.end(), m.uv.begin(), m.uv.end());
  for (uint32_t f : m.faces) faces.push_back(base + f);
}

void Mesh::translate(V3 d) {
  for (V3& p : pos) p = p + d;
}

Mesh Grid(int cols, int rows, const Surface& f, float su, float sv, bool strip) {
  Mesh m;
  m.strip_mode = strip;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      // u and v reach exactly 1, so the seam at u = 0 and u = 1 gets two vertex columns with their
      // own texture coordinates.
      float u = float(c) / cols, v = float(r) / rows;
      V3 p, n;
      f(u, v, p, n);
      m.add(p, n, u * su, v * sv);
    }
  // Row-major, with cols + 1 vertices per row.
  auto at = [&](int c, int r) { return uint32_t(r * (cols + 1) + c); };
  if (!strip) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // Two triangles per cell, both wound the same way.
        m.tri(at(c, r), at(c + 1, r), at(c + 1, r + 1));
        m.tri(at(c, r), at(c + 1, r + 1), at(c, r + 1));
      }
    return m;
  }
  for (int r = 0; r < rows; ++r) {
    if (r > 0) m.strip.push_back(uint16_t(at(0, r + 1)));  // degenerate join into the next row
    for (int c = 0; c <= cols; ++c) {
      // Each column adds the vertex of row r + 1, then the one of row r.
      m.strip.push_back(uint16_t(at(c, r + 1)));
      m.strip.push_back(uint16_t(at(c, r)));
    }
    // Each row ends by repeating its last vertex, and the next row starts by repeating its first.
    // For cols = 1, rows = 2 the strip is 2 0 3 1 1 4 4 2 5 3, and the run 1 1 4 4 forms only
    // zero-area triangles.
    if (r + 1 < rows) m.strip.push_back(uint16_t(at(cols, r)));
  }
  return m;
}

Mesh Sphere(V3 centre, float radius, int cols, int rows, float su, float sv, bool inward, bool strip) {
  return Grid(
      cols, rows,
      [&](float u, float v, V3& p, V3& n) {
        // u turns a full circle of longitude; v runs from the +z pole (v = 0) to the -z pole (v =
        // 1).
        float a = u * 2 * kPi, b = v * kPi;
        V3 d{std::sin(b) * std::cos(a), std::sin(b) * std::sin(a), std::cos(b)};
        p = centre + d * radius;
        n = inward ? d * -1.0f : d;
      },
      su, sv, strip);
}

Mesh Torus(V3 centre, V3 axis, float major, float minor, int cols, int rows, float su, float sv) {
  V3 a, b;
  axis = Normalize(axis);
  Basis(axis, a, b);
  return Grid(
      cols, rows,
      [&](float u, float v, V3& p, V3& n) {
        float s = u * 2 * kPi, t = v * 2 * kPi;
        V3 ring = a * std::cos(s) + b * std::sin(s);
        // The ring direction tilted by t towards the axis; it stays unit because ring and axis are
        // perpendicular unit vectors.
        n = ring * std::cos(t) + axis * std::sin(t);
        // centre + ring * major traces the core circle, and the surface lies minor out from it
        // along the normal.
        p = centre + ring * major + n * minor;
      },
      su, sv, false);
}

Mesh Tube(const std::vector<V3>& path, float radius, int sides, float su, float sv, bool inward, bool strip) {
  // Each path point becomes one ring of vertices.
  int rows = int(path.size()) - 1;
  // A rotation-minimising frame along the path keeps the tube from twisting.
  std::vector<V3> ta(path.size()), na(path.size()), ba(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    // Tangents use central differences, falling back to one-sided ones at the two ends.
    size_t i0 = i ? i - 1 : 0, i1 = i + 1 < path.size() ? i + 1 : i;
    ta[i] = Normalize(path[i1] - path[i0]);
  }
  Basis(ta[0], na[0], ba[0]);
  for (size_t i = 1; i < path.size(); ++i) {
    // Each normal comes from the previous binormal crossed with the new tangent, so the frame
    // turns only as much as the path does.
    na[i] = Normalize(Cross(ba[i - 1], ta[i]));
    ba[i] = Cross(ta[i], na[i]);
  }
  return Grid(
      sides, rows,
      [&](float u, float v, V3& p, V3& n) {
        // v is r / rows, so rounding recovers the ring's path index despite float error.
        int i = int(std::lround(v * rows));
        float s = u * 2 * kPi;
        V3 d = na[i] * std::cos(s) + ba[i] * std::sin(s);
        p = path[i] + d * radius;
        n = inward ? d * -1.0f : d;
      },
      su, sv, strip);
}

Mesh Box(V3 lo, V3 hi, float tile) {
  Mesh m;
  struct FaceDef {
    V3 n, o, du, dv;
  };
  V3 s = hi - lo;
  // Each face is a corner plus two edge vectors chosen so that du x dv points along the face
  // normal. The triangles below therefore wind counter-clockwise seen from outside.
  const FaceDef faces[6] = {
      {{1, 0, 0}, {hi.x, lo.y, lo.z}, {0, s.y, 0}, {0, 0, s.z}},
      {{-1, 0, 0}, {lo.x, hi.y, lo.z}, {0, -s.y, 0}, {0, 0, s.z}},
      {{0, 1, 0}, {hi.x, hi.y, lo.z}, {-s.x, 0, 0}, {0, 0, s.z}},
      {{0, -1, 0}, {lo.x, lo.y, lo.z}, {s.x, 0, 0}, {0, 0, s.z}},
      {{0, 0, 1}, {lo.x, lo.y, hi.z}, {s.x, 0, 0}, {0, s.y, 0}},
      {{0, 0, -1}, {lo.x, hi.y, lo.z}, {s.x, 0, 0}, {0, -s.y, 0}},
  };
  for (const FaceDef& f : faces) {
    // Texture repeats scale with edge length, so tile means repeats per unit. A 2 by 3 face with
    // tile 0.5 gets coordinates up to 1 and 1.5.
    float tu = Length(f.du) * tile, tv = Length(f.dv) * tile;
    uint32_t a = m.add(f.o, f.n, 0, 0), b = m.add(f.o + f.du, f.n, tu, 0);
    uint32_t c = m.add(f.o + f.du + f.dv, f.n, tu, tv), d = m.add(f.o + f.dv, f.n, 0, tv);
    m.tri(a, b, c);
    m.tri(a, c, d);
  }
  return m;
}

Mesh Floor(float x0, float y0, float x1, float y1, float z, int cols, int rows, float su, float sv) {
  return Grid(
      cols, rows,
      [&](float u, float v, V3& p, V3& n) {
        p = {x0 + (x1 - x0) * u, y0 + (y1 - y0) * v, z};
        n = {0, 0, 1};
      },
      su, sv, true);
}

Mesh Annulus(V3 centre, V3 axis, float inner, float outer, int cols, float su) {
  V3 a, b;
  axis = Normalize(axis);
  Basis(axis, a, b);
  Mesh m = Grid(
      cols, 1,
      [&](float u, float v, V3& p, V3& n) {
        float s = u * 2 * kPi;
        // v = 0 is the inner circle and v = 1 the outer; with one row the ring is a single band of
        // 2 * cols triangles.
        p = centre + (a * std::cos(s) + b * std::sin(s)) * (inner + (outer - inner) * v);
        n = axis;
      },
      su, 1, false);
  return m;
}

Mesh Octahedron(V3 c, float r) {
  Mesh m;
  const V3 d[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const int f[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  for (const auto& t : f) {
    // Flat shading: each face gets its own three vertices, whose normal is the normalised sum of
    // its corners, e.g. (1,1,1)/√3 for the first face.
    V3 n = Normalize(d[t[0]] + d[t[1]] + d[t[2]]);
    uint32_t a = m.add(c + d[t[0]] * r, n, 0, 0), b = m.add(c + d[t[1]] * r, n, 1, 0);
    uint32_t e = m.add(c + d[t[2]] * r, n, 0.5f, 1);
    m.tri(a, b, e);
  }
  return m;
}

Mesh Panel(V3 centre, V3 right, V3 up, float su, float sv) {
  Mesh m;
  V3 n = Normalize(Cross(right, up));
  // right and up are half-extents, so the quad spans twice their lengths. t runs from sv on the
  // bottom edge to 0 on the top edge.
  uint32_t a = m.add(centre - right - up, n, 0, sv), b = m.add(centre + right - up, n, su, sv);
  uint32_t c = m.add(centre + right + up, n, su, 0), d = m.add(centre - right + up, n, 0, 0);
  m.tri(a, b, c);
  m.tri(a, c, d);
  return m;
}
