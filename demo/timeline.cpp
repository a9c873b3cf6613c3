// The schedule of one frame: which effect part draws the picture at which time, and the 2D overlays
// drawn over it. Every window includes its start and excludes its end.

#include <climits>
#include <cmath>
#include <iterator>

#include "demo.h"
#include "gl.h"
#include "kstutils.h"

int32_t Fram;

namespace {

// The fourth part starts 200 ms into its own animation; the fifth keeps counting across both halves.
const TimelinePart kTimeline[] = {
    {INT32_MIN, 39000, 0, RenderPart1, "RenderPart1"},
    {39000, 49000, 39000, RenderPart2, "RenderPart2"},
    {49000, 65000, 49000, RenderPart3, "RenderPart3"},
    {65000, 91000, 64800, RenderPart4, "RenderPart4"},
    {91000, 108500, 91000, RenderPart5, "RenderPart5"},
    {108500, 130000, 91000, RenderPart5B, "RenderPart5B"},
    {130000, 168500, 130000, RenderPart6, "RenderPart6"},
    {168500, INT32_MAX, 168500, RenderPart7, "RenderPart7"},
};

struct Credit {
  int32_t from;
  const int32_t* image;
};
const Credit kCredits[] = {
    {170000, &Credits1}, {180000, &Credits2}, {190000, &Credits3}, {200000, &Credits4}};
constexpr int32_t kCreditLength = 10000;

bool Within(int32_t from, int32_t to) { return Frame >= from && Frame < to; }

void AlphaBlendLayer() {
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The title fades in over the second part and out over the third; the two differ only in the order
// the matrices are reset, which decides the matrix mode left behind.
void DrawTitle(float a, bool texture_matrix_first) {
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glColor4f(1, 1, 1, a);
  glBindTexture(GL_TEXTURE_2D, NW);
  if (texture_matrix_first) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    IdentityProjectionModelview();
  } else {
    IdentityProjectionModelview();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
  }
  AlphaBlendLayer();
  QuadDown(-1, 1, -1, 1);
}

void DrawTitleFor(const TimelinePart& part) {
  if (part.part == RenderPart2 && Within(46000, 49000)) {
    DrawTitle(static_cast<float>(Frame - 46000) / 3000, true);
  } else if (part.part == RenderPart3 && Within(49000, 52000)) {
    DrawTitle(1 - static_cast<float>(Frame - 49000) / 3000, false);
  }
}

// A full-screen image layer; the texture matrix stays as the part left it.
void DrawScreenImage(int32_t image) {
  glColor4f(1, 1, 1, 1);
  glBindTexture(GL_TEXTURE_2D, image);
  IdentityProjectionModelview();
  AlphaBlendLayer();
  QuadUp(-1, 1, -1, 1);
}

void DrawInterlace() {
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  DrawScreenImage(IL);
}

void DrawFade() {
  glColor4f(0, 0, 0, static_cast<float>(Frame - 220000) / 3000);
  glDisable(GL_TEXTURE_2D);
  IdentityProjectionModelview();
  AlphaBlendLayer();
  QuadUp(-1, 1, -1, 1);
}

// Steps 2 to 4 of a credit: texturing on, the image bound, all three matrices identity, and a blend
// in which black leaves the picture alone and white whitens it.
void BeginCreditLayer(int32_t image) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, image);
  IdentityProjectionModelview();
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
}

// Brightens from black over the first half of its window and darkens over the second.
float CreditBrightness(int32_t from) {
  return static_cast<float>(std::sin(kPi * (Frame - from) / kCreditLength));
}

void DrawCredit(int32_t from, int32_t image) {
  const float g = CreditBrightness(from);
  glColor3f(g, g, g);
  BeginCreditLayer(image);
  QuadDown(0.2f, 0.7f, -0.92f, -0.84f);
}

void ColouredCorner(float c, float s, float t, float x, float y) {
  glColor3f(c, c, c);
  glTexCoord2f(s, t);
  glVertex3f(x, y, 0);
}

// A strip a quarter of the image high scrolls up through it once in 15 s, fading out at its top and
// bottom edges through the vertex colours.
void DrawGreets() {
  Fram = Frame - 70000;
  const float u = static_cast<float>(Fram) / 15000;
  BeginCreditLayer(Greets);
  glBegin(GL_QUADS);
  ColouredCorner(0, 1, u, 0.9f, 0.5f);
  ColouredCorner(1, 1, u + 0.125f, 0.9f, 0);
  ColouredCorner(1, 0, u + 0.125f, 0.1f, 0);
  ColouredCorner(0, 0, u, 0.1f, 0.5f);
  glEnd();
  glBegin(GL_QUADS);
  ColouredCorner(1, 1, u + 0.125f, 0.9f, 0);
  ColouredCorner(0, 1, u + 0.25f, 0.9f, -0.5f);
  ColouredCorner(0, 0, u + 0.25f, 0.1f, -0.5f);
  ColouredCorner(1, 0, u + 0.125f, 0.1f, 0);
  glEnd();
}

void DrawEndLogo() {
  const float g = CreditBrightness(214000);
  glColor3f(g, g, g);
  BeginCreditLayer(EndLogo);
  QuadDown(-1, 1, -0.15f, 0.15f);
}

}  // namespace

const TimelinePart& TimelinePartAt(int32_t frame) {
  for (const TimelinePart& part : kTimeline) {
    if (frame >= part.from && frame < part.to) return part;
  }
  return kTimeline[std::size(kTimeline) - 1];  // INT32_MAX itself
}

// The fade comes before the end logo, so the logo stays visible over the blackened picture.
void DrawFrame() {
  const TimelinePart& part = TimelinePartAt(Frame);
  part.part(static_cast<float>(Frame - part.origin));
  DrawTitleFor(part);
  DrawInterlace();
  if (Within(65000, 91000)) DrawScreenImage(IL2);
  if (Frame >= 220000) DrawFade();
  for (const Credit& credit : kCredits) {
    if (Within(credit.from, credit.from + kCreditLength)) DrawCredit(credit.from, *credit.image);
  }
  if (Within(70000, 85000)) DrawGreets();
  if (Frame >= 214000) DrawEndLogo();
}
