/*
 * Draws every image the demo uses, each as a function returning a Canvas, and pairs them with file
 * names in kImages. WriteImages draws them in list order and writes names ending in .tga as TGA
 * and all others as JPEG. Textures come from Shade callbacks over seeded noise. The loading and
 * credit pictures set text and the maker logo squeezed horizontally, to cancel the stretch of the
 * quad they are shown on. Fixed seeds and plain arithmetic give the same pictures on every run.
 */
#include "images.h"

#include <cmath>
#include <cstdio>

#include "font.h"
#include "logo.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Pictures shown on a stretched quad are drawn pre-squeezed: the factor is the picture's pixel
// width over the width that pixel covers on a 4:3 screen.
float Squeeze(int w, int h, float quad_aspect) { return w / (quad_aspect * h); }

// Shrinks the style's size until the text fits the width.
void FitWidth(const std::string& text, TextStyle& style, float width) {
  // Only ever shrinks. The ratio treats width as proportional to size, while spacing stays fixed
  // in pixels.
  float w = TextWidth(text, style);
  if (w > width) style.size *= width / w;
}

// ---- the pictures of the loading sequence

Canvas MakerLogo() {
  Canvas c(512, 512);
  LogoStyle s;
  // On a full-screen 4:3 quad, 512 / (4/3 x 512) = 0.75, so the logo is drawn three quarters wide
  // and the stretch restores it.
  s.xscale = Squeeze(512, 512, 4.0f / 3);
  DrawMakerLogo(c, 256, 230, 190, s);
  Bloom(c, 6, 0.35f);
  // The part draws it twenty times additively; keep it dim enough to sum to itself at rest.
  Scale(c, 0.9f);
  return c;
}

Canvas DiffuseLightBlue() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    // Period 4 at four cells per image lets the noise tile. The glow is centred at (0.5, 0.35) and
    // falls to e^-1 at a distance of about 0.41.
    float n = Fbm(u * 4, v * 4, 4, 5, 3);
    float dx = u - 0.5f, dy = v - 0.35f;
    float glow = std::exp(-(dx * dx + dy * dy) * 6.0f);
    float k = 0.10f + 0.55f * glow * (0.6f + 0.6f * n);
    return Rgb{0.25f, 0.55f, 1.0f} * k + Rgb{0.05f, 0.08f, 0.15f} * n;
  });
  return c;
}

// The overlays blend with alpha = luminance: black leaves the picture alone, dark grey darkens it.
Canvas Interlace() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    float dx = u - 0.5f, dy = v - 0.5f;
    float vignette = Smooth(0.18f, 0.55f, std::sqrt(dx * dx + dy * dy));
    // row is the pixel row, so every odd row gets 0.16 grey as a dark scanline. The vignette rises
    // from 0 inside 0.18 of the centre to 1 beyond 0.55.
    int row = int(v * 256);
    float line = (row % 2) ? 0.16f : 0.0f;
    float g = line + vignette * 0.32f;
    return Rgb{g, g, g};
  });
  return c;
}

Canvas Frame() {
  Canvas c(512, 512);
  Shade(c, [](float u, float v) {
    // Rounded-rectangle border with a thin inner rule and sprocket holes top and bottom.
    float ex = std::fabs(u - 0.5f) * 2, ey = std::fabs(v - 0.5f) * 2;
    // ex and ey run from 0 at the centre to 1 at the edges. qx and qy measure how far the pixel
    // lies past the inner box (0.80, 0.74), and corner is the distance to that box, which rounds
    // the band's corners.
    float qx = std::max(ex - 0.80f, 0.0f), qy = std::max(ey - 0.74f, 0.0f);
    float corner = std::sqrt(qx * qx + qy * qy);
    float band = Smooth(0.06f, 0.075f, corner + std::max(std::min(ex - 0.80f, ey - 0.74f), 0.0f) * 0.0f);
    // Straight outer edges and the rounded band can overlap and sum above 1, hence the clamp.
    float border = std::max(band, Smooth(0.955f, 0.965f, ex) + Smooth(0.90f, 0.91f, ey));
    border = Clamp01(border);
    float rule = (std::fabs(ex - 0.93f) < 0.004f && ey < 0.87f) || (std::fabs(ey - 0.87f) < 0.004f && ex < 0.93f)
                     ? 1.0f : 0.0f;
    float g = border * 0.42f + rule * 0.30f;
    // Holes: dark (transparent) squares inside the top and bottom bands.
    if (ey > 0.925f && ey < 0.975f) {
      // u * 16 gives sixteen holes across; the middle 40% of each cell is dark.
      float cell = std::fmod(u * 16.0f, 1.0f);
      if (cell > 0.3f && cell < 0.7f) g = 0.04f;
    }
    return Rgb{g, g, g * 1.05f};
  });
  return c;
}

