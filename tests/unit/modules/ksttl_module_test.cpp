// The texture-loader module against image files the tests write themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "image_files.h"
#include "module_file.h"
#include "pxbitmap.h"

namespace {

// Members are initialised in declaration order, so module must stay first: every get below uses
// its handle; a missing export leaves its pointer null.
struct Ksttl {
  ModuleFile module{NW_RUN_DIR "/Modules/ksttl" NW_MODULE_SUFFIX};
  TxGetResultProc getResult = module.get<TxGetResultProc>("txGetResult");
  TxGetVersionProc getVersion = module.get<TxGetVersionProc>("txGetVersion");
  TxFreeProc free = module.get<TxFreeProc>("txFree");
  TxGetDepthProc getDepth = module.get<TxGetDepthProc>("txGetDepth");
  TxDupProc dup = module.get<TxDupProc>("txDup");
  Tx24to32Proc to32 = module.get<Tx24to32Proc>("tx24to32");
  Tx24to8Proc to8 = module.get<Tx24to8Proc>("tx24to8");
  TxIntensityProc intensity = module.get<TxIntensityProc>("txIntensity");
  TxSetByteOrderProc setByteOrder = module.get<TxSetByteOrderProc>("txSetByteOrder");
  TxSetVerboseProc setVerbose = module.get<TxSetVerboseProc>("txSetVerbose");
  TxSetQualityProc setQuality = module.get<TxSetQualityProc>("txSetQuality");
  TxHFlipProc hflip = module.get<TxHFlipProc>("txHFlip");
  TxBGR2RGBProc bgr2rgb = module.get<TxBGR2RGBProc>("txBGR2RGB");
  TxInitProc init = module.get<TxInitProc>("txInit");
  TxLoadProc load = module.get<TxLoadProc>("txLoad");
  TxSaveProc save = module.get<TxSaveProc>("txSave");
};

class KsttlModule : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ksttl is a fixture member, so the module is opened anew for each test and closed after it.
    ASSERT_NE(tx.module.handle, nullptr) << ModuleFile::LastError();
    for (void* p : {(void*)tx.getResult, (void*)tx.getVersion, (void*)tx.free, (void*)tx.getDepth, (void*)tx.dup,
                    (void*)tx.to32, (void*)tx.to8, (void*)tx.intensity, (void*)tx.setByteOrder, (void*)tx.setVerbose,
                    (void*)tx.setQuality, (void*)tx.hflip, (void*)tx.bgr2rgb, (void*)tx.init, (void*)tx.load,
                    (void*)tx.save})
      ASSERT_NE(p, nullptr);
    // Each test starts at quality 0, which never halves a side, and at byte order 1, red first,
    // which ExpectPixels requires.
    ASSERT_EQ(tx.init(nullptr), TX_OK);
    tx.setQuality(0);
    tx.setByteOrder(1);
    dir = MakeTestDir("ksttl");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    // Frees only bitmaps that passed through Keep; bitmaps taken another way are freed by the test
    // itself.
    for (PXBitmap b : owned) tx.free(b);
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  // Writes the bytes to a file and loads it; the bitmap is released after the test.
  PXBitmap LoadBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(Path(name), bytes);
    // The path is absolute, so loading does not depend on the current directory.
    return Keep(tx.load(Path(name).c_str()));
  }
  // The file comes back as nil, reported as not an image of a known format.
  void ExpectRefused(const std::string& name, const std::vector<uint8_t>& bytes) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadBytes(name, bytes), nullptr);
    // getResult reports the outcome of the last call, so it is read right after the load.
    EXPECT_EQ(tx.getResult(), TX_ERR_FORMAT);
  }
  // Null results are not stored, so TearDown never passes null to free, which answers
  // TX_ERR_ARGUMENT.
  PXBitmap Keep(PXBitmap b) {
    if (b) owned.push_back(b);
    return b;
  }

  Ksttl tx;
  std::string dir;
  std::vector<PXBitmap> owned;
};

// Rows as delivered, without their padding.
std::vector<uint8_t> Rows(PXBitmap b) {
  std::vector<uint8_t> out;
  // Bytes of real pixels per row: for a 3-wide grey bitmap at depth 8 this is 3, while its pitch
  // is 4, so one padding byte per row is dropped.
  size_t row = static_cast<size_t>(b->width) * (b->depth / 8);
  for (int y = 0; y < b->height; ++y) out.insert(out.end(), b->pixels + y * b->pitch, b->pixels + y * b->pitch + row);
  return out;
}

