/*
 * Synthesises the sound track sample by sample and encodes it as Ogg Vorbis. Arrange walks the
 * section plan beat by beat and calls small instrument functions, each of which renders one note
 * straight into a dry or a wet stereo Bus. SynthesiseMusic then echoes the wet bus, runs a reverb
 * on a copy of it, and mixes all three with a fade and soft clipping. EncodeOgg streams the result
 * through libvorbis. One seeded Rng feeds every noise instrument, so the samples depend on the
 * order in which Arrange makes its calls.
 */
#include "music.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeat = 0.5;  // 120 beats a minute: every section boundary falls on a beat
// The fade runs from 220 s to 224 s, and Arrange starts no beat at or after its end.
constexpr double kFadeStart = 220.0, kFadeEnd = 224.0;

// These repeat the start times of kPlan's sections after the first.
const std::vector<double> kSections = {39.0, 49.0, 65.0, 91.0, 108.5, 130.0, 168.5};

// ---- a deterministic noise source (the same on every run)
struct Rng {
  uint32_t s;
  // A 32-bit xorshift step. A zero state would stay zero, so the seed must be non-zero.
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Dividing by 2^31 and subtracting 1 maps the full unsigned range onto [-1, 1).
    return float(s) / 2147483648.0f - 1.0f;
  }
};

// Equal temperament with note 69 at 440 Hz, so 57 gives 220 Hz.
double Freq(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Band-limited sawtooth step correction (polyBLEP).
double Blep(double t, double dt) {
  // t is the phase in [0, 1) and dt the phase step per sample. Within one step after the wrap the
  // correction rises from -1 to 0, and within one step before it from 0 to 1. Subtracting it
  // smooths the saw's jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Chamberlin state-variable filter, low-pass output.
struct Svf {
  double low = 0, band = 0;
  double lp(double in, double cutoff, double q) {
    // 2 sin(pi fc / rate) by its series: cutoffs stay far below the rate, and this runs per sample.
    double x = kPi * std::min(cutoff, 8000.0) / kMusicRate;
    double f = x * (2.0 - x * x / 3.0);
    // low is advanced from the previous band before high and band are recomputed. q damps the band
    // feedback, and a lower q gives a sharper peak at the cutoff.
    low += f * band;
    double high = in - low - q * band;
    band += f * high;
    return low;
  }
};

// A stereo mix buffer the length of the track; instruments add into it at absolute sample
// positions.
struct Bus {
  std::vector<float> l, r;
  explicit Bus(size_t n) : l(n, 0.0f), r(n, 0.0f) {}
  struct Pan {
    double l, r;
  };
  static Pan gains(double pan) {  // pan -1 left .. 1 right, equal power
    // Maps pan onto an angle from 0 to π/2, so cos² + sin² = 1 keeps power constant; the centre
    // gives 0.707 on each side.
    double a = (pan + 1) * kPi / 4;
    return {std::cos(a), std::sin(a)};
  }
  void add(size_t i, double v, Pan p) {
    // Samples past the end of the track are dropped, so notes ringing past it are cut off.
    if (i >= l.size()) return;
    l[i] += float(v * p.l);
    r[i] += float(v * p.r);
  }
  void add(size_t i, double v, double pan) { add(i, v, gains(pan)); }
};

// Rounds to the nearest sample index.
size_t At(double seconds) { return size_t(std::llround(seconds * kMusicRate)); }

// ---- instruments: each renders one note into a bus

void Pad(Bus& b, double t0, double dur, double midi, double vol, double bright, double pan) {
  // Three saws, detuned by about a tenth of a semitone and started at staggered phases, thicken
  // the note.
  const double detune[3] = {-0.11, 0.0, 0.12};
  double ph[3] = {0.0, 0.33, 0.66};
  Svf f;
  // The attack is at most 1.2 s and at most 40% of the note. The 1.5 s release is rendered past
  // dur, so each pad overlaps the next.
  double attack = std::min(1.2, dur * 0.4), release = 1.5;
  size_t n = At(dur + release);
  Bus::Pan gain{};
  double cut = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kMusicRate;
    double env = t < attack ? t / attack : t < dur ? 1.0 : std::max(0.0, 1.0 - (t - dur) / release);
    if (i % 64 == 0) {  // the slow sweeps need no per-sample update
      gain = Bus::gains(pan + 0.3 * std::sin(t * 0.7));
      // The cutoff sweeps at 0.15 Hz on absolute time t0 + t, so successive pads continue one
      // sweep.
      cut = 300 + bright * 2500 * (0.6 + 0.4 * std::sin(2 * kPi * 0.15 * (t0 + t)));
    }
    double s = 0;
    for (int k = 0; k < 3; ++k) {
      double dt = Freq(midi + detune[k]) / kMusicRate;
      ph[k] += dt;
      if (ph[k] >= 1) ph[k] -= 1;
      // Phase wraps to [0, 1) before the saw is formed, so Blep sees the wrapped phase.
      s += 2 * ph[k] - 1 - Blep(ph[k], dt);
    }
    // Dividing by 3 keeps the sum of the three saws within one saw's range.
    double v = f.lp(s / 3, cut, 0.9) * env * vol;
    b.add(At(t0) + i, v, gain);
  }
}

void Bass(Bus& b, double t0, double dur, double midi, double vol, double bright) {
  double ph = 0, sub = 0;
  Svf f;
  size_t n = At(dur + 0.05);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kMusicRate;
    // A 4 ms attack and a 50 ms release avoid clicks at the note edges.
    double env = std::min(1.0, t / 0.004) * (t < dur ? 1.0 : std::max(0.0, 1 - (t - dur) / 0.05));
    double dt = Freq(midi) / kMusicRate;
    ph += dt;
    if (ph >= 1) ph -= 1;
    // sub advances at half the rate, giving a sine an octave below the saw.
    sub += dt / 2;
    if (sub >= 1) sub -= 1;
    double saw = 2 * ph - 1 - Blep(ph, dt);
    // The cutoff starts at 120 + 1800·bright Hz and falls by a factor of e every 1/9 s.
    double cut = 120 + bright * 1800 * std::exp(-t * 9);
    double v = (f.lp(saw, cut, 0.5) * 0.8 + std::sin(2 * kPi * sub) * 0.6) * env * vol;
    b.add(At(t0) + i, v, 0);
  }
}

