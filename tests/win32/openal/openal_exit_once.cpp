// One run of the program's sound from its start to its end, and nothing else: the OpenAL binding
// bound from the runnable tree, the device opened, a short tone played, the device released by
// SysALDone (no context current, the context destroyed, the device closed), and the process ended
// right after, as the program ends after its exit procedures. bench/openal-exit-race runs it many
// times over and counts the runs whose process died on its way out.
//
//   openal_exit_once.exe [MS]   MS milliseconds pass between SysALDone and the end (default 0), as
//                               the program's later exit procedures take their time
//
// Exit status 0 when the tone played and everything closed; 2 with a message when the library or
// the device was not there, 3 when the tone did not finish within 5 s.

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "al.h"
#include "kstutils.h"
#include "test_dir.h"  // HostPath

int main(int argc, char** argv) {
  const int lateMs = argc > 1 ? std::atoi(argv[1]) : 0;
  BaseDir = Text(HostPath(NW_RUN_DIR) + "\\");  // the runnable tree
  SysLoadAL();
  ALCdevice* device = alcOpenDevice("DirectSound3D");
  if (!device) {
    std::fprintf(stderr, "openal_exit_once: no wave device (is a PulseAudio server running?)\n");
    return 2;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    std::fprintf(stderr, "openal_exit_once: no context on the device\n");
    return 2;
  }
  // 100 ms of 440 Hz, played once to its end.
  constexpr int kRate = 44100, kFrames = kRate / 10;
  std::vector<int16_t> pcm(kFrames * 2);
  for (int k = 0; k < kFrames; ++k) {
    pcm[2 * k] = pcm[2 * k + 1] = static_cast<int16_t>(std::lround(8000 * std::sin(2 * 3.14159265358979 * 440 * k / kRate)));
  }
  ALuint buffer = 0, source = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), kRate);
  alGenSources(1, &source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcePlay(source);
  ALint state = AL_PLAYING;
  for (int waited = 0; state == AL_PLAYING && waited < 5000; waited += 10) {
    Sleep(10);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
  }
  if (state == AL_PLAYING) {
    std::fprintf(stderr, "openal_exit_once: the tone still played after 5 s\n");
    return 3;
  }
  SysALDone();
  if (lateMs > 0) Sleep(static_cast<DWORD>(lateMs));
  return 0;
}