void ExpectPixels(PXBitmap b, const Image& img) {
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, img.w);
  EXPECT_EQ(b->height, img.h);
  ASSERT_EQ(b->depth, 32);
  // At 32 bits rows carry no padding: pitch is exactly width times 4.
  EXPECT_EQ(b->pitch, img.w * 4);
  EXPECT_EQ(b->size, img.w * img.h * 4);
  EXPECT_EQ(b->byteOrder, 1);
  std::vector<uint8_t> want = ExpectedRgba(img), got = Rows(b);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Locates a mismatch: with width 13, byte 45 is pixel 11, so it prints pixel 11,0 channel 1.
    int p = static_cast<int>(i / 4);
    ASSERT_EQ(got[i], want[i]) << "pixel " << p % img.w << "," << p / img.w << " channel " << i % 4;
  }
}

// channels is the channel count given to Pattern, and write turns that image into the bytes of one
// file format.
struct FileCase {
  const char* name;
  int w, h, channels;
  std::function<std::vector<uint8_t>(const Image&)> write;
  bool indexed;
};

// Formats and layouts whose decoding must give back each source pixel exactly, covering both row
// orders, run-length packing and palettes; each name records the layout its writer produces.
const FileCase kLossless[] = {
    {"tga_rgb_bottom_left.tga", 13, 7, 3, [](const Image& i) { return TgaFile(i, false, false); }, false},
    {"tga_rgb_top_left.tga", 13, 7, 3, [](const Image& i) { return TgaFile(i, false, true); }, false},
    {"tga_rgba_bottom_left.tga", 9, 6, 4, [](const Image& i) { return TgaFile(i, false, false); }, false},
    {"tga_grey_top_left.tga", 11, 5, 1, [](const Image& i) { return TgaFile(i, false, true); }, false},
    {"tga_rle_rgb_bottom_left.tga", 21, 9, 3, [](const Image& i) { return TgaFile(i, true, false); }, false},
    {"tga_rle_rgba_top_left.tga", 21, 9, 4, [](const Image& i) { return TgaFile(i, true, true); }, false},
    {"tga_rle_grey_bottom_left.tga", 17, 4, 1, [](const Image& i) { return TgaFile(i, true, false); }, false},
    {"tga_indexed_bottom_left.tga", 7, 5, 3, [](const Image& i) { return TgaIndexedFile(i, false, false); }, true},
    {"tga_rle_indexed_top_left.tga", 12, 4, 3, [](const Image& i) { return TgaIndexedFile(i, true, true); }, true},
    {"bmp_rgb_bottom_up.bmp", 5, 3, 3, [](const Image& i) { return BmpFile(i, false); }, false},
    {"bmp_rgb_top_down.bmp", 6, 4, 3, [](const Image& i) { return BmpFile(i, true); }, false},
    {"bmp_rgba_bottom_up.bmp", 7, 3, 4, [](const Image& i) { return BmpFile(i, false); }, false},
    {"bmp_indexed.bmp", 7, 5, 3, [](const Image& i) { return BmpIndexedFile(i); }, true},
    {"png_rgb.png", 19, 11, 3, [](const Image& i) { return PngFile(i); }, false},
    {"png_rgba.png", 10, 10, 4, [](const Image& i) { return PngFile(i); }, false},
    {"png_grey.png", 9, 3, 1, [](const Image& i) { return PngFile(i); }, false},
    {"png_grey_alpha.png", 8, 5, 2, [](const Image& i) { return PngFile(i); }, false},
};

TEST_F(KsttlModule, ReportsVersionThree) { EXPECT_EQ(tx.getVersion(), 3); }

TEST_F(KsttlModule, LosslessFilesArriveTopRowFirstPixelByPixel) {
  for (const FileCase& c : kLossless) {
    SCOPED_TRACE(c.name);
    Image img = Pattern(c.w, c.h, c.channels);
    ExpectPixels(LoadBytes(c.name, c.write(img)), img);
    EXPECT_EQ(tx.getResult(), TX_OK);
  }
}

