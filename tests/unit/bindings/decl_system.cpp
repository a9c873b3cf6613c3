// Only this file sees the published headers: it checks our entry-point lists against their
// prototypes at compile time and hands their constant values to decl_test.cpp.
#define GL_GLEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <string_view>
#include <type_traits>

#include "decl_values.h"

#define NW_APIENTRY
#define NW_ALAPIENTRY

namespace {
// Our lists hand the visual on as an untyped pointer, so that no unit needs Xutil.h for it.
constexpr bool UntypedVisual(std::string_view n) {
  return n == "glXChooseVisual" || n == "glXCreateContext";
}
}  // namespace

#define NW_CHECK(ret, name, params, args)                                 \
  static_assert(UntypedVisual(#name) ||                                   \
                    std::is_same_v<decltype(&::name), ret(NW_APIENTRY*) params>, \
                #name " differs from its published prototype");
#define NW_GL_PROC NW_CHECK
#define NW_GLU_PROC NW_CHECK
#include "gl_procs.inc"
#include "glu_procs.inc"
#undef NW_GLU_PROC
#undef NW_GL_PROC
#undef NW_CHECK

// A C function declared again with other parameters or result is a compile error; the older
// names that today's header lacks (alHint, the IASIG calls, alQueuei) are only declared here.
struct TOggFile;
using POggFile = TOggFile*;
#define NW_AL_PROC(ret, name, params, args) extern "C" ret name params;
#include "al_procs.inc"
#undef NW_AL_PROC

std::vector<DeclValue> SystemValues() {
  return {
#define NW_CONST(n) {#n, static_cast<long long>(n)},
#include "gl_constant_names.inc"
#undef NW_CONST
  };
}
