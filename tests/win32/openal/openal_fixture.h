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
#include "sound_measures.h"
#include "stream_gaps.h"

// Binds the 68 names from the runnable tree's Modules\OpenAL32.dll (once per process).
void BindOpenAL();

// A run of the program's sound units as they are set up: the runnable tree as BaseDir and working
// directory, the verbose log emptied at `logPath`, sound chosen. Then the registration of the OpenAL
// binding, the Vorbis binding and the music player, in the program's order.
void StartSoundRun(const std::string& logPath);
void RegisterSoundUnits();
// The log line's index in the log, or -1.
int LogIndex(const std::string& line);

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
// A new source of the current context playing `pcm` (16-bit stereo at 44100 Hz) over and over.
ALuint PlayLooping(const std::vector<int16_t>& pcm);
// The threads this process has now.
int ThreadsOfThisProcess();

// Waits until the source has played past `frames` frames of its buffer (its sample offset; the
// buffer must be longer, as a looping source's offset goes round it), and fails after 5 s.
void WaitForOffset(ALuint source, int64_t frames);
// Waits until the capture holds `frames` frames, and fails after 5 s.
void WaitForCapture(int64_t frames);

// A capture as the library sent it: the gaps of Wine's stream between the first and the last
// sound cut out (pauses of `apart` frames or more are the test's own), after a check that they
// keep within the bounds of stream_gaps.h. What was found is printed for the record.
std::vector<int16_t> CutStreamGaps(const std::vector<int16_t>& pcm, int64_t apart = INT64_MAX);
// A sound's length in a capture that CutStreamGaps cut: `seconds` to 5 ms, less up to the frames
// of the gaps cut (the sound they took with them).
void ExpectLength(const Span& span, double seconds);