TEST_F(KsttlModule, JpegArrivesCloseToItsSourceWithAlphaFromLuminance) {
  Image img = Blocks(64, 40, 3);
  // Quality 100 keeps the decoded colour within 8 of the source, the tolerance below.
  PXBitmap b = LoadBytes("blocks.jpg", JpegFile(img, 100));
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->width, 64);
  ASSERT_EQ(b->height, 40);
  ASSERT_EQ(b->depth, 32);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const uint8_t* got = b->pixels + y * b->pitch + x * 4;
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(got[c], img.at(x, y)[c], 8) << x << "," << y;
      // Alpha is compared exactly with the luminance of the delivered colour, not of the source,
      // since the decoded colour differs slightly.
      ASSERT_EQ(got[3], Luma(got[0], got[1], got[2])) << x << "," << y;
    }
}

TEST_F(KsttlModule, TruncatedFilesOfEachFormatGiveNil) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const FileCase& c : kLossless) files.emplace_back(c.name, c.write(Pattern(c.w, c.h, c.channels)));
  files.emplace_back("blocks.jpg", JpegFile(Blocks(64, 40, 3), 90));
  for (const auto& [name, bytes] : files) {
    // Each whole file must load first, so a later failure can come only from the cut.
    ASSERT_NE(LoadBytes(name, bytes), nullptr) << name;  // whole, it loads
    // Cuts at the first bytes, in the middle and just before the end; the last two catch a decoder
    // that does not check the final bytes.
    for (size_t cut : {size_t(1), size_t(10), size_t(17), bytes.size() / 2, bytes.size() - 2, bytes.size() - 1}) {
      SCOPED_TRACE(name + " cut at " + std::to_string(cut));
      // Every cut rewrites the same cut_ file, so each load sees only that cut's bytes.
      EXPECT_EQ(LoadBytes("cut_" + name, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)), nullptr);
      EXPECT_EQ(tx.getResult(), TX_ERR_FORMAT);
    }
  }
}

TEST_F(KsttlModule, MalformedAndForeignFilesGiveNil) {
  std::vector<uint8_t> png = PngFile(Pattern(8, 8, 3));
  std::vector<uint8_t> jpeg = JpegFile(Blocks(16, 16, 3), 90);
  std::vector<uint8_t> bmp = BmpFile(Pattern(4, 4, 3), false);
  std::vector<uint8_t> tga = TgaFile(Pattern(4, 4, 3), false, false);
  std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
  // Takes the vector by value, so each case changes a copy and the source files stay whole.
  auto with = [](std::vector<uint8_t> v, size_t at, uint8_t value) {
    v[at] = value;
    return v;
  };
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"empty", {}},
      {"text", text},
      {"png_bad_header_chunk", with(png, 12, 'X')},         // IHDR renamed: an unknown critical chunk
      {"png_zero_width", with(with(png, 16, 0), 19, 0)},
      {"png_huge_chunk", with(png, 33, 0x7F)},              // a chunk length past the end
      {"jpeg_only_markers", {0xFF, 0xD8, 0xFF, 0xD9}},
      {"jpeg_bad_segment_length", with(jpeg, 4, 0xFF)},
      {"bmp_rle", with(bmp, 30, 1)},
      {"bmp_bad_header_size", with(bmp, 14, 41)},
      {"bmp_zero_width", with(bmp, 18, 0)},
      {"tga_bad_type", with(tga, 2, 7)},
      {"tga_zero_height", with(tga, 14, 0)},
      {"tga_bad_depth", with(tga, 16, 12)},
      {"tga_claims_more_pixels", with(tga, 13, 0x40)},
  };
  for (const auto& [name, bytes] : cases) ExpectRefused(name, bytes);
}

// Where the first marker segment of that kind begins, walking the segments up to the scan; the
// file's size when there is none.
size_t JpegSegmentAt(const std::vector<uint8_t>& jpeg, uint8_t marker) {
  // Starts after the two start-of-image bytes. Each segment's 16-bit big-endian length counts
  // itself but not the marker, so the next marker is at pos + 2 + length: a segment at 2 with
  // length 16 leads to 20. The walk stops at a byte other than 0xFF, at fewer than 4 bytes left,
  // or at the scan.
  for (size_t pos = 2; pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF; pos += 2 + ((jpeg[pos + 2] << 8) | jpeg[pos + 3])) {
    if (jpeg[pos + 1] == marker) return pos;
    if (jpeg[pos + 1] == 0xDA) break;
  }
  return jpeg.size();
}

