#include <gtest/gtest.h>

#include "fake_platform.h"
#include "gl.h"
#include "glu.h"
#include "test_util.h"

namespace {

// The gl list's parts: the OpenGL 1.1 names, then the OpenGL 1.2 and extension names (the later
// names), then the platform's own.
constexpr size_t kGl11Names = 336;
constexpr size_t kLaterNames = 32;

// What the two programs' lists and system libraries differ in.
struct PlatformGL {
  size_t names;                // the gl list's length
  const char* last;            // its last name, one of the platform's own
  const char* library;         // the system's OpenGL library
  bool array_locking;          // whether it exports both glLockArraysEXT and glUnlockArraysEXT
  std::vector<const char*> glu_names;  // the GLU libraries the binding tries, in order
};
#ifdef _WIN32
// Windows' opengl32.dll exports OpenGL 1.1 and WGL alone: the later names come only through
// wglGetProcAddress, which the binding never asks.
const PlatformGL kPlatform = {388, "wglUseFontOutlinesW", "opengl32.dll", false, {"glu32.dll"}};
#else
const PlatformGL kPlatform = {373, "glXCreateContext", "libGL.so.1", true,
                              {"libGLU.so", "libGLU.so.1", "libMesaGLU.so", "libMesaGLU.so.1"}};
#endif

std::vector<BoundProc> GlBound() {
  return {
#define NW_GL_PROC(ret, name, params, args) {#name, reinterpret_cast<void*>(name)},
#include "gl_procs.inc"
#undef NW_GL_PROC
  };
}

std::vector<BoundProc> GluBound() {
  return {
#define NW_GLU_PROC(ret, name, params, args) {#name, reinterpret_cast<void*>(name)},
#include "glu_procs.inc"
#undef NW_GLU_PROC
  };
}

bool IsLaterName(size_t index) { return index >= kGl11Names && index < kGl11Names + kLaterNames; }

// Makes the library at `path` the one that SysGLInit binds. Linux: the platform layer's handle.
// Windows: a module loaded under a base name is what LoadLibrary of that bare name gives, so a
// stand-in named opengl32.dll, once loaded, is the binding's "opengl32.dll" (glu32.dll likewise).
DLLib OfferLibrary(const std::string& path) {
  DLLib lib = OpenLib(path);
#ifndef _WIN32
  fakeWm.gl_library = lib;
#endif
  return lib;
}

int* FakeCalls(DLLib lib) { return static_cast<int*>(Symbol(lib, "fake_gl_calls")); }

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

}  // namespace

TEST_F(GLBinding, BindsTheSystemLibrary) {
#ifdef _WIN32
  ASSERT_TRUE(InitGL(nullptr));  // which names "opengl32.dll" itself
#else
  ASSERT_TRUE(InitGLFromLibrary(kPlatform.library));
  EXPECT_TRUE(LogHas(std::string("[dl] Load lib: ") + kPlatform.library));
#endif
  EXPECT_TRUE(GLInitialized);
  DLLib system = OpenLib(kPlatform.library);  // loaded already: the same handle
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(LibGL, system);
  // Each variable holds what the library exports under its name, nil where it exports nothing.
  for (const BoundProc& p : GlBound()) EXPECT_EQ(p.address, Symbol(system, p.name.c_str())) << p.name;
  EXPECT_NE(glCopyTexSubImage2D, nullptr);
  EXPECT_NE(Symbol(system, kPlatform.last), nullptr);
  EXPECT_EQ(GLHaveArrayLocking, kPlatform.array_locking);
}

TEST_F(GLBinding, LibraryThatDoesNotLoadTouchesNothing) {
  glClear = reinterpret_cast<void(NW_APIENTRY*)(GLbitfield)>(&FakeWmReset);  // a marker
  EXPECT_FALSE(InitGLFromLibrary((dir + kDelim + "missing" + kLibSuffix).c_str()));
  EXPECT_FALSE(GLInitialized);
  EXPECT_EQ(LibGL, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(glClear), reinterpret_cast<void*>(&FakeWmReset));
  glClear = nullptr;
}