void Pluck(Bus& b, double t0, double midi, double vol, double bright, double pan) {
  Bus::Pan gain = Bus::gains(pan);
  double ph = 0;
  Svf f;
  size_t n = At(0.35);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kMusicRate;
    double dt = Freq(midi) / kMusicRate;
    ph += dt;
    if (ph >= 1) ph -= 1;
    double sq = (ph < 0.5 ? 1.0 : -1.0);
    double env = std::min(1.0, t / 0.002) * std::exp(-t * 11);
    // The cutoff falls towards 400 Hz at e^-14t while the level decays at e^-11t.
    double v = f.lp(sq, 400 + bright * 4000 * std::exp(-t * 14), 0.6) * env * vol;
    b.add(At(t0) + i, v, gain);
  }
}

void Bell(Bus& b, double t0, double midi, double vol, double pan) {
  Bus::Pan gain = Bus::gains(pan);
  size_t n = At(2.5);
  double fc = Freq(midi);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kMusicRate;
    double env = std::min(1.0, t / 0.003) * std::exp(-t * 2.2);
    // Two-operator FM. The modulator sits at 3.5 times the carrier, and its index of 2.2 decays
    // faster than the note, so the tone starts bright and settles towards a sine.
    double mod = std::sin(2 * kPi * fc * 3.5 * t) * 2.2 * std::exp(-t * 4);
    double v = std::sin(2 * kPi * fc * t + mod) * env * vol;
    b.add(At(t0) + i, v, gain);
  }
}

