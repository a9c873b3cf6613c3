// The library searches of the gl and glu units against a dynamic loader that is told which names
// exist: this executable's own dlopen refuses or redirects names before the real loader sees them.
#include <gtest/gtest.h>

#include <map>

#include "fake_platform.h"
#include "gl.h"
#include "glu.h"
#include "test_util.h"

namespace {
// name -> replacement file ("" refuses the name); names not listed go to the real loader.
std::map<std::string, std::string> loaderRules;
}  // namespace

extern "C" void* dlopen(const char* file, int mode) {
  using Real = void* (*)(const char*, int);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "dlopen"));
  if (file) {
    auto rule = loaderRules.find(file);
    if (rule != loaderRules.end()) return rule->second.empty() ? nullptr : real(rule->second.c_str(), mode);
  }
  return real(file, mode);
}

namespace {

const char* kGLNames[] = {"libGL.so", "libGL.so.1", "libMesaGL.so", "libMesaGL.so.1"};
const char* kGLUNames[] = {"libGLU.so", "libGLU.so.1", "libMesaGLU.so", "libMesaGLU.so.1"};

class LibrarySearch : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeWmReset();
    dir = StartTestDir();
    loaderRules.clear();
    for (const char* n : kGLNames) loaderRules[n] = "";
    for (const char* n : kGLUNames) loaderRules[n] = "";
    LibGL = LibGLU = nullptr;
  }
  void TearDown() override { RemoveTestDir(dir); }
  std::string dir;
};

std::vector<std::string> Loads() {
  std::vector<std::string> out;
  for (const std::string& l : LogLines())
    if (l.rfind("[dl] Load lib: ", 0) == 0) out.push_back(l.substr(15));
  return out;
}

void RunRegistry() {
  gl_unit_init();
  glu_unit_init();
  SysInit();
  SysExit(0);
}

}  // namespace

TEST_F(LibrarySearch, NoGluLibraryTriesFourNamesThenEndsTheProgram) {
  fakeWm.gl_library = dlopen(TestLib("fake_gl_none").c_str(), RTLD_LAZY);
  loaderRules.erase("libGL.so");
  EXPECT_EXIT({ glu_unit_init(); SysInit(); }, ::testing::ExitedWithCode(1),
              "Sorry, OpenGL Utils lib not loaded. Please check your XFree configuraion.");
  EXPECT_EQ(Loads(), std::vector<std::string>(kGLUNames, kGLUNames + 4));
  EXPECT_TRUE(LogHas("[msg] Error: Sorry, OpenGL Utils lib not loaded. Please check your XFree configuraion."));
  EXPECT_TRUE(LogHas("[exit] call : Uninit GLU unit ..."));
  for (const std::string& l : LogLines()) EXPECT_EQ(l.rfind("[glu] libname", 0), std::string::npos);
}

TEST_F(LibrarySearch, NoGlLibraryAndNoHandleTriesFourNamesThenEndsTheProgram) {
  EXPECT_EXIT(RunRegistry(), ::testing::ExitedWithCode(1),
              "Sorry, OpenGL lib not loaded. Please check your XFree configuraion.");
  EXPECT_EQ(Loads(), std::vector<std::string>(kGLNames, kGLNames + 4));
  EXPECT_TRUE(LogHas("[msg] Error: Sorry, OpenGL lib not loaded. Please check your XFree configuraion."));
  // Every exit procedure runs, also that of the GLU unit whose init never ran.
  EXPECT_LT(LogIndex("[exit] call : Uninit GL unit ..."), LogIndex("[exit] call : Uninit GLU unit ..."));
}

TEST_F(LibrarySearch, LaterNamesAreTriedInOrder) {
  loaderRules["libGL.so.1"] = TestLib("fake_gl_both");
  loaderRules["libMesaGLU.so.1"] = "libGLU.so.1";  // the real loader opens Mesa's under this name
  EXPECT_TRUE(InitGL(nullptr));
  EXPECT_TRUE(GLHaveArrayLocking);
  EXPECT_TRUE(InitGLU());
  std::vector<std::string> expected = {"libGL.so", "libGL.so.1", "libGLU.so", "libGLU.so.1",
                                       "libMesaGLU.so", "libMesaGLU.so.1"};
  EXPECT_EQ(Loads(), expected);
  EXPECT_TRUE(LogHas("[glu] libname: libMesaGLU.so.1 -- ok."));
}

TEST_F(LibrarySearch, GluLibraryLackingACalledEntryPointIsFatal) {
  loaderRules["libGLU.so"] = TestLib("fake_gl_none");
  EXPECT_EXIT(SysGLUInit(), ::testing::ExitedWithCode(1),
              "gluLookAt function is not found in the GLU library.");
  EXPECT_TRUE(LogHas("[glu] libname: libGLU.so -- ok."));
}
