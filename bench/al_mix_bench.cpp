// Cost of the Windows OpenAL library's mixer: one second of sound, mixed in waveOut-sized blocks as
// its mixing thread does. "core_%" is the share of one core that mixing in real time takes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "al_mix.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = kRate / 50;

AlBuffer Track(int channels, int rate) {
  std::vector<int16_t> pcm(static_cast<size_t>(rate) * 4 * channels);  // four seconds
  for (size_t k = 0; k < pcm.size(); ++k) pcm[k] = static_cast<int16_t>(12000 * std::sin(k * 0.0123));
  AlBuffer b;
  StoreSamples(b, channels, 16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), rate);
  return b;
}

void MixOneSecond(benchmark::State& state, int channels, int rate) {
  AlBuffer track = Track(channels, rate);
  AlSource source;
  source.looping = true;
  source.queue.push_back(&track);
  StartSource(source);
  AlSource* sources[] = {&source};
  std::vector<float> sum(kBlock * 2);
  std::vector<int16_t> out(kBlock * 2);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int block = 0; block < 50; ++block) {
      std::fill(sum.begin(), sum.end(), 0.0f);
      MixSources(sources, 1, 1.0f, kRate, sum.data(), kBlock);
      SumToPcm(sum.data(), out.data(), kBlock);
      benchmark::DoNotOptimize(out.data());
    }
  }
  // Seconds of mixing per second of sound, as a percentage of one core.
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  state.counters["core_%"] = 100.0 * spent.count() / static_cast<double>(state.iterations());
}

// The music: one looping 16-bit stereo source at the device rate.
void BM_MixStereoSourceAtDeviceRate(benchmark::State& state) { MixOneSecond(state, 2, kRate); }
// A source the mixer must resample.
void BM_MixMonoSourceResampled(benchmark::State& state) { MixOneSecond(state, 1, 22050); }

}  // namespace

BENCHMARK(BM_MixStereoSourceAtDeviceRate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixMonoSourceResampled)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