void Lead(Bus& b, double t0, double dur, double midi, double vol, double pan) {
  Bus::Pan gain = Bus::gains(pan);
  double ph1 = 0, ph2 = 0.5;
  Svf f;
  size_t n = At(dur + 0.15);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kMusicRate;
    // The held level falls from 1 towards 0.7 over 0.4 s; the release fades from 0.7 to 0 over
    // 0.15 s.
    double env = std::min(1.0, t / 0.01) * (t < dur ? 1.0 - 0.3 * std::min(1.0, t / 0.4)
                                                   : 0.7 * std::max(0.0, 1 - (t - dur) / 0.15));
    // Vibrato of 0.12 semitone at 5.5 Hz, faded in over 0.3 s.
    double vib = 0.12 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t / 0.3);
    // The second saw sits 0.08 semitone higher and starts half a cycle apart, so the two beat
    // slowly.
    double dt1 = Freq(midi + vib) / kMusicRate, dt2 = Freq(midi + vib + 0.08) / kMusicRate;
    ph1 += dt1;
    if (ph1 >= 1) ph1 -= 1;
    ph2 += dt2;
    if (ph2 >= 1) ph2 -= 1;
    double s = (2 * ph1 - 1 - Blep(ph1, dt1)) + (2 * ph2 - 1 - Blep(ph2, dt2));
    double v = f.lp(s * 0.5, 900 + 2200 * std::exp(-t * 3), 0.7) * env * vol;
    b.add(At(t0) + i, v, gain);
  }
}

void Kick(Bus& b, double t0, double vol) {
  double ph = 0;
  size_t n = At(0.4);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kMusicRate;
    // The pitch drops from 155 Hz to 45 Hz. Phase is accumulated rather than taken as f·t, so the
    // sweep stays continuous.
    double f = 45 + 110 * std::exp(-t * 30);
    ph += f / kMusicRate;
    double v = std::sin(2 * kPi * ph) * std::exp(-t * 7) * vol;
    b.add(At(t0) + i, std::tanh(v * 1.5), 0);
  }
}

void Snare(Bus& b, Rng& rng, double t0, double vol) {
  Svf f;
  size_t n = At(0.25);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kMusicRate;
    double noise = rng.next();
    double tone = std::sin(2 * kPi * 185 * t) * std::exp(-t * 25);
    // Noise under a 5000 Hz low-pass, decaying fast, plus a 185 Hz tone that dies out even faster.
    double v = (f.lp(noise, 5000, 0.8) * std::exp(-t * 16) + tone * 0.6) * vol;
    b.add(At(t0) + i, v, 0.1);
  }
}

void Hat(Bus& b, Rng& rng, double t0, double vol, double decay, double pan) {
  Bus::Pan gain = Bus::gains(pan);
  double prev = 0;
  // Rendered for five decay times, by which point the envelope has fallen to e^-5, under 1%.
  size_t n = At(decay * 5);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kMusicRate;
    double noise = rng.next();
    double high = noise - prev;  // a first difference: only the top of the spectrum
    prev = noise;
    b.add(At(t0) + i, high * std::exp(-t / decay) * vol, gain);
  }
}

// Filtered noise that rises in pitch and level towards a section change.
void Riser(Bus& b, Rng& rng, double t0, double dur, double vol) {
  Bus::Pan gain = Bus::gains(0);
  Svf f;
  size_t n = At(dur);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kMusicRate, k = t / dur;
    // k runs from 0 to 1, and level and cutoff both rise with k². Halfway through, the level is a
    // quarter and the cutoff 1700 Hz.
    double v = f.lp(rng.next(), 200 + 6000 * k * k, 0.3) * k * k * vol;
    // The assignment inside the condition refreshes the pan on every 64th sample, swaying it ±0.5
    // at sin(3t).
    b.add(At(t0) + i, v, i % 64 ? gain : (gain = Bus::gains(std::sin(t * 3) * 0.5)));
  }
}

void Crash(Bus& b, Rng& rng, double t0, double vol) {
  Bus::Pan left = Bus::gains(-0.4), right = Bus::gains(0.4);
  double prev = 0;
  size_t n = At(2.5);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kMusicRate;
    double noise = rng.next();
    double high = noise - prev * 0.5;
    prev = noise;
    // Switching sides every three samples spreads the crash across the stereo image.
    b.add(At(t0) + i, high * std::exp(-t * 1.8) * vol, ((i / 3) % 2) ? right : left);
  }
}

// ---- harmony and arrangement

