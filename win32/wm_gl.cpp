/*
 * Forwards the window unit's GL and WGL requests to the binding's entry points, checking each
 * pointer first, so an unbound one yields null, false, no action or an empty string instead of a
 * call.
 */
#include "wm_gl.h"

#include "gl.h"

void* wmGLCreateContext(void* dc) {
  if (!wglCreateContext) return nullptr;
  return wglCreateContext(static_cast<HDC>(dc));
}

bool wmGLMakeCurrent(void* dc, void* context) {
  return wglMakeCurrent && wglMakeCurrent(static_cast<HDC>(dc), static_cast<HGLRC>(context));
}

void wmGLDeleteContext(void* context) {
  if (wglDeleteContext) wglDeleteContext(static_cast<HGLRC>(context));
}

void wmGLViewport(int width, int height) {
  if (glViewport) glViewport(0, 0, width, height);
}

const char* wmGLVendor() {
  const GLubyte* vendor = glGetString ? glGetString(GL_VENDOR) : nullptr;
  return vendor ? reinterpret_cast<const char*>(vendor) : "";
}