// Complete files whose framing is sound but that hold no pixels, or whose header gives values the
// format does not allow: the decoder would make up an image from them.
TEST_F(KsttlModule, MissingPixelDataAndHeadersInvalidForTheFormatGiveNil) {
  std::vector<uint8_t> jpeg = JpegFile(Blocks(16, 16, 3), 90);
  // Rows of 12 bytes: as grey at 8 bits, or as what the header claims at its width and depth.
  std::vector<uint8_t> grey = PngFile(Pattern(12, 5, 1));
  // Each pairing keeps rows of 12 bytes: grey-alpha at 4 bits and width 12 is 12 x 2 x 4 / 8, at 2
  // bits and width 24 is 24 x 2 x 2 / 8, RGB at 4 bits and width 8 is 8 x 3 x 4 / 8, RGBA at 1 bit
  // and width 24 is 24 x 4 / 8, so only the depth and colour type pairing is at fault.
  auto Ihdr = [](const std::vector<uint8_t>& png, uint8_t width, uint8_t depth, uint8_t colour) {
    return PngWithHeaderByte(PngWithHeaderByte(PngWithHeaderByte(png, 3, width), 8, depth), 9, colour);
  };
  std::vector<uint8_t> rgb = PngFile(Pattern(8, 5, 3));
  std::vector<uint8_t> bmp = BmpFile(Pattern(4, 4, 3), false);
  std::vector<uint8_t> tga = TgaFile(Pattern(4, 4, 3), false, false);
  std::vector<uint8_t> tgaGrey = TgaFile(Pattern(4, 4, 1), false, false);
  auto with = [](std::vector<uint8_t> v, size_t at, uint8_t value) {
    v[at] = value;
    return v;
  };
  const size_t scan = JpegSegmentAt(jpeg, 0xDA);
  // The scan's two length bytes must exist before its header is copied whole.
  ASSERT_LT(scan + 4, jpeg.size());
  std::vector<uint8_t> jpegWithoutScan(jpeg.begin(), jpeg.begin() + scan);
  jpegWithoutScan.insert(jpegWithoutScan.end(), {0xFF, 0xD9});
  // Keeps the scan header through its stated length and drops the coded data after it.
  std::vector<uint8_t> jpegEmptyScan(jpeg.begin(), jpeg.begin() + scan + 2 + ((jpeg[scan + 2] << 8) | jpeg[scan + 3]));
  jpegEmptyScan.insert(jpegEmptyScan.end(), {0xFF, 0xD9});
  const size_t sof = JpegSegmentAt(jpeg, 0xC0);
  ASSERT_LT(sof + 10, jpeg.size());
  const size_t dht = JpegSegmentAt(jpeg, 0xC4);
  // A table segment holds marker, length, and one class and id byte, then sixteen code counts at
  // dht + 5 to dht + 20; all must lie inside the file before they are overwritten.
  ASSERT_LT(dht + 21, jpeg.size());
  std::vector<uint8_t> jpegHuffmanOverflow = jpeg;  // 16 x 255 codes in the first table
  std::fill(jpegHuffmanOverflow.begin() + dht + 5, jpegHuffmanOverflow.begin() + dht + 21, 0xFF);
  std::vector<uint8_t> pngWithoutData = rgb;  // IHDR, then IEND in place of the data chunks
  const uint8_t iend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  // 33 bytes are the 8-byte signature plus the header chunk: 4 length, 4 type, 13 data and 4
  // checksum bytes.
  pngWithoutData.resize(33);
  pngWithoutData.insert(pngWithoutData.end(), std::begin(iend), std::end(iend));
  // 54 bytes are the 14-byte file header and the 40-byte info header, with no pixel rows after
  // them.
  std::vector<uint8_t> bmpWithoutPixels(bmp.begin(), bmp.begin() + 54);

  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"jpeg_without_scan", jpegWithoutScan},
      {"jpeg_empty_scan", jpegEmptyScan},
      {"jpeg_zero_height", with(with(jpeg, sof + 5, 0), sof + 6, 0)},
      {"jpeg_12_bit_samples", with(jpeg, sof + 4, 12)},
      {"jpeg_huffman_table_of_4080_codes", jpegHuffmanOverflow},
      {"jpeg_scan_names_an_undefined_huffman_table", with(jpeg, dht + 4, 0x02)},  // DC 2 for DC 0
      {"jpeg_frame_names_an_undefined_quantisation_table", with(jpeg, sof + 12, 2)},
      {"jpeg_frame_of_4096x4096_over_16x16_data", with(with(jpeg, sof + 5, 0x10), sof + 7, 0x10)},
      {"png_without_data", pngWithoutData},
      {"png_grey_alpha_depth_4", Ihdr(grey, 12, 4, 4)},
      {"png_grey_alpha_depth_2", Ihdr(grey, 24, 2, 4)},
      {"png_rgb_depth_4", Ihdr(grey, 8, 4, 2)},
      {"png_rgba_depth_1", Ihdr(grey, 24, 1, 6)},
      {"png_depth_3", PngWithHeaderByte(rgb, 8, 3)},
      {"png_colour_type_5", PngWithHeaderByte(rgb, 9, 5)},
      {"png_compression_1", PngWithHeaderByte(rgb, 10, 1)},
      {"png_interlace_2", PngWithHeaderByte(rgb, 12, 2)},
      {"bmp_without_pixels", bmpWithoutPixels},
      {"bmp_bit_fields_at_24_bits", with(bmp, 30, 3)},
      {"bmp_two_planes", with(bmp, 26, 2)},
      {"tga_without_pixels", std::vector<uint8_t>(tga.begin(), tga.begin() + 18)},
      {"tga_grey_at_24_bits", with(tga, 2, 3)},
      {"tga_true_colour_at_8_bits", with(tgaGrey, 2, 2)},
  };
  // Every case must fail as a format error, not as an open or argument error.
  for (const auto& [name, bytes] : cases) ExpectRefused(name, bytes);
}

