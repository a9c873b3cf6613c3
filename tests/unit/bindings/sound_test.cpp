#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "al.h"
#include "fake_platform.h"
#include "kstsoundsystem.h"
#include "ogg_writer.h"
#include "sound_measures.h"
#include "test_util.h"
#include "vorbis.h"

namespace {

constexpr int kRate = 44100;

class MusicPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeWmReset();
    fakeWm.nosound = 0;
    dir = StartTestDir();
    mkdir((dir + "/Modules").c_str(), 0755);
    mkdir((dir + "/Music").c_str(), 0755);
    ASSERT_EQ(symlink(NW_OPENAL_SOURCE, (dir + "/Modules/OpenAL32.so").c_str()), 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override { RemoveTestDir(dir); }
  void PlaceVorbis(const std::string& file = NW_VORBIS_MODULE) {
    ASSERT_EQ(symlink(file.c_str(), (dir + "/Modules/Vorbis.so").c_str()), 0);
  }
  // openal-soft reads its configuration when it loads: set before SysLoadAL.
  void Backend(const std::string& general, const std::string& extra = "") {
    std::ofstream(dir + "/alsoft.conf") << "[general]\n" << general << "\n" << extra;
    setenv("ALSOFT_CONF", (dir + "/alsoft.conf").c_str(), 1);
  }
  void WaveBackend() {
    Backend("drivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = int16\nhrtf = false",
            "[wave]\nfile = " + Wav() + "\n");
  }
  std::string Wav() const { return dir + "/out.wav"; }
  void RegisterUnits() {
    al_unit_init();
    vorbis_unit_init();
    kstsoundsystem_unit_init();
  }
  std::string dir;
};

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// ---- a track that no shifted copy of itself resembles: independent tones on each channel
std::vector<int16_t> MakeTrack(size_t frames) {
  const double left[] = {331, 977, 2213, 4111, 6007};
  const double right[] = {419, 1303, 2719, 4583, 5501};
  std::vector<int16_t> out(frames * 2);
  for (size_t k = 0; k < frames; ++k) {
    double t = static_cast<double>(k) / kRate, l = 0, r = 0;
    for (int i = 0; i < 5; ++i) {
      l += std::sin(2 * M_PI * left[i] * t + i) * 1800;
      r += std::sin(2 * M_PI * right[i] * t + 2 * i) * 1800;
    }
    out[2 * k] = static_cast<int16_t>(l);
    out[2 * k + 1] = static_cast<int16_t>(r);
  }
  return out;
}

struct Wave {
  int channels = 0, bits = 0, rate = 0;
  std::vector<int16_t> samples;
};

// RIFF/WAVE reader for the wave backend's output: "fmt " then "data".
bool ReadWave(const std::string& path, Wave* w) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, &b[at], 4); return v; };
  auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, &b[at], 2); return v; };
  if (b.size() < 12 || std::memcmp(&b[0], "RIFF", 4) || std::memcmp(&b[8], "WAVE", 4)) return false;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t len = u32(at + 4);
    if (!std::memcmp(&b[at], "fmt ", 4) && at + 24 <= b.size()) {
      w->channels = u16(at + 10);
      w->rate = static_cast<int>(u32(at + 12));
      w->bits = u16(at + 22);
    } else if (!std::memcmp(&b[at], "data", 4)) {
      size_t n = std::min<size_t>(len, b.size() - at - 8) / 2;
      w->samples.resize(n);
      if (n) std::memcpy(w->samples.data(), &b[at + 8], n * 2);
      return true;
    }
    at += 8 + len + (len & 1);
  }
  return false;
}

}  // namespace

TEST_F(MusicPlayer, NoSoundOpensNothingAndNeverReadsTheMusic) {
  fakeWm.nosound = 1;
  WaveBackend();
  PlaceVorbis();
  RegisterUnits();
  SysInit();
  EXPECT_EQ(ssInit(), 0);
  ssLoad("Music/music.ogg");  // absent: would be fatal if it were read
  ssPlay();
  ssStop();
  ssDone();
  SysALDone();
  EXPECT_FALSE(Exists(Wav()));  // the device was never opened
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_FALSE(LogHas("[msg] Error: Music not found. "));
}

TEST_F(MusicPlayer, NoDeviceIsFatal) {
  Backend("drivers = nosuchdriver");
  PlaceVorbis();
  EXPECT_EXIT({ RegisterUnits(); SysInit(); ssLoad("Music/music.ogg"); }, ::testing::ExitedWithCode(1),
              "Sound System initialization error.");
  EXPECT_TRUE(LogHas("[msg] Error: Sound System initialization error."));
}