Canvas Title() {
  Canvas c(512, 512);
  // 0.75, as for the maker logo: the title is shown on a full-screen 4:3 quad.
  float sq = Squeeze(512, 512, 4.0f / 3);
  TextStyle big;
  big.face = Face::SansBold;
  big.size = 80;
  big.xscale = sq;
  big.spacing = 6;
  big.colour = {0.75f, 0.85f, 1.0f};
  DrawText(c, "nightwane", 256, 282, big);
  // Bloom runs after the heading but before the rule and subtitle, so only the heading glows.
  Bloom(c, 10, 0.8f);
  Line(c, 70, 305, 442, 305, 2, {0.45f, 0.55f, 0.75f}, true);
  TextStyle small;
  small.size = 20;
  small.xscale = sq;
  small.spacing = 3;
  small.colour = {0.6f, 0.65f, 0.8f};
  DrawText(c, "a real-time journey in six scenes", 256, 340, small);
  return c;
}

Canvas EndLogo() {
  Canvas c(1024, 128);
  // The quad's aspect is 8 / 0.9, so sq = 1024 / (8.89 x 128) = 0.9.
  float sq = Squeeze(1024, 128, 8.0f / 0.9f);
  LogoStyle s;
  s.xscale = sq;
  DrawMakerLogo(c, 120, 50, 80, s);
  TextStyle t;
  t.face = Face::SansBold;
  t.size = 64;
  t.xscale = sq;
  t.spacing = 4;
  t.colour = {0.8f, 0.88f, 1.0f};
  DrawText(c, "nightwane", 560, 78, t);
  TextStyle small;
  small.size = 20;
  small.xscale = sq;
  small.spacing = 4;
  small.colour = {0.55f, 0.6f, 0.75f};
  DrawText(c, "thank you for watching", 560, 112, small);
  Bloom(c, 5, 0.5f);
  return c;
}

// A credit is shown 0.5 x 0.08 of the screen: 160 x 19 pixels at 640x480, 400 x 48 at 1600x1200.
// The image is about 1.6 times the smaller size, so minification without mipmaps still reads, and
// holds one line: the word in bold, what it stands for beside it in a face barely smaller.
Canvas Credit(const char* what, const char* detail) {
  Canvas c(256, 32);
  // Quad aspect (0.5 x 4) / (0.08 x 3) = 8.33, so sq = 256 / (8.33 x 32), about 0.96.
  float sq = Squeeze(256, 32, 0.5f * 4 / (0.08f * 3));
  TextStyle t;
  t.face = Face::SansBold;
  t.size = 27;
  t.xscale = sq;
  t.spacing = 1;
  t.colour = {1, 1, 1};
  DrawTextLeft(c, what, 3, 25, t);
  // The detail starts 7 pixels after the bold word. FitWidth shrinks it to end 3 pixels from the
  // right edge, the same margin as on the left.
  float x = 3 + TextWidth(what, t) + 7;
  TextStyle d;
  d.face = Face::SansBold;
  d.size = 20;
  d.xscale = sq;
  d.colour = {0.78f, 0.82f, 0.9f};
  FitWidth(detail, d, c.w - 3 - x);
  DrawTextLeft(c, detail, x, 24, d);
  return c;
}
Canvas CreditCode() { return Credit("code", "engine, effects"); }
Canvas Credit3d() { return Credit("3d", "scenes and motion"); }
Canvas CreditGraphics() { return Credit("graphics", "textures, type"); }
Canvas CreditMusic() { return Credit("music", "synthesised"); }

