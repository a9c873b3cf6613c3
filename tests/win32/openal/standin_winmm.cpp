// A wave-out device for the OpenAL library's tests, under the system library's name. It plays the
// headers it is given one at a time, in order, and hands each back as waveOut does, with WHDR_DONE
// and the CALLBACK_EVENT event: for the header's length in real time, or, with a stepped clock,
// when the test says so. It records the samples of every write, so that a test judges the sound
// the library made sample for sample, whatever the machine is busy with. What else the tests need
// of it and the system's library cannot give on demand: it refuses an open, a prepare or a write (a
// device that goes away), holds an open back for as long as a test likes, and counts the calls
// waveOut would refuse.

#define _WINMM_  // these are this library's definitions, not imports
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "standin_winmm.h"

#define STANDIN_EXPORT extern "C" __declspec(dllexport)

namespace {

struct Queued {
  WAVEHDR* header;
  size_t from;  // its first sample in Device::written
  DWORD frames;
};

// Devices stay for the life of the process, so that a call on a closed one is counted, not a crash.
struct Device {
  int number = 0;
  StandinWaveOutDevice info = {};
  HANDLE event = nullptr;
  DWORD bytesPerSecond = 0;
  DWORD frameBytes = 0;
  std::deque<Queued> queue;
  std::vector<short> written;  // the samples of every accepted write, in order
  HANDLE thread = nullptr;
  volatile LONG quit = 0;
};

CRITICAL_SECTION gLock;
CONDITION_VARIABLE gWritten;  // woken by every write and close
std::vector<Device*> gDevices;
StandinWaveOutCounts gCounts = {};
LONG gFailOpen = 0;     // the next open fails
LONG gFailPrepare = 0;  // the n-th prepare from now fails
LONG gFailWrite = 0;    // the n-th write from now fails, and every one after it
bool gStepped = false;  // devices opened from now on have a stepped clock
std::string gSavePath;  // where a closing device leaves its record
HANDLE gOpenGate = nullptr;  // set: opens go ahead; reset: they wait

struct Lock {
  Lock() { EnterCriticalSection(&gLock); }
  ~Lock() { LeaveCriticalSection(&gLock); }
};

// The open or closed device of a handle; nil for a handle this library never gave.
Device* DeviceOf(HWAVEOUT hwo) {
  size_t k = reinterpret_cast<size_t>(hwo);
  return k >= 1 && k <= gDevices.size() ? gDevices[k - 1] : nullptr;
}

// The open device a call names; nil, with the answer waveOut gives, for no such device or one
// closed already (a call on a closed device is the caller's misuse, and counted).
Device* OpenDeviceOf(HWAVEOUT hwo, MMRESULT* error) {
  Device* d = DeviceOf(hwo);
  *error = MMSYSERR_INVALHANDLE;
  if (d && !d->info.open) {
    ++d->info.misused;
    return nullptr;
  }
  return d;
}

// The same for a call on a header, which must be there and whole.
Device* HeaderCallOf(HWAVEOUT hwo, LPWAVEHDR h, UINT size, MMRESULT* error) {
  Device* d = OpenDeviceOf(hwo, error);
  if (d && (!h || size < sizeof(WAVEHDR))) {
    *error = MMSYSERR_INVALPARAM;
    return nullptr;
  }
  return d;
}

Device* Numbered(int device) {
  return device >= 0 && static_cast<size_t>(device) < gDevices.size() ? gDevices[static_cast<size_t>(device)] : nullptr;
}

// The front header has played to its end: it goes back to its owner. Under the lock.
void PlayFront(Device* d) {
  Queued q = d->queue.front();
  d->queue.pop_front();
  WAVEHDR* h = q.header;
  const short* pcm = reinterpret_cast<const short*>(h->lpData);
  const size_t samples = h->dwBufferLength / 2;
  if (std::memcmp(pcm, &d->written[q.from], samples * 2) != 0) ++d->info.changed;
  for (size_t k = 0; k < samples; ++k) gCounts.peak = std::max<LONG>(gCounts.peak, std::abs(pcm[k]));
  ++gCounts.played;
  --gCounts.queued;
  ++d->info.played;
  --d->info.queued;
  d->info.playedFrames += static_cast<LONG>(q.frames);
  h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  SetEvent(d->event);
}

// Plays the queue in real time: the front header sounds for its length, then goes back.
DWORD WINAPI PlayThread(void* arg) {
  Device* d = static_cast<Device*>(arg);
  while (!InterlockedCompareExchange(&d->quit, 0, 0)) {
    DWORD ms = 5;
    {
      Lock lock;
      if (!d->queue.empty()) ms = d->queue.front().header->dwBufferLength * 1000 / d->bytesPerSecond;
    }
    Sleep(ms);
    Lock lock;
    if (!d->queue.empty()) PlayFront(d);
  }
  return 0;
}

// Counts a call against its armed failure: true when this one is to fail.
bool Fails(LONG& armed, bool stays) {
  if (armed == 0) return false;
  if (armed == 1) {
    if (!stays) armed = 0;
    return true;
  }
  --armed;
  return false;
}

// The device's record and its samples, for the process that started this one. Under the lock.
void Save(const Device* d) {
  FILE* f = std::fopen(gSavePath.c_str(), "wb");
  if (!f) return;
  std::fwrite(&d->info, sizeof d->info, 1, f);
  if (!d->written.empty()) std::fwrite(d->written.data(), 2, d->written.size(), f);
  std::fclose(f);
}

}  // namespace