TEST_F(KsttlModule, MissingFilesGiveNil) {
  EXPECT_EQ(tx.load(Path("absent.png").c_str()), nullptr);
  EXPECT_EQ(tx.getResult(), TX_ERR_OPEN);
  // A directory path counts as a file that cannot be opened, not as a bad format.
  EXPECT_EQ(tx.load(dir.c_str()), nullptr);
  EXPECT_EQ(tx.getResult(), TX_ERR_OPEN);
  EXPECT_EQ(tx.load(nullptr), nullptr);
  EXPECT_EQ(tx.getResult(), TX_ERR_ARGUMENT);
}

// Reference box filter: each output pixel averages the 2x2 (or 2x1, 1x2) block it covers,
// repeating the last row or column of an odd side.
std::vector<uint8_t> Halved(const std::vector<uint8_t>& rgba, int w, int h, bool hw, bool hh, int& nw, int& nh) {
  // An odd side rounds up: 257 becomes 129.
  nw = hw ? (w + 1) / 2 : w;
  nh = hh ? (h + 1) / 2 : h;
  std::vector<uint8_t> out;
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x)
      for (int c = 0; c < 4; ++c) {
        // On an odd side the last output column reads the last source column twice: for w = 257
        // and x = 128 both entries are 256.
        int xs[2] = {hw ? 2 * x : x, hw ? std::min(2 * x + 1, w - 1) : x};
        int ys[2] = {hh ? 2 * y : y, hh ? std::min(2 * y + 1, h - 1) : y};
        int sum = 0;
        for (int yy : ys)
          for (int xx : xs) sum += rgba[(static_cast<size_t>(yy) * w + xx) * 4 + c];
        // Adding 2 rounds to the nearest: a sum of 6 gives 2, a sum of 5 gives 1.
        out.push_back(static_cast<uint8_t>((sum + 2) / 4));
      }
  return out;
}

