// The numbers behind the names of the material and object modes and the particle attribute bits.
// Scene files and settings files store the numbers, so each name must stand for its own number:
// two names swapped would still switch every GL state there is, only for the wrong materials.

#include <gtest/gtest.h>

#include "quarry.h"

namespace {

struct NamedNumber {
  const char* name;
  int value;   // what the name stands for in the engine
  int number;  // the number a scene stores for it
  bool other;  // the name stands for every number but `number` (the second name of a two-way mode)
};

const NamedNumber kNamedNumbers[] = {
    {"blend_off", blend_off, 0, false},
    {"blend_add", blend_add, 1, false},
    {"blend_alpha", blend_alpha, 2, false},
    {"blend_inverse_alpha", blend_inverse_alpha, 3, false},
    {"blend_color", blend_color, 4, false},
    {"depth_test_write", depth_test_write, 0, false},
    {"depth_test_nowrite", depth_test_nowrite, 1, false},
    {"depth_notest_write", depth_notest_write, 2, false},
    {"depth_notest_nowrite", depth_notest_nowrite, 3, false},
    {"wrap_clamp", wrap_clamp, 1, false},
    {"wrap_repeat", wrap_repeat, 1, true},
    {"render_strip", render_strip, 1, false},
    {"render_triangles", render_triangles, 1, true},
    {"attrib_fade_out", attrib_fade_out, 1, false},
    {"attrib_shrink", attrib_shrink, 2, false},
    {"attrib_fade_in", attrib_fade_in, 4, false},
    {"attrib_grow", attrib_grow, 8, false},
};

TEST(ModeNumbers, EachNameStandsForTheNumberScenesStore) {
  for (const NamedNumber& n : kNamedNumbers) {
    if (n.other) {
      EXPECT_NE(n.value, n.number) << n.name << " is the other value than " << n.number;
    } else {
      EXPECT_EQ(n.value, n.number) << n.name;
    }
  }
}

// The fields are single bytes of the file.
static_assert(sizeof(_qry_blendmode) == 1 && sizeof(_qry_depthmode) == 1 && sizeof(_qry_wrapmode) == 1 &&
              sizeof(_qry_rendermode) == 1 && sizeof(_qry_particleattrib) == 1);

}  // namespace