STANDIN_EXPORT void StandinWaveOutFail(int open, int prepare, int write) {
  Lock lock;
  gFailOpen = open;
  gFailPrepare = prepare;
  gFailWrite = write;
}

STANDIN_EXPORT void StandinWaveOutHoldOpens(int hold) {
  if (hold) {
    ResetEvent(gOpenGate);
  } else {
    SetEvent(gOpenGate);
  }
}

STANDIN_EXPORT void StandinWaveOutGetCounts(StandinWaveOutCounts* counts) {
  Lock lock;
  *counts = gCounts;
}

STANDIN_EXPORT void StandinWaveOutResetPeak() {
  Lock lock;
  gCounts.peak = 0;
}

STANDIN_EXPORT int StandinWaveOutReset() {
  SetEvent(gOpenGate);
  Lock lock;
  gFailOpen = gFailPrepare = gFailWrite = 0;
  gStepped = false;
  gSavePath.clear();
  const LONG devices = gCounts.devices, opening = gCounts.opening, prepared = gCounts.prepared,
             queued = gCounts.queued;
  gCounts = {};
  // What is open stays counted as open, so that its close still balances.
  gCounts.devices = devices;
  gCounts.opening = opening;
  gCounts.prepared = prepared;
  gCounts.queued = queued;
  return devices;
}

STANDIN_EXPORT void StandinWaveOutSteppedClock(int stepped) {
  Lock lock;
  gStepped = stepped != 0;
}

STANDIN_EXPORT int StandinWaveOutLastDevice() {
  Lock lock;
  return static_cast<int>(gDevices.size()) - 1;
}

STANDIN_EXPORT int StandinWaveOutDeviceInfo(int device, StandinWaveOutDevice* info) {
  Lock lock;
  Device* d = Numbered(device);
  if (!d || !info) return 0;
  *info = d->info;
  return 1;
}

STANDIN_EXPORT int StandinWaveOutComplete(int device, int headers) {
  Lock lock;
  Device* d = Numbered(device);
  if (!d || !d->info.stepped) return -1;
  int done = 0;
  for (; done < headers && !d->queue.empty(); ++done) PlayFront(d);
  return done;
}

STANDIN_EXPORT LONG StandinWaveOutAwaitWrites(int device, LONG writes, DWORD ms) {
  const DWORD start = GetTickCount();
  Lock lock;
  Device* d = Numbered(device);
  if (!d) return 0;
  while (d->info.writes < writes && d->info.open) {
    const DWORD waited = GetTickCount() - start;
    if (waited >= ms) break;
    SleepConditionVariableCS(&gWritten, &gLock, ms - waited);
  }
  return d->info.writes;
}

STANDIN_EXPORT LONG StandinWaveOutRecording(int device, LONG from, LONG frames, short* pcm) {
  Lock lock;
  Device* d = Numbered(device);
  if (!d || from < 0 || frames <= 0 || !pcm) return 0;
  const size_t channels = static_cast<size_t>(d->info.channels);
  const LONG copied = std::min(frames, d->info.writtenFrames - from);
  if (copied <= 0) return 0;
  std::memcpy(pcm, &d->written[static_cast<size_t>(from) * channels], static_cast<size_t>(copied) * channels * 2);
  return copied;
}

STANDIN_EXPORT void StandinWaveOutSaveOnClose(const char* path) {
  Lock lock;
  gSavePath = path ? path : "";
}

