// The Vorbis module against the tracks of the shared table, encoded by the host build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "module_file.h"
#include "ogg_pages.h"
#include "oggfile.h"
#include "test_tracks.h"

namespace {

using VOpen = POggFile (*)(const char*);
using VClose = void (*)(POggFile);

std::string TrackFile(const char* name) { return std::string(NW_TEST_TRACKS_DIR "/") + name; }

// Each decoder behind the module's seam: libvorbisfile (Linux) and stb_vorbis (elsewhere), built here.
class VorbisModule : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_NE(module.handle, nullptr) << ModuleFile::LastError();
    open = module.get<VOpen>("v_open");
    close = module.get<VClose>("v_close");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(close, nullptr);
    dir = MakeTestDir("vorbis");
    ASSERT_FALSE(dir.empty());
  }
  std::string Path(const char* name) const { return dir + "/" + name; }
  // A copy of a track of the table, for the test to damage.
  std::string CopyOfTrack(const char* track, const std::string& name) const {
    std::string path = Path(name.c_str());
    WriteBytes(path, ReadBytes(TrackFile(track)));
    return path;
  }

  ModuleFile module{GetParam()};
  VOpen open = nullptr;
  VClose close = nullptr;
  std::string dir;
};

// Root-mean-square of one channel of a stereo track, and of the difference to a reference.
double Rms(const TOggFile& ogg, int channel, int64_t from, int64_t to) {
  double sum = 0;
  for (int64_t i = from; i < to; ++i) {
    double v = ogg.pcmData[2 * i + channel] / 32768.0;
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(to - from));
}

