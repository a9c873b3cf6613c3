// The generators make the same bytes on every run: a second run into a fresh directory matches
// the tree the build made, file for file, and it takes well under a minute.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ContentDeterminism, SecondRunWritesTheSameBytes) {
  char tmpl[] = "/tmp/nw-content-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(std::system((std::string(NW_MEDIA_GEN) + " " + dir).c_str()), 0);
  ASSERT_EQ(std::system((std::string(NW_SCENES_GEN) + " " + dir).c_str()), 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 60.0);

  int compared = 0;
  for (const char* sub : {"3DData", "Textures", "Music"})
    for (const auto& e : fs::directory_iterator(fs::path(dir) / sub)) {
      const fs::path built = fs::path(NW_RUN_DIR) / sub / e.path().filename();
      ASSERT_TRUE(fs::exists(built)) << built;
      EXPECT_TRUE(Bytes(e.path()) == Bytes(built)) << e.path().filename() << " differs between runs";
      ++compared;
    }
  EXPECT_EQ(compared, 12 + 32 + 1);
  fs::remove_all(dir);
}

}  // namespace
