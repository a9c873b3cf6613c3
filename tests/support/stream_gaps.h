#pragma once
// Gaps of the stream that carries a program's sound to the sound server, and how tests that hear a
// capture allow for them. Wine's waveOut feeds its PulseAudio stream from a thread of its own; on a
// busy machine that thread comes late, the stream runs dry and the sink hears digital silence
// (mostly whole hundredths of a second of it), and then the sound goes on: where it stopped, or
// further on by up to the silence's own length (and a few frames more), which was lost. Now and
// then the stream also skips a few dozen frames with no silence at all. So every sound check
// - finds the gaps: runs of at least kGapMinFrames frames that are exactly zero on both channels
//   inside sound that was due, followed by sound again;
// - bounds them: none longer than kGapMaxFrames, at most kGapMaxCount of them and kGapMaxTotal
//   frames in all per kGapPer frames of sound (and at least that many however short the sound);
// - discounts them: after a gap of G frames the sound may stand up to G frames later than before
//   (kGapOverrun earlier at most); a length measured across gaps may be short by their sum but
//   long by none of it once they are cut out;
// - follows the played sound through them (FollowTrack) where the test knows it sample by sample:
//   skips counted and bounded (kSkipMaxCount, kSkipMaxTotal), at most kMaxMismatchedShare of the
//   pieces unlike what was played, each of the rest at its level (kLevelTolerance).
// Sound the player drops past that, a pause past the bound, a wrong level or a drift fail.
// 16-bit interleaved stereo frames at 44100 Hz, as sound_measures.h has them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sound_measures.h"

struct Gap {
  int64_t at = 0, frames = 0;  // the first silent frame and the run's length
};

constexpr int kGapSilence = 0;          // a stream run dry is digital silence
// Two frames: the tests' tones meet a zero frame at most once per crossing, the music never has
// both channels at zero, and Wine's stream leaves runs from 1 frame (rarely) to a few hundredths.
constexpr int64_t kGapMinFrames = 2;
// The bounds, from runs on a busy machine: whole shows under Wine beside other work heard 174
// gaps in 224 s, 2.3 s of them, the longest 69 ms, and 85 gaps, 0.9 s, the longest 91 ms;
// the short sound tests pinned to two cores beside three busy loops heard up to 2 gaps in a
// second, the longest 30 ms, but for runs where the stream broke down altogether (a gap every
// 20 to 30 ms). A missing quarter second is well past the longest allowed.
constexpr int64_t kGapMaxFrames = 6615;  // 150 ms
constexpr int64_t kGapPer = 441000;      // 10 s of sound
constexpr int kGapMaxCount = 20;
constexpr int64_t kGapMaxTotal = 8820;   // 200 ms
// How far a piece of sound may lie from where the pieces before it put it, with no gap between;
// how much more than its own length a gap may take with it (20 frames seen); and how far before
// a gap the stream may already have skipped sound (75 frames some 800 before a gap seen), which
// is left uncompared.
constexpr int64_t kGapEdgeFrames = 2;
constexpr int64_t kGapOverrun = 32;
constexpr int64_t kGapReach = 1024;
// How far the stream may skip ahead with no gap at all, at a place a piece is looked for.
constexpr int64_t kGapSkipFrames = 256;

// Sound heard as played: the normalised correlation with what was played, and the level against
// it (RMS ratio) within the tolerance. Our sound path passes 16-bit samples at gain 1 on bit for
// bit (a ratio of 1.00000 in every piece measured, idle or busy); a hundredth is far inside any
// gain the program sets (1 or 0.5) and far outside rounding.
constexpr double kMinCorrelation = 0.99;
constexpr double kLevelTolerance = 0.01;

inline bool SilentFrame(const std::vector<int16_t>& pcm, int64_t k) {
  return std::abs(pcm[2 * k]) <= kGapSilence && std::abs(pcm[2 * k + 1]) <= kGapSilence;
}

// The gaps between `begin` and `end`: silent runs that sound follows before `end`, shorter than
// `apart` (a pause the test made itself), less what of each is the played sound's own silence:
// `own(at, frames, cut)` says how many of the run's first frames are (none, when not given), with
// `cut` frames of gaps found before `at`. What is left counts from kGapMinFrames on.
inline std::vector<Gap> FindGaps(const std::vector<int16_t>& pcm, int64_t begin, int64_t end,
                                 int64_t apart = INT64_MAX,
                                 const std::function<int64_t(int64_t, int64_t, int64_t)>& own = nullptr) {
  std::vector<Gap> gaps;
  int64_t cut = 0;
  end = std::min<int64_t>(end, static_cast<int64_t>(pcm.size() / 2));
  for (int64_t k = std::max<int64_t>(begin, 0); k < end;) {
    if (!SilentFrame(pcm, k)) {
      ++k;
      continue;
    }
    int64_t run = k;
    while (run < end && SilentFrame(pcm, run)) ++run;
    const int64_t quiet = own ? std::min(own(k, run - k, cut), run - k) : 0;
    if (run < end && run - k - quiet >= kGapMinFrames && run - k < apart) {
      gaps.push_back({k + quiet, run - k - quiet});
      cut += run - k - quiet;
    }
    k = run;
  }
  return gaps;
}

