#pragma once
// The Windows OpenAL library over the tests' stand-in of winmm.dll (standin_winmm.h), loaded in the
// system library's place (WINEDLLOVERRIDES=winmm=n, the stand-in beside the test program): the
// stand-in's controls, and a fixture whose device plays on the test's clock, so that what the
// library wrote to waveOut is judged sample for sample, on a machine however busy.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "openal_fixture.h"
#include "standin_winmm.h"

constexpr int kDeviceRate = 44100;
constexpr int kBlockFrames = kDeviceRate / 50;  // the library writes 20 ms at a time
constexpr int kBlocksQueued = 4;                // and keeps that many written ahead

// The stand-in's controls, from the winmm.dll this process has loaded (all nil when that is not
// the stand-in).
struct Standin {
  StandinWaveOutFailProc fail = nullptr;
  StandinWaveOutHoldOpensProc holdOpens = nullptr;
  StandinWaveOutGetCountsProc getCounts = nullptr;
  StandinWaveOutResetPeakProc resetPeak = nullptr;
  StandinWaveOutResetProc reset = nullptr;
  StandinWaveOutSteppedClockProc steppedClock = nullptr;
  StandinWaveOutLastDeviceProc lastDevice = nullptr;
  StandinWaveOutDeviceInfoProc deviceInfo = nullptr;
  StandinWaveOutCompleteProc complete = nullptr;
  StandinWaveOutAwaitWritesProc awaitWrites = nullptr;
  StandinWaveOutRecordingProc recording = nullptr;
  StandinWaveOutSaveOnCloseProc saveOnClose = nullptr;

  bool Bound() const;
  StandinWaveOutCounts Counts() const;
  StandinWaveOutDevice Info(int device) const;
  // The samples of the device's writes, in the order written, from frame `from` on.
  std::vector<int16_t> Written(int device, int64_t from = 0) const;
  // On a device with a stepped clock: the next `blocks` headers of its queue play, one at a time,
  // and after each the library's write of the block that follows is awaited (10 s at most, for a
  // library that never writes). Fails, saying where it stopped, when a write does not come.
  ::testing::AssertionResult Step(int device, int blocks) const;
};

// Loads the stand-in (the winmm.dll beside the test program) and binds its controls, once.
const Standin& TheStandin();

// The device's record as a closing device left it in a file (StandinWaveOutSaveOnClose): false
// when there is none.
bool ReadSavedDevice(const std::string& path, StandinWaveOutDevice* info, std::vector<int16_t>* written);

// Compares samples with the ones expected, 16-bit stereo, frame by frame: each within half a step
// of the expected value (which is therefore exact wherever that is a whole number), from frame
// `from` of `got` on, for as many frames as `want` holds. Names the first frame that is not.
::testing::AssertionResult SameSound(const std::vector<int16_t>& got, int64_t from, const std::vector<double>& want);

// The sound a buffer of `channels` channels at `rate` makes at the device's rate, as a source at
// pitch 1 plays it by linear interpolation, scaled by `gain`: `frames` stereo frames from its
// first on; looping goes round to its first frame (the last one leading into it), and otherwise
// the last frame is held for the interpolation and silence follows the end.
std::vector<double> AsPlayed(const std::vector<int16_t>& pcm, int channels, int rate, bool looping,
                             int64_t frames, double gain = 1);

// A device closed as waveOut allows: nothing left open, prepared or queued, no call that waveOut
// refuses, no samples changed while they played. `which` names it in a failure.
void ExpectClosedAsWaveOutAllows(const StandinWaveOutDevice& info, const std::string& which);

// A device and a current context on the stand-in with a stepped clock. Every test starts with no
// device of an earlier one left open and the stand-in's counts cleared, and ends with its devices
// closed as waveOut allows: nothing unprepared while queued, no samples changed while they played.
class OpenALExact : public OpenAL {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The device opened last becomes the test's: what it wrote from now on is the test's sound.
  void TakeLastDevice();
  // What the test's device wrote since TakeLastDevice, beginning with the block after the last one
  // it had written then.
  std::vector<int16_t> Sound() const { return standin->Written(wave, start); }
  ::testing::AssertionResult Step(int blocks) const { return standin->Step(wave, blocks); }
  // A buffer of `pcm`, `channels` channels at `rate`.
  ALuint Buffer(const std::vector<int16_t>& pcm, int channels, int rate);
  const Standin* standin = nullptr;
  int wave = -1;      // the stand-in's number of the test's device
  int64_t start = 0;  // its frames written before the test's sound
  std::vector<int> devices;  // every device the test opened
};

// `frames` frames of a sine of `hz` at `rate` in each of `channels` channels, the right one a
// quarter period ahead of the left and at 3/4 of its amplitude, so that a swap shows.
std::vector<int16_t> Sine(double hz, int64_t frames, int channels, int rate, double amplitude);
