// Stand-ins for the system's OpenGL and GLU libraries as a system of the OpenGL 1.1 days has them,
// made from the binding's own lists. STANDIN_GL: every OpenGL 1.1 entry point and the platform's
// own (WGL or GLX), none of the OpenGL 1.2 or extension names. STANDIN_GLU: every GLU entry point.
// Each function counts its calls in fake_gl_calls and does nothing else.
#include "gltypes.h"

#ifdef _WIN32
#define STANDIN_EXPORT __declspec(dllexport)
#else
#define STANDIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
STANDIN_EXPORT int fake_gl_calls = 0;
}

namespace {
template <typename R>
R Nothing() {
  return R();
}
template <typename... A>
void Unused(const A&...) {}
}  // namespace

#define NW_STANDIN(ret, name, params, args)       \
  extern "C" STANDIN_EXPORT ret NW_APIENTRY name params { \
    Unused args;                                  \
    ++fake_gl_calls;                              \
    return Nothing<ret>();                        \
  }

#ifdef STANDIN_GL
// The names such a library lacks are moved out of the way while the list is read.
#define glDrawRangeElements absent_glDrawRangeElements
#define glTexImage3D absent_glTexImage3D
#define glTexSubImage3D absent_glTexSubImage3D
#define glCopyTexSubImage3D absent_glCopyTexSubImage3D
#define glBlendEquationEXT absent_glBlendEquationEXT
#define glBlendColorEXT absent_glBlendColorEXT
#define glPolygonOffsetEXT absent_glPolygonOffsetEXT
#define glVertexPointerEXT absent_glVertexPointerEXT
#define glNormalPointerEXT absent_glNormalPointerEXT
#define glColorPointerEXT absent_glColorPointerEXT
#define glIndexPointerEXT absent_glIndexPointerEXT
#define glTexCoordPointerEXT absent_glTexCoordPointerEXT
#define glEdgeFlagPointerEXT absent_glEdgeFlagPointerEXT
#define glGetPointervEXT absent_glGetPointervEXT
#define glArrayElementEXT absent_glArrayElementEXT
#define glDrawArraysEXT absent_glDrawArraysEXT
#define glGenTexturesEXT absent_glGenTexturesEXT
#define glDeleteTexturesEXT absent_glDeleteTexturesEXT
#define glBindTextureEXT absent_glBindTextureEXT
#define glPrioritizeTexturesEXT absent_glPrioritizeTexturesEXT
#define glAreTexturesResidentEXT absent_glAreTexturesResidentEXT
#define glIsTextureEXT absent_glIsTextureEXT
#define glTexImage3DEXT absent_glTexImage3DEXT
#define glTexSubImage3DEXT absent_glTexSubImage3DEXT
#define glCopyTexSubImage3DEXT absent_glCopyTexSubImage3DEXT
#define glColorTableEXT absent_glColorTableEXT
#define glColorSubTableEXT absent_glColorSubTableEXT
#define glGetColorTableEXT absent_glGetColorTableEXT
#define glGetColorTableParameterfvEXT absent_glGetColorTableParameterfvEXT
#define glGetColorTableParameterivEXT absent_glGetColorTableParameterivEXT
#define glLockArraysEXT absent_glLockArraysEXT
#define glUnlockArraysEXT absent_glUnlockArraysEXT
#define NW_GL_PROC NW_STANDIN
#include "gl_procs.inc"
#undef NW_GL_PROC
#endif

#ifdef STANDIN_GLU
#define NW_GLU_PROC NW_STANDIN
#include "glu_procs.inc"
#undef NW_GLU_PROC
#endif