// How many frames of `ref` (16-bit stereo, `frames` long) from `at` on are silent: the `own` of
// FindGaps for sound that plays `ref`.
inline int64_t SilentRun(const int16_t* ref, int64_t frames, int64_t at) {
  int64_t k = std::max<int64_t>(at, 0);
  while (k < frames && std::abs(ref[2 * k]) <= kGapSilence && std::abs(ref[2 * k + 1]) <= kGapSilence) ++k;
  return k - std::max<int64_t>(at, 0);
}

// The gaps of sound due from its first loud frame to its last, but for pauses of `apart` or more.
inline std::vector<Gap> StreamGaps(const std::vector<int16_t>& pcm, int64_t apart = INT64_MAX) {
  int64_t first = -1, last = -1;
  for (int64_t k = 0; k < static_cast<int64_t>(pcm.size() / 2); ++k) {
    if (!SilentFrame(pcm, k)) {
      if (first < 0) first = k;
      last = k + 1;
    }
  }
  return first < 0 ? std::vector<Gap>() : FindGaps(pcm, first, last, apart);
}

inline int64_t GapFrames(const std::vector<Gap>& gaps) {
  int64_t sum = 0;
  for (const Gap& g : gaps) sum += g.frames;
  return sum;
}

// "" when the gaps keep within the bounds for `soundFrames` frames of sound, else what broke them.
inline std::string GapFault(const std::vector<Gap>& gaps, int64_t soundFrames) {
  const int64_t per = std::max<int64_t>(1, (soundFrames + kGapPer - 1) / kGapPer);
  std::ostringstream out;
  for (const Gap& g : gaps) {
    if (g.frames > kGapMaxFrames) out << "a silence of " << g.frames << " frames at frame " << g.at << "; ";
  }
  if (static_cast<int64_t>(gaps.size()) > kGapMaxCount * per) out << gaps.size() << " gaps; ";
  if (GapFrames(gaps) > kGapMaxTotal * per) out << GapFrames(gaps) << " frames of gaps; ";
  return out.str();
}

// For the record: "N gaps, F frames (longest L)".
inline std::string GapSummary(const std::vector<Gap>& gaps) {
  int64_t longest = 0;
  for (const Gap& g : gaps) longest = std::max(longest, g.frames);
  std::ostringstream out;
  out << gaps.size() << " gaps, " << GapFrames(gaps) << " frames (longest " << longest << ")";
  return out.str();
}

// The sound with the gaps cut out: as the player sent it.
inline std::vector<int16_t> WithoutGaps(const std::vector<int16_t>& pcm, const std::vector<Gap>& gaps) {
  std::vector<int16_t> out;
  out.reserve(pcm.size());
  int64_t from = 0;
  for (const Gap& g : gaps) {
    out.insert(out.end(), pcm.begin() + 2 * from, pcm.begin() + 2 * g.at);
    from = g.at + g.frames;
  }
  out.insert(out.end(), pcm.begin() + 2 * from, pcm.end());
  return out;
}

// How loud one channel of `out` (from frame `at`) is against the same channel of `ref`: the
// ratio of their RMS, 1 for the level it was played at. Correlation is blind to it.
inline double LevelRatio(const std::vector<int16_t>& out, int64_t at, const int16_t* ref, int64_t frames,
                         int channel) {
  double xx = 0, yy = 0;
  for (int64_t k = 0; k < frames; ++k) {
    double x = out[2 * (at + k) + channel], y = ref[2 * k + channel];
    xx += x * x;
    yy += y * y;
  }
  return yy > 0 ? std::sqrt(xx / yy) : 0;
}

// A piece of `ref` (`frames` from frame `at`) looked for in `out` at `out frame = ref frame + lag`
// for lag from `lo` to `hi`: the place of the best correlation (of both channels), and the
// correlation and level on each channel there.
struct PieceMatch {
  int64_t lag = 0;
  double correlation[2] = {}, level[2] = {};
  bool Good() const {
    for (int c = 0; c < 2; ++c) {
      if (!(correlation[c] > kMinCorrelation) || !(std::fabs(level[c] - 1) <= kLevelTolerance)) return false;
    }
    return true;
  }
};

inline PieceMatch MatchPiece(const std::vector<int16_t>& out, int64_t lo, int64_t hi, const int16_t* ref,
                             int64_t at, int64_t frames) {
  PieceMatch m;
  double best = -2;
  const int64_t outFrames = static_cast<int64_t>(out.size() / 2);
  for (int64_t l = lo; l <= hi; ++l) {
    if (l + at < 0 || l + at + frames > outFrames) continue;
    double c = Correlation(out, l + at, ref + 2 * at, frames, 0) + Correlation(out, l + at, ref + 2 * at, frames, 1);
    if (c > best) {
      best = c;
      m.lag = l;
    }
  }
  if (best <= -2) return m;
  for (int c = 0; c < 2; ++c) {
    m.correlation[c] = Correlation(out, m.lag + at, ref + 2 * at, frames, c);
    m.level[c] = LevelRatio(out, m.lag + at, ref + 2 * at, frames, c);
  }
  return m;
}

