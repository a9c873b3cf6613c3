// Speed of the run-time modules against the bare libraries they are built on:
// v_open of a whole show-length track against a plain libvorbisfile decode loop, and txLoad of
// JPEGs against plain stb_image. The inputs are generated here; the figures are printed, not judged.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "ogg_writer.h"
#include "oggfile.h"
#include "pxbitmap.h"

namespace {

// Filled by Prepare: a fresh directory under /tmp, and the JPEG paths keyed by their side, 512 and
// 1024.
std::string workDir;
std::string trackPath;
std::map<int, std::string> jpegPaths;

// Both modules stay open for the whole process; their entry points are looked up once in Prepare.
void* vorbisModule = nullptr;
void* ksttlModule = nullptr;
POggFile (*v_open)(const char*) = nullptr;
void (*v_close)(POggFile) = nullptr;
TxLoadProc txLoad = nullptr;
TxFreeProc txFree = nullptr;

// A music-like track: a few drifting tones and a little noise, different on each side.
bool MakeTrack() {
  const int rate = 44100;
  // 224 seconds at 44100 Hz: 9,878,400 frames per channel.
  const int64_t frames = int64_t(224) * rate;
  // Seeded with 7, so the noise repeats between runs as long as samples are asked for in the same
  // order.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
  return WriteOggVorbis(trackPath, 2, rate, frames, [&](int64_t i, int c) {
    double t = static_cast<double>(i) / rate;
    // The base frequency drifts between 55 and 165 Hz, as 110 times 1 plus or minus 0.5.
    double base = 110 * (1 + 0.5 * std::sin(t * 0.3));
    // Channel 1 adds a tone at 1.5 times the base, channel 0 at twice it; the peaks 0.3 + 0.2 +
    // 0.1 plus 0.05 of noise stay within 0.65.
    double v = 0.3 * std::sin(2 * M_PI * base * t) + 0.2 * std::sin(2 * M_PI * base * (c ? 1.5 : 2.0) * t) +
               0.1 * std::sin(2 * M_PI * 880 * t + c);
    return static_cast<float>(v) + noise(rng);
  });
}

// A photo-like picture: smooth gradients, soft shapes and fine noise.
bool MakeJpeg(int side, const std::string& path) {
  std::vector<uint8_t> px(static_cast<size_t>(side) * side * 3);
  // Seeded with the side, so each size gets its own fixed noise.
  std::mt19937 rng(side);
  std::uniform_int_distribution<int> noise(-12, 12);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double u = static_cast<double>(x) / side, v = static_cast<double>(y) / side;
      // Rings centred on (0.4, 0.6), running between 0 and 1.
      double ring = 0.5 + 0.5 * std::sin(30 * std::hypot(u - 0.4, v - 0.6));
      int rgb[3] = {static_cast<int>(255 * u * ring), static_cast<int>(255 * v), static_cast<int>(255 * (1 - u) * ring)};
      for (int c = 0; c < 3; ++c)
        px[(static_cast<size_t>(y) * side + x) * 3 + c] = static_cast<uint8_t>(std::clamp(rgb[c] + noise(rng), 0, 255));
    }
  // Quality 90; a write failure makes Prepare fail.
  return stbi_write_jpg(path.c_str(), side, side, 3, px.data(), 90) != 0;
}

template <typename Proc>
Proc Sym(void* lib, const char* name) {
  return reinterpret_cast<Proc>(dlsym(lib, name));
}

bool Prepare() {
  // mkdtemp replaces the XXXXXX in place, so pattern holds the new directory's name afterwards.
  char pattern[] = "/tmp/nw_bench_XXXXXX";
  if (!mkdtemp(pattern)) return false;
  workDir = pattern;
  trackPath = workDir + "/track.ogg";
  for (int side : {512, 1024}) jpegPaths[side] = workDir + "/photo" + std::to_string(side) + ".jpg";
  vorbisModule = dlopen(NW_RUN_DIR "/Modules/Vorbis.so", RTLD_LAZY);
  ksttlModule = dlopen(NW_RUN_DIR "/Modules/ksttl.so", RTLD_LAZY);
  if (!vorbisModule || !ksttlModule) {
    // dlerror reports only the latest failure, so just one of two missing modules may be named.
    std::fprintf(stderr, "modules not built: %s\n", dlerror());
    return false;
  }
  v_open = Sym<POggFile (*)(const char*)>(vorbisModule, "v_open");
  v_close = Sym<void (*)(POggFile)>(vorbisModule, "v_close");
  txLoad = Sym<TxLoadProc>(ksttlModule, "txLoad");
  txFree = Sym<TxFreeProc>(ksttlModule, "txFree");
  std::fprintf(stderr, "generating a 224 s track and two JPEGs in %s ...\n", workDir.c_str());
  // The inputs are generated only once all four entry points were found; on failure main still
  // calls Cleanup for what exists.
  return v_open && v_close && txLoad && txFree && MakeTrack() && MakeJpeg(512, jpegPaths[512]) &&
         MakeJpeg(1024, jpegPaths[1024]);
}

