// A wave-out device for the OpenAL library's tests, under the system library's name: it plays each
// header it is given for the header's length in real time (one at a time, in order) and hands it
// back as waveOut does, with WHDR_DONE and the CALLBACK_EVENT event. What the tests need of it and
// the system's library cannot give on demand: it can refuse an open, a prepare or a write (a device
// that goes away), hold an open back for as long as a test likes, and tell what was played.

#define _WINMM_  // these are this library's definitions, not imports
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "standin_winmm.h"

#define STANDIN_EXPORT extern "C" __declspec(dllexport)

namespace {

struct Device {
  HANDLE event = nullptr;
  DWORD bytesPerSecond = 0;
  std::deque<WAVEHDR*> queue;
  HANDLE thread = nullptr;
  volatile LONG quit = 0;
};

CRITICAL_SECTION gLock;
StandinWaveOutCounts gCounts = {};
LONG gFailOpen = 0;     // the next open fails
LONG gFailPrepare = 0;  // the n-th prepare from now fails
LONG gFailWrite = 0;    // the n-th write from now fails, and every one after it
HANDLE gOpenGate = nullptr;  // set: opens go ahead; reset: they wait

struct Lock {
  Lock() { EnterCriticalSection(&gLock); }
  ~Lock() { LeaveCriticalSection(&gLock); }
};

// Plays the queue: the front header sounds for its length, then goes back to its owner.
DWORD WINAPI PlayThread(void* arg) {
  Device* d = static_cast<Device*>(arg);
  while (!InterlockedCompareExchange(&d->quit, 0, 0)) {
    DWORD ms = 5;
    {
      Lock lock;
      if (!d->queue.empty()) ms = d->queue.front()->dwBufferLength * 1000 / d->bytesPerSecond;
    }
    Sleep(ms);
    Lock lock;
    if (d->queue.empty()) continue;
    WAVEHDR* h = d->queue.front();
    d->queue.pop_front();
    const short* pcm = reinterpret_cast<const short*>(h->lpData);
    for (DWORD k = 0; k < h->dwBufferLength / 2; ++k) gCounts.peak = std::max<LONG>(gCounts.peak, std::abs(pcm[k]));
    ++gCounts.played;
    --gCounts.queued;
    h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    SetEvent(d->event);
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

STANDIN_EXPORT MMRESULT WINAPI waveOutOpen(LPHWAVEOUT phwo, UINT, LPCWAVEFORMATEX format,
                                           DWORD_PTR callback, DWORD_PTR, DWORD flags) {
  if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->wBitsPerSample != 16 ||
      !format->nAvgBytesPerSec) {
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
  d->event = reinterpret_cast<HANDLE>(callback);
  d->bytesPerSecond = format->nAvgBytesPerSec;
  d->thread = CreateThread(nullptr, 0, PlayThread, d, 0, nullptr);
  ++gCounts.devices;
  *phwo = reinterpret_cast<HWAVEOUT>(d);
  return MMSYSERR_NOERROR;
}

STANDIN_EXPORT MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR h, UINT size) {
  if (!hwo || !h || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  Lock lock;
  if (Fails(gFailPrepare, false)) return MMSYSERR_NOMEM;
  if (!(h->dwFlags & WHDR_PREPARED)) ++gCounts.prepared;
  h->dwFlags = WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

STANDIN_EXPORT MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR h, UINT size) {
  if (!hwo || !h || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  Lock lock;
  if (h->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  if (h->dwFlags & WHDR_PREPARED) --gCounts.prepared;
  h->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

STANDIN_EXPORT MMRESULT WINAPI waveOutWrite(HWAVEOUT hwo, LPWAVEHDR h, UINT size) {
  if (!hwo || !h || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  Device* d = reinterpret_cast<Device*>(hwo);
  Lock lock;
  ++gCounts.writes;
  if (Fails(gFailWrite, true)) {
    ++gCounts.refused;
    return MMSYSERR_NODRIVER;
  }
  if (!(h->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (h->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  h->dwFlags = (h->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  d->queue.push_back(h);
  ++gCounts.queued;
  return MMSYSERR_NOERROR;
}

STANDIN_EXPORT MMRESULT WINAPI waveOutReset(HWAVEOUT hwo) {
  if (!hwo) return MMSYSERR_INVALHANDLE;
  Device* d = reinterpret_cast<Device*>(hwo);
  Lock lock;
  for (WAVEHDR* h : d->queue) h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  gCounts.queued -= static_cast<LONG>(d->queue.size());
  d->queue.clear();
  SetEvent(d->event);
  return MMSYSERR_NOERROR;
}

STANDIN_EXPORT MMRESULT WINAPI waveOutClose(HWAVEOUT hwo) {
  if (!hwo) return MMSYSERR_INVALHANDLE;
  Device* d = reinterpret_cast<Device*>(hwo);
  {
    Lock lock;
    if (!d->queue.empty()) return WAVERR_STILLPLAYING;
    --gCounts.devices;
  }
  InterlockedExchange(&d->quit, 1);
  WaitForSingleObject(d->thread, INFINITE);
  CloseHandle(d->thread);
  delete d;
  return MMSYSERR_NOERROR;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    InitializeCriticalSection(&gLock);
    gOpenGate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  }
  return TRUE;
}