Canvas Greetings() {
  Canvas c(512, 2048);
  // The squeeze is taken for a square window of the strip: 1 / (0.8 x 4/3) = 0.9375.
  float sq = Squeeze(512, 512, 0.8f * 4 / 3.0f);
  const char* lines[] = {
      "",
      "* greetings *",
      "",
      "to everyone who still",
      "codes through the night",
      "",
      "to all who make music",
      "with machines",
      "",
      "to the pixel painters",
      "and the polygon pushers",
      "",
      "to every party host",
      "and every big screen",
      "",
      "to those who share",
      "their sources and tricks",
      "",
      "to the old friends",
      "and to the new ones",
      "",
      "to you, watching this",
      "",
      "keep the scene alive",
      "",
      "",
  };
  TextStyle t;
  t.size = 44;
  t.xscale = sq;
  t.colour = {0.92f, 0.94f, 1.0f};
  TextStyle head = t;
  head.face = Face::SansBold;
  head.size = 56;
  head.colour = {1.0f, 0.85f, 0.55f};
  int count = sizeof lines / sizeof lines[0];
  // With 26 entries each slot is 2048 / 26, about 78.8 pixels tall, and each baseline sits 0.7 of
  // the way down its slot.
  float step = 2048.0f / count;
  for (int i = 0; i < count; ++i) {
    std::string s = lines[i];
    // Headings are lines starting with '*' plus the closing line. Empty entries still take a slot
    // but set no glyphs.
    bool heading = !s.empty() && (s[0] == '*' || s == "keep the scene alive");
    // A margin on both sides: the strip's quad ends where the image does.
    TextStyle style = heading ? head : t;
    // 0.86 of the width leaves 7% on each side.
    FitWidth(s, style, 512 * 0.86f);
    DrawText(c, s, 256, step * i + step * 0.7f, style);
  }
  Bloom(c, 4, 0.3f);
  return c;
}

// ---- scene textures

Canvas MetalPlate() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    // Brushed streaks come from 64 cells down but only 2 across. Period 2 divides both counts, so
    // the plate still tiles.
    float brush = Fbm(u * 2, v * 64, 2, 3, 11) * 0.25f;
    float blot = Fbm(u * 4, v * 4, 4, 4, 12) * 0.2f;
    float g = 0.42f + brush + blot;
    // Seams every quarter and rivets along them.
    float su = std::fmod(u * 2, 1.0f), sv = std::fmod(v * 2, 1.0f);
    // seam is the distance to the nearest half-tile edge; the smoothstep darkens the plate to 0.55
    // at the seam over 0.02 of that distance.
    float seam = std::min(std::min(su, 1 - su), std::min(sv, 1 - sv));
    g *= 0.55f + 0.45f * Smooth(0.0f, 0.02f, seam);
    // ru centres each of 16 cells across, and rv places a rivet row 0.06 below each horizontal
    // seam. The 64 factor squashes each rivet into a flat ellipse.
    float ru = std::fmod(u * 16, 1.0f) - 0.5f, rv = sv - 0.06f;
    if (ru * ru + rv * rv * 64 < 0.04f) g += 0.25f;
    return Rgb{g * 0.92f, g * 0.96f, g * 1.05f};
  });
  return c;
}

Canvas PipeRings() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    // Raising the cosine to a high power keeps only narrow peaks: four rings down the image. The
    // dots sit on 8 columns, half a phase between the rings.
    float ring = std::pow(0.5f + 0.5f * std::cos(v * 2 * kPi * 4), 24.0f);
    float dots = std::pow(0.5f + 0.5f * std::cos(u * 2 * kPi * 8), 40.0f) *
                 std::pow(0.5f + 0.5f * std::cos(v * 2 * kPi * 4 + kPi), 40.0f);
    float base = 0.06f + Fbm(u * 8, v * 8, 8, 4, 21) * 0.12f;
    Rgb col = Rgb{0.1f, 0.5f, 1.0f} * ring + Rgb{1.0f, 0.6f, 0.2f} * dots * 1.5f;
    return Rgb{base, base * 1.1f, base * 1.3f} + col;
  });
  return c;
}