void Cleanup() {
  std::remove(trackPath.c_str());
  for (const auto& [side, path] : jpegPaths) std::remove(path.c_str());
  // The directory goes last, since it can be removed only once it is empty.
  std::remove(workDir.c_str());
}

void BM_VOpen(benchmark::State& state) {
  for (auto _ : state) {
    POggFile ogg = v_open(trackPath.c_str());
    if (!ogg) state.SkipWithError("v_open failed");
    benchmark::DoNotOptimize(ogg);
    v_close(ogg);
  }
}

void BM_BareVorbisfile(benchmark::State& state) {
  for (auto _ : state) {
    OggVorbis_File vf;
    if (ov_fopen(trackPath.c_str(), &vf) != 0) state.SkipWithError("ov_fopen failed");
    // Four bytes per frame, two channels of 16 bits; ov_pcm_total with -1 counts the frames of the
    // whole stream.
    size_t bytes = static_cast<size_t>(ov_pcm_total(&vf, -1)) * 4;
    auto* pcm = static_cast<char*>(std::malloc(bytes));
    size_t done = 0;
    int link;
    long n;
    // Little-endian, 2-byte signed samples in chunks of at most 64 KiB, until the buffer is full
    // or ov_read returns 0 or an error.
    while (done < bytes && (n = ov_read(&vf, pcm + done, static_cast<int>(std::min<size_t>(65536, bytes - done)), 0,
                                        2, 1, &link)) > 0)
      done += n;
    benchmark::DoNotOptimize(pcm);
    std::free(pcm);
    ov_clear(&vf);
  }
}

void BM_TxLoad(benchmark::State& state) {
  // range(0) is the side given by Arg, 512 or 1024, the key Prepare used for jpegPaths.
  const std::string& path = jpegPaths[static_cast<int>(state.range(0))];
  for (auto _ : state) {
    PXBitmap b = txLoad(path.c_str());
    if (!b) state.SkipWithError("txLoad failed");
    benchmark::DoNotOptimize(b);
    txFree(b);
  }
}

void BM_BareStbImage(benchmark::State& state) {
  const std::string& path = jpegPaths[static_cast<int>(state.range(0))];
  for (auto _ : state) {
    int w, h, n;
    // Asks for four channels whatever the file holds.
    stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!px) state.SkipWithError("stbi_load failed");
    benchmark::DoNotOptimize(px);
    stbi_image_free(px);
  }
}

// Medians of several repetitions: the machines these run on are shared and their load varies.
BENCHMARK(BM_VOpen)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly();
// Three fixed iterations, because each one decodes the whole 224-second track.
BENCHMARK(BM_BareVorbisfile)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_TxLoad)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();
BENCHMARK(BM_BareStbImage)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

// Keeps each run's time per iteration, so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perIteration;
  // Only median aggregates are kept, keyed by run name including the iterations and repeats
  // suffixes main looks up.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        perIteration[r.run_name.str()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintRatio(const RatioReporter& r, const char* what, const std::string& ours, const std::string& bare) {
  auto a = r.perIteration.find(ours), b = r.perIteration.find(bare);
  // A run that was filtered out or failed, or a zero bare time, prints no ratio.
  if (a == r.perIteration.end() || b == r.perIteration.end() || b->second <= 0) return;
  std::printf("%-30s median %.3fx the bare library's time (goal: at most 1.1x)\n", what, a->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!Prepare()) {
    Cleanup();
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // These names must match the run names Google Benchmark builds from the registrations, or
  // PrintRatio finds nothing.
  PrintRatio(reporter, "v_open, 224 s stereo track:", "BM_VOpen/iterations:3/repeats:5",
             "BM_BareVorbisfile/iterations:3/repeats:5");
  PrintRatio(reporter, "txLoad, 512x512 JPEG:", "BM_TxLoad/512/repeats:9", "BM_BareStbImage/512/repeats:9");
  PrintRatio(reporter, "txLoad, 1024x1024 JPEG:", "BM_TxLoad/1024/repeats:9", "BM_BareStbImage/1024/repeats:9");
  benchmark::Shutdown();
  // The generated files are removed only after every benchmark and ratio is done with them.
  Cleanup();
  return 0;
}