struct Chord {
  int root;  // MIDI note of the bass root
  bool minor;
};
const Chord kProgA[4] = {{45, true}, {41, false}, {48, false}, {43, false}};  // Am F C G
const Chord kProgB[4] = {{50, true}, {45, true}, {40, true}, {41, false}};    // Dm Am Em F
const Chord kProgC[4] = {{41, false}, {43, false}, {45, true}, {45, true}};   // F G Am Am

// Semitones from the root up to the third.
int Third(const Chord& c) { return c.minor ? 3 : 4; }

// The lead's tune: scale steps of A minor per eighth, -100 a rest.
const int kTune[32] = {12, -100, 15, 17, -100, 15, 12, 10, 12, -100, 7, -100, 10, 12, -100, -100,
                       15, -100, 17, 19, -100, 17, 15, 12, 14, -100, 12, 10, 7, -100, -100, -100};

struct Section {
  double start, end;
  const Chord* prog;
  int layers;  // bits of the layer table below
  double bright;
};
enum : int {
  kPad = 1, kBells = 2, kKick = 4, kBass = 8, kArp = 16, kSnare = 32, kHats = 64, kLead = 128,
  kHalfKick = 256, kBreakbeat = 512, kDrone = 1024,
};

// Each section starts where the previous one ends, and the last runs to kMusicSeconds.
const Section kPlan[] = {
    {0.0, 39.0, kProgA, kPad | kBells | kDrone, 0.25},
    {39.0, 49.0, kProgA, kPad | kKick | kBass | kArp, 0.45},
    {49.0, 65.0, kProgA, kPad | kKick | kBass | kArp | kSnare | kHats, 0.6},
    {65.0, 91.0, kProgB, kPad | kBreakbeat | kBass | kSnare | kHats | kLead, 0.7},
    {91.0, 108.5, kProgC, kPad | kBells | kHalfKick | kDrone, 0.2},
    {108.5, 130.0, kProgC, kPad | kKick | kArp | kDrone, 0.4},
    {130.0, 168.5, kProgA, kPad | kKick | kBass | kArp | kSnare | kHats | kLead, 0.85},
    {168.5, kMusicSeconds, kProgC, kPad | kBells | kHalfKick, 0.3},
};