// A sphere map: each pixel is the environment seen in the mirror direction of the unit sphere's
// normal at that pixel, for a viewer along -z.
Canvas SphereMap(Rgb sky, Rgb horizon, Rgb ground, int seed) {
  Canvas c(256, 256);
  Shade(c, [&](float u, float v) {
    // s and t run from -1 to 1 with t up. Pixels outside the disc are pulled to its rim, so the
    // corners repeat the edge colour.
    float s = u * 2 - 1, t = 1 - v * 2;
    float r2 = s * s + t * t;
    if (r2 > 1) {
      float k = 1 / std::sqrt(r2);
      s *= k, t *= k, r2 = 1;
    }
    float nz = std::sqrt(std::max(0.0f, 1 - r2));
    // This reflects the direction toward the viewer, (0, 0, 1), about the normal n = (s, t, nz).
    // At the centre r is (0, 0, 1); at the rim it is (0, 0, -1).
    float rx = 2 * nz * s, ry = 2 * nz * t, rz = 2 * nz * nz - 1;
    float up = ry;
    Rgb col = up > 0 ? Mix(horizon, sky, std::pow(up, 0.6f)) : Mix(horizon, ground, std::pow(-up, 0.5f));
    // Soft windows of light and a scatter of small lamps.
    float az = std::atan2(rx, rz);
    float window = Smooth(0.15f, 0.05f, std::fabs(up - 0.35f)) * Smooth(0.6f, 0.2f, std::fabs(std::sin(az * 3)));
    // Period 0, because the inputs are angles and heights, not tiling texture coordinates.
    float clouds = Fbm(az * 2 + 10, up * 4 + 10, 0, 4, seed) * 0.25f;
    col = col + Rgb{1, 1, 1} * (window * 0.5f) + col * clouds;
    float lamp = std::exp(-((rx - 0.5f) * (rx - 0.5f) + (ry - 0.6f) * (ry - 0.6f)) * 60);
    // The map is added onto the lit surface: keep it below white so highlights still read.
    return (col + Rgb{1.0f, 0.95f, 0.85f} * lamp) * 0.6f;
  });
  return c;
}
Canvas EnvChrome() { return SphereMap({0.55f, 0.65f, 0.85f}, {0.9f, 0.9f, 0.95f}, {0.12f, 0.10f, 0.10f}, 31); }
Canvas EnvGold() { return SphereMap({0.75f, 0.50f, 0.20f}, {1.0f, 0.85f, 0.55f}, {0.15f, 0.07f, 0.02f}, 32); }
Canvas EnvDark() { return SphereMap({0.10f, 0.18f, 0.35f}, {0.35f, 0.45f, 0.60f}, {0.02f, 0.02f, 0.04f}, 33); }

Canvas Spark() {
  Canvas c(64, 64);
  Shade(c, [](float u, float v) {
    float dx = u - 0.5f, dy = v - 0.5f;
    float d = std::sqrt(dx * dx + dy * dy) * 2;
    // d is 1 at the inscribed circle. The power term ends there, the exponential adds a hot core,
    // and the corners stay black.
    float k = std::pow(Clamp01(1 - d), 2.2f) + std::exp(-d * d * 60) * 0.8f;
    return Rgb{k, k, k};
  });
  return c;
}

Canvas Smoke() {
  Canvas c(64, 64);
  Shade(c, [](float u, float v) {
    float dx = u - 0.5f, dy = v - 0.5f;
    float d = std::sqrt(dx * dx + dy * dy) * 2;
    float n = Fbm(u * 4, v * 4, 4, 4, 41);
    float k = std::pow(Clamp01(1 - d), 1.5f) * (0.35f + 0.65f * n) * 0.7f;
    return Rgb{k, k, k};
  });
  return c;
}

