/*
 * Plays one looping music track through OpenAL. ssInit opens the device and context and places the
 * listener, and ssLoad decodes an Ogg file into a buffer. ssPlay attaches that buffer to a looping
 * source and starts it, ssStop halts it, and ssDone frees the buffer, context and device.
 * SoundIsNeeded gates every step, so with sound disabled each call does nothing.
 */
#include "kstsoundsystem.h"

#include "al.h"
#include "kstutils.h"
#include "vorbis.h"
#include "wm.h"

namespace {

bool SoundIsNeeded = false;
ALCdevice* Device = nullptr;
ALCcontext* Context = nullptr;
ALuint Buffer = 0;
ALuint Source = 0;
POggFile Ogg = nullptr;

const ALfloat LPos[3] = {0, 0, 0};
const ALfloat LVel[3] = {0, 0, 0};
const ALfloat LOri[6] = {0, 0, -1, 0, 1, 0};  // facing, then up

#ifdef _WIN32
constexpr const ALCchar* kDeviceName = "DirectSound3D";
#else
constexpr const ALCchar* kDeviceName = nullptr;  // the library's default device
#endif

// What ssInit reports when the device or context is missing but the device names no error.
constexpr int32_t kNoDevice = -1;

}  // namespace

int32_t ssInit() {
  // With sound turned off this returns success without setting SoundIsNeeded, so ssLoad then skips
  // quietly.
  if (wmNoSound() == 1) return 0;
  if (SoundIsNeeded) return 0;
  Device = alcOpenDevice(kDeviceName);
  ALCenum error = alcGetError(Device);
  // An ALC error code is returned as is and is nonzero, so ssLoad treats it as a failure.
  if (error != ALC_NO_ERROR) return error;
  if (!Device) return kNoDevice;
  Context = alcCreateContext(Device, nullptr);
  if (!Context) return kNoDevice;
  alcMakeContextCurrent(Context);
  alListenerf(AL_GAIN, 1.0f);
  alListenerfv(AL_POSITION, LPos);
  alListenerfv(AL_VELOCITY, LVel);
  alListenerfv(AL_ORIENTATION, LOri);
  SoundIsNeeded = true;
  return 0;
}

void ssLoad(const Text& name) {
  if (ssInit() != 0) MsgBox("Sound System initialization error.");
  if (!SoundIsNeeded) return;
  Ogg = OggLoad(name);
  if (!Ogg) MsgBox("Music not found. ");
  alGenBuffers(1, &Buffer);
  // The format is fixed, so the decoded PCM must be interleaved 16-bit stereo.
  alBufferData(Buffer, AL_FORMAT_STEREO16, Ogg->pcmData, Ogg->pcmSize, Ogg->sampleRate);
  if (alGetError() != AL_NO_ERROR) MsgBox("Not enough memory for music playing.");
}

void ssPlay() {
  if (!SoundIsNeeded) return;
  alGenSources(1, &Source);
  alSourcef(Source, AL_PITCH, 1.0f);
  alSourcef(Source, AL_GAIN, 1.0f);
  alSourcei(Source, AL_LOOPING, AL_TRUE);
  alSourcei(Source, AL_BUFFER, static_cast<ALint>(Buffer));
  alSourcePlay(Source);
}

void ssStop() {
  if (SoundIsNeeded) alSourceStop(Source);
}

void ssDone() {
  if (!SoundIsNeeded) return;
  if (!alcGetCurrentContext()) return;
  ssStop();
  alDeleteBuffers(1, &Buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(Context);
  alcCloseDevice(Device);
}

void kstsoundsystem_unit_init() { RegisterExitProc("Uninit sound system ...", ssDone); }
