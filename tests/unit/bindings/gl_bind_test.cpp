#include <gtest/gtest.h>

#include "fake_platform.h"
#include "gl.h"
#include "glu.h"
#include "test_util.h"

namespace {

std::vector<std::string> GlListNames() {
  return {
#define NW_GL_PROC(ret, name, params, args) #name,
#include "gl_procs.inc"
#undef NW_GL_PROC
  };
}

std::vector<std::string> GluListNames() {
  return {
#define NW_GLU_PROC(ret, name, params, args) #name,
#include "glu_procs.inc"
#undef NW_GLU_PROC
  };
}

class GLBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeWmReset();
    dir = StartTestDir();
    LibGL = nullptr;
    GLInitialized = false;
    GLHaveArrayLocking = false;
  }
  void TearDown() override { RemoveTestDir(dir); }
  std::string dir;
};

int* FakeCalls(DLLib lib) { return static_cast<int*>(dlsym(lib, "fake_gl_calls")); }

}  // namespace

TEST_F(GLBinding, BindsMesaByLibraryName) {
  ASSERT_TRUE(InitGLFromLibrary("libGL.so.1"));
  EXPECT_TRUE(GLInitialized);
  EXPECT_TRUE(LogHas("[dl] Load lib: libGL.so.1"));
  void* mesa = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(mesa, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(glClear), dlsym(mesa, "glClear"));
  EXPECT_EQ(reinterpret_cast<void*>(glCopyTexSubImage2D), dlsym(mesa, "glCopyTexSubImage2D"));
  EXPECT_EQ(reinterpret_cast<void*>(glXCreateContext), dlsym(mesa, "glXCreateContext"));
  // Mesa exports both halves of the array-locking pair.
  EXPECT_TRUE(GLHaveArrayLocking);
  dlclose(mesa);
}

TEST_F(GLBinding, LibraryThatDoesNotLoadTouchesNothing) {
  glClear = reinterpret_cast<void (*)(GLbitfield)>(&FakeWmReset);  // a marker
  EXPECT_FALSE(InitGLFromLibrary((dir + "/missing.so").c_str()));
  EXPECT_FALSE(GLInitialized);
  EXPECT_EQ(LibGL, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(glClear), reinterpret_cast<void*>(&FakeWmReset));
  glClear = nullptr;
}

// The list is bound whole and in its order: a library exporting none of it names every entry.
TEST_F(GLBinding, BindsTheWholeListInOrder) {
  ASSERT_TRUE(InitGLFromLibrary(TestLib("fake_gl_none.so").c_str()));
  EXPECT_EQ(UnresolvedNames(), GlListNames());
  EXPECT_EQ(GlListNames().size(), 373u);
  EXPECT_EQ(GlListNames().front(), "glClearIndex");
  EXPECT_EQ(GlListNames().back(), "glXCreateContext");
  EXPECT_TRUE(GLInitialized);
  EXPECT_FALSE(GLHaveArrayLocking);
}

struct LockCase {
  const char* lib;
  bool locking;
};
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.lib; }
class GLArrayLocking : public GLBinding, public ::testing::WithParamInterface<LockCase> {};

TEST_P(GLArrayLocking, NeedsBothHalvesOfThePair) {
  ASSERT_TRUE(InitGLFromLibrary(TestLib(GetParam().lib).c_str()));
  EXPECT_TRUE(GLInitialized);
  EXPECT_EQ(GLHaveArrayLocking, GetParam().locking);
  // Names the library lacks stay nil; those it has are its own functions.
  EXPECT_EQ(glDrawRangeElements, nullptr);
  EXPECT_EQ(glBlendEquationEXT, nullptr);
  ASSERT_NE(glClear, nullptr);
  int before = *FakeCalls(LibGL);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(*FakeCalls(LibGL), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Libraries, GLArrayLocking,
                         ::testing::Values(LockCase{"fake_gl_both.so", true},
                                           LockCase{"fake_gl_lock.so", false},
                                           LockCase{"fake_gl_unlock.so", false},
                                           LockCase{"fake_gl_core.so", false}),
                         [](const ::testing::TestParamInfo<LockCase>& info) {
                           std::string n = info.param.lib;
                           return n.substr(0, n.find('.'));
                         });

TEST_F(GLBinding, TakesThePlatformLayersHandle) {
  fakeWm.gl_library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_GLOBAL);
  ASSERT_NE(fakeWm.gl_library, nullptr);
  SysGLInit();
  EXPECT_EQ(LibGL, fakeWm.gl_library);
  EXPECT_TRUE(LogHas("[gl] initialize from external library."));
  for (const std::string& line : LogLines()) EXPECT_EQ(line.rfind("[dl] Load lib:", 0), std::string::npos) << line;
  EXPECT_EQ(reinterpret_cast<void*>(glEnable), dlsym(fakeWm.gl_library, "glEnable"));
  EXPECT_TRUE(GLInitialized);
}

