#pragma once
// Texture tests on the real OpenGL of Mesa (a GLX window on $DISPLAY) and the real texture-loader
// module from the runnable tree. Images are written by the module itself.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_test_dir.h"
#include "gl.h"
#include "gl_context.h"
#include "kstutils.h"
#include "txman.h"

constexpr GLenum kTextureInternalFormat = 0x1003;  // GL_TEXTURE_INTERNAL_FORMAT

class TxTest : public EngineDirTest {
 protected:
  void SetUp() override {
    EngineDirTest::SetUp();
    std::string error;
    ASSERT_TRUE(GLContextOpen(64, 64, &error)) << error;
    if (!TXLib) {
      BaseDir = Text(NW_RUN_DIR "/");
      SysTLInit();
    }
    ASSERT_NE(_txload, nullptr);
    txSetByteOrder(1);
    txSetQuality(0);
    txman_init();
  }
  void TearDown() override {
    txman_release_all();
    GLContextClose();
    EngineDirTest::TearDown();
  }

  // A w x h image of one RGBA colour, written by the texture-loader module.
  static void WriteImage(const std::string& name, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
      pixels[i] = r;
      pixels[i + 1] = g;
      pixels[i + 2] = b;
      pixels[i + 3] = a;
    }
    PXBitmapRec bitmap{};
    bitmap.width = w;
    bitmap.height = h;
    bitmap.depth = 32;
    bitmap.pitch = w * 4;
    bitmap.size = w * h * 4;
    bitmap.byteOrder = 1;
    bitmap.pixels = pixels.data();
    ASSERT_EQ(TXSave(name, &bitmap), 0) << name;
  }

  static int SlotOf(txman_handle h) {
    for (int i = 0; i < txman_slots; i++)
      if (!Textures[i].free && Textures[i].gl_name == h) return i;
    return -1;
  }

  static GLint TexParam(txman_handle h, GLenum pname) {
    glBindTexture(GL_TEXTURE_2D, GLuint(h));
    GLint v = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, pname, &v);
    return v;
  }

  static GLint LevelParam(txman_handle h, GLint level, GLenum pname) {
    glBindTexture(GL_TEXTURE_2D, GLuint(h));
    GLint v = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, pname, &v);
    return v;
  }

  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};