// Lens-flare sprites: the sprite is drawn as a diamond whose corners are the texture's corners, so
// rays along the picture's diagonals appear horizontal and vertical on the screen.
Canvas FlareStar() {
  Canvas c(128, 128);
  Shade(c, [](float u, float v) {
    float x = u - 0.5f, y = v - 0.5f;
    float d = std::sqrt(x * x + y * y) * 2;
    // a and b are the coordinates turned 45 degrees. Each ray is sharp across its width and fades
    // linearly to zero at 1/1.45, about 0.69, along it.
    float a = (x + y) * 0.7071f, b = (x - y) * 0.7071f;
    float rays = std::exp(-std::fabs(a) * 90) * Clamp01(1 - std::fabs(b) * 1.45f) +
                 std::exp(-std::fabs(b) * 90) * Clamp01(1 - std::fabs(a) * 1.45f);
    float core = std::exp(-d * d * 30) + std::pow(Clamp01(1 - d), 3.0f) * 0.35f;
    float ring = std::exp(-std::pow((d - 0.55f) * 18, 2.0f)) * 0.18f;
    float k = core + rays * 0.8f + ring;
    // Smooth(1, 0.9, d) fades everything to black between d = 0.9 and 1, so the sprite has no hard
    // circular edge.
    return Rgb{k, k * 0.95f, k * 0.85f} * Smooth(1.0f, 0.9f, d);
  });
  return c;
}

Canvas FlareRing() {
  Canvas c(128, 128);
  Shade(c, [](float u, float v) {
    float x = u - 0.5f, y = v - 0.5f;
    float d = std::sqrt(x * x + y * y) * 2;
    float ring = std::exp(-std::pow((d - 0.7f) * 12, 2.0f)) * 0.5f;
    float core = std::exp(-d * d * 12) * 0.9f;
    Rgb col = Rgb{0.4f, 0.7f, 1.0f} * ring + Rgb{1, 1, 1} * core;
    return col * Smooth(1.0f, 0.92f, d);
  });
  return c;
}

Canvas FloorTiles() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    float su = std::fmod(u * 4, 1.0f), sv = std::fmod(v * 4, 1.0f);
    float edge = std::min(std::min(su, 1 - su), std::min(sv, 1 - sv));
    float n = Fbm(u * 8, v * 8, 8, 4, 51);
    // int(u * 4) and int(v * 4) number the 4x4 tiles, so hashing them gives each tile its own flat
    // brightness.
    float tile = Hash01(int(u * 4), int(v * 4), 52);
    float g = (0.22f + 0.12f * tile + 0.12f * n) * Smooth(0.0f, 0.05f, edge);
    // The glow peaks on tile edges and fades within a few hundredths of a tile.
    float glow = std::exp(-edge * 60) * 0.35f;
    return Rgb{g, g * 1.02f, g * 1.08f} + Rgb{0.1f, 0.4f, 0.8f} * glow;
  });
  return c;
}

Canvas WallPanel() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    float n = Fbm(u * 8, v * 8, 8, 4, 61);
    float g = 0.30f + n * 0.15f;
    // Two panels per tile, bevelled; vent slots in the lower one; an amber light strip.
    float pv = std::fmod(v * 2, 1.0f), pu = u;
    float edge = std::min(std::min(pu, 1 - pu), std::min(pv, 1 - pv));
    g *= 0.5f + 0.5f * Smooth(0.0f, 0.03f, edge);
    if (edge > 0.03f && edge < 0.045f) g += 0.12f;
    // Vent slots sit in the lower panel's middle: 40 stripes per image height, dark where the
    // fraction of v * 40 is under 0.45.
    if (v > 0.6f && v < 0.85f && u > 0.2f && u < 0.8f && std::fmod(v * 40, 1.0f) < 0.45f) g *= 0.3f;
    Rgb col{g * 0.95f, g, g * 1.08f};
    if (v > 0.46f && v < 0.54f && u > 0.1f && u < 0.9f) col = col + Rgb{1.0f, 0.55f, 0.15f} * 0.6f;
    return col;
  });
  return c;
}

