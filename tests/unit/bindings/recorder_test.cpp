#include <gtest/gtest.h>

#include "gl.h"
#include "gl_recorder.h"
#include "glu.h"

TEST(GLRecorder, EveryGlAndGluVariableIsRecorded) {
  GLRecorderInstall();
  int missing = 0;
// Each listed procedure expands to one null check on its variable, and the GLU list reuses the
// same form.
#define NW_GL_PROC(ret, name, params, args) missing += name == nullptr;
#define NW_GLU_PROC NW_GL_PROC
#include "gl_procs.inc"
#include "glu_procs.inc"
#undef NW_GLU_PROC
#undef NW_GL_PROC
  EXPECT_EQ(missing, 0);
}

TEST(GLRecorder, LogsCallsWithTheirArgumentsInOrder) {
  GLRecorderInstall();
  glClearColor(0, 0.5f, 0, 1);
  // The mask is logged as its integer sum, 16384 + 256 = 16640, and null pointers are logged as
  // "nil".
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindTexture(GL_TEXTURE_2D, 7);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  gluPerspective(45, 1.25, 0.5, 1000);
  // One of the platform's own names, the last part of the list.
#ifdef _WIN32
  wglSwapLayerBuffers(nullptr, 12);
  const char* platformCall = "wglSwapLayerBuffers(nil, 12)";
#else
  glXSwapBuffers(nullptr, 12);
  const char* platformCall = "glXSwapBuffers(nil, 12)";
#endif
  std::vector<std::string> expected = {
      "glClearColor(0, 0.5, 0, 1)",     "glClear(16640)",
      "glBindTexture(3553, 7)",         "glVertexPointer(3, 5126, 0, nil)",
      "gluPerspective(45, 1.25, 0.5, 1000)", platformCall};
  EXPECT_EQ(GLCallTexts(), expected);
  EXPECT_EQ(GLCallCount("glClear"), 1);
  EXPECT_EQ(GLCallsNamed("glBindTexture")[0].i(1), 7);
}

TEST(GLRecorder, CapturesTheValuesBehindVectorSetters) {
  GLRecorderInstall();
  const GLfloat position[4] = {1, 2, 3, 0};
  const GLfloat cutoff = 30;
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  // The pointed-to values are copied, as many as the parameter takes: four for a position and one
  // for the cutoff.
  glLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
  EXPECT_EQ(GLCallTexts()[0], "glLightfv(16384, 4611, {1, 2, 3, 0})");
  EXPECT_EQ(GLCallsNamed("glLightfv")[1].data, std::vector<double>{30});
}

TEST(GLRecorder, AnswersQueriesAndGeneratesNames) {
  GLRecorderInstall();
  // The matrix is column-major, so the translation 5, 6, 7 sits in elements 12 to 14.
  glRecorder.values[GL_MODELVIEW_MATRIX] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  glRecorder.strings[GL_VENDOR] = "Test vendor";
  GLfloat m[16] = {};
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(m[12], 5);
  EXPECT_EQ(m[14], 7);
  GLuint names[3] = {};
  glGenTextures(2, names);
  glGenTextures(1, names + 2);
  EXPECT_EQ(names[0], 1u);
  EXPECT_EQ(names[1], 2u);
  EXPECT_EQ(names[2], 3u);
  EXPECT_STREQ(reinterpret_cast<const char*>(glGetString(GL_VENDOR)), "Test vendor");
  EXPECT_NE(gluNewQuadric(), nullptr);
}

TEST(GLRecorder, HooksAndFixedReturnsOverrideTheDefaults) {
  GLRecorderInstall();
  glRecorder.returns["glIsEnabled"] = GLArg::Of(1);
  // The hook sees the call and answers by its third argument, the width: 64 gives 0, and 63 gives
  // the other code.
  glRecorder.hooks["gluBuild2DMipmaps"] = [](GLCall& call) {
    return GLArg::Of(call.i(2) == 64 ? 0 : 100900);
  };
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
  EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, nullptr), 0);
  EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 63, 64, GL_RGBA, GL_UNSIGNED_BYTE, nullptr), 100900);
  glRecorder.error = GL_OUT_OF_MEMORY;
  EXPECT_EQ(glGetError(), GL_OUT_OF_MEMORY);
}
