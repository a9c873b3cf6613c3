// Rendering the generated scenes: milliseconds per frame in a 640x480 window under llvmpipe, and
// the share of it spent in our own code. The share comes from drawing the same frames once more
// with every GL and GLU entry point pointed at a stub that does nothing: what is left is ours.
// Goal: our own code at most 10 % of the frame time in every scene.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "gl.h"
#include "gl_context.h"
#include "glu.h"
#include "kstutils.h"
#include "quarry.h"
#include "spline_qry.h"
#include "txman.h"

namespace {

// ---- GL and GLU entry points that do nothing, and the real ones to go back to
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define NW_GL_PROC(ret, name, params, args) \
  ret NW_APIENTRY null_##name params { return static_cast<ret>(0); }
#define NW_GLU_PROC NW_GL_PROC
#include "gl_procs.inc"
#include "glu_procs.inc"
#undef NW_GLU_PROC
#undef NW_GL_PROC
#pragma GCC diagnostic pop

struct Procs {
#define NW_GL_PROC(ret, name, params, args) decltype(::name) name;
#define NW_GLU_PROC NW_GL_PROC
#include "gl_procs.inc"
#include "glu_procs.inc"
#undef NW_GLU_PROC
#undef NW_GL_PROC
};

Procs real_procs;

void SaveRealGL() {
#define NW_GL_PROC(ret, name, params, args) real_procs.name = ::name;
#define NW_GLU_PROC NW_GL_PROC
#include "gl_procs.inc"
#include "glu_procs.inc"
#undef NW_GLU_PROC
#undef NW_GL_PROC
}

void UseGL(bool real) {
#define NW_GL_PROC(ret, name, params, args) ::name = real ? real_procs.name : null_##name;
#define NW_GLU_PROC NW_GL_PROC
#include "gl_procs.inc"
#include "glu_procs.inc"
#undef NW_GLU_PROC
#undef NW_GL_PROC
}

// ---- the scenes
const char* const kScenes[] = {"cso", "particles", "folyoso", "self", "fej", "nova01"};
constexpr int kFramesPerScene = 16;

struct LoadedScene {
  std::string name;
  _qry_scene scene{};
  bool probed = false;  // has flare objects
  std::vector<float> frames;  // fixed frame times across its camera track
};

std::vector<LoadedScene> scenes;

bool HasFlares(const _qry_scene& s) {
  for (int32_t i = 0; i < s.object_count; ++i)
    if (const _qry_material* m = QryMaterialOf(s, s.objects[i]); m && m->flaresize > 0) return true;
  return false;
}

bool HasEmitters(const _qry_scene& s) {
  for (int32_t i = 0; i < s.object_count; ++i)
    if (s.objects[i].particle.particleenabled) return true;
  return false;
}

bool LoadScenes(std::string* error) {
  FakeWmReset();
  quarry_unit_init();
  spline_qry_unit_init();
  if (!GLContextOpen(640, 480, error)) return false;
  SaveRealGL();
  BaseDir = Text(NW_RUN_DIR "/");
  SysTLInit();
  txSetByteOrder(1);
  txSetQuality(0);
  txman_init();
  _qry_initframebuffer();
  for (const char* name : kScenes) {
    LoadedScene l;
    l.name = name;
    const std::string base = std::string(NW_RUN_DIR "/3DData/") + name;
    _qry_load(l.scene, Text(base + ".qry"));
    _qry_loadcfg(l.scene, Text(base + ".cfg"));
    _qry_loadtextures(l.scene, Text(NW_RUN_DIR "/Textures"));
    if (HasEmitters(l.scene)) _qry_genparticles(l.scene, 8000);
    l.probed = HasFlares(l.scene);
    const float first = static_cast<float>(l.scene.camera_position_keys[0].frame);
    const float last = static_cast<float>(l.scene.camera_position_keys[l.scene.camera_position_key_count - 1].frame);
    for (int k = 0; k < kFramesPerScene; ++k) l.frames.push_back(first + (last - first) * k / (kFramesPerScene - 1));
    scenes.push_back(l);
  }
  return true;
}

// One shown frame as an effect part draws it.
void DrawFrame(LoadedScene& l, float frame) {
  _qry_scene& s = l.scene;
  _qry_clear();
  if (l.probed) {
    _qry_flaremap(s, frame);
    _qry_clear();
  }
  _qry_rendersceneanim(s, frame);
  if (s.particles) _qry_renderparticles(s, frame);
  _qry_renderflares(s, frame);
  glFinish();
}

void BM_Frame(benchmark::State& state, size_t index, bool real) {
  LoadedScene& l = scenes[index];
  UseGL(real);
  size_t k = 0;
  for (auto _ : state) {
    DrawFrame(l, l.frames[k]);
    k = (k + 1) % l.frames.size();
  }
  UseGL(true);
  state.SetLabel(l.name);
}

double MillisecondsPerFrame(LoadedScene& l, bool real, int rounds) {
  UseGL(real);
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    for (float frame : l.frames) DrawFrame(l, frame);
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  UseGL(true);
  return spent.count() / (rounds * static_cast<double>(l.frames.size()));
}

void PrintShares() {
  std::printf("\n%-10s %14s %14s %8s\n", "scene", "ms/frame", "own ms/frame", "own %");
  for (LoadedScene& l : scenes) {
    const double all = MillisecondsPerFrame(l, true, 3);
    const double own = MillisecondsPerFrame(l, false, 30);
    std::printf("%-10s %14.3f %14.4f %7.2f%%\n", l.name.c_str(), all, own, 100.0 * own / all);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!LoadScenes(&error)) {
    std::fprintf(stderr, "render bench: %s\n", error.c_str());
    return 1;
  }
  for (size_t i = 0; i < scenes.size(); ++i) {
    benchmark::RegisterBenchmark(("BM_Frame/" + scenes[i].name).c_str(), BM_Frame, i, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_FrameOwnCode/" + scenes[i].name).c_str(), BM_Frame, i, false)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintShares();
  benchmark::Shutdown();
  return 0;
}