Canvas CeilingLight() {
  Canvas c(128, 128);
  Shade(c, [](float u, float v) {
    float x = std::fabs(u - 0.5f) * 2, y = std::fabs(v - 0.5f) * 2;
    // Falling smoothsteps light a rectangle about 0.7 of the width and 0.35 of the height, with
    // soft edges.
    float panel = Smooth(0.75f, 0.65f, x) * Smooth(0.4f, 0.3f, y);
    float frame = 0.12f + Fbm(u * 4, v * 4, 4, 3, 71) * 0.08f;
    return Rgb{frame, frame, frame} + Rgb{0.85f, 0.92f, 1.0f} * panel;
  });
  return c;
}

Canvas SelfGlow() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    float n = Fbm(u * 3, v * 3, 3, 6, 81);
    // The first noise shifts where the second is read, which bends its shapes. The 2.5 power keeps
    // only the brightest patches.
    float m = Fbm(u * 6 + n * 2, v * 6 + n * 2, 0, 4, 82);
    float k = std::pow(m, 2.5f) * 0.9f;
    return Rgb{0.35f, 0.18f, 0.55f} * k + Rgb{0.05f, 0.12f, 0.30f} * n * 0.6f;
  });
  return c;
}

Canvas Crystal() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    float n = Fbm(u * 4, v * 4, 4, 5, 91);
    float h = n * 6;
    // Three sines 2.1 apart in phase make a hue cycle that the noise drives.
    Rgb col{0.5f + 0.5f * std::sin(h), 0.5f + 0.5f * std::sin(h + 2.1f), 0.5f + 0.5f * std::sin(h + 4.2f)};
    return Mix(Rgb{0.4f, 0.45f, 0.55f}, col, 0.45f) * (0.45f + 0.4f * n);
  });
  return c;
}

Canvas Marble() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    float n = Fbm(u * 4, v * 4, 4, 6, 101);
    // The sine of a noise-displaced u gives three vein bands across the image. The 0.25 power
    // widens the bright part and leaves thin dark veins near the zeros.
    float vein = std::pow(std::fabs(std::sin((u * 3 + n * 4) * kPi)), 0.25f);
    float g = 0.55f + 0.35f * vein;
    return Rgb{g, g * 0.97f, g * 0.93f};
  });
  return c;
}

Canvas StarSurface() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    float n = Fbm(u * 8, v * 8, 8, 5, 111);
    float cells = Fbm(u * 24, v * 24, 24, 2, 112);
    float k = 0.55f + 0.45f * n - 0.2f * cells;
    return Rgb{1.0f, 0.55f + 0.35f * k, 0.15f + 0.25f * k} * k;
  });
  return c;
}

Canvas Planet() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    float n = Fbm(u * 4, v * 4, 4, 5, 121);
    // v * 14 half-turns gives seven light and dark band pairs down the image, wobbled by the
    // noise.
    float band = 0.5f + 0.5f * std::sin(v * kPi * 14 + n * 5);
    Rgb a{0.55f, 0.40f, 0.30f}, b{0.85f, 0.75f, 0.60f};
    return Mix(a, b, band) * (0.7f + 0.3f * n);
  });
  return c;
}

Canvas Nebula() {
  Canvas c(512, 512);
  Shade(c, [](float u, float v) {
    float n = Fbm(u * 4, v * 4, 4, 6, 131);
    float m = Fbm(u * 8 + 3, v * 8 + 3, 8, 4, 132);
    float cloud = std::pow(Smooth(0.45f, 0.85f, n), 1.5f);
    Rgb col = Rgb{0.45f, 0.12f, 0.35f} * cloud + Rgb{0.08f, 0.20f, 0.45f} * (cloud * m);
    return col * 0.6f;
  });
  for (int i = 0; i < 700; ++i) {
    // Rows 1 to 3 of the hash give x, y and brightness for star i, so the same 700 stars appear on
    // every run. Brighter stars are also drawn larger.
    float x = Hash01(i, 1, 133) * 512, y = Hash01(i, 2, 133) * 512, b = Hash01(i, 3, 133);
    AddGlow(c, x, y, 1.5f + b * 2.5f, Rgb{0.9f, 0.92f, 1.0f} * (0.3f + b * 0.9f));
  }
  return c;
}