// `ref` followed through `heard` from `lag` (heard frame = ref frame + lag at ref frame `from`) up to
// ref frame `to`: between gaps, piece by piece of at most `piece` frames, each where the gap rule
// lets it lie: after a gap of G frames from G frames later to none, else where the one before was
// (to kGapEdgeFrames), or up to kGapSkipFrames earlier (a skip). Pieces shorter than kMinPiece,
// and those `quiet` says to leave out (ref frame, frames), are not compared.
constexpr int64_t kMinPiece = 441;  // 10 ms
struct Followed {
  int pieces = 0, mismatched = 0;
  int64_t lost = 0, unchecked = 0;  // frames of sound gaps took with them; frames not compared
  int skips = 0;                    // places where sound was lost with no gap
  int64_t skipped = 0;
  double lowest = 1, quietest = 2, loudest = 0;
  std::string first;  // the first mismatch
};

// At most this share of the pieces compared may fail, and at most kSkipMaxCount skips of
// kSkipMaxTotal frames in all per kGapPer frames of sound (5 of 86 frames in all in a busy whole
// show measured); a drift of a thousandth is 40 skips in 10 s. A piece fails where the stream lost
// or bent sound inside it: 16 of 925 in that show, 117 of 882 beside three busy loops on four cores.
// What the library wrote is judged sample for sample by the exact tests; heard through Wine's
// stream, the sound must be the track's, which another sound at the same level is in no piece.
constexpr double kMaxMismatchedShare = 0.25;
constexpr int kSkipMaxCount = 2;
constexpr int64_t kSkipMaxTotal = 441;

// "" when what FollowTrack found over `soundFrames` frames keeps within the bounds.
inline std::string FollowFault(const Followed& f, int64_t soundFrames) {
  const int64_t per = std::max<int64_t>(1, (soundFrames + kGapPer - 1) / kGapPer);
  std::ostringstream out;
  if (f.mismatched > static_cast<int>(kMaxMismatchedShare * f.pieces)) {
    out << f.mismatched << " of " << f.pieces << " pieces unlike the sound played, the first " << f.first << "; ";
  }
  if (f.skips > kSkipMaxCount * per || f.skipped > kSkipMaxTotal * per) {
    out << f.skips << " skips of " << f.skipped << " frames in all; ";
  }
  return out.str();
}

inline Followed FollowTrack(const std::vector<int16_t>& heard, const std::vector<Gap>& gaps, const int16_t* ref,
                            int64_t lag, int64_t from, int64_t to, int64_t piece,
                            const std::function<bool(int64_t, int64_t)>& quiet = nullptr) {
  Followed f;
  size_t next = 0;  // the first gap at or after the place reached
  int64_t at = from, slack = 0, cap = piece;
  const int64_t heardFrames = static_cast<int64_t>(heard.size() / 2);
  while (at < to) {
    while (next < gaps.size() && gaps[next].at + gaps[next].frames <= at + lag) {
      slack += gaps[next].frames;  // a gap passed: the sound may go on later by up to its length
      ++next;
    }
    // Up to the next gap, a piece at most.
    int64_t len = std::min(cap, to - at);
    if (next < gaps.size()) len = std::min(len, gaps[next].at - (at + lag + slack) - kGapReach);
    len = std::min(len, heardFrames - (at + lag) - slack - kGapEdgeFrames);
    if (len <= 0) {  // against a gap's edge or the capture's end: on past it
      const int64_t skip = next < gaps.size() ? std::max<int64_t>(1, gaps[next].at + gaps[next].frames - (at + lag))
                                              : to - at;
      f.unchecked += std::min(skip, to - at);
      at += skip;
      continue;
    }
    if (len < kMinPiece || (quiet && quiet(at, len))) {
      f.unchecked += len;
      at += len;
      continue;
    }
    PieceMatch m = MatchPiece(heard, lag - kGapSkipFrames - kGapEdgeFrames, lag + slack + kGapEdgeFrames, ref, at, len);
    ++f.pieces;
    if (!m.Good()) {
      ++f.mismatched;
      if (f.first.empty()) {
        std::ostringstream out;
        out << "at track frame " << at << ": correlation " << m.correlation[0] << ", " << m.correlation[1]
            << ", level " << m.level[0] << ", " << m.level[1];
        f.first = out.str();
      }
    } else {
      const int64_t behind = lag - kGapEdgeFrames - m.lag;  // frames lost past what a gap may take
      const int64_t over = slack > 0 ? behind - kGapOverrun : behind;
      if (over > 0) {
        ++f.skips;
        f.skipped += over;
      }
      f.lost += slack - (m.lag - lag);
      lag = m.lag;
      slack = 0;
    }
    for (int c = 0; c < 2; ++c) {
      f.lowest = std::min(f.lowest, m.correlation[c]);
      f.quietest = std::min(f.quietest, m.level[c]);
      f.loudest = std::max(f.loudest, m.level[c]);
    }
    at += len;
  }
  return f;
}