double ErrorRms(const TOggFile& ogg, int channel, const std::function<float(int64_t)>& ref, int64_t from,
                int64_t to) {
  double sum = 0;
  for (int64_t i = from; i < to; ++i) {
    double d = ogg.pcmData[2 * i + channel] / 32768.0 - ref(i);
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST_P(VorbisModule, StereoTrackDecodesWholeWithItsRateAndChannelsApart) {
  const TrackLink& track = FindTestTrack("stereo.ogg").links[0];
  const int rate = track.rate;
  const int64_t frames = track.frames;
  auto left = [&](int64_t i) { return track.sample(i, 0); };
  auto right = [&](int64_t i) { return track.sample(i, 1); };
  POggFile ogg = open(TrackFile("stereo.ogg").c_str());
  ASSERT_NE(ogg, nullptr);
  EXPECT_EQ(ogg->frames, frames);
  EXPECT_EQ(ogg->pcmSize, frames * 4);
  EXPECT_EQ(ogg->sampleRate, rate);
  EXPECT_EQ(ogg->channels, 2);
  EXPECT_EQ(ogg->bitsPerSample, 16);
  // Lossy, but each side carries its own tone at its own level.
  EXPECT_LT(ErrorRms(*ogg, 0, left, 2000, frames - 2000), 0.02);
  EXPECT_LT(ErrorRms(*ogg, 1, right, 2000, frames - 2000), 0.02);
  EXPECT_NEAR(Rms(*ogg, 0, 2000, frames - 2000), 0.5 / std::sqrt(2.0), 0.02);
  EXPECT_NEAR(Rms(*ogg, 1, 2000, frames - 2000), 0.25 / std::sqrt(2.0), 0.02);
  close(ogg);
}

// A track long enough to be decoded in pieces side by side: the joins fall at the middle, and a
// piece off by a single frame would shift its 3 kHz tone by 0.4 radians there.
TEST_P(VorbisModule, LongTrackDecodedInPiecesJoinsWithoutAGapOrOverlap) {
  const TrackLink& track = FindTestTrack("long.ogg").links[0];
  const int64_t frames = track.frames;
  auto left = [&](int64_t i) { return track.sample(i, 0); };
  auto right = [&](int64_t i) { return track.sample(i, 1); };
  POggFile ogg = open(TrackFile("long.ogg").c_str());
  ASSERT_NE(ogg, nullptr);
  EXPECT_EQ(ogg->frames, frames);
  EXPECT_EQ(ogg->pcmSize, frames * 4);
  for (int64_t join : {frames / 4, frames / 3, frames / 2, 2 * frames / 3, 3 * frames / 4}) {
    EXPECT_LT(ErrorRms(*ogg, 0, left, join - 3000, join + 3000), 0.02) << join;
    EXPECT_LT(ErrorRms(*ogg, 1, right, join - 3000, join + 3000), 0.02) << join;
  }
  EXPECT_LT(ErrorRms(*ogg, 0, left, 2000, frames - 2000), 0.02);
  close(ogg);
}

TEST_P(VorbisModule, MonoTrackIsDuplicatedToBothSides) {
  const TrackLink& track = FindTestTrack("mono.ogg").links[0];
  const int rate = track.rate;
  const int64_t frames = track.frames;
  auto tone = [&](int64_t i) { return track.sample(i, 0); };
  POggFile ogg = open(TrackFile("mono.ogg").c_str());
  ASSERT_NE(ogg, nullptr);
  EXPECT_EQ(ogg->frames, frames);
  EXPECT_EQ(ogg->pcmSize, frames * 4);
  EXPECT_EQ(ogg->sampleRate, rate);
  EXPECT_EQ(ogg->channels, 1);
  for (int64_t i = 0; i < frames; ++i) ASSERT_EQ(ogg->pcmData[2 * i], ogg->pcmData[2 * i + 1]) << i;
  EXPECT_LT(ErrorRms(*ogg, 0, tone, 2000, frames - 2000), 0.02);
  close(ogg);
}

// Six channels (front left, centre, front right, rear left, rear right, LFE) mixed to two sides.
TEST_P(VorbisModule, SurroundTrackIsMixedDownByChannelPlace) {
  const double amp = kSurroundLevel;
  struct Case {
    int channel;
    double left, right;  // expected level on each side, relative to the channel's
  };
  const double scale = 1 / (2 + 0.70710678);
  const Case cases[] = {
      {0, scale, 0}, {1, 0.70710678 * scale, 0.70710678 * scale}, {2, 0, scale}, {3, scale, 0}, {4, 0, scale},
      {5, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.channel);
    std::string name = "six" + std::to_string(k.channel) + ".ogg";
    const int64_t frames = FindTestTrack(name).frames();
    POggFile ogg = open(TrackFile(name.c_str()).c_str());
    ASSERT_NE(ogg, nullptr);
    EXPECT_EQ(ogg->channels, 6);
    EXPECT_EQ(ogg->frames, frames);
    double full = amp / std::sqrt(2.0);
    EXPECT_NEAR(Rms(*ogg, 0, 4000, frames - 4000), full * k.left, 0.02);
    EXPECT_NEAR(Rms(*ogg, 1, 4000, frames - 4000), full * k.right, 0.02);
    close(ogg);
  }
}

TEST_P(VorbisModule, ChainedLinksOfOneRateJoinAndOfTwoRatesAreRefused) {
  const TestTrack& chain = FindTestTrack("chain.ogg");
  ASSERT_EQ(chain.links.size(), 2u);
  ASSERT_EQ(chain.links[0].rate, chain.links[1].rate);
  POggFile ogg = open(TrackFile("chain.ogg").c_str());
  ASSERT_NE(ogg, nullptr);
  EXPECT_EQ(ogg->frames, chain.frames());
  EXPECT_EQ(ogg->sampleRate, chain.links[0].rate);
  close(ogg);

  const TestTrack& rates = FindTestTrack("rates.ogg");
  ASSERT_NE(rates.links[0].rate, rates.links[1].rate);
  EXPECT_EQ(open(TrackFile("rates.ogg").c_str()), nullptr);
}

TEST_P(VorbisModule, MissingJunkEmptyAndTruncatedFilesGiveNil) {
  std::vector<uint8_t> whole = ReadBytes(TrackFile("whole.ogg"));
  ASSERT_GT(whole.size(), 4000u);

  EXPECT_EQ(open(Path("absent.ogg").c_str()), nullptr);
  EXPECT_EQ(open(dir.c_str()), nullptr);  // a directory
  EXPECT_EQ(open(nullptr), nullptr);
  WriteBytes(Path("empty.ogg"), {});
  EXPECT_EQ(open(Path("empty.ogg").c_str()), nullptr);
  std::vector<uint8_t> junk(5000);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 7 + 3);
  WriteBytes(Path("junk.ogg"), junk);
  EXPECT_EQ(open(Path("junk.ogg").c_str()), nullptr);
  // An Ogg stream that is not Vorbis: the first page alone, with its packet made unreadable.
  std::vector<uint8_t> notVorbis(whole.begin(), whole.begin() + 58);
  notVorbis[29] = 'X';
  WriteBytes(Path("notvorbis.ogg"), notVorbis);
  EXPECT_EQ(open(Path("notvorbis.ogg").c_str()), nullptr);

  // Cut inside a page, and cut cleanly before the last page, which closes the stream.
  std::string bytes(whole.begin(), whole.end());
  size_t lastPage = bytes.rfind("OggS");
  ASSERT_NE(lastPage, std::string::npos);
  for (size_t cut : {size_t(20), size_t(100), whole.size() / 2, lastPage, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    WriteBytes(Path("cut.ogg"), std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
    EXPECT_EQ(open(Path("cut.ogg").c_str()), nullptr);
  }
  close(nullptr);  // harmless
}

// The player hands the rate to OpenAL unchecked and plays whatever frames come: a track it cannot
// play must be refused here. Headers with valid checksums, so only the values themselves are wrong.
TEST_P(VorbisModule, TracksThePlayerCannotPlayGiveNil) {
  const int64_t frames = FindTestTrack("tone.ogg").frames();
  struct Case {
    const char* name;
    int channels;
    uint32_t rate;
    bool plays;
  };
  const Case cases[] = {
      {"rate_all_ones", 2, 0xFFFFFFFFu, false}, {"rate_zero", 2, 0, false},
      {"rate_one", 2, 1, false},                {"rate_below_8000", 2, 7999, false},
      {"rate_above_192000", 2, 192001, false},  {"rate_int_max", 2, 0x7FFFFFFFu, false},
      {"no_channels", 0, 44100, false},         {"rate_8000", 2, 8000, true},
      {"rate_192000", 2, 192000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = CopyOfTrack("tone.ogg", std::string(c.name) + ".ogg");
    ASSERT_TRUE(RewriteIdentification(path, c.channels, c.rate));
    POggFile ogg = open(path.c_str());
    if (!c.plays) {
      EXPECT_EQ(ogg, nullptr);
      continue;
    }
    ASSERT_NE(ogg, nullptr);
    EXPECT_EQ(ogg->sampleRate, static_cast<int32_t>(c.rate));
    EXPECT_EQ(ogg->frames, frames);
    close(ogg);
  }
  // Headers and an end of stream, but not one sample frame.
  ASSERT_EQ(FindTestTrack("silent.ogg").frames(), 0);
  EXPECT_EQ(open(TrackFile("silent.ogg").c_str()), nullptr);
}

// A comment header that claims more comments than its packet holds: stb_vorbis would try to
// allocate the list and, when that fails, walk it all the same.
TEST_P(VorbisModule, CommentCountBeyondItsPacketGivesNil) {
  for (uint32_t count : {1u, 1000u, 0x20000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    const std::string path = CopyOfTrack("tone.ogg", "comments" + std::to_string(count) + ".ogg");
    ASSERT_TRUE(RewriteCommentCount(path, count));
    EXPECT_EQ(open(path.c_str()), nullptr);
  }
  // The count the writer left (none) is what the packet holds.
  const std::string plain = CopyOfTrack("tone.ogg", "plain.ogg");
  ASSERT_TRUE(RewriteCommentCount(plain, 0));
  POggFile ogg = open(plain.c_str());
  ASSERT_NE(ogg, nullptr);
  close(ogg);
}

// The damaged headers above are refused for their values only if their pages still check: the
// checksum written here is the one the Ogg library wrote on every page of the encoded tracks.
TEST(OggPages, ChecksumIsTheOneTheOggLibraryWrites) {
  for (const char* name : {"tone.ogg", "chain.ogg"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes = ReadBytes(TrackFile(name));
    int pages = 0;
    for (size_t at = 0; at + 27 <= bytes.size(); ++pages) {
      ASSERT_EQ(std::memcmp(&bytes[at], "OggS", 4), 0) << at;
      size_t length = 27 + bytes[at + 26];
      for (size_t k = at + 27; k < at + 27 + bytes[at + 26]; ++k) length += bytes[k];
      ASSERT_LE(at + length, bytes.size());
      uint32_t stored = bytes[at + 22] | bytes[at + 23] << 8 | bytes[at + 24] << 16 |
                        static_cast<uint32_t>(bytes[at + 25]) << 24;
      EXPECT_EQ(OggPageChecksum(&bytes[at], length), stored) << "page " << pages;
      at += length;
    }
    EXPECT_GE(pages, 3);  // the two header pages and sound
  }
}

#ifdef _WIN32
// The Windows module is the stb_vorbis one.
INSTANTIATE_TEST_SUITE_P(Decoders, VorbisModule, ::testing::Values(NW_RUN_DIR "/Modules/Vorbis.dll"),
                         [](const ::testing::TestParamInfo<const char*>&) { return std::string("stb_vorbis"); });
#else
INSTANTIATE_TEST_SUITE_P(Decoders, VorbisModule,
                         ::testing::Values(NW_RUN_DIR "/Modules/Vorbis.so", NW_VORBIS_STB_MODULE),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "vorbisfile" : "stb_vorbis");
                         });
#endif

}  // namespace