void Arrange(Bus& dry, Bus& wet, Rng& rng) {
  for (const Section& s : kPlan) {
    // Section lengths are whole beats, and rounding absorbs float error; 39 s to 49 s gives 20
    // beats.
    int beats = int(std::llround((s.end - s.start) / kBeat));
    for (int beat = 0; beat < beats; ++beat) {
      double t = s.start + beat * kBeat;
      // The mix gain is zero from the end of the fade on.
      if (t >= kFadeEnd) break;
      // Four beats to a bar and one chord per bar, cycling through the section's four chords.
      const Chord& ch = s.prog[(beat / 4) % 4];
      int bar_beat = beat % 4;
      // A slow swell at the very start of the show.
      double swell = s.start == 0 ? std::min(1.0, t / 10.0) : 1.0;
      if ((s.layers & kPad) && bar_beat == 0) {
        double dur = std::min(4 * kBeat, s.end - t);
        // Root, third and fifth, an octave above the bass root (+19 is an octave plus a fifth).
        int notes[3] = {ch.root + 12, ch.root + 12 + Third(ch), ch.root + 19};
        for (int k = 0; k < 3; ++k) Pad(wet, t, dur, notes[k], 0.09 * swell, s.bright, -0.5 + 0.5 * k);
      }
      if ((s.layers & kDrone) && beat % 16 == 0)
        Pad(wet, t, std::min(8.0, s.end - t), 33, 0.10 * swell, 0.1, 0);
      // Bells enter after 6 s on every second beat; the one on the third beat of a bar comes an
      // eighth late.
      if ((s.layers & kBells) && t >= 6.0 && (beat % 2 == 0)) {
        const int steps[4] = {0, 7, Third(ch) + 12, 12};
        Bell(wet, t + (beat % 4 == 2 ? 0.25 : 0), ch.root + 24 + steps[(beat / 2) % 4], 0.09, (beat % 4) ? 0.6 : -0.6);
      }
      // True over the section's last four beats, for the snare roll below.
      bool last_bar = t >= s.end - 4 * kBeat;
      // The build before the last climax keeps its kick low, so the climax arrives as a jump.
      if (s.layers & kKick) Kick(dry, t, s.start == 108.5 ? 0.5 : 0.9);
      // The half-time kick stops at 206 s, before the fade.
      if ((s.layers & kHalfKick) && bar_beat == 0 && t < 206) Kick(dry, t, 0.55);
      if (s.layers & kBreakbeat) {
        if (bar_beat == 0 || bar_beat == 2) Kick(dry, t, 0.9);
        // The extra kick lands three sixteenths after the bar's second beat.
        if (bar_beat == 1) Kick(dry, t + 0.375, 0.7);
      }
      if ((s.layers & kSnare) && (bar_beat == 1 || bar_beat == 3)) Snare(dry, rng, t, 0.45);
      if (s.layers & kHats)
        for (int k = 0; k < 4; ++k) {
          // In breakbeat sections the third sixteenth of each beat is an open hat with a longer
          // decay.
          bool open = (s.layers & kBreakbeat) && k == 2;
          Hat(dry, rng, t + k * kBeat / 4, (k == 2 ? 0.22 : 0.12), open ? 0.08 : 0.02, 0.3);
        }
      if (s.layers & kBass)
        for (int k = 0; k < 2; ++k) {
          // Two eighths per beat, an octave below the root; in breakbeat sections the second
          // eighth of the last beat jumps up an octave.
          int note = ch.root - 12 + ((s.layers & kBreakbeat) && k == 1 && bar_beat == 3 ? 12 : 0);
          Bass(dry, t + kBeat / 2 * k, kBeat / 2 * 0.85, note,
               k == 1 ? 0.45 : 0.3, s.bright);
        }
      if (s.layers & kArp) {
        const int pattern[4] = {0, Third(ch), 7, 12};
        for (int k = 0; k < 4; ++k) {
          int note = ch.root + 24 + pattern[(k + beat) % 4];
          // In the section starting at 108.5 s the arp opens from 0.3 to full brightness as the
          // section goes on.
          double open = s.start == 108.5 ? (t - s.start) / (s.end - s.start) : 1.0;
          Pluck(wet, t + k * kBeat / 4, note, 0.10, s.bright * (0.3 + 0.7 * open), (k % 2) ? 0.5 : -0.5);
        }
      }
      if (s.layers & kLead)
        for (int k = 0; k < 2; ++k) {
          int step = kTune[(beat * 2 + k) % 32];
          if (step == -100) continue;
          static const int scale[] = {0, 2, 3, 5, 7, 8, 10};
          // Steps index the natural minor scale from note 57. Step 12 is one octave (12 / 7 = 1)
          // plus scale[5] = 8, giving note 77.
          int note = 57 + (step / 7) * 12 + scale[step % 7];
          Lead(wet, t + k * kBeat / 2, kBeat / 2 * 0.9, note, 0.11, 0.15);
        }
      // A rising snare roll over the last bar of every section with snares, except the final one.
      if (last_bar && (s.layers & kSnare) && s.end < kMusicSeconds)
        for (int k = 0; k < 4; ++k) Snare(dry, rng, t + k * kBeat / 4, 0.12 + 0.05 * k);
    }
    // Announce every change of part: a rising sweep into it and a crash on its first beat.
    if (s.end < kMusicSeconds) Riser(wet, rng, s.end - 4.0, 4.0, 0.18);
    if (s.start > 0) Crash(dry, rng, s.start, 0.25);
  }
}

// A small Schroeder reverb (four combs, two all-passes per channel) for the wet bus.
void Reverb(std::vector<float>& x, int offset) {
  // Delay lengths in samples. The offset lengthens all of them for the right channel so the two
  // channels decorrelate.
  const int combs[4] = {1557, 1617, 1491, 1422}, allpasses[2] = {225, 556};
  std::vector<float> out(x.size(), 0.0f);
  for (int d : combs) {
    d += offset;
    std::vector<float> buf(d, 0.0f);
    float lp = 0;
    for (size_t i = 0, j = 0; i < x.size(); ++i, j = (j + 1) % d) {
      float y = buf[j];
      // A one-pole low-pass in each comb's feedback damps the highs; the loop gain is 0.82.
      lp = y * 0.7f + lp * 0.3f;
      buf[j] = x[i] + lp * 0.82f;
      out[i] += y * 0.25f;
    }
  }
  for (int d : allpasses) {
    d += offset;
    std::vector<float> buf(d, 0.0f);
    for (size_t i = 0, j = 0; i < out.size(); ++i, j = (j + 1) % d) {
      float y = buf[j];
      buf[j] = out[i] + y * 0.5f;
      out[i] = y - out[i] * 0.5f;
    }
  }
  // x ends up holding only the reverberated signal; the caller mixes in the unreverberated part.
  x.swap(out);
}

