#pragma once
// The maker's mark: a head in profile with the brain drawn in it, a red cross over the brain and
// the initials below. Drawn at any size, on black (light strokes, for additive display) or on a
// pale ground (the setup box's bitmap).

#include "canvas.h"

struct LogoStyle {
  bool on_black = true;
  float xscale = 1;  // horizontal pre-distortion for a picture shown stretched
};

// The mark centred at (cx, cy) with the head about `size` pixels high.
void DrawMakerLogo(Canvas& c, float cx, float cy, float size, const LogoStyle& style);
