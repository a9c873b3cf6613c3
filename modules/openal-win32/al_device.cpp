#include "al_device.h"

#include <algorithm>
#include <new>

#include "winmm_threads.h"

namespace {

CRITICAL_SECTION gLock;
std::vector<ALCdevice*> gDevices;
std::vector<ALCcontext*> gContexts;
ALCcontext* gCurrent = nullptr;
ALCenum gNoDeviceError = ALC_NO_ERROR;
ALuint gLastName = 0;

template <typename T>
void Erase(std::vector<T*>& v, T* item) {
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

template <typename T>
bool Contains(const std::vector<T*>& v, T* item) {
  return item && std::find(v.begin(), v.end(), item) != v.end();
}

// One block of every playing source of every context on the device, into the header's samples.
void FillBlock(ALCdevice* d, WAVEHDR& h) {
  std::fill(d->sum.begin(), d->sum.end(), 0.0f);
  {
    LibraryLock lock;
    for (ALCcontext* c : d->contexts) {
      for (auto& entry : c->sources) {
        AlSource* s = entry.second.get();
        MixSources(&s, 1, c->listenerGain, kDeviceRate, d->sum.data(), kBlockFrames);
      }
    }
  }
  SumToPcm(d->sum.data(), reinterpret_cast<int16_t*>(h.lpData), kBlockFrames);
}

// waveOut refused a block: what plays on the device stops now, and nothing is mixed for it again.
void FailDevice(ALCdevice* d) {
  LibraryLock lock;
  d->failed = true;
  for (ALCcontext* c : d->contexts) {
    for (auto& entry : c->sources) {
      AlSource& s = *entry.second;
      if (s.state == AL_PLAYING || s.state == AL_PAUSED) StopSource(s);
    }
  }
}

// Keeps every header queued: each one waveOut hands back is mixed anew and written again. The
// first ones were written by OpenWaveDevice. Ends when the device closes or waveOut fails.
DWORD WINAPI MixThread(void* arg) {
  ALCdevice* d = static_cast<ALCdevice*>(arg);
  while (!InterlockedCompareExchange(&d->stopping, 0, 0)) {
    // The timeout only guards against a completion that came without its event.
    WaitForSingleObject(d->wake, 50);
    for (WAVEHDR& h : d->headers) {
      if (InterlockedCompareExchange(&d->stopping, 0, 0)) break;
      if (!(h.dwFlags & WHDR_DONE)) continue;
      FillBlock(d, h);
      if (waveOutWrite(d->wave, &h, sizeof h) != MMSYSERR_NOERROR) {
        FailDevice(d);
        return 0;
      }
    }
  }
  return 0;
}

// winmm's own threads. Wine's winmm runs a thread of its own for all of the process's wave devices,
// from the first waveOutOpen to the last waveOutClose, which ends it; it is still on its way out
// when waveOutClose returns, and a process that ends in that moment can die with it. So once the
// library has closed the last of its wave devices, it waits for the threads that winmm started while
// opening them. Only threads that were not there before an open count: those belong to wave devices
// of others. Where an open starts no thread in winmm, the last close has nothing to wait for.
constexpr DWORD kWinmmThreadsBoundMs = 2000;
SRWLOCK gWaveLock = SRWLOCK_INIT;  // over the two below; never held while waiting
int gWaveUsers = 0;                // our wave devices being opened or open
std::vector<HANDLE> gWinmmThreads;  // winmm's threads started by our opens, to wait for

struct WaveLock {
  WaveLock() { AcquireSRWLockExclusive(&gWaveLock); }
  ~WaveLock() { ReleaseSRWLockExclusive(&gWaveLock); }
};

// waveOutOpen for the device, holding on to the threads that winmm starts meanwhile.
MMRESULT OpenWave(ALCdevice* d, const WAVEFORMATEX& format) {
  {
    WaveLock lock;
    ++gWaveUsers;  // first: a last close meanwhile leaves the threads it holds to this device
  }
  std::vector<DWORD> before;
  bool known = true;  // every thread that was there is in `before`
  ForWinmmThreads(0, [&](DWORD id, HANDLE) {
    try {
      before.push_back(id);
    } catch (const std::bad_alloc&) {
      known = false;
    }
    return false;
  });
  MMRESULT result = waveOutOpen(&d->wave, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(d->wake), 0,
                                CALLBACK_EVENT);
  // Without the full list, none is taken for new: the close then waits for nothing.
  ForWinmmThreads(SYNCHRONIZE, [&](DWORD id, HANDLE thread) {
    if (!known || std::find(before.begin(), before.end(), id) != before.end()) return false;
    WaveLock lock;
    try {
      gWinmmThreads.push_back(thread);
    } catch (const std::bad_alloc&) {
      return false;  // then the close does not wait for this one
    }
    return true;
  });
  return result;
}

// Our wave device is closed, or did not open: after the last one, the threads winmm started for
// them have ended when this returns, or 2 s have passed.
void WaveClosed() {
  std::vector<HANDLE> threads;
  {
    WaveLock lock;
    if (--gWaveUsers == 0) threads.swap(gWinmmThreads);
  }
  const ULONGLONG deadline = GetTickCount64() + kWinmmThreadsBoundMs;
  for (HANDLE thread : threads) {
    ULONGLONG now = GetTickCount64();
    WaitForSingleObject(thread, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
    CloseHandle(thread);
  }
}

void UnlinkContext(ALCcontext* context) {
  Erase(gContexts, context);
  if (gCurrent == context) gCurrent = nullptr;
}

void FreeDevice(ALCdevice* d) {
  for (ALCcontext* c : d->contexts) delete c;
  if (d->wake) CloseHandle(d->wake);
  delete d;
}

}  // namespace

LibraryLock::LibraryLock() { EnterCriticalSection(&gLock); }
LibraryLock::~LibraryLock() { LeaveCriticalSection(&gLock); }

ALCdevice* LiveDevice(ALCdevice* device) { return Contains(gDevices, device) ? device : nullptr; }
ALCcontext* LiveContext(ALCcontext* context) { return Contains(gContexts, context) ? context : nullptr; }
ALCcontext* CurrentContext() { return gCurrent; }
void SetCurrentContext(ALCcontext* context) { gCurrent = context; }

void SetAlError(ALCcontext* context, ALenum error) {
  if (context->error == AL_NO_ERROR) context->error = error;
}

void SetAlcError(ALCdevice* device, ALCenum error) {
  ALCenum& slot = LiveDevice(device) ? device->error : gNoDeviceError;
  if (slot == ALC_NO_ERROR) slot = error;
}

ALCenum TakeAlcError(ALCdevice* device) {
  if (device && !LiveDevice(device)) return ALC_INVALID_DEVICE;
  ALCenum& slot = device ? device->error : gNoDeviceError;
  ALCenum error = slot;
  slot = ALC_NO_ERROR;
  return error;
}

ALuint NewName() { return ++gLastName; }

ALCdevice* OpenWaveDevice(ALCenum* error) {
  ALCdevice* d = nullptr;
  try {
    d = new ALCdevice;
    d->blocks.assign(static_cast<size_t>(kBlockCount) * kBlockFrames * 2, 0);
    d->sum.assign(static_cast<size_t>(kBlockFrames) * 2, 0.0f);
  } catch (const std::bad_alloc&) {
    delete d;
    *error = ALC_OUT_OF_MEMORY;
    return nullptr;
  }
  *error = ALC_INVALID_VALUE;
  d->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = kDeviceRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = kDeviceRate * 4;
  if (!d->wake || OpenWave(d, format) != MMSYSERR_NOERROR) {
    if (d->wake) WaveClosed();
    d->wave = nullptr;
    FreeDevice(d);
    return nullptr;
  }
  for (int k = 0; k < kBlockCount; ++k) {
    WAVEHDR& h = d->headers[k];
    h.lpData = reinterpret_cast<LPSTR>(&d->blocks[static_cast<size_t>(k) * kBlockFrames * 2]);
    h.dwBufferLength = kBlockFrames * 4;
    if (waveOutPrepareHeader(d->wave, &h, sizeof h) != MMSYSERR_NOERROR) {
      CloseWaveDevice(d);
      return nullptr;
    }
    d->prepared = k + 1;
  }
  // No context can exist yet: the first blocks are silence.
  for (WAVEHDR& h : d->headers) {
    if (waveOutWrite(d->wave, &h, sizeof h) != MMSYSERR_NOERROR) {
      CloseWaveDevice(d);
      return nullptr;
    }
  }
  d->thread = CreateThread(nullptr, 0, MixThread, d, 0, nullptr);
  if (!d->thread) {
    CloseWaveDevice(d);
    return nullptr;
  }
  SetThreadPriority(d->thread, THREAD_PRIORITY_HIGHEST);
  *error = ALC_NO_ERROR;
  return d;
}

bool PublishDevice(ALCdevice* d) {
  try {
    gDevices.push_back(d);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CloseWaveDevice(ALCdevice* d) {
  if (d->thread) {
    InterlockedExchange(&d->stopping, 1);
    SetEvent(d->wake);
    WaitForSingleObject(d->thread, INFINITE);
    CloseHandle(d->thread);
  }
  waveOutReset(d->wave);  // hands every queued header back at once: nothing more sounds
  for (int k = 0; k < d->prepared; ++k) waveOutUnprepareHeader(d->wave, &d->headers[k], sizeof(WAVEHDR));
  waveOutClose(d->wave);
  WaveClosed();
  FreeDevice(d);
}

ALCcontext* NewContext(ALCdevice* device) {
  ALCcontext* c = nullptr;
  try {
    // Room in both lists first: once the context exists, nothing can fail.
    device->contexts.reserve(device->contexts.size() + 1);
    gContexts.reserve(gContexts.size() + 1);
    c = new ALCcontext;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  c->device = device;
  device->contexts.push_back(c);
  gContexts.push_back(c);
  return c;
}

void DestroyContext(ALCcontext* context) {
  UnlinkContext(context);
  Erase(context->device->contexts, context);
  for (auto& entry : context->sources) DetachBuffers(*entry.second);
  delete context;
}

void UnlinkDevice(ALCdevice* device) {
  for (ALCcontext* c : device->contexts) UnlinkContext(c);
  Erase(gDevices, device);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&gLock);
  return TRUE;
}
