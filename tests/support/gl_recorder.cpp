/*
 * Records every GL and GLU call made through the procedure variables. GLRecorderInstall resets
 * glRecorder and points each variable at a generated stub. Each stub turns its arguments into
 * GLArgs, copies the floats behind known vector setters, logs the call and answers from a hook, a
 * fixed return or a default.
 */
#include "gl_recorder.h"

#include <cstdio>
#include <type_traits>

#include "gl.h"
#include "glu.h"

GLRecorder glRecorder;

namespace {

template <class T>
GLArg ToArg(T v) {
  // Function pointers cannot go through static_cast to void*, so they take reinterpret_cast, while
  // data pointers take static_cast.
  if constexpr (std::is_pointer_v<T>) {
    if constexpr (std::is_function_v<std::remove_pointer_t<T>>)
      return GLArg::OfPtr(reinterpret_cast<const void*>(v));
    else
      return GLArg::OfPtr(static_cast<const void*>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    return GLArg::OfFloat(v);
  } else {
    return GLArg::Of(static_cast<int64_t>(v));
  }
}

template <class R>
R FromArg(const GLArg& a) {
  if constexpr (std::is_pointer_v<R>) {
    // The result is read by the type the entry point returns, not by the GLArg's kind: a pointer
    // return reads p, a floating return reads f, and anything else reads i.
    return reinterpret_cast<R>(a.p);
  } else if constexpr (std::is_floating_point_v<R>) {
    return static_cast<R>(a.f);
  } else {
    return static_cast<R>(a.i);
  }
}

// ---- captured vectors: how many values a setter's last argument holds, by its pname
size_t LightCount(GLenum pname) {
  switch (pname) {
    case GL_AMBIENT: case GL_DIFFUSE: case GL_SPECULAR: case GL_POSITION: case GL_EMISSION:
    case GL_AMBIENT_AND_DIFFUSE:
      return 4;
    case GL_SPOT_DIRECTION:
      return 3;
    default:
      return 1;
  }
}
size_t FogCount(GLenum pname) { return pname == GL_FOG_COLOR ? 4 : 1; }
size_t LightModelCount(GLenum pname) { return pname == GL_LIGHT_MODEL_AMBIENT ? 4 : 1; }
size_t TexEnvCount(GLenum pname) { return pname == GL_TEXTURE_ENV_COLOR ? 4 : 1; }
size_t TexGenCount(GLenum pname) { return pname == GL_OBJECT_PLANE || pname == GL_EYE_PLANE ? 4 : 1; }

struct Capture {
  const char* name;
  size_t pname_arg;          // which argument holds the pname (or fixed count below)
  size_t (*count)(GLenum);   // nil: fixed
  size_t fixed;
};
const Capture kCaptures[] = {
    {"glLightfv", 1, LightCount, 0},      {"glMaterialfv", 1, LightCount, 0},
    {"glFogfv", 0, FogCount, 0},          {"glLightModelfv", 0, LightModelCount, 0},
    {"glTexEnvfv", 1, TexEnvCount, 0},    {"glTexGenfv", 1, TexGenCount, 0},
    {"glLoadMatrixf", 0, nullptr, 16},    {"glMultMatrixf", 0, nullptr, 16},
    {"glColor3fv", 0, nullptr, 3},        {"glColor4fv", 0, nullptr, 4},
    {"glVertex3fv", 0, nullptr, 3},       {"glNormal3fv", 0, nullptr, 3},
    {"glTexCoord2fv", 0, nullptr, 2},
};

void CaptureData(GLCall& call) {
  for (const Capture& c : kCaptures) {
    if (call.name != c.name) continue;
    // The vector is always the last argument; a null one leaves data empty, and the text then
    // shows nil.
    const float* v = static_cast<const float*>(call.args.back().p);
    if (!v) return;
    // For glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, v), pname_arg 1 gives GL_SPOT_DIRECTION,
    // LightCount returns 3, and three floats are copied; glLoadMatrixf copies its fixed 16.
    size_t n = c.count ? c.count(static_cast<GLenum>(call.i(c.pname_arg))) : c.fixed;
    call.data.assign(v, v + n);
    return;
  }
}

// ---- default answers
template <class T>
void FillQuery(GLCall& call) {
  auto it = glRecorder.values.find(static_cast<GLenum>(call.i(0)));
  T* out = static_cast<T*>(call.p(1));
  // An unset pname or a null output pointer leaves the caller's buffer untouched.
  if (it == glRecorder.values.end() || !out) return;
  for (size_t k = 0; k < it->second.size(); ++k) out[k] = static_cast<T>(it->second[k]);
}

void GenTextures(GLCall& call) {
  GLuint* out = static_cast<GLuint*>(call.p(1));
  // Names come from next_texture in turn: with it at 1, glGenTextures(2, ids) writes 1 and 2 and
  // leaves it at 3.
  for (int64_t k = 0; k < call.i(0) && out; ++k) out[k] = glRecorder.next_texture++;
}

GLArg DefaultAnswer(GLCall& call) {
  const std::string& n = call.name;
  if (n == "glGenTextures" || n == "glGenTexturesEXT") GenTextures(call);
  else if (n == "glGetFloatv") FillQuery<GLfloat>(call);
  else if (n == "glGetIntegerv") FillQuery<GLint>(call);
  else if (n == "glGetDoublev") FillQuery<GLdouble>(call);
  else if (n == "glGetBooleanv") FillQuery<GLboolean>(call);
  else if (n == "glGetError") return GLArg::Of(glRecorder.error);
  else if (n == "glGenLists") {
    GLuint first = glRecorder.next_list;
    // Lists form one consecutive block: glGenLists(3) at next_list 1 returns 1 and moves next_list
    // to 4.
    glRecorder.next_list += static_cast<GLuint>(call.i(0));
    return GLArg::Of(first);
  } else if (n == "glGetString") {
    auto it = glRecorder.strings.find(static_cast<GLenum>(call.i(0)));
    // Static so that the returned pointer outlives the call; the next glGetString overwrites it.
    static std::string held;
    held = it == glRecorder.strings.end() ? "recorder" : it->second;
    return GLArg::OfPtr(held.c_str());
  } else if (n == "gluNewQuadric" || n == "gluNewNurbsRenderer" || n == "gluNewTess") {
    // One shared non-null address serves every GLU object, so all such handles compare equal.
    static char handle;
    return GLArg::OfPtr(&handle);
  }
  return GLArg::Of(0);
}

template <class R>
struct Recording {
  const char* name;
  template <class... A>
  R operator()(A... a) const {
    // The log gets its own copy, with the data already captured, before any hook runs and writes
    // through the pointers.
    GLCall call{name, {ToArg(a)...}, {}};
    CaptureData(call);
    glRecorder.calls.push_back(call);
    GLArg result;
    auto hook = glRecorder.hooks.find(call.name);
    auto fixed = glRecorder.returns.find(call.name);
    // A hook wins over a fixed return, which wins over the default; default side effects such as
    // handing out names happen only when neither is set.
    if (hook != glRecorder.hooks.end()) result = hook->second(call);
    else if (fixed != glRecorder.returns.end()) result = fixed->second;
    else result = DefaultAnswer(call);
    if constexpr (!std::is_void_v<R>) return FromArg<R>(result);
  }
};

// Expanding the entry-point lists gives one rec_ stub per GL and GLU procedure, each passing its
// arguments to a Recording named after it.
#define NW_GL_PROC(ret, name, params, args) \
  ret NW_APIENTRY rec_##name params { return Recording<ret>{#name} args; }
#define NW_GLU_PROC NW_GL_PROC
#include "gl_procs.inc"
#include "glu_procs.inc"
#undef NW_GLU_PROC
#undef NW_GL_PROC

std::string FormatArg(const GLArg& a) {
  char buf[64];
  switch (a.kind) {
    case GLArg::Int: return std::to_string(a.i);
    case GLArg::Float: std::snprintf(buf, sizeof buf, "%g", a.f); return buf;
    case GLArg::Ptr: return a.p ? "ptr" : "nil";
  }
  return "?";
}

}  // namespace

std::string GLCall::text() const {
  std::string s = name + "(";
  for (size_t k = 0; k < args.size(); ++k) {
    if (k) s += ", ";
    // Only the last argument is shown as captured data, because that is where CaptureData reads
    // the vector.
    if (k + 1 == args.size() && !data.empty()) {
      s += "{";
      for (size_t j = 0; j < data.size(); ++j) s += (j ? ", " : "") + FormatArg(GLArg::OfFloat(data[j]));
      s += "}";
    } else {
      s += FormatArg(args[k]);
    }
  }
  return s + ")";
}

void GLRecorderInstall() {
  glRecorder = GLRecorder();
#define NW_GL_PROC(ret, name, params, args) name = rec_##name;
#define NW_GLU_PROC NW_GL_PROC
#include "gl_procs.inc"
#include "glu_procs.inc"
#undef NW_GLU_PROC
#undef NW_GL_PROC
}

std::vector<std::string> GLCallTexts() {
  std::vector<std::string> out;
  for (const GLCall& c : glRecorder.calls) out.push_back(c.text());
  return out;
}

std::vector<GLCall> GLCallsNamed(const std::string& name) {
  std::vector<GLCall> out;
  for (const GLCall& c : glRecorder.calls)
    if (c.name == name) out.push_back(c);
  return out;
}

int GLCallCount(const std::string& name) { return static_cast<int>(GLCallsNamed(name).size()); }