Canvas RingDust() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    // With u fixed at 0, the noise varies only down the image, so the bands run across it.
    float bands = Fbm(0, v * 16, 0, 5, 141);
    float edge = Smooth(0.0f, 0.1f, v) * Smooth(1.0f, 0.9f, v);
    // A dark gap about 0.05 wide is centred on v = 0.62.
    float gap = Smooth(0.02f, 0.05f, std::fabs(v - 0.62f));
    float k = std::pow(bands, 1.5f) * edge * gap * (0.8f + 0.2f * Fbm(u * 16, v * 16, 16, 2, 142));
    return Rgb{0.85f, 0.78f, 0.65f} * k;
  });
  return c;
}

Canvas GridGlow() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    float su = std::fmod(u * 4, 1.0f), sv = std::fmod(v * 4, 1.0f);
    float d = std::min(std::min(su, 1 - su), std::min(sv, 1 - sv));
    // A sharp line plus a wider, faint halo.
    float line = std::exp(-d * 90) + std::exp(-d * 20) * 0.25f;
    float base = Fbm(u * 4, v * 4, 4, 3, 151) * 0.08f;
    return Rgb{base, base, base * 1.4f} + Rgb{0.2f, 0.55f, 1.0f} * line;
  });
  return c;
}

Canvas Skin() {
  Canvas c(256, 256);
  Shade(c, [](float u, float v) {
    float n = Fbm(u * 8, v * 8, 8, 5, 161);
    float g = 0.6f + 0.3f * n;
    float lines = std::pow(0.5f + 0.5f * std::sin((v * 16 + n * 2) * 2 * kPi), 30.0f) * 0.5f;
    return Rgb{g * 0.75f, g * 0.8f, g} + Rgb{0.2f, 0.6f, 1.0f} * lines;
  });
  return c;
}

// WriteImages draws and writes the pictures in this order.
const std::vector<ImageSpec> kImages = {
    {"kdlogo.tga", MakerLogo},
    {"difuse-light-blue.jpg", DiffuseLightBlue},
    {"interlaci.jpg", Interlace},
    {"keret.jpg", Frame},
    {"nightwane.jpg", Title},
    {"endlogo.jpg", EndLogo},
    {"code.jpg", CreditCode},
    {"3d.jpg", Credit3d},
    {"gfx.jpg", CreditGraphics},
    {"music.jpg", CreditMusic},
    {"gracs.jpg", Greetings},
    {"metal-plate.jpg", MetalPlate},
    {"pipe-rings.jpg", PipeRings},
    {"env-chrome.jpg", EnvChrome},
    {"env-gold.jpg", EnvGold},
    {"env-dark.jpg", EnvDark},
    {"spark.jpg", Spark},
    {"smoke.jpg", Smoke},
    {"flare-star.jpg", FlareStar},
    {"flare-ring.jpg", FlareRing},
    {"floor-tiles.jpg", FloorTiles},
    {"wall-panel.jpg", WallPanel},
    {"ceiling-light.jpg", CeilingLight},
    {"self-glow.jpg", SelfGlow},
    {"crystal.jpg", Crystal},
    {"marble.jpg", Marble},
    {"star-surface.jpg", StarSurface},
    {"planet.jpg", Planet},
    {"nebula.jpg", Nebula},
    {"ring-dust.jpg", RingDust},
    {"grid-glow.jpg", GridGlow},
    {"skin.jpg", Skin},
};

}  // namespace

const std::vector<ImageSpec>& AllImages() { return kImages; }

void WriteImages(const std::string& dir) {
  for (const ImageSpec& spec : kImages) {
    // Each picture is drawn only when it is written, and is released before the next one is drawn.
    Canvas c = spec.draw();
    std::string path = dir + "/" + spec.file;
    std::string name = spec.file;
    // Only the extension chooses the format. A name of exactly four characters, such as .tga
    // alone, is written as JPEG.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".tga")
      WriteTga(c, path);
    else
      WriteJpeg(c, path);
  }
}