// A ping-pong delay of three eighths.
void Echo(Bus& b) {
  // Three eighths is 0.75 s. Working forward in place, each sample adds the other channel's
  // earlier sample, which already holds its own echo. The repeats therefore keep crossing sides,
  // each 0.35 of the one before.
  size_t d = At(kBeat * 1.5);
  for (size_t i = d; i < b.l.size(); ++i) {
    float l = b.l[i - d], r = b.r[i - d];
    b.l[i] += r * 0.35f;
    b.r[i] += l * 0.35f;
  }
}

}  // namespace

const std::vector<double>& MusicSectionStarts() { return kSections; }

void SynthesiseMusic(std::vector<float>& left, std::vector<float>& right) {
  size_t n = At(kMusicSeconds);
  Bus dry(n), wet(n);
  Rng rng{0x9e3779b9u};
  Arrange(dry, wet, rng);
  Echo(wet);
  // The reverb works on a copy, so the echoed wet bus is still there for the mix.
  Bus verb = wet;
  Reverb(verb.l, 0);
  Reverb(verb.r, 23);
  left.assign(n, 0.0f);
  right.assign(n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kMusicRate;
    // A raised-cosine fade from 1 at 220 s to 0 at 224 s; at 222 s the gain is 0.5.
    double gain = t < kFadeStart ? 1.0 : t < kFadeEnd ? 0.5 + 0.5 * std::cos(kPi * (t - kFadeStart) / (kFadeEnd - kFadeStart)) : 0.0;
    double l = dry.l[i] + wet.l[i] * 0.8 + verb.l[i] * 0.5;
    double r = dry.r[i] + wet.r[i] * 0.8 + verb.r[i] * 0.5;
    // tanh soft-clips the sum, and the 0.92 factor keeps every sample below 0.92.
    left[i] = float(std::tanh(l * 0.9) * 0.92 * gain);
    right[i] = float(std::tanh(r * 0.9) * 0.92 * gain);
  }
}

void EncodeOgg(const std::vector<float>& left, const std::vector<float>& right, const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Two channels at variable bit rate, quality 0.25.
  if (vorbis_encode_init_vbr(&vi, 2, kMusicRate, 0.25f)) {
    std::fprintf(stderr, "the Vorbis encoder refuses its settings\n");
    std::exit(1);
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "nightwane");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x6e77);  // a fixed serial number keeps the file the same on every run

  ogg_packet header, comments, codebooks;
  // The three header packets are flushed onto pages of their own before any audio, as Vorbis in
  // Ogg requires.
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  auto write_page = [&] {
    std::fwrite(page.header, 1, page.header_len, out);
    std::fwrite(page.body, 1, page.body_len, out);
  };
  while (ogg_stream_flush(&os, &page)) write_page();

  const size_t block = 1024;
  bool eos = false;
  for (size_t pos = 0; !eos;) {
    // Frames go to the encoder 1024 at a time. Once none are left, a zero-length write marks the
    // end of input, and the loop runs on until the page flagged end-of-stream has been written.
    size_t count = std::min(block, left.size() - pos);
    if (count == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, int(count));
      std::copy(left.begin() + pos, left.begin() + pos + count, buffer[0]);
      std::copy(right.begin() + pos, right.begin() + pos + count, buffer[1]);
      vorbis_analysis_wrote(&vd, int(count));
      pos += count;
    }
    // Drains every ready block into packets and every full page into the file before the next
    // input.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) {
          write_page();
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // Cleared in the reverse order of initialisation.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // Buffered writes can fail only when flushed, so fclose's result is checked too.
  if (std::fclose(out)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}
