#include "openal_exact.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Converts the FARPROC through void* to the typed function pointer; an export the DLL lacks comes
// back null, which Bound then reports.
template <typename T>
T Proc(HMODULE module, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

// True only when all twelve controls resolved, so a winmm.dll without these exports leaves this
// false.
bool Standin::Bound() const {
  return fail && holdOpens && getCounts && resetPeak && reset && steppedClock && lastDevice && deviceInfo &&
         complete && awaitWrites && recording && saveOnClose;
}

StandinWaveOutCounts Standin::Counts() const {
  StandinWaveOutCounts c = {};
  getCounts(&c);
  return c;
}

StandinWaveOutDevice Standin::Info(int device) const {
  StandinWaveOutDevice info = {};
  deviceInfo(device, &info);
  return info;
}

std::vector<int16_t> Standin::Written(int device, int64_t from) const {
  StandinWaveOutDevice info = Info(device);
  std::vector<int16_t> pcm;
  // Nothing written past `from` yields an empty vector without calling recording.
  if (info.writtenFrames <= from) return pcm;
  pcm.resize(static_cast<size_t>(info.writtenFrames - from) * static_cast<size_t>(info.channels));
  LONG got = recording(device, static_cast<LONG>(from), static_cast<LONG>(info.writtenFrames - from),
                       reinterpret_cast<short*>(pcm.data()));
  // Shrinks to what recording returned: asking 882 stereo frames allocates 1764 samples, and a
  // return of 500 leaves 1000.
  pcm.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
  return pcm;
}

::testing::AssertionResult Standin::Step(int device, int blocks) const {
  // The write count is read before each block completes, so the wait below is for a write made
  // after that block finished, not for one already counted.
  for (int k = 0; k < blocks; ++k) {
    const LONG writes = Info(device).writes;
    // A result other than 1 means the device had no queued header to complete.
    if (complete(device, 1) != 1) {
      return ::testing::AssertionFailure() << "block " << k << " of " << blocks << ": the device had nothing queued";
    }
    const LONG reached = awaitWrites(device, writes + 1, 10000);
    // The await returns the count it reached; no more than before means the 10 s ran out.
    if (reached <= writes) {
      return ::testing::AssertionFailure() << "block " << k << " of " << blocks
                                           << ": the library wrote nothing within 10 s of a block's end (writes: "
                                           << reached << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

const Standin& TheStandin() {
  // A function-local static is initialised once, thread-safely; if the load fails every control
  // stays null and SetUp's Bound check fails.
  static const Standin bound = [] {
    Standin s;
    // The override makes the loader take the winmm.dll beside the program, which the OpenAL
    // library then shares.
    HMODULE winmm = LoadLibraryA("winmm.dll");
    if (!winmm) return s;
    s.fail = Proc<StandinWaveOutFailProc>(winmm, "StandinWaveOutFail");
    s.holdOpens = Proc<StandinWaveOutHoldOpensProc>(winmm, "StandinWaveOutHoldOpens");
    s.getCounts = Proc<StandinWaveOutGetCountsProc>(winmm, "StandinWaveOutGetCounts");
    s.resetPeak = Proc<StandinWaveOutResetPeakProc>(winmm, "StandinWaveOutResetPeak");
    s.reset = Proc<StandinWaveOutResetProc>(winmm, "StandinWaveOutReset");
    s.steppedClock = Proc<StandinWaveOutSteppedClockProc>(winmm, "StandinWaveOutSteppedClock");
    s.lastDevice = Proc<StandinWaveOutLastDeviceProc>(winmm, "StandinWaveOutLastDevice");
    s.deviceInfo = Proc<StandinWaveOutDeviceInfoProc>(winmm, "StandinWaveOutDeviceInfo");
    s.complete = Proc<StandinWaveOutCompleteProc>(winmm, "StandinWaveOutComplete");
    s.awaitWrites = Proc<StandinWaveOutAwaitWritesProc>(winmm, "StandinWaveOutAwaitWrites");
    s.recording = Proc<StandinWaveOutRecordingProc>(winmm, "StandinWaveOutRecording");
    s.saveOnClose = Proc<StandinWaveOutSaveOnCloseProc>(winmm, "StandinWaveOutSaveOnClose");
    return s;
  }();
  return bound;
}

bool ReadSavedDevice(const std::string& path, StandinWaveOutDevice* info, std::vector<int16_t>* written) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fread(info, sizeof *info, 1, f) == 1;
  // The header gives the sample count, writtenFrames times channels; an unread header leaves
  // `written` empty and the result false.
  written->assign(static_cast<size_t>(ok ? info->writtenFrames * info->channels : 0), 0);
  // Each sample is 2 bytes; a short file makes the result false.
  if (ok && !written->empty()) ok = std::fread(written->data(), 2, written->size(), f) == written->size();
  std::fclose(f);
  return ok;
}

::testing::AssertionResult SameSound(const std::vector<int16_t>& got, int64_t from, const std::vector<double>& want) {
  // Frames are stereo pairs; `have` counts got's frames after `from`, and fewer than want's is a
  // failure before any comparison.
  const int64_t frames = static_cast<int64_t>(want.size() / 2), have = static_cast<int64_t>(got.size() / 2) - from;
  if (have < frames) {
    return ::testing::AssertionFailure() << "only " << have << " of the " << frames << " frames awaited were written";
  }
  int64_t wrong = 0, first = -1;
  for (int64_t k = 0; k < 2 * frames; ++k) {
    // A tolerance of 0.5 makes a whole-number expectation exact, while an expected 100.5 accepts
    // 100 or 101.
    if (std::fabs(got[static_cast<size_t>(2 * from + k)] - want[static_cast<size_t>(k)]) > 0.5) {
      if (first < 0) first = k;
      ++wrong;
    }
  }
  if (first < 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << wrong << " of " << 2 * frames << " samples differ; the first at frame " << first / 2 << " (channel "
         << first % 2 << "): " << got[static_cast<size_t>(2 * from + first)] << " where "
         << want[static_cast<size_t>(first)] << " belongs";
}

std::vector<double> AsPlayed(const std::vector<int16_t>& pcm, int channels, int rate, bool looping, int64_t frames,
                             double gain) {
  const int64_t n = static_cast<int64_t>(pcm.size()) / channels;
  // A 22050 Hz buffer gives a step of 0.5, so device frame 3 reads at p = 1.5, halfway between
  // buffer frames 1 and 2.
  const double step = static_cast<double>(rate) / kDeviceRate;
  auto sample = [&](int64_t frame, int channel) {
    // A mono buffer feeds its one channel to both output channels.
    return static_cast<double>(pcm[static_cast<size_t>(frame * channels + (channels == 2 ? channel : 0))]);
  };
  std::vector<double> out(static_cast<size_t>(frames) * 2, 0.0);
  for (int64_t k = 0; k < frames; ++k) {
    double p = static_cast<double>(k) * step;
    // Looping wraps the position into the buffer; otherwise a position past the end stops the loop
    // and the remaining frames stay zero.
    if (looping) p = std::fmod(p, static_cast<double>(n));
    if (p >= static_cast<double>(n)) break;
    // At the last frame the interpolation leads into frame 0 when looping and holds the last frame
    // otherwise.
    const int64_t j = static_cast<int64_t>(p), next = j + 1 < n ? j + 1 : (looping ? 0 : j);
    const double t = p - static_cast<double>(j);
    for (int c = 0; c < 2; ++c) {
      const double a = sample(j, c), b = sample(next, c);
      out[static_cast<size_t>(2 * k + c)] = (a + (b - a) * t) * gain;
    }
  }
  return out;
}

std::vector<int16_t> Sine(double hz, int64_t frames, int channels, int rate, double amplitude) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
  for (int64_t k = 0; k < frames; ++k) {
    const double phase = 2 * 3.14159265358979323846 * hz * static_cast<double>(k) / rate;
    pcm[static_cast<size_t>(k * channels)] = static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
    // The cosine puts the right channel a quarter period ahead of the left, at 3/4 of the
    // amplitude.
    if (channels == 2) pcm[static_cast<size_t>(k * 2 + 1)] = static_cast<int16_t>(std::lround(0.75 * amplitude * std::cos(phase)));
  }
  return pcm;
}

void ExpectClosedAsWaveOutAllows(const StandinWaveOutDevice& info, const std::string& which) {
  EXPECT_EQ(info.open, 0) << which << " is still open";
  EXPECT_EQ(info.misused, 0) << "calls on " << which << " that waveOut refuses";
  EXPECT_EQ(info.changed, 0) << "blocks of " << which << " changed while they played";
  EXPECT_EQ(info.prepared, 0) << "headers of " << which << " left prepared";
  EXPECT_EQ(info.queued, 0) << "headers of " << which << " left queued";
}

void OpenALExact::SetUp() {
  standin = &TheStandin();
  ASSERT_TRUE(standin->Bound()) << "the winmm.dll loaded is not the tests' stand-in";
  // A nonzero result from reset means a device of an earlier test is still open, and the test
  // stops before opening any.
  ASSERT_EQ(standin->reset(), 0) << "a wave device of an earlier test is still open";
  // The clock must be stepped before the base fixture opens its device, or TakeLastDevice's check
  // of `stepped` fails.
  standin->steppedClock(1);
  OpenAL::SetUp();
  // An ASSERT inside the base SetUp returns only from it, so the failure is checked here.
  if (HasFatalFailure()) return;
  TakeLastDevice();
}

void OpenALExact::TearDown() {
  // The base teardown closes the devices first, so the checks below see them closed.
  OpenAL::TearDown();
  for (int d : devices) ExpectClosedAsWaveOutAllows(standin->Info(d), "device " + std::to_string(d));
  standin->steppedClock(0);
}

void OpenALExact::TakeLastDevice() {
  wave = standin->lastDevice();
  ASSERT_GE(wave, 0);
  devices.push_back(wave);
  StandinWaveOutDevice info = standin->Info(wave);
  ASSERT_EQ(info.stepped, 1);
  ASSERT_EQ(info.channels, 2);
  // Sound() reads from this frame on, so what the device wrote before this call is not the test's.
  start = info.writtenFrames;
}

ALuint OpenALExact::Buffer(const std::vector<int16_t>& pcm, int channels, int rate) {
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  // alBufferData takes the size in bytes, two per 16-bit sample.
  alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * 2), rate);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  return buffer;
}
