// The music player's whole sequence as the Windows program runs it, against the real library and
// the Windows Vorbis module in the runnable tree, with the content generator's track: what the
// sink heard is the decoded track, and it ends when the OpenAL binding's exit procedure closes
// the device, before the player's own.

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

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
  // channels, followed through the gaps of Wine's stream as stream_gaps.h allows for them, a
  // quarter second at a time: each piece the track's, as loud as the track, and the gaps within
  // their bounds. Wrong samples, rates or channels match no piece; a wrong gain is the wrong level;
  // sound the library drops or pauses leaves the rest out of place.
  const int64_t span = kRate * 5 / 2, piece = kRate / 4;
  ASSERT_LT(best + trackStart + span, heardFrames) << "the music stopped early";
  ASSERT_LT(trackStart + span, trackFrames);
  // The track's own silences are no gaps.
  auto own = [&](int64_t at, int64_t, int64_t cut) { return SilentRun(track, trackFrames, at - cut - best); };
  std::vector<Gap> gaps = FindGaps(heard, best + trackStart, best + trackStart + span + kGapMaxTotal, INT64_MAX, own);
  std::printf("[ gaps     ] %s in %lld frames\n", GapSummary(gaps).c_str(), static_cast<long long>(span));
  EXPECT_EQ(GapFault(gaps, span), "") << "more than Wine's stream drops";
  Followed f = FollowTrack(heard, gaps, track, best, trackStart, trackStart + span, piece);
  std::printf("[ match    ] %d pieces, %d mismatched, %lld frames lost in gaps, %lld not compared, correlation "
              "%.5f or more, level %.5f to %.5f, %d skips\n", f.pieces, f.mismatched, static_cast<long long>(f.lost),
              static_cast<long long>(f.unchecked), f.lowest, f.quietest, f.loudest, f.skips);
  EXPECT_EQ(FollowFault(f, span), "");
  EXPECT_GE(f.pieces, 10);
  // From the close (and the device's latency) on, silence.
  const int64_t after = closed - mark + kRate * 2 / 5;
  EXPECT_LT(Rms(heard, after, heardFrames, 0), 1) << "the music went on after the device closed";
}
