// The generators make the same bytes on every run: a second run into a fresh directory matches
// the tree the build made, file for file. The time the generators took is printed, not judged:
// speed belongs to the benchmarks, and a loaded machine would make a bound here fail at random.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ContentDeterminism, SecondRunWritesTheSameBytes) {
  const std::string dir = MakeTestDir("content");
  ASSERT_FALSE(dir.empty());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(std::system((std::string(NW_MEDIA_GEN) + " " + dir).c_str()), 0);
  ASSERT_EQ(std::system((std::string(NW_SCENES_GEN) + " " + dir).c_str()), 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("content generators: %.1f s\n", seconds);

  int compared = 0;
  for (const char* sub : {"3DData", "Textures", "Music"})
    for (const auto& e : fs::directory_iterator(fs::path(dir) / sub)) {
      const fs::path built = fs::path(NW_RUN_DIR) / sub / e.path().filename();
      ASSERT_TRUE(fs::exists(built)) << built;
      EXPECT_TRUE(Bytes(e.path()) == Bytes(built)) << e.path().filename() << " differs between runs";
      ++compared;
    }
  EXPECT_EQ(compared, 12 + 32 + 1);
}

}  // namespace

namespace {

// The Windows resources are kept in the source tree (the cross build runs no host tools): they
// must be exactly what the generator draws now.
TEST(ContentDeterminism, KeptWindowsPicturesMatchTheirGenerator) {
  const std::string dir = MakeTestDir("winres");
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(std::system((std::string(NW_WINRES_GEN) + " " + dir).c_str()), 0);
  for (const char* f : {"logo.bmp", "program.ico"}) {
    const fs::path kept = fs::path(NW_SOURCE_DIR) / "content/win32" / f;
    ASSERT_TRUE(fs::exists(kept)) << kept;
    EXPECT_TRUE(Bytes(fs::path(dir) / f) == Bytes(kept)) << f << " is stale: rerun nw_winres_gen content/win32";
  }
  const std::string bmp = Bytes(fs::path(dir) / "logo.bmp");
  ASSERT_GE(bmp.size(), 30u);
  int32_t w, h;
  int16_t bits;
  std::memcpy(&w, bmp.data() + 18, 4);
  std::memcpy(&h, bmp.data() + 22, 4);
  std::memcpy(&bits, bmp.data() + 28, 2);
  EXPECT_EQ(w, 73);
  EXPECT_EQ(h, 91);
  EXPECT_EQ(bits, 24);
}

}  // namespace
