// Only this file sees the published headers: it checks our entry-point lists against their
// prototypes at compile time and hands their constant values to decl_test.cpp. The Windows build
// checks against mingw-w64's OpenGL and GLU headers and windows.h, whose WGL prototypes it has.
#define GL_GLEXT_PROTOTYPES
#ifdef _WIN32
#include <windows.h>
#else
#include <AL/al.h>
#include <AL/alc.h>
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#ifndef _WIN32
#include <GL/glx.h>
#endif

#include <string_view>
#include <type_traits>

#include "decl_values.h"

#ifdef _WIN32
#define NW_APIENTRY __stdcall
#else
#define NW_APIENTRY
#endif
#define NW_ALAPIENTRY

#ifdef _WIN32
// mingw-w64's glext.h no longer declares a few extensions of the 1990s (the EXT vertex arrays and
// colour tables), so not every name can be looked up there. Every name of the lists is declared
// again as our list has it instead: a C function declared again with other parameters or result
// is a compile error, and a name the headers lack is only declared here. The headers' import
// attribute, which our declarations leave out, plays no part in the check.
#pragma GCC diagnostic ignored "-Wattributes"
typedef void(CALLBACK* _GLUfuncptr)();  // glu.h spells the callbacks' type out
#define NW_REDECLARE(ret, name, params, args) extern "C" ret NW_APIENTRY name params;
#define NW_GL_PROC NW_REDECLARE
#define NW_GLU_PROC NW_REDECLARE
#include "gl_procs.inc"
#include "glu_procs.inc"
#undef NW_GLU_PROC
#undef NW_GL_PROC
#undef NW_REDECLARE
#else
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
#endif

#ifndef _WIN32
// A C function declared again with other parameters or result is a compile error; the older
// names that today's header lacks (alHint, the IASIG calls, alQueuei) are only declared here.
// No OpenAL headers exist for the Windows build, whose OpenAL32.dll is built from the same list.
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
#endif
