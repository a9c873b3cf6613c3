/*
 * Draws through the bound OpenGL and GLU entry points into a context opened at a given size, then
 * reads single pixels back to check their colour. Each fixture test opens a 64 by 48 context in
 * SetUp and closes it in TearDown, and the reopen test checks that an open after a close still
 * draws.
 */
#include <gtest/gtest.h>

#include "gl.h"
#include "gl_context.h"
#include "glu.h"

namespace {
class GLContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(GLContextOpen(64, 48, &error)) << error;
  }
  void TearDown() override { GLContextClose(); }
};
}  // namespace

TEST_F(GLContextTest, ClearsToTheColourAsked) {
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  RGBA p = GLContextPixel(10, 10);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 0);
  EXPECT_EQ(p.b, 0);
}

TEST_F(GLContextTest, DrawsThroughTheBoundGlAndGlu) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit maps to one pixel here, so the quad from x 0 to 32 covers pixel (5, 5) and leaves
  // (50, 5) black.
  gluOrtho2D(0, 64, 0, 48);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(0, 1, 0);
  glBegin(GL_QUADS);  // the left half only
  glVertex3f(0, 0, 0);
  glVertex3f(32, 0, 0);
  glVertex3f(32, 48, 0);
  glVertex3f(0, 48, 0);
  glEnd();
  EXPECT_EQ(GLContextPixel(5, 5).g, 255);
  EXPECT_EQ(GLContextPixel(50, 5).g, 0);
  GLContextSwap();
}

TEST(GLContextReopen, OpensAgainAfterClose) {
  std::string error;
  ASSERT_TRUE(GLContextOpen(16, 16, &error)) << error;
  GLContextClose();
  ASSERT_TRUE(GLContextOpen(32, 32, &error)) << error;
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(GLContextPixel(31, 31).b, 255);
  GLContextClose();
}
