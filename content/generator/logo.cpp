/*
 * Draws the mark in one pass onto a canvas, each layer covering the ones before it. The head is
 * filled from a table of outline points, fold lines are painted inside an ellipse, and then the
 * outline, eye, cross and initials are stroked on top. All geometry is given in head units and
 * mapped to pixels by two local lambdas, so one table serves every size and horizontal stretch.
 */
#include "logo.h"

#include <cmath>
#include <vector>

#include "font.h"

namespace {

// The head's outline, facing right, in units of half the head height (y down).
const float kProfile[] = {
    -0.55f, -0.05f, -0.64f, -0.35f, -0.55f, -0.66f, -0.28f, -0.86f, 0.06f,  -0.90f, 0.34f,  -0.78f,
    0.50f,  -0.55f, 0.55f,  -0.33f, 0.52f,  -0.24f, 0.60f,  -0.10f, 0.74f,  0.07f,  0.72f,  0.11f,
    0.60f,  0.14f,  0.63f,  0.22f,  0.58f,  0.27f,  0.62f,  0.33f,  0.55f,  0.40f,  0.58f,  0.50f,
    0.50f,  0.60f,  0.30f,  0.63f,  0.24f,  0.92f,  -0.28f, 0.92f,  -0.24f, 0.48f,  -0.46f, 0.26f,
};

// An ellipse centred at (-0.06, -0.46) with half-axes 0.50 across and 0.36 down, in kProfile's
// units. The test is strict, so (0.44, -0.46) gives dx = 1, dy = 0 and falls outside.
bool InBrain(float x, float y) {
  float dx = (x + 0.06f) / 0.50f, dy = (y + 0.46f) / 0.36f;
  return dx * dx + dy * dy < 1;
}

}  // namespace

void DrawMakerLogo(Canvas& c, float cx, float cy, float size, const LogoStyle& s) {
  // k turns one head unit into pixels; kx also applies the style's stretch, to x only.
  float k = size / 2, kx = k * s.xscale;
  auto X = [&](float u) { return cx + u * kx; };
  // The head is lifted by 0.12 of size to leave room for the initials below.
  auto Y = [&](float v) { return cy - size * 0.12f + v * k; };
  // Points are stored as x, y pairs.
  size_t n = sizeof kProfile / sizeof kProfile[0] / 2;

  Rgb skin = s.on_black ? Rgb{0.035f, 0.04f, 0.055f} : Rgb{0.93f, 0.90f, 0.84f};
  Rgb edge = s.on_black ? Rgb{0.62f, 0.70f, 0.85f} : Rgb{0.35f, 0.33f, 0.32f};
  Rgb brain = s.on_black ? Rgb{0.55f, 0.38f, 0.50f} : Rgb{0.78f, 0.52f, 0.58f};
  Rgb cross = s.on_black ? Rgb{0.95f, 0.12f, 0.10f} : Rgb{0.85f, 0.05f, 0.05f};
  Rgb letters = s.on_black ? Rgb{0.85f, 0.87f, 0.92f} : Rgb{0.0f, 0.0f, 0.0f};

  std::vector<float> poly;
  for (size_t i = 0; i < n; ++i) poly.push_back(X(kProfile[2 * i])), poly.push_back(Y(kProfile[2 * i + 1]));
  FillPolygon(c, poly, skin);

  // The brain's folds: contour lines of a smooth noise field inside the skull.
  float stroke = std::max(1.0f, size / 150);
  // This box (x -0.6..0.5, y -0.85..-0.08) encloses the ellipse (x -0.56..0.44, y -0.82..-0.10),
  // so InBrain alone decides which pixels get folds.
  int x0 = int(X(-0.6f)), x1 = int(X(0.5f)), y0 = int(Y(-0.85f)), y1 = int(Y(-0.08f));
  for (int y = std::max(0, y0); y <= std::min(c.h - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(c.w - 1, x1); ++x) {
      // Inverse of X and Y at the pixel centre.
      float u = (x + 0.5f - cx) / kx, v = (y + 0.5f - (cy - size * 0.12f)) / k;
      if (!InBrain(u, v)) continue;
      float f = Fbm(u * 3.2f + 5, v * 3.2f + 5, 0, 3, 17) * 7;
      // d is 0 where the scaled noise crosses n + 0.5, which draws one contour per unit. With
      // stroke 1 the width is 0.09, so d = 0.07 gives cover 0.5 through the 0.04 ramp.
      float d = std::fabs(f - std::floor(f) - 0.5f);
      float width = 0.09f * stroke;
      float cover = Clamp01((width - d) / 0.04f);
      if (cover > 0) c.at(x, y) = Mix(c.at(x, y), brain, cover);
    }
  // Skull line under the brain, and the outline.
  for (size_t i = 0; i < n; ++i) {
    // Wraps to the first point so the outline closes.
    size_t j = (i + 1) % n;
    Line(c, poly[2 * i], poly[2 * i + 1], poly[2 * j], poly[2 * j + 1], stroke * 2.2f, edge);
  }
  // The eye.
  Line(c, X(0.40f), Y(-0.22f), X(0.47f), Y(-0.21f), stroke * 2, edge);

  // The red cross over the brain.
  Line(c, X(-0.42f), Y(-0.78f), X(0.30f), Y(-0.14f), stroke * 5, cross);
  Line(c, X(-0.42f), Y(-0.14f), X(0.30f), Y(-0.78f), stroke * 5, cross);

  // The initials in block letters below the head.
  TextStyle t;
  t.face = Face::SansBold;
  t.size = size * 0.42f;
  t.xscale = s.xscale * 1.1f;
  t.spacing = size * 0.02f;
  t.colour = letters;
  DrawText(c, "KD", cx, cy + size * 0.50f + t.size * 0.72f, t);
}
