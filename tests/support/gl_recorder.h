#pragma once
// GL call recorder for unit tests: points every OpenGL and GLU procedure variable at a stub that
// appends the call to a log. Generated from the same entry-point lists as the bindings.
//
//   GLRecorderInstall();                 // fresh log, default answers
//   ... code under test ...
//   EXPECT_EQ(GLCallTexts()[0], "glClearColor(0, 0, 0, 1)");
//
// Text form: integers in decimal, floats with %g, nil pointers as "nil", other pointers as "ptr",
// except where the recorder captures what a pointer points at (the float-vector setters listed in
// gl_recorder.cpp), which it writes as "{a, b, ...}" and keeps in GLCall::data.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gltypes.h"

struct GLArg {
  enum Kind { Int, Float, Ptr } kind = Int;
  int64_t i = 0;
  double f = 0;
  void* p = nullptr;

  static GLArg Of(int64_t v) { return GLArg{Int, v, static_cast<double>(v), nullptr}; }
  static GLArg OfFloat(double v) { return GLArg{Float, static_cast<int64_t>(v), v, nullptr}; }
  static GLArg OfPtr(const void* v) { return GLArg{Ptr, 0, 0, const_cast<void*>(v)}; }
};

struct GLCall {
  std::string name;
  std::vector<GLArg> args;
  std::vector<double> data;  // captured values behind a vector argument, when known

  int64_t i(size_t k) const { return args.at(k).i; }
  double f(size_t k) const { return args.at(k).f; }
  void* p(size_t k) const { return args.at(k).p; }
  std::string text() const;
};

// A hook runs when its entry point is called, after the call was logged; what it returns becomes
// the call's result (ignored for void entry points). It may write through pointer arguments.
using GLHook = std::function<GLArg(GLCall& call)>;

struct GLRecorder {
  std::vector<GLCall> calls;
  std::map<std::string, GLHook> hooks;            // by entry-point name
  std::map<std::string, GLArg> returns;           // fixed results by name (when no hook)
  std::map<GLenum, std::vector<double>> values;   // what the glGet* queries write, by pname
  std::map<GLenum, std::string> strings;          // what glGetString returns, by name
  GLuint next_texture = 1;                        // glGenTextures hands out 1, 2, 3, ...
  GLuint next_list = 1;                           // glGenLists
  GLenum error = 0;                               // what glGetError returns
};

extern GLRecorder glRecorder;

void GLRecorderInstall();  // resets glRecorder and points every gl and glu variable at a stub
std::vector<std::string> GLCallTexts();
std::vector<GLCall> GLCallsNamed(const std::string& name);
int GLCallCount(const std::string& name);