TEST_F(MusicPlayer, MissingMusicIsFatalAndTheBindingReleasesTheDevice) {
  WaveBackend();
  PlaceVorbis();
  EXPECT_EXIT({ RegisterUnits(); SysInit(); ssLoad("Music/music.ogg"); }, ::testing::ExitedWithCode(1),
              "Music not found. ");
  int error = LogIndex("[msg] Error: Music not found. ");
  int al = LogIndex("[exit] call : Uninit OpenAL ...");
  int player = LogIndex("[exit] call : Uninit sound system ...");
  ASSERT_GE(error, 0);
  EXPECT_LT(error, al);
  EXPECT_LT(al, player);
  // The device was opened and closed again: the wave backend finished its file.
  Wave w;
  EXPECT_TRUE(ReadWave(Wav(), &w));
}

TEST_F(MusicPlayer, RefusedUploadIsFatal) {
  Backend("drivers = null");
  std::ofstream("Music/music.ogg") << "any";
  PlaceVorbis(TestLib("vorbis_odd_size"));
  EXPECT_EXIT({ RegisterUnits(); SysInit(); ssLoad("Music/music.ogg"); }, ::testing::ExitedWithCode(1),
              "Not enough memory for music playing.");
  EXPECT_TRUE(LogHas("[msg] Error: Not enough memory for music playing."));
}

TEST_F(MusicPlayer, SecondInitDoesNothingAndExitTearsDownOnce) {
  Backend("drivers = null");
  SysLoadAL();
  ASSERT_EQ(ssInit(), 0);
  ALCcontext* context = alcGetCurrentContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(ssInit(), 0);
  EXPECT_EQ(alcGetCurrentContext(), context);
  SysALDone();  // the binding's exit runs first and takes the context and device
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  ssDone();     // then finds nothing to do
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

// A track shorter than the run, played through the wave backend: the file holds the decoded
// samples from the start, and each repetition follows the last without a gap.
TEST_F(MusicPlayer, PlaysTheTrackLoopingWithoutAGap) {
  const size_t frames = 13230;  // 0.3 s
  std::vector<int16_t> track = MakeTrack(frames);
  ASSERT_TRUE(WriteOggVorbis(dir + "/Music/music.ogg", 2, kRate, static_cast<int64_t>(frames),
                             [&](int64_t k, int c) { return track[2 * k + c] / 32768.0f; }, 1, 1.0f));
  WaveBackend();
  PlaceVorbis();
  EXPECT_EXIT(
      {
        RegisterUnits();
        SysInit();
        ssLoad("Music/music.ogg");
        ssPlay();
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        SysExit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_LT(LogIndex("[exit] call : Uninit OpenAL ..."), LogIndex("[exit] call : Uninit sound system ..."));

  // What the player handed to OpenAL: the module's decode of the same file.
  SysVorbisInit();
  POggFile ogg = OggLoad("Music/music.ogg");
  ASSERT_NE(ogg, nullptr);
  ASSERT_EQ(ogg->sampleRate, kRate);
  const size_t length = static_cast<size_t>(ogg->pcmSize) / 4;
  ASSERT_EQ(length, frames);
  const int16_t* ref = ogg->pcmData;

  Wave w;
  ASSERT_TRUE(ReadWave(Wav(), &w));
  ASSERT_EQ(w.channels, 2);
  ASSERT_EQ(w.bits, 16);
  ASSERT_EQ(w.rate, kRate);
  const size_t out_frames = w.samples.size() / 2;

  // Where the track starts in the file: near its first sound, however long the load took.
  size_t first = 0;
  while (first < out_frames && std::abs(w.samples[2 * first]) <= 1 && std::abs(w.samples[2 * first + 1]) <= 1) ++first;
  const size_t probe = 2048;
  ASSERT_LT(first + probe + 256, out_frames);
  size_t start = 0;
  double best = -1;
  for (size_t lag = first > 256 ? first - 256 : 0; lag <= first + 256; ++lag) {
    double c = Correlation(w.samples, lag, ref, probe, 0);
    if (c > best) best = c, start = lag;
  }
  ASSERT_GT(best, 0.95);

  // Every full repetition lies at exactly one track length after the previous one.
  int repetitions = 0;
  for (size_t at = start; at + length <= out_frames; at += length, ++repetitions) {
    EXPECT_GT(Correlation(w.samples, at, ref, length, 0), 0.95) << "left, repetition " << repetitions;
    EXPECT_GT(Correlation(w.samples, at, ref, length, 1), 0.95) << "right, repetition " << repetitions;
  }
  EXPECT_GE(repetitions, 3);
  // Nothing but the track before it starts.
  for (size_t k = 0; k < 2 * start; ++k) ASSERT_LE(std::abs(w.samples[k]), 1) << k;
  OggFree(ogg);
}
