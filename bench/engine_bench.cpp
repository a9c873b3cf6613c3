// Loading a scene: _qry_load + _qry_loadcfg of the largest scene in the runnable tree's 3DData/
// against a plain read of the same file into memory. Goal: at most 1.5 times the plain read.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "quarry.h"

namespace {

// The largest ".qry" under 3DData/ (by bytes) and its settings file beside it.
struct Largest {
  // Full paths under 3DData/; settings swaps ".qry" for ".cfg" and that file may not exist.
  std::string scene, settings;
  // -1 means no scene was found, and lets any file, even an empty one, win the first comparison.
  long size = -1;
};

Largest FindLargest() {
  Largest best;
  const std::string dir = NW_RUN_DIR "/3DData/";
  DIR* d = opendir(dir.c_str());
  if (!d) return best;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // At least five characters, so a bare ".qry" is skipped; the suffix test is case-sensitive.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".qry") != 0) continue;
    struct stat st {};
    // Files that cannot be stat'ed are skipped; only a strictly larger size wins, so a tie keeps
    // the entry readdir gave first.
    if (stat((dir + name).c_str(), &st) != 0 || st.st_size <= best.size) continue;
    best.size = long(st.st_size);
    best.scene = dir + name;
    best.settings = dir + name.substr(0, name.size() - 4) + ".cfg";
  }
  closedir(d);
  return best;
}

const Largest& Scene() {
  // Scanned once, on first use, and shared by both benchmarks.
  static const Largest largest = FindLargest();
  return largest;
}

void BM_PlainRead(benchmark::State& state) {
  const Largest& s = Scene();
  // A negative size means the directory could not be opened or held no scene.
  if (s.size < 0) return state.SkipWithError("no scene in 3DData/");
  for (auto _ : state) {
    FILE* f = std::fopen(s.scene.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    void* buffer = std::malloc(size_t(size));
    benchmark::DoNotOptimize(std::fread(buffer, size_t(size), 1, f));
    std::fclose(f);
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s.size);
  state.SetLabel(s.scene.substr(s.scene.rfind('/') + 1));
}

void BM_LoadAndSettings(benchmark::State& state) {
  const Largest& s = Scene();
  if (s.size < 0) return state.SkipWithError("no scene in 3DData/");
  // The settings file is probed once, outside the timed loop, so each iteration loads it only when
  // it exists.
  FILE* probe = std::fopen(s.settings.c_str(), "rb");
  const bool has_settings = probe != nullptr;
  if (probe) std::fclose(probe);
  for (auto _ : state) {
    _qry_scene scene{};
    _qry_load(scene, Text(s.scene));
    if (has_settings) _qry_loadcfg(scene, Text(s.settings));
    benchmark::DoNotOptimize(scene.max_pass);
    _qry_free(scene);
  }
  // Throughput counts the scene file's bytes alone, the same figure as the plain read, so the two
  // rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * s.size);
  state.SetLabel(s.scene.substr(s.scene.rfind('/') + 1));
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAndSettings)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
