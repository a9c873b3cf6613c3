#pragma once
// A real OpenGL context for pixel tests: an X window on $DISPLAY with a GLX context (Mesa), the GL
// and GLU procedure variables bound through our own bindings from the system's libGL and libGLU.

#include <cstdint>
#include <string>
#include <vector>

// Opens the display, binds GL and GLU (once per process), creates a double-buffered RGBA window
// of the given size with a depth buffer and makes its context current. False with a reason in
// *error when something is missing (no DISPLAY, no GLX visual, ...).
bool GLContextOpen(int width, int height, std::string* error);
void GLContextClose();  // releases the context and the window; GLContextOpen may be called again
void GLContextSwap();

// RGBA bytes of the back buffer (or the buffer that glReadBuffer chose), bottom row first as GL
// delivers them: pixel (x, y) is at ((y * w) + x) * 4.
std::vector<uint8_t> GLContextReadPixels(int x, int y, int w, int h);

struct RGBA {
  uint8_t r, g, b, a;
};
RGBA GLContextPixel(int x, int y);  // one pixel, y counted from the bottom
