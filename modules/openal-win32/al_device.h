#pragma once
// Devices and contexts of our OpenAL library: the handles the entry points hand out, one lock
// over all of the library's state, the errors, and the waveOut device with its mixing thread.

#include <windows.h>
#include <mmsystem.h>

#include <map>
#include <memory>
#include <vector>

#include "al_mix.h"

constexpr int kDeviceRate = 44100;
constexpr int kBlockFrames = kDeviceRate / 50;  // 20 ms per waveOut buffer
constexpr int kBlockCount = 4;                  // queued ahead: at most 80 ms between a call and its sound
constexpr size_t kMaxSources = 256;             // per context
constexpr const char* kDeviceName = "DirectSound3D";

struct ALCcontext_struct;

struct ALCdevice_struct {
  ALCenum error = ALC_NO_ERROR;
  std::map<ALuint, std::unique_ptr<AlBuffer>> buffers;  // shared by the device's contexts
  std::vector<ALCcontext_struct*> contexts;
  HWAVEOUT wave = nullptr;
  HANDLE wake = nullptr;  // set by waveOut as each buffer completes, and to stop the thread
  HANDLE thread = nullptr;
  volatile LONG stopping = 0;
  // Set under the lock once waveOut has refused a block: the device plays nothing any more, and
  // every source on it stops as one that has played to its end.
  bool failed = false;
  WAVEHDR headers[kBlockCount] = {};
  int prepared = 0;             // headers prepared, from the first
  std::vector<int16_t> blocks;  // the headers' samples
  std::vector<float> sum;       // the mixing thread's sum of one block
};

struct ALCcontext_struct {
  ALCdevice* device = nullptr;
  ALenum error = AL_NO_ERROR;
  std::map<ALuint, std::unique_ptr<AlSource>> sources;
  float listenerGain = 1;
  float listenerPosition[3] = {0, 0, 0};
  float listenerVelocity[3] = {0, 0, 0};
  float listenerOrientation[6] = {0, 0, -1, 0, 1, 0};  // facing, then up
  float dopplerFactor = 1, dopplerVelocity = 1, speedOfSound = 343.3f;
  ALenum distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
};

// Every entry point holds the library's one lock for its whole run, as the mixing threads do for
// each block they fill; only alcOpenDevice and alcCloseDevice let go of it while the system opens
// or closes the wave device.
struct LibraryLock {
  LibraryLock();
  ~LibraryLock();
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;
};

// Handles a caller gives back: nil unless the library handed them out and they are still open.
ALCdevice* LiveDevice(ALCdevice* device);
ALCcontext* LiveContext(ALCcontext* context);
ALCcontext* CurrentContext();
void SetCurrentContext(ALCcontext* context);

// The first error sticks until it is read.
void SetAlError(ALCcontext* context, ALenum error);
// On the device's own error, or on the one for nil and unknown devices.
void SetAlcError(ALCdevice* device, ALCenum error);
ALCenum TakeAlcError(ALCdevice* device);

// A fresh name for a buffer or a source; names are never handed out twice.
ALuint NewName();

// waveOut on WAVE_MAPPER at 44100 Hz, 16-bit stereo, its blocks prepared and the first of them
// written, with the mixing thread running. Called without the library lock, as the system may take
// its time to open the device; the device is no caller's until PublishDevice. Nil, with the ALC
// error in *error, when the system has no wave device or refuses it any of that.
ALCdevice* OpenWaveDevice(ALCenum* error);
// Hands the device out (under the lock); false when there is no memory left for it.
bool PublishDevice(ALCdevice* device);
// Stops the thread, resets and closes waveOut, and frees the device's contexts and buffers. After
// the library's last open wave device it returns once the threads that winmm started for its
// devices have ended (at most 2 s), so that a caller may end the process right after.
// Called without the library lock, on a device no caller can reach any more, and never from DllMain:
// a thread that ends needs the loader lock.
void CloseWaveDevice(ALCdevice* device);

// A new context on the device; nil when there is no memory left for it, and then nothing changed.
ALCcontext* NewContext(ALCdevice* device);
// Frees the context and its sources (making no context current if it was), under the lock.
void DestroyContext(ALCcontext* context);
// Unlinks the device and its contexts: afterwards only CloseWaveDevice touches it.
void UnlinkDevice(ALCdevice* device);
