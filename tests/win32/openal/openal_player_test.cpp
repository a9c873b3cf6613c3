// The music player's whole sequence as the Windows program runs it, against the real library and
// the Windows Vorbis module in the runnable tree, with the content generator's track: what the
// sink heard is the decoded track, and it ends when the OpenAL binding's exit procedure closes
// the device, before the player's own.

#include <windows.h>

#include <cmath>

#include "kstsoundsystem.h"
#include "kstutils.h"
#include "openal_fixture.h"
#include "vorbis.h"

namespace {

constexpr int kRate = 44100;

int64_t FirstLoud(const int16_t* pcm, int64_t frames) {
  for (int64_t k = 0; k < frames; ++k) {
    if (std::abs(pcm[2 * k]) > 200 || std::abs(pcm[2 * k + 1]) > 200) return k;
  }
  return -1;
}

}  // namespace

TEST(MusicPlayerOnWindows, PlaysTheDecodedTrackUntilTheBindingClosesTheDevice) {
  StartSoundRun(NW_PULSE_DIR "/player.log");
  int64_t mark = CapturedFrames();
  EXPECT_EXIT(
      {
        RegisterSoundUnits();
        SysInit();
        ssLoad("Music/music.ogg");
        SleepMs(300);  // the rest of the loading sequence
        ssPlay();
        SleepMs(5500);
        SysExit(0);  // ... "Uninit OpenAL ...", "Uninit Vorbis ...", "Uninit sound system ..."
      },
      ::testing::ExitedWithCode(0), "");
  int64_t closed = CapturedFrames();
  EXPECT_LT(LogIndex("[exit] call : Uninit OpenAL ..."), LogIndex("[exit] call : Uninit sound system ..."));
  EXPECT_LT(LogIndex("[al] libname: "), LogIndex("[exit] call : Uninit OpenAL ..."));

  // The reference: the same file through the same Vorbis module.
  SysVorbisInit();
  POggFile ogg = OggLoad("Music/music.ogg");
  ASSERT_NE(ogg, nullptr);
  ASSERT_EQ(ogg->sampleRate, kRate);
  const int16_t* track = static_cast<const int16_t*>(ogg->pcmData);
  const int64_t trackFrames = ogg->pcmSize / 4;
  ASSERT_GT(trackFrames, 3 * kRate);

  std::vector<int16_t> heard = ReadCapture(mark, closed - mark + kRate * 3 / 2);  // and some after
  const int64_t heardFrames = static_cast<int64_t>(heard.size() / 2);
  int64_t heardStart = FirstLoud(heard.data(), heardFrames), trackStart = FirstLoud(track, trackFrames);
  ASSERT_GE(heardStart, 0) << "nothing was heard";
  ASSERT_GE(trackStart, 0);
  // Where the track's start lies in what was heard: the best match near the first sound.
  int64_t best = -1;
  double bestScore = -1;
  const int64_t probe = kRate / 10;
  for (int64_t lag = std::max<int64_t>(0, heardStart - trackStart - 2000);
       lag <= heardStart - trackStart + 2000 && lag + trackStart + probe < heardFrames; ++lag) {
    double score = Correlation(heard, lag + trackStart, track + 2 * trackStart, probe, 0);
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  ASSERT_GE(best, 0);
  // Two and a half seconds of the track from its first sound, as the sink heard them, on both
  // channels, in quarter seconds. Each piece is looked for at or a little after the place of the one
  // before: Wine's own stream to the sound server can run dry on a busy machine, and the sound then
  // goes on after a gap. Wrong samples, rates or channels match no piece; gaps of the library's own
  // add up past the bound.
  const int64_t span = kRate * 5 / 2, piece = kRate / 4, latest = kRate / 5;
  ASSERT_LT(best + trackStart + span, heardFrames) << "the music stopped early";
  ASSERT_LT(trackStart + span, trackFrames);
  auto Matches = [&](int64_t lag, int64_t at, int64_t frames) {
    return Correlation(heard, lag + at, track + 2 * at, frames, 0) > 0.99 &&
           Correlation(heard, lag + at, track + 2 * at, frames, 1) > 0.99;
  };
  int64_t lag = best, pieces = 0, matched = 0;
  for (int64_t at = trackStart; at + piece <= trackStart + span; at += piece, ++pieces) {
    for (int64_t l = lag; l <= best + latest && l + at + piece <= heardFrames; ++l) {
      if (Matches(l, at, piece / 8) && Matches(l, at, piece)) {
        lag = l;
        ++matched;
        break;
      }
    }
  }
  EXPECT_GE(matched, pieces - 2) << "of " << pieces << " quarter seconds, " << matched << " were heard as the track";
  EXPECT_LE(lag - best, latest) << "gaps of " << lag - best << " frames";
  // From the close (and the device's latency) on, silence.
  const int64_t after = closed - mark + kRate * 2 / 5;
  EXPECT_LT(Rms(heard, after, heardFrames, 0), 1) << "the music went on after the device closed";
}