// The list is bound whole and in its order: a library exporting none of it leaves every entry nil.
TEST_F(GLBinding, BindsTheWholeListInOrder) {
  ASSERT_TRUE(InitGLFromLibrary(TestLib("fake_gl_none").c_str()));
  std::vector<BoundProc> bound = GlBound();
  ASSERT_EQ(bound.size(), kPlatform.names);
  EXPECT_EQ(bound.front().name, "glClearIndex");
  EXPECT_EQ(bound[kGl11Names - 1].name, "glCopyTexSubImage2D");
  EXPECT_EQ(bound[kGl11Names].name, "glDrawRangeElements");
  EXPECT_EQ(bound[kGl11Names + kLaterNames - 1].name, "glUnlockArraysEXT");
  EXPECT_EQ(bound.back().name, kPlatform.last);
  for (const BoundProc& p : bound) EXPECT_EQ(p.address, nullptr) << p.name;
#ifndef _WIN32
  EXPECT_EQ(UnresolvedNames(), ProcNames(bound));  // Linux's loader logs each name it misses
#endif
  EXPECT_TRUE(GLInitialized);
  EXPECT_FALSE(GLHaveArrayLocking);
}

// A system library of the OpenGL 1.1 days, with its platform's names but none of the later ones.
TEST_F(GLBinding, LibraryWithoutTheLaterNamesStillInitialises) {
  DLLib standin = OfferLibrary(TestLib("opengl11/opengl32"));
  ASSERT_NE(standin, nullptr);
  SysGLInit();  // returns: every call the system makes is there
  EXPECT_EQ(LibGL, standin);
  EXPECT_TRUE(GLInitialized);
  EXPECT_FALSE(GLHaveArrayLocking);
  std::vector<BoundProc> bound = GlBound();
  ASSERT_EQ(bound.size(), kPlatform.names);
  for (size_t k = 0; k < bound.size(); ++k) {
    if (IsLaterName(k)) {
      EXPECT_EQ(bound[k].address, nullptr) << bound[k].name;
    } else {
      EXPECT_NE(bound[k].address, nullptr) << bound[k].name;
      EXPECT_EQ(bound[k].address, Symbol(standin, bound[k].name.c_str())) << bound[k].name;
    }
  }
#ifndef _WIN32
  EXPECT_TRUE(LogHas("[gl] initialize from external library."));
  std::vector<std::string> later = ProcNames(bound);
  later = std::vector<std::string>(later.begin() + kGl11Names, later.begin() + kGl11Names + kLaterNames);
  EXPECT_EQ(UnresolvedNames(), later);
#endif
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(*FakeCalls(standin), 1);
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
                         ::testing::Values(LockCase{"fake_gl_both", true}, LockCase{"fake_gl_lock", false},
                                           LockCase{"fake_gl_unlock", false}, LockCase{"fake_gl_core", false}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.lib); });

#ifndef _WIN32
// The Linux binding takes the GL library that the platform layer opened, or opens one of its own.
TEST_F(GLBinding, TakesThePlatformLayersHandle) {
  fakeWm.gl_library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_GLOBAL);
  ASSERT_NE(fakeWm.gl_library, nullptr);
  SysGLInit();
  EXPECT_EQ(LibGL, fakeWm.gl_library);
  EXPECT_TRUE(LogHas("[gl] initialize from external library."));
  EXPECT_TRUE(LogTagged("[dl] Load lib:").empty());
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
  EXPECT_EQ(LogTagged("[dl] Load lib: "), std::vector<std::string>(names, names + first + 1));
  EXPECT_FALSE(LogHas("[gl] initialize from external library."));
  EXPECT_NE(glClear, nullptr);
}
#endif

TEST_F(GLBinding, LibraryLackingACalledEntryPointIsFatal) {
  ASSERT_NE(OfferLibrary(TestLib("bare/opengl32")), nullptr);
  EXPECT_EXIT(SysGLInit(), ::testing::ExitedWithCode(1),
              "glClearColor function is not found in the OpenGL library.");
  EXPECT_TRUE(LogHas("[msg] Error: glClearColor function is not found in the OpenGL library."));
}

