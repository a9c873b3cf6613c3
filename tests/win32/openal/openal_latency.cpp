// Figures of the Windows OpenAL library under Wine, printed for reading (bench/openal-latency runs
// it with a private PulseAudio server and its capture):
// - the time from alSourcePlay to the first non-silent sample in the capture, over several plays;
// - the processor time one looping stereo source takes: the library's mixing thread alone, and
//   the whole process (with Wine's waveOut and PulseAudio client threads) while nothing else runs.

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "openal_fixture.h"

namespace {

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Seconds(const FILETIME& t) {
  return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
}

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return Seconds(kernel) + Seconds(user);
}

// The thread that runs in OpenAL32.dll: the one whose start address lies in its image.
HANDLE MixingThread() {
  MODULEINFO image = {};
  GetModuleInformation(GetCurrentProcess(), static_cast<HMODULE>(ALLib), &image, sizeof image);
  auto query = reinterpret_cast<LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
  const int kStartAddress = 9;  // ThreadQuerySetWin32StartAddress
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0), found = nullptr;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snap, &entry); more && !found; more = Thread32Next(snap, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    char* start = nullptr;
    if (thread && query(thread, kStartAddress, &start, sizeof start, nullptr) == 0 &&
        start >= static_cast<char*>(image.lpBaseOfDll) &&
        start < static_cast<char*>(image.lpBaseOfDll) + image.SizeOfImage) {
      found = thread;
    } else if (thread) {
      CloseHandle(thread);
    }
  }
  CloseHandle(snap);
  return found;
}

double ThreadCpuSeconds(HANDLE thread) {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(thread, &created, &exited, &kernel, &user);
  return Seconds(kernel) + Seconds(user);
}

// A device with one source holding a 16-bit stereo tone at 44100 Hz.
struct Player {
  ALCdevice* device = alcOpenDevice("DirectSound3D");
  ALCcontext* context = nullptr;
  ALuint buffer = 0, source = 0;
  explicit Player(bool looping) {
    if (!device) return;
    context = alcCreateContext(device, nullptr);
    alcMakeContextCurrent(context);
    std::vector<int16_t> pcm(44100 * 2);
    for (size_t k = 0; k < pcm.size(); ++k) pcm[k] = static_cast<int16_t>(10000 * std::sin(k / 2 * 0.1425));
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), 44100);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  }
  ~Player() {
    if (!device) return;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
  }
};

// Seconds from alSourcePlay until parec has written a sound sample; negative when none came.
double PlayToCapture() {
  Player player(false);
  if (!player.device) return -1;
  SleepMs(300);  // past Wine's start of its stream, as the program's loading is
  int64_t seen = CapturedFrames();
  LARGE_INTEGER start, now;
  QueryPerformanceCounter(&start);
  alSourcePlay(player.source);
  for (;;) {
    int64_t frames = CapturedFrames();
    QueryPerformanceCounter(&now);
    if (Seconds(start, now) > 2) return -1;
    if (frames > seen) {
      std::vector<int16_t> pcm = ReadCapture(seen, frames - seen);
      if (LoudSpan(pcm).begin >= 0) return Seconds(start, now);
      seen = frames;
    }
    Sleep(1);
  }
}

}  // namespace

int main() {
  BindOpenAL();
  std::vector<double> latencies;
  for (int k = 0; k < 15; ++k) {
    double s = PlayToCapture();
    if (s < 0) {
      std::printf("no sound reached the capture: is the PulseAudio server running?\n");
      return 1;
    }
    latencies.push_back(s * 1000);
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("alSourcePlay to the first non-silent captured sample, %zu plays: median %.1f ms, min %.1f ms, "
              "max %.1f ms\n", latencies.size(), latencies[latencies.size() / 2], latencies.front(),
              latencies.back());

  Player player(true);
  alSourcePlay(player.source);
  SleepMs(500);
  HANDLE mixer = MixingThread();
  if (!mixer) {
    std::printf("the library's mixing thread was not found\n");
    return 1;
  }
  const double seconds = 10;
  double cpu = ProcessCpuSeconds(), mixing = ThreadCpuSeconds(mixer);
  SleepMs(static_cast<int>(seconds * 1000));
  cpu = ProcessCpuSeconds() - cpu;
  mixing = ThreadCpuSeconds(mixer) - mixing;
  std::printf("one looping stereo source for %.0f s: the mixing thread took %.3f %% of one core, "
              "the whole process %.2f %%\n", seconds, 100 * mixing / seconds, 100 * cpu / seconds);
  return 0;
}
