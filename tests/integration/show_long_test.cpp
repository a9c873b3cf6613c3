// The whole show, 224 seconds of it.

#include "show_harness.h"

namespace show {
namespace {

TEST_F(ShowTest, WholeShowPlaysToTheEndWithMusicAndEndsWithStatusZero) {
  // The numeric argument of Start is not explained here, so nothing below depends on its meaning
  // beyond the show finishing inside the run.
  Start(MakeTree("nw-show"), {"-v", "-d"}, 330000);
  AnswerDialog();
  const Window demo = WaitForDemoWindow(60000);
  ASSERT_NE(demo, 0u) << "no demo window";
  const Clock::time_point show = WaitForShow(demo);

  // Moments inside chosen parts and overlays, in milliseconds of the show.
  struct Shot {
    int at;
    const char* name;
  };
  // The moments must rise in order, because each shot sleeps until its own moment after the one
  // before has been taken.
  const Shot shots[] = {{20000, "logo"},      {48500, "title"},   {57000, "particles"},
                        {77500, "greetings"}, {175000, "credits"}, {219000, "end-logo"}};
  std::vector<Picture> pictures;
  for (const Shot& s : shots) {
    SleepUntil(show + std::chrono::milliseconds(s.at));
    ASSERT_TRUE(ChildRunning(child_)) << "the program ended before " << s.name;
    pictures.push_back(Capture(demo));
    SavePng(pictures.back(), s.name);
  }
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i].width, 640);
    EXPECT_EQ(pictures[i].height, 480);
    EXPECT_GT(LitShare(pictures[i]), 0.01) << shots[i].name << " is black";
    // Each picture is compared with every earlier one, so the six shots give 15 pairwise checks
    // that no two parts look alike.
    for (size_t j = 0; j < i; ++j) {
      EXPECT_GT(MeanDifference(pictures[i], pictures[j]), 2.0)
          << shots[i].name << " looks like " << shots[j].name;
    }
  }

  ChildResult r = WaitChild(child_);
  // The child has already been waited for here, so its pid is cleared.
  child_.pid = 0;
  const int seconds = SecondsSince(show);
  EXPECT_EQ(r.status, 0) << r.err;
  // The lower bound leaves a few seconds of slack below the show's length for timing error in
  // finding the show's start.
  EXPECT_GE(seconds, 221) << "the show ended early";
  EXPECT_LE(seconds, 240) << "the show ran on after its end";

  const std::string log = Log();
  EXPECT_EQ(LinesStartingWith(log, "[init] call : "), kInitSlots);
  EXPECT_EQ(LinesStartingWith(log, "[exit] call : "), kExitSlots);
  EXPECT_NE(log.find("[wm] Mode: 640x480"), std::string::npos);
  EXPECT_EQ(log.find("[msg] Error: "), std::string::npos);
  EXPECT_FALSE(fs::exists(tree_ + "/memdebug.txt")) << "the memory check found an error";

  // The music starts with the show and sounds through it; only its fade at the end may be quiet.
  Wav wav;
  ASSERT_TRUE(ReadWav(tree_ + "/music.wav", wav));
  // The samples are interleaved, so a frame is one sample per channel: 88200 stereo samples give
  // 44100 frames.
  const size_t frames = wav.samples.size() / wav.channels;
  size_t first = 0;
  while (first < frames && std::abs(wav.samples[first * wav.channels]) < 64) ++first;
  ASSERT_LT(first, frames) << "the WAV is silent";
  EXPECT_GE(double(frames - first) / wav.rate, 221.0) << "music stopped before the end of the show";
  // Each loudness window spans one second of frames.
  const size_t window = size_t(wav.rate);
  int silent = 0, windows = 0;
  // Only the 219 seconds after the music starts are measured, which keeps the final fade out, and
  // a short file stops the loop at its last whole window. At 44100 Hz exactly 219 windows fit.
  for (size_t at = first; at + window <= first + size_t(219) * wav.rate && at + window <= frames;
       at += window, ++windows) {
    double sum = 0;
    for (size_t k = at * wav.channels; k < (at + window) * wav.channels; ++k) {
      sum += double(wav.samples[k]) * wav.samples[k];
    }
    // The RMS is taken over every channel of the window, and a value below 100 counts that second
    // as silent.
    if (std::sqrt(sum / (window * wav.channels)) < 100) ++silent;
  }
  EXPECT_GE(windows, 218);
  EXPECT_LE(silent, 3) << "seconds of silence in the music";
}

}  // namespace
}  // namespace show