TEST_F(GLBinding, ExitProcedureClosesTheLibraryAndCopesWithNone) {
  SysGLDone();  // nothing loaded: nothing happens
  ASSERT_TRUE(InitGLFromLibrary(TestLib("fake_gl_core").c_str()));
  ASSERT_TRUE(IsLoaded(TestLib("fake_gl_core")));
  SysGLDone();
  EXPECT_FALSE(IsLoaded(TestLib("fake_gl_core")));
}

class GLUBinding : public GLBinding {
 protected:
  void SetUp() override {
    GLBinding::SetUp();
    LibGLU = nullptr;
    GLUInitialized = false;
  }
};

TEST_F(GLUBinding, BindsTheFirstSystemLibraryThatLoadsWithItsLogLine) {
  std::string first;
  for (const char* name : kPlatform.glu_names) {
    if (OpenLib(name)) {
      first = name;
      break;
    }
  }
  ASSERT_FALSE(first.empty());
  SysGLUInit();
  EXPECT_TRUE(GLUInitialized);
  EXPECT_TRUE(LogHas("[glu] libname: " + first + " -- ok."));
  DLLib system = OpenLib(first);
  EXPECT_EQ(LibGLU, system);
  // Mesa's GLU and Wine's glu32.dll both have all 44.
  for (const BoundProc& p : GluBound()) {
    EXPECT_NE(p.address, nullptr) << p.name;
    EXPECT_EQ(p.address, Symbol(system, p.name.c_str())) << p.name;
  }
}

TEST_F(GLUBinding, BindsTheWholeListInOrder) {
  ASSERT_TRUE(InitGLUFromLibrary(TestLib("fake_gl_none").c_str()));
  EXPECT_TRUE(LogHas("[glu] libname: " + TestLib("fake_gl_none") + " -- ok."));
  std::vector<BoundProc> bound = GluBound();
  ASSERT_EQ(bound.size(), 44u);
  EXPECT_EQ(bound.front().name, "gluLookAt");
  EXPECT_EQ(bound.back().name, "gluGetString");
  for (const BoundProc& p : bound) EXPECT_EQ(p.address, nullptr) << p.name;
#ifndef _WIN32
  EXPECT_EQ(UnresolvedNames(), ProcNames(bound));
#endif
  EXPECT_TRUE(GLUInitialized);
}

TEST_F(GLUBinding, LibraryThatDoesNotLoadGivesFalseWithoutLogLine) {
  EXPECT_FALSE(InitGLUFromLibrary((dir + kDelim + "none" + kLibSuffix).c_str()));
  EXPECT_FALSE(GLUInitialized);
  EXPECT_TRUE(LogTagged("[glu]").empty());
}

#ifdef _WIN32
// The one name the Windows binding opens, "glu32.dll", here a stand-in of ours (Linux's search
// through its four names is in loader_test.cpp).
TEST_F(GLUBinding, OpensTheLibraryNamedGlu32) {
  DLLib standin = OfferLibrary(TestLib("opengl11/glu32"));
  ASSERT_NE(standin, nullptr);
  SysGLUInit();
  EXPECT_EQ(LibGLU, standin);
  EXPECT_TRUE(LogHas("[glu] libname: glu32.dll -- ok."));
  for (const BoundProc& p : GluBound()) EXPECT_EQ(p.address, Symbol(standin, p.name.c_str())) << p.name;
  gluPerspective(45, 1.25, 0.5, 1000);
  EXPECT_EQ(*FakeCalls(standin), 1);
}

TEST_F(GLUBinding, LibraryLackingACalledEntryPointIsFatal) {
  ASSERT_NE(OfferLibrary(TestLib("bare/glu32")), nullptr);
  EXPECT_EXIT(SysGLUInit(), ::testing::ExitedWithCode(1), "gluLookAt function is not found in the GLU library.");
  EXPECT_TRUE(LogHas("[glu] libname: glu32.dll -- ok."));
}
#endif
