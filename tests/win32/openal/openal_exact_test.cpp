// What the Windows OpenAL library writes to waveOut, sample for sample, on the tests' stand-in
// device whose clock the test steps: a block of the device plays when the test says so, and the
// library's next write is awaited. Where the mixer is exact (pitch 1, gain 1, the device's rate)
// the sound written is the buffer's samples; a halved gain gives the halved values; a buffer at
// half the device's rate gives the linear interpolation between its frames. A block the library
// failed to write, wrote twice or out of order, or mixed wrongly fails the comparison at its frame.

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kstsoundsystem.h"
#include "kstutils.h"
#include "openal_exact.h"
#include "test_dir.h"
#include "vorbis.h"

namespace {

constexpr int64_t kBlock = kBlockFrames;

// The sound written from the test's first block on, for `frames` frames, against the expected.
#define EXPECT_SOUND(got, want) EXPECT_TRUE(SameSound(got, 0, want))

std::vector<double> Silence(int64_t frames) { return std::vector<double>(static_cast<size_t>(frames) * 2, 0.0); }

std::vector<double> Joined(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

ALint SourceInt(ALuint source, ALenum what) {
  ALint value = -1;
  alGetSourcei(source, what, &value);
  return value;
}

}  // namespace

// A mono tone at half the device's rate: from the block after the play, 0.5 s of the
// interpolated tone, to the frame, on both channels, at its frequency and level; then silence.
TEST_F(OpenALExact, ToneHasItsFrequencyLevelAndLength) {
  const std::vector<int16_t> tone = Sine(1000, 11025, 1, 22050, 10000);
  ALuint source = NewSource(Buffer(tone, 1, 22050), false);
  alSourcePlay(source);
  ASSERT_TRUE(Step(30));
  const std::vector<int16_t> pcm = Sound();
  EXPECT_SOUND(pcm, Joined({AsPlayed(tone, 1, 22050, false, 22050), Silence(30 * kBlock - 22050)}));
  for (int channel = 0; channel < 2; ++channel) {
    EXPECT_NEAR(ToneHz(pcm, 0, 22050, channel), 1000, 1);
    EXPECT_NEAR(Rms(pcm, 0, 22050, channel), 10000 / std::sqrt(2.0), 100);
  }
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
}

// A looping buffer of whole periods that is no whole number of blocks long: the sound written is
// the buffer over and over, each seam from its last frame straight into its first, without a gap
// or a click. At the device's rate it is the buffer's samples; at half of it, the interpolation
// that leads the last frame into the first.
TEST_F(OpenALExact, LoopingBufferCrossesItsSeamWithoutGapOrClick) {
  struct Case {
    int rate;
    int64_t frames;  // 91 periods of 450 Hz
  } cases[] = {{44100, 8918}, {22050, 4459}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const std::vector<int16_t> loop = Sine(450, c.frames, 2, c.rate, 12000);
    ALuint source = NewSource(Buffer(loop, 2, c.rate), true);
    alSourcePlay(source);
    ASSERT_TRUE(Step(45));
    alSourceStop(source);
    const int64_t frames = 45 * kBlock;  // four seams and more at either rate
    EXPECT_SOUND(Sound(), AsPlayed(loop, 2, c.rate, true, frames));
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
    // The blocks written ahead before the stop play out, and the next case starts on a new block.
    ASSERT_TRUE(Step(kBlocksQueued));
    start = standin->Info(wave).writtenFrames;
  }
}

// Gain 0.5 on the source, on the listener and on both: from the block after the call, exactly the
// halved and quartered samples (the halves of odd samples to the nearest whole either way).
TEST_F(OpenALExact, HalfTheGainIsHalfTheLevel) {
  const std::vector<int16_t> tone = Sine(600, 88200, 2, 44100, 16000);
  ALuint source = NewSource(Buffer(tone, 2, 44100), true);
  struct Gains {
    float source, listener;
    double level;
  } steps[] = {{1, 1, 1}, {0.5f, 1, 0.5}, {1, 0.5f, 0.5}, {0.5f, 0.5f, 0.25}, {1, 1, 1}};
  const int blocks = 10;
  const std::vector<double> full = AsPlayed(tone, 2, 44100, true, 5 * blocks * kBlock);
  alSourcePlay(source);
  for (size_t k = 0; k < sizeof steps / sizeof steps[0]; ++k) {
    alSourcef(source, AL_GAIN, steps[k].source);
    alListenerf(AL_GAIN, steps[k].listener);
    ASSERT_TRUE(Step(blocks));
    std::vector<double> want(full.begin() + static_cast<ptrdiff_t>(2 * k * blocks * kBlock),
                             full.begin() + static_cast<ptrdiff_t>(2 * (k + 1) * blocks * kBlock));
    for (double& v : want) v *= steps[k].level;
    EXPECT_TRUE(SameSound(Sound(), static_cast<int64_t>(k) * blocks * kBlock, want))
        << "source gain " << steps[k].source << ", listener gain " << steps[k].listener;
  }
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Stop silences the source from the next block on; a play then starts it again from its first
// frame; closing the device while it plays hands back what waveOut still held unplayed, and
// nothing is written after it.
TEST_F(OpenALExact, StopAndCloseEndTheSound) {
  const std::vector<int16_t> tone = Sine(500, 44100, 2, 44100, 10000);
  ALuint source = NewSource(Buffer(tone, 2, 44100), true);
  alSourcePlay(source);
  ASSERT_TRUE(Step(10));
  alSourceStop(source);
  ASSERT_TRUE(Step(5));
  alSourcePlay(source);
  ASSERT_TRUE(Step(10));
  const std::vector<double> played = AsPlayed(tone, 2, 44100, true, 10 * kBlock);
  EXPECT_SOUND(Sound(), Joined({played, Silence(5 * kBlock), played}));
  const StandinWaveOutDevice before = standin->Info(wave);
  CloseDevice();
  const StandinWaveOutDevice after = standin->Info(wave);
  EXPECT_EQ(after.open, 0);
  EXPECT_EQ(after.writes, before.writes) << "written after the close began";
  EXPECT_EQ(after.writes, kBlocksQueued + 25);
  EXPECT_GE(after.resets, 1);
  EXPECT_EQ(after.played, 25);
  EXPECT_EQ(after.dropped, kBlocksQueued) << "the blocks queued at the close are handed back unplayed";
}

// The buffers of a queue, of lengths that are no whole number of blocks, are written one after the
// other, each from its first frame to its last, with nothing between them; then silence.
TEST_F(OpenALExact, AQueuePlaysItsBuffersInOrder) {
  struct Part {
    double hz;
    int64_t frames;
  } parts[] = {{500, 12345}, {1000, 10001}, {1500, 14999}};
  std::vector<int16_t> all;
  ALuint buffers[3];
  for (int k = 0; k < 3; ++k) {
    std::vector<int16_t> pcm = Sine(parts[k].hz, parts[k].frames, 1, 44100, 8000);
    buffers[k] = Buffer(pcm, 1, 44100);
    all.insert(all.end(), pcm.begin(), pcm.end());
  }
  ALuint source = NewSource(0, false);
  alSourceQueueBuffers(source, 3, buffers);
  alSourcePlay(source);
  ASSERT_TRUE(Step(45));
  const int64_t frames = static_cast<int64_t>(all.size());
  EXPECT_SOUND(Sound(), Joined({AsPlayed(all, 1, 44100, false, frames), Silence(45 * kBlock - frames)}));
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
  EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 3);
}

// The music player's whole sequence as the Windows program runs it, with the runnable tree's
// Vorbis module and the content generator's track: from the block after ssPlay, the library
// writes the decoded track's frames as they are, and the OpenAL binding's exit procedure closes
// the device, before the player's own, with nothing written after it.
TEST(MusicPlayerExact, PlaysTheDecodedTrackUntilTheBindingClosesTheDevice) {
  const Standin& standin = TheStandin();
  ASSERT_TRUE(standin.Bound()) << "the winmm.dll loaded is not the tests' stand-in";
  ASSERT_EQ(standin.reset(), 0) << "a wave device of an earlier test is still open";
  const std::string dir = NW_STANDIN_DIR "/player";
  SCOPED_TRACE("the run's log and the device's record stay in " + dir);
  std::filesystem::create_directories(HostPath(dir));
  const std::string saved = HostPath(dir + "/device.rec"), mark = HostPath(dir + "/played-from.txt");
  std::remove(saved.c_str());
  std::remove(mark.c_str());
  constexpr int kBlocks = 150;  // three seconds
  StartSoundRun(dir + "/player.log");
  EXPECT_EXIT(
      {
        standin.steppedClock(1);
        standin.saveOnClose(saved.c_str());
        RegisterSoundUnits();
        SysInit();
        ssLoad("Music/music.ogg");
        const int device = standin.lastDevice();
        std::ofstream(mark) << standin.Info(device).writtenFrames << "\n";
        ssPlay();
        if (!standin.Step(device, kBlocks)) ExitProcess(3);
        SysExit(0);  // ... "Uninit OpenAL ...", "Uninit Vorbis ...", "Uninit sound system ..."
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_LT(LogIndex("[exit] call : Uninit OpenAL ..."), LogIndex("[exit] call : Uninit sound system ..."));
  EXPECT_LT(LogIndex("[al] libname: "), LogIndex("[exit] call : Uninit OpenAL ..."));

  StandinWaveOutDevice info = {};
  std::vector<int16_t> written;
  ASSERT_TRUE(ReadSavedDevice(saved, &info, &written)) << "the device left no record in " << saved;
  int64_t from = -1;
  std::ifstream(mark) >> from;
  ASSERT_GE(from, 0) << "no mark in " << mark;
  // Closed by the binding, with what waveOut held handed back unplayed, and nothing written after.
  ExpectClosedAsWaveOutAllows(info, "the player's device");
  EXPECT_EQ(info.played, kBlocks);
  EXPECT_EQ(info.dropped, kBlocksQueued);
  EXPECT_EQ(info.writes, kBlocksQueued + kBlocks);

  // The reference: the same file through the same Vorbis module.
  SysVorbisInit();
  POggFile ogg = OggLoad("Music/music.ogg");
  ASSERT_NE(ogg, nullptr);
  ASSERT_EQ(ogg->sampleRate, kDeviceRate);
  const int16_t* track = static_cast<const int16_t*>(ogg->pcmData);
  const int64_t trackFrames = ogg->pcmSize / 4, frames = info.writtenFrames - from;
  ASSERT_EQ(frames, kBlocks * kBlock);
  ASSERT_GT(trackFrames, frames);
  EXPECT_TRUE(SameSound(written, 0, Silence(from))) << "before the play";
  std::vector<int16_t> music(track, track + 2 * frames);
  EXPECT_TRUE(SameSound(written, from, AsPlayed(music, 2, kDeviceRate, false, frames))) << "the track";
  if (!HasFailure()) std::filesystem::remove_all(HostPath(dir));
}
