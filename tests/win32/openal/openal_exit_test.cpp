// The Windows OpenAL library under Wine's own winmm: Wine runs a thread of winmm's for the
// process's wave devices, and ends it with the last waveOutClose. Once alcCloseDevice has closed
// the library's last device, that thread is gone, so the program may end at once; while another of
// its devices is open, closing one does not wait for it. The devices play into the tests'
// PulseAudio null sink.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "openal_fixture.h"
#include "winmm_threads.h"

namespace {

// The ids of this process's threads that start in winmm.dll's image.
std::vector<DWORD> WinmmThreads() {
  std::vector<DWORD> ids;
  ForWinmmThreads(0, [&](DWORD id, HANDLE) {
    ids.push_back(id);
    return false;
  });
  return ids;
}

// The threads of winmm's that were not there before.
std::vector<DWORD> NewWinmmThreads(const std::vector<DWORD>& before) {
  std::vector<DWORD> now = WinmmThreads(), fresh;
  for (DWORD id : now) {
    if (std::find(before.begin(), before.end(), id) == before.end()) fresh.push_back(id);
  }
  return fresh;
}

struct Case {
  const char* name;
  int devices;      // opened together, each with a playing context
  bool lastFirst;   // closed from the last opened one back
  int rounds;       // opened and closed that many times over
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"OneDevice", 1, false, 1},
    {"OneDeviceTwice", 1, false, 2},
    {"TwoDevicesFirstOpenedClosedFirst", 2, false, 1},
    {"TwoDevicesLastOpenedClosedFirst", 2, true, 1},
};

class OpenALExit : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { BindOpenAL(); }
};

struct Opened {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
};

Opened OpenPlaying() {
  Opened o;
  o.device = alcOpenDevice("DirectSound3D");
  if (!o.device) return o;
  o.context = alcCreateContext(o.device, nullptr);
  alcMakeContextCurrent(o.context);
  std::vector<int16_t> pcm(2 * 4410);
  for (size_t k = 0; k < pcm.size(); ++k) pcm[k] = static_cast<int16_t>(k % 100 < 50 ? 3000 : -3000);
  PlayLooping(pcm);
  return o;
}

// As SysALDone closes: no context current, the context destroyed, the device closed. The time the
// close took, in milliseconds.
double Close(const Opened& o) {
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(o.context);
  LARGE_INTEGER frequency, from, to;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&from);
  EXPECT_EQ(alcCloseDevice(o.device), ALC_TRUE);
  QueryPerformanceCounter(&to);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

TEST_P(OpenALExit, NoThreadOfWinmmOutlivesTheLastClose) {
  const Case& c = GetParam();
  const std::vector<DWORD> before = WinmmThreads();
  for (int round = 0; round < c.rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    std::vector<Opened> open;
    for (int k = 0; k < c.devices; ++k) {
      open.push_back(OpenPlaying());
      ASSERT_NE(open.back().device, nullptr) << "no wave device: is the tests' PulseAudio server running?";
    }
    SleepMs(200);  // the devices play meanwhile
    // What the library waits for is there: else this shows nothing.
    ASSERT_FALSE(NewWinmmThreads(before).empty()) << "Wine's winmm ran no thread of its own for the devices";
    if (c.lastFirst) std::reverse(open.begin(), open.end());
    for (size_t k = 0; k + 1 < open.size(); ++k) {
      Close(open[k]);
      // Another device still plays through winmm's thread.
      EXPECT_FALSE(NewWinmmThreads(before).empty()) << "winmm's thread ended while a device was open";
    }
    double ms = Close(open.back());
    EXPECT_EQ(NewWinmmThreads(before), std::vector<DWORD>{}) << "winmm's thread outlived the last close";
    // The close ended with the thread, not at its 2 s bound.
    EXPECT_LT(ms, 2000) << "the last close waited out its bound";
    std::printf("[ close    ] the last close took %.1f ms\n", ms);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenALExit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
