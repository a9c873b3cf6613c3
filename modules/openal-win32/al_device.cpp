#include "al_device.h"

#include <algorithm>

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
      d->playing.clear();
      for (auto& entry : c->sources) d->playing.push_back(entry.second.get());
      MixSources(d->playing.data(), d->playing.size(), c->listenerGain, kDeviceRate, d->sum.data(),
                 kBlockFrames);
    }
  }
  SumToPcm(d->sum.data(), reinterpret_cast<int16_t*>(h.lpData), kBlockFrames);
}

// Keeps every header queued: each one waveOut hands back is mixed anew and written again.
DWORD WINAPI MixThread(void* arg) {
  ALCdevice* d = static_cast<ALCdevice*>(arg);
  for (WAVEHDR& h : d->headers) {
    FillBlock(d, h);
    waveOutWrite(d->wave, &h, sizeof h);
  }
  while (!InterlockedCompareExchange(&d->stopping, 0, 0)) {
    // The timeout only guards against a completion that came without its event.
    WaitForSingleObject(d->wake, 50);
    for (WAVEHDR& h : d->headers) {
      if (InterlockedCompareExchange(&d->stopping, 0, 0)) break;
      if (!(h.dwFlags & WHDR_DONE)) continue;
      FillBlock(d, h);
      waveOutWrite(d->wave, &h, sizeof h);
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

ALCdevice* OpenWaveDevice() {
  auto* d = new ALCdevice;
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
    FreeDevice(d);
    return nullptr;
  }
  d->blocks.assign(static_cast<size_t>(kBlockCount) * kBlockFrames * 2, 0);
  d->sum.assign(static_cast<size_t>(kBlockFrames) * 2, 0.0f);
  for (int k = 0; k < kBlockCount; ++k) {
    WAVEHDR& h = d->headers[k];
    h.lpData = reinterpret_cast<LPSTR>(&d->blocks[static_cast<size_t>(k) * kBlockFrames * 2]);
    h.dwBufferLength = kBlockFrames * 4;
    waveOutPrepareHeader(d->wave, &h, sizeof h);
  }
  d->thread = CreateThread(nullptr, 0, MixThread, d, 0, nullptr);
  if (!d->thread) {
    CloseWaveDevice(d);
    return nullptr;
  }
  SetThreadPriority(d->thread, THREAD_PRIORITY_HIGHEST);
  gDevices.push_back(d);
  return d;
}

void CloseWaveDevice(ALCdevice* d) {
  if (d->thread) {
    InterlockedExchange(&d->stopping, 1);
    SetEvent(d->wake);
    WaitForSingleObject(d->thread, INFINITE);
    CloseHandle(d->thread);
  }
  waveOutReset(d->wave);  // hands every queued header back at once: nothing more sounds
  for (WAVEHDR& h : d->headers) waveOutUnprepareHeader(d->wave, &h, sizeof h);
  waveOutClose(d->wave);
  FreeDevice(d);
}

ALCcontext* NewContext(ALCdevice* device) {
  auto* c = new ALCcontext;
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
