#include "al_device.h"

#include <algorithm>
#include <new>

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
  if (!d->wake || waveOutOpen(&d->wave, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(d->wake), 0,
                              CALLBACK_EVENT) != MMSYSERR_NOERROR) {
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