TEST_F(KsttlModule, QualityHalvesLargeSidesWithABoxFilter) {
  struct Case {
    int quality, w, h, channels;
  };
  const Case cases[] = {
      {1, 600, 100, 4}, {1, 257, 300, 3}, {1, 256, 256, 3}, {2, 301, 129, 4},
      {2, 128, 128, 3}, {2, 100, 200, 3}, {0, 600, 300, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.quality) + ": " + std::to_string(c.w) + "x" + std::to_string(c.h));
    ASSERT_EQ(tx.setQuality(c.quality), TX_OK);
    Image img = Pattern(c.w, c.h, c.channels);
    PXBitmap b = LoadBytes("q.png", PngFile(img));
    ASSERT_NE(b, nullptr);
    // Quality 1 halves sides over 256, quality 2 sides over 128, quality 0 none: 257x300 at
    // quality 1 becomes 129x150, 301x129 at quality 2 becomes 151x65, and 256x256 or 128x128 stay
    // as they are.
    int limit = c.quality == 1 ? 256 : c.quality == 2 ? 128 : 1 << 30;
    int nw, nh;
    std::vector<uint8_t> want = Halved(ExpectedRgba(img), c.w, c.h, c.w > limit, c.h > limit, nw, nh);
    if (c.channels == 3)  // alpha follows the luminance of the filtered colour
      for (size_t i = 0; i < want.size(); i += 4) want[i + 3] = Luma(want[i], want[i + 1], want[i + 2]);
    ASSERT_EQ(b->width, nw);
    ASSERT_EQ(b->height, nh);
    EXPECT_EQ(Rows(b), want);
  }
  ASSERT_EQ(tx.setQuality(2), TX_OK);
  EXPECT_EQ(tx.setQuality(3), TX_ERR_ARGUMENT);
  EXPECT_EQ(tx.setQuality(-1), TX_ERR_ARGUMENT);
  PXBitmap b = LoadBytes("still_q2.png", PngFile(Pattern(300, 10, 3)));  // a bad value changes nothing
  ASSERT_NE(b, nullptr);
  // The refused values left quality at 2, so the 300 side over 128 halves to 150.
  EXPECT_EQ(b->width, 150);
}

TEST_F(KsttlModule, ByteOrderZeroDeliversBlueFirst) {
  Image img = Pattern(6, 3, 4);
  ASSERT_EQ(tx.setByteOrder(0), TX_OK);
  PXBitmap b = LoadBytes("order.png", PngFile(img));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->byteOrder, 0);
  std::vector<uint8_t> want = ExpectedRgba(img);
  // Blue first means the first and third bytes of each pixel trade places; alpha stays last.
  for (size_t i = 0; i < want.size(); i += 4) std::swap(want[i], want[i + 2]);
  EXPECT_EQ(Rows(b), want);
  EXPECT_EQ(tx.setByteOrder(2), TX_ERR_ARGUMENT);
}

