// The GL library loader against the real Mesa library and libraries that are not GL at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dprintf.h"
#include "glx_loader.h"

namespace {
const char* const kEntryNames[] = {"glXChooseVisual", "glXCreateContext", "glXMakeCurrent",
                                   "glXSwapBuffers", "glXIsDirect", "glViewport"};

class GlxLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    // A per-process name under the test temp directory, removed first, so each test reads only the
    // lines its own calls wrote.
    path_ = ::testing::TempDir() + "glx_loader_" + std::to_string(getpid()) + ".log";
    std::remove(path_.c_str());
    dprintfSetFile(path_.c_str());
  }
  void TearDown() override {
    dprintfSetFile(nullptr);
    std::remove(path_.c_str());
  }
  // Splits the log on newlines; getline drops the newline itself, so the expected lines carry no
  // trailing newline.
  std::vector<std::string> Lines() {
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string path_;
};
}  // namespace

TEST_F(GlxLoader, MissingLibraryIsOneFailedLine) {
  EXPECT_EQ(glxLoadLibrary("libnightwane-no-such-gl.so"), 1);
  EXPECT_EQ(glxGetLibrary(), nullptr);
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[glx] libname: libnightwane-no-such-gl.so -- failed.");
}

TEST_F(GlxLoader, MesaLibraryBindsAllSixInOrder) {
  ASSERT_EQ(glxLoadLibrary("libGL.so.1"), 0);
  EXPECT_NE(glxGetLibrary(), nullptr);
  std::vector<std::string> lines = Lines();
  // One libname line plus six symbol lines. A resolved symbol prints as a nonzero hex address, so
  // only the prefix is compared and a "( 0x0 )" is rejected.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "[glx] libname: libGL.so.1 -- ok.");
  for (int i = 0; i < 6; ++i) {
    std::string prefix = std::string("[glx] load sym: ") + kEntryNames[i] + " ( 0x";
    EXPECT_EQ(lines[i + 1].compare(0, prefix.size(), prefix), 0) << lines[i + 1];
    EXPECT_EQ(lines[i + 1].find("( 0x0 )"), std::string::npos) << lines[i + 1];
  }
  EXPECT_NE(glx::glXChooseVisual, nullptr);
  EXPECT_NE(glx::glXCreateContext, nullptr);
  EXPECT_NE(glx::glXMakeCurrent, nullptr);
  EXPECT_NE(glx::glXSwapBuffers, nullptr);
  EXPECT_NE(glx::glXIsDirect, nullptr);
  EXPECT_NE(glx::glViewport, nullptr);
  EXPECT_NE(glxGetProc("glClear"), nullptr);
}

TEST_F(GlxLoader, LibraryWithoutTheEntryPointsStillCountsAsLoaded) {
  ASSERT_EQ(glxLoadLibrary("libm.so.6"), 0);
  std::vector<std::string> lines = Lines();
  // libm opens but has none of the six names. Each name yields a 0x0 line followed by an
  // unresolved line, so 1 + 6 × 2 = 13 lines, yet the load still returns 0.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "[glx] libname: libm.so.6 -- ok.");
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(lines[1 + 2 * i], std::string("[glx] load sym: ") + kEntryNames[i] + " ( 0x0 )");
    EXPECT_EQ(lines[2 + 2 * i], "[glx]    unresolved symbol ...");
  }
  EXPECT_EQ(glx::glXChooseVisual, nullptr);
  EXPECT_EQ(glx::glViewport, nullptr);
  EXPECT_EQ(glxGetProc("glClear"), nullptr);
}

TEST_F(GlxLoader, InitStopsAtTheFirstNameThatLoads) {
  const char* names[] = {"libnightwane-no-such-gl.so", "libGL.so.1", "libGL.so"};
  // glxLibraryNames and its count are globals that the name-order test reads. They are restored
  // right after glxInit so that test still sees the four defaults.
  const char* const* saved = glxLibraryNames;
  int savedCount = glxLibraryNameCount;
  glxLibraryNames = names;
  glxLibraryNameCount = 3;
  EXPECT_EQ(glxInit(), 0);
  glxLibraryNames = saved;
  glxLibraryNameCount = savedCount;
  std::vector<std::string> lines = Lines();
  // One failed line, one ok line and six symbol lines make 8. libGL.so is never tried because
  // libGL.so.1 loaded first.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "[glx] libname: libnightwane-no-such-gl.so -- failed.");
  EXPECT_EQ(lines[1], "[glx] libname: libGL.so.1 -- ok.");
  EXPECT_EQ(lines[7].rfind("[glx] load sym: glViewport ( 0x", 0), 0u);
}

TEST(GlxLoaderNames, TriesTheFourNamesInOrder) {
  ASSERT_EQ(glxLibraryNameCount, 4);
  EXPECT_STREQ(glxLibraryNames[0], "libGL.so");
  EXPECT_STREQ(glxLibraryNames[1], "libGL.so.1");
  EXPECT_STREQ(glxLibraryNames[2], "libMesaGL.so");
  EXPECT_STREQ(glxLibraryNames[3], "libMesaGL.so.3");
}
