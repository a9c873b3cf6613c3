#pragma once
// What the Windows OpenAL library's tests share: the library from the Windows build's runnable
// tree, bound through the program's own binding; a device and a current context per test; and the
// capture of the PulseAudio null sink that the tests' fixture records with parec
// (scripts/lib/pulse.sh), read here while it grows.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "al.h"

// A path of this machine's file system as Wine's programs name it.
std::string WinePath(const std::string& unixPath);

// Binds the 68 names from the runnable tree's Modules\OpenAL32.dll (once per process).
void BindOpenAL();

class OpenAL : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A buffer holding a sine of `hz` for `seconds`, in the given format and rate.
  ALuint SineBuffer(double hz, double seconds, double amplitude, ALenum format = AL_FORMAT_STEREO16,
                    int rate = 44100);
  ALuint NewSource(ALuint buffer, bool looping);
  void CloseDevice();  // as SysALDone does, while anything may play
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
};

// The frames of 16-bit stereo at 44100 Hz that parec has written so far, and a part of them once
// written (the test fails when the capture stops growing).
int64_t CapturedFrames();
std::vector<int16_t> ReadCapture(int64_t from, int64_t frames);
void SleepMs(int ms);

// ---- measures of captured sound (interleaved stereo frames)

struct Span {
  int64_t begin = -1, end = -1;  // first frame above the threshold, one past the last
  int64_t Frames() const { return end - begin; }
};
Span LoudSpan(const std::vector<int16_t>& pcm, int threshold = 200);
double Rms(const std::vector<int16_t>& pcm, int64_t begin, int64_t end, int channel);
// The frequency from the rising zero crossings between begin and end.
double ToneHz(const std::vector<int16_t>& pcm, int64_t begin, int64_t end, int channel);
// How far the frames from `at` on stray from the sine of `hz` that the `frames` frames before `at`
// are (fitted there), relative to its amplitude: near 0 when the wave goes on unbroken.
double Continuation(const std::vector<int16_t>& pcm, int64_t at, int64_t frames, double hz);