// Without a handle the binding opens the first of its own four names that loads.
TEST_F(GLBinding, WithoutAHandleOpensItsFirstLoadableName) {
  const char* names[] = {"libGL.so", "libGL.so.1", "libMesaGL.so", "libMesaGL.so.1"};
  int first = 0;
  while (first < 4 && !dlopen(names[first], RTLD_LAZY | RTLD_NOLOAD) && !dlopen(names[first], RTLD_LAZY)) ++first;
  ASSERT_LT(first, 4);
  EXPECT_TRUE(InitGL(nullptr));
  std::vector<std::string> loads;
  for (const std::string& l : LogLines())
    if (l.rfind("[dl] Load lib: ", 0) == 0) loads.push_back(l.substr(15));
  EXPECT_EQ(loads, std::vector<std::string>(names, names + first + 1));
  EXPECT_FALSE(LogHas("[gl] initialize from external library."));
  EXPECT_NE(glClear, nullptr);
}

TEST_F(GLBinding, LibraryLackingACalledEntryPointIsFatal) {
  fakeWm.gl_library = dlopen(TestLib("fake_gl_core.so").c_str(), RTLD_LAZY);
  ASSERT_NE(fakeWm.gl_library, nullptr);
  EXPECT_EXIT(SysGLInit(), ::testing::ExitedWithCode(1),
              "glClearColor function is not found in the OpenGL library.");
  EXPECT_TRUE(LogHas("[msg] Error: glClearColor function is not found in the OpenGL library."));
}

TEST_F(GLBinding, ExitProcedureClosesTheLibraryAndCopesWithNone) {
  SysGLDone();  // nothing loaded: nothing happens
  ASSERT_TRUE(InitGLFromLibrary(TestLib("fake_gl_core.so").c_str()));
  SysGLDone();
  EXPECT_EQ(dlopen(TestLib("fake_gl_core.so").c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr);
}

class GLUBinding : public GLBinding {
 protected:
  void SetUp() override {
    GLBinding::SetUp();
    LibGLU = nullptr;
    GLUInitialized = false;
  }
};

TEST_F(GLUBinding, BindsMesaGluInOrderWithItsLogLine) {
  const char* names[] = {"libGLU.so", "libGLU.so.1", "libMesaGLU.so", "libMesaGLU.so.1"};
  int first = 0;
  while (first < 4 && !dlopen(names[first], RTLD_LAZY)) ++first;
  ASSERT_LT(first, 4);
  SysGLUInit();
  EXPECT_TRUE(GLUInitialized);
  EXPECT_TRUE(LogHas(std::string("[glu] libname: ") + names[first] + " -- ok."));
  EXPECT_EQ(reinterpret_cast<void*>(gluPerspective), dlsym(LibGLU, "gluPerspective"));
  EXPECT_EQ(reinterpret_cast<void*>(gluGetString), dlsym(LibGLU, "gluGetString"));
  EXPECT_TRUE(UnresolvedNames().empty());  // Mesa's GLU has all 44
}

TEST_F(GLUBinding, BindsTheWholeListInOrder) {
  ASSERT_TRUE(InitGLUFromLibrary(TestLib("fake_gl_none.so").c_str()));
  EXPECT_TRUE(LogHas("[glu] libname: " + TestLib("fake_gl_none.so") + " -- ok."));
  EXPECT_EQ(UnresolvedNames(), GluListNames());
  EXPECT_EQ(GluListNames().size(), 44u);
  EXPECT_TRUE(GLUInitialized);
}

TEST_F(GLUBinding, LibraryThatDoesNotLoadGivesFalseWithoutLogLine) {
  EXPECT_FALSE(InitGLUFromLibrary((dir + "/none.so").c_str()));
  EXPECT_FALSE(GLUInitialized);
  for (const std::string& l : LogLines()) EXPECT_EQ(l.rfind("[glu]", 0), std::string::npos);
}
