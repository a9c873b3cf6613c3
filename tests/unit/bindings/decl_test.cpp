#include <gtest/gtest.h>

#include "decl_values.h"
#include "gltypes.h"

namespace {

// The lists' lengths, which differ between the two programs.
struct ListCounts {
  int gl, glu, al, vorbis;
};
#ifdef _WIN32
constexpr ListCounts kCounts = {388, 44, 68, 2};
#else
constexpr ListCounts kCounts = {373, 44, 79, 2};
#endif

#ifndef _WIN32
std::vector<DeclValue> OurValues() {
  return {
#define NW_CONST(n) {#n, static_cast<long long>(n)},
#include "gl_constant_names.inc"
#undef NW_CONST
  };
}
#endif

}  // namespace

#ifndef _WIN32
// Every constant of gltypes.h has the value the published headers give it. One header serves
// both programs; the OpenAL headers to compare with are the Linux build's.
TEST(BindingDeclarations, ConstantsMatchThePublishedHeaders) {
  std::vector<DeclValue> ours = OurValues(), theirs = SystemValues();
  ASSERT_EQ(ours.size(), theirs.size());
  EXPECT_GT(ours.size(), 100u);
  for (size_t k = 0; k < ours.size(); ++k) EXPECT_EQ(ours[k].value, theirs[k].value) << ours[k].name;
}
#endif

// The lists hold the number of names each program binds.
TEST(BindingDeclarations, ListsHoldTheirCounts) {
  int gl = 0, glu = 0, al = 0, vorbis = 0;
#define NW_GL_PROC(ret, name, params, args) ++gl;
#include "gl_procs.inc"
#undef NW_GL_PROC
#define NW_GLU_PROC(ret, name, params, args) ++glu;
#include "glu_procs.inc"
#undef NW_GLU_PROC
#define NW_AL_PROC(ret, name, params, args) ++al;
#include "al_procs.inc"
#undef NW_AL_PROC
#define NW_VORBIS_PROC(ret, name, params, args) ++vorbis;
#include "vorbis_procs.inc"
#undef NW_VORBIS_PROC
  EXPECT_EQ(gl, kCounts.gl);
  EXPECT_EQ(glu, kCounts.glu);
  EXPECT_EQ(al, kCounts.al);
  EXPECT_EQ(vorbis, kCounts.vorbis);
}