STANDIN_EXPORT MMRESULT WINAPI waveOutOpen(LPHWAVEOUT phwo, UINT, LPCWAVEFORMATEX format,
                                           DWORD_PTR callback, DWORD_PTR, DWORD flags) {
  if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->wBitsPerSample != 16 ||
      !format->nAvgBytesPerSec || !format->nChannels || format->nBlockAlign != 2 * format->nChannels) {
    return WAVERR_BADFORMAT;
  }
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if ((flags & CALLBACK_TYPEMASK) != CALLBACK_EVENT || !phwo) return MMSYSERR_INVALPARAM;
  {
    Lock lock;
    ++gCounts.opening;
  }
  WaitForSingleObject(gOpenGate, INFINITE);
  Lock lock;
  --gCounts.opening;
  if (Fails(gFailOpen, false)) return MMSYSERR_NODRIVER;
  Device* d = new Device;
  d->number = static_cast<int>(gDevices.size());
  d->event = reinterpret_cast<HANDLE>(callback);
  d->bytesPerSecond = format->nAvgBytesPerSec;
  d->frameBytes = format->nBlockAlign;
  d->info.open = 1;
  d->info.stepped = gStepped ? 1 : 0;
  d->info.channels = format->nChannels;
  if (!gStepped) d->thread = CreateThread(nullptr, 0, PlayThread, d, 0, nullptr);
  gDevices.push_back(d);
  ++gCounts.devices;
  *phwo = reinterpret_cast<HWAVEOUT>(gDevices.size());
  return MMSYSERR_NOERROR;
}

STANDIN_EXPORT MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR h, UINT size) {
  Lock lock;
  MMRESULT error;
  Device* d = HeaderCallOf(hwo, h, size, &error);
  if (!d) return error;
  if (Fails(gFailPrepare, false)) return MMSYSERR_NOMEM;
  if (!(h->dwFlags & WHDR_PREPARED)) {
    ++gCounts.prepared;
    ++d->info.prepared;
  }
  h->dwFlags = WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

STANDIN_EXPORT MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR h, UINT size) {
  Lock lock;
  MMRESULT error;
  Device* d = HeaderCallOf(hwo, h, size, &error);
  if (!d) return error;
  if (h->dwFlags & WHDR_INQUEUE) {
    ++d->info.misused;
    return WAVERR_STILLPLAYING;
  }
  if (h->dwFlags & WHDR_PREPARED) {
    --gCounts.prepared;
    --d->info.prepared;
  }
  h->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

STANDIN_EXPORT MMRESULT WINAPI waveOutWrite(HWAVEOUT hwo, LPWAVEHDR h, UINT size) {
  Lock lock;
  MMRESULT error;
  Device* d = HeaderCallOf(hwo, h, size, &error);
  if (!d) return error;
  ++gCounts.writes;
  if (Fails(gFailWrite, true)) {
    ++gCounts.refused;
    ++d->info.refused;
    return MMSYSERR_NODRIVER;
  }
  if (!(h->dwFlags & WHDR_PREPARED) || (h->dwFlags & WHDR_INQUEUE) || h->dwBufferLength % d->frameBytes) {
    ++d->info.misused;
    return (h->dwFlags & WHDR_INQUEUE) ? WAVERR_STILLPLAYING : WAVERR_UNPREPARED;
  }
  h->dwFlags = (h->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  const Queued q = {h, d->written.size(), h->dwBufferLength / d->frameBytes};
  const short* pcm = reinterpret_cast<const short*>(h->lpData);
  d->written.insert(d->written.end(), pcm, pcm + h->dwBufferLength / 2);
  d->queue.push_back(q);
  ++gCounts.queued;
  ++d->info.queued;
  ++d->info.writes;
  d->info.writtenFrames += static_cast<LONG>(q.frames);
  WakeAllConditionVariable(&gWritten);
  return MMSYSERR_NOERROR;
}

STANDIN_EXPORT MMRESULT WINAPI waveOutReset(HWAVEOUT hwo) {
  Lock lock;
  MMRESULT error;
  Device* d = OpenDeviceOf(hwo, &error);
  if (!d) return error;
  ++d->info.resets;
  for (const Queued& q : d->queue) q.header->dwFlags = (q.header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  gCounts.queued -= static_cast<LONG>(d->queue.size());
  d->info.queued -= static_cast<LONG>(d->queue.size());
  d->info.dropped += static_cast<LONG>(d->queue.size());
  d->queue.clear();
  SetEvent(d->event);
  return MMSYSERR_NOERROR;
}

STANDIN_EXPORT MMRESULT WINAPI waveOutClose(HWAVEOUT hwo) {
  HANDLE thread = nullptr;
  Device* d = nullptr;
  {
    Lock lock;
    MMRESULT error;
    d = OpenDeviceOf(hwo, &error);
    if (!d) return error;
    if (!d->queue.empty()) {
      ++d->info.misused;
      return WAVERR_STILLPLAYING;
    }
    --gCounts.devices;
    d->info.open = 0;
    thread = d->thread;
    d->thread = nullptr;
    if (!gSavePath.empty()) Save(d);
    WakeAllConditionVariable(&gWritten);
  }
  if (thread) {
    InterlockedExchange(&d->quit, 1);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  return MMSYSERR_NOERROR;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    InitializeCriticalSection(&gLock);
    InitializeConditionVariable(&gWritten);
    gOpenGate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  }
  return TRUE;
}