TEST_F(KsttlModule, SaveWritesTgaPngAndJpegByExtension) {
  Image img = Pattern(23, 9, 4);
  PXBitmap b = LoadBytes("src.png", PngFile(img));
  ASSERT_NE(b, nullptr);
  // The extension is matched without regard to case, and an unknown one like .bin still writes a
  // file that loads back exactly.
  for (const char* name : {"out.tga", "out.TGA", "out.png", "out.bin"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(tx.save(Path(name).c_str(), b), TX_OK);
    ExpectPixels(Keep(tx.load(Path(name).c_str())), img);
  }
  // Byte 1 of a PNG signature is 'P', which shows .png chose the PNG writer.
  EXPECT_EQ(ReadBytes(Path("out.png"))[1], 'P');
  Image blocks = Blocks(32, 16, 3);
  PXBitmap jb = LoadBytes("blocks.png", PngFile(blocks));
  ASSERT_EQ(tx.save(Path("out.jpg").c_str(), jb), TX_OK);
  std::vector<uint8_t> jpeg = ReadBytes(Path("out.jpg"));
  ASSERT_GE(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  PXBitmap back = Keep(tx.load(Path("out.jpg").c_str()));
  ASSERT_NE(back, nullptr);
  // Only the first byte of each pixel is compared, within the JPEG tolerance of 8.
  for (int i = 0; i < 32 * 16 * 4; i += 4) ASSERT_NEAR(back->pixels[i], jb->pixels[i], 8);

  EXPECT_EQ(tx.save(Path("no/such/dir.tga").c_str(), b), TX_ERR_WRITE);
  EXPECT_EQ(tx.save(Path("nil.tga").c_str(), nullptr), TX_ERR_ARGUMENT);
  EXPECT_EQ(tx.save(nullptr, b), TX_ERR_ARGUMENT);
}

TEST_F(KsttlModule, SaveOfABlueFirstBitmapWritesItsColoursRight) {
  Image img = Pattern(5, 4, 3);
  // Byte order applies when loading, so this bitmap is blue first; saving must swap it back for
  // the reload in red-first order to match.
  tx.setByteOrder(0);
  PXBitmap b = LoadBytes("bgr.png", PngFile(img));
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(tx.save(Path("bgr.tga").c_str(), b), TX_OK);
  tx.setByteOrder(1);
  ExpectPixels(Keep(tx.load(Path("bgr.tga").c_str())), img);
}

TEST_F(KsttlModule, GreyConversionPadsRowsToFourBytes) {
  Image img = Pattern(3, 5, 3);
  PXBitmap b = LoadBytes("grey.png", PngFile(img));
  ASSERT_NE(b, nullptr);
  // Worked sizes: 3 grey bytes per row pad to a pitch of 4, and 5 rows give a size of 20.
  ASSERT_EQ(tx.to8(b), TX_OK);
  EXPECT_EQ(b->depth, 8);
  EXPECT_EQ(b->pitch, 4);
  EXPECT_EQ(b->size, 20);
  EXPECT_EQ(tx.getDepth(b), 8);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x) {
      const uint8_t* p = img.at(x, y);
      ASSERT_EQ(b->pixels[y * 4 + x], Luma(p[0], p[1], p[2]));
    }
  // A grey bitmap saves as one channel and comes back with alpha = grey.
  ASSERT_EQ(tx.save(Path("grey8.png").c_str(), b), TX_OK);
  PXBitmap back = Keep(tx.load(Path("grey8.png").c_str()));
  ASSERT_NE(back, nullptr);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c) ASSERT_EQ(back->pixels[y * back->pitch + x * 4 + c], b->pixels[y * 4 + x]);
  // And widens again to RGBA.
  ASSERT_EQ(tx.to32(b), TX_OK);
  EXPECT_EQ(b->depth, 32);
  // Back at 32 bits the rows need no padding: 3 pixels times 4 bytes give a pitch of 12.
  EXPECT_EQ(b->pitch, 12);
  EXPECT_EQ(Rows(b), Rows(back));
}

TEST_F(KsttlModule, FlipSwapIntensityAndDupWorkInPlaceOrOnACopy) {
  Image img = Pattern(7, 3, 4);
  PXBitmap b = LoadBytes("ops.png", PngFile(img));
  ASSERT_NE(b, nullptr);
  PXBitmap copy = Keep(tx.dup(b));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->pixels, b->pixels);
  EXPECT_EQ(Rows(copy), Rows(b));

  ASSERT_EQ(tx.hflip(b), TX_OK);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      for (int c = 0; c < 4; ++c) ASSERT_EQ(b->pixels[y * 28 + x * 4 + c], copy->pixels[y * 28 + (6 - x) * 4 + c]);
  ASSERT_EQ(tx.hflip(b), TX_OK);
  EXPECT_EQ(Rows(b), Rows(copy));

  ASSERT_EQ(tx.bgr2rgb(b), TX_OK);
  EXPECT_EQ(b->byteOrder, 0);
  EXPECT_EQ(b->pixels[0], copy->pixels[2]);
  EXPECT_EQ(b->pixels[2], copy->pixels[0]);
  ASSERT_EQ(tx.intensity(b), TX_OK);  // blue first: the weights follow the channels
  for (int i = 0; i < 7 * 3 * 4; i += 4)
    ASSERT_EQ(b->pixels[i + 3], Luma(copy->pixels[i], copy->pixels[i + 1], copy->pixels[i + 2]));
  ASSERT_EQ(tx.bgr2rgb(b), TX_OK);
  EXPECT_EQ(b->byteOrder, 1);

  EXPECT_EQ(tx.free(nullptr), TX_ERR_ARGUMENT);
  EXPECT_EQ(tx.dup(nullptr), nullptr);
  EXPECT_EQ(tx.getDepth(nullptr), 0);
  EXPECT_EQ(tx.hflip(nullptr), TX_ERR_ARGUMENT);
  EXPECT_EQ(tx.to8(nullptr), TX_ERR_ARGUMENT);
  // A copy of the record only: it shares b's pixels, and only its depth is set to 12, which to32
  // refuses.
  PXBitmapRec odd = *b;
  odd.depth = 12;
  EXPECT_EQ(tx.to32(&odd), TX_ERR_ARGUMENT);
}

}  // namespace
