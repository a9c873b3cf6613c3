// The front end's log writer: cut, drop before a file is named, append per call, export.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "dprintf.h"
#include "test_dir.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Dprintf : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string dir = MakeTestDir("dprintf");
    ASSERT_FALSE(dir.empty());
    path = dir + "/debug.log";
  }
  void TearDown() override { dprintfSetFile(nullptr); }
  std::string path;
};

TEST_F(Dprintf, LinesBeforeTheFileIsNamedAreLost) {
  dprintfSetFile(nullptr);
  dprintf("[ws] lost %d\n", 1);
  dprintfSetFile(path.c_str());
  dprintf("[ws] kept %d\n", 2);
  dprintf("[glx] %s", "two ");
  dprintf("%s\n", "calls");
  EXPECT_EQ(Slurp(path), "[ws] kept 2\n[glx] two calls\n");
}

TEST_F(Dprintf, LongLineIsCutAt2047Bytes) {
  dprintfSetFile(path.c_str());
  std::string big(3000, 'x');
  big[2046] = 'y';
  dprintf("%s", big.c_str());
  std::string got = Slurp(path);
  ASSERT_EQ(got.size(), 2047u);
  EXPECT_EQ(got.back(), 'y');
  dprintf("%s", std::string(2047, 'z').c_str());
  EXPECT_EQ(Slurp(path).size(), 2047u * 2);
}

TEST_F(Dprintf, EachLineGoesToTheEndOfWhatIsThereNow) {
  dprintfSetFile(path.c_str());
  dprintf("one\n");
  {  // another writer empties the file, then appends
    std::ofstream(path, std::ios::trunc) << "base\n";
  }
  dprintf("two\n");
  std::ofstream(path, std::ios::app) << "base again\n";
  dprintf("three\n");
  EXPECT_EQ(Slurp(path), "base\ntwo\nbase again\nthree\n");
}

TEST_F(Dprintf, ClearingTheNameStopsLoggingUntilSetAgain) {
  std::string name = path;
  dprintfSetFile(name.c_str());
  name.assign("elsewhere");  // the writer keeps its own copy
  dprintf("a\n");
  dprintfSetFile(nullptr);
  dprintf("b\n");
  dprintfSetFile(path.c_str());
  dprintf("c\n");
  EXPECT_EQ(Slurp(path), "a\nc\n");
}

TEST_F(Dprintf, FileThatCannotBeOpenedDropsTheLineOnly) {
  std::string missing = path + ".d/none/debug.log";
  dprintfSetFile(missing.c_str());
  dprintf("dropped\n");
  dprintfSetFile(path.c_str());
  dprintf("next\n");
  EXPECT_EQ(Slurp(path), "next\n");
}

// Linked with the program's export list: "dprintf" in the dynamic symbol table is ours, not the C
// library's, and the C library's own dprintf is still callable by its descriptor form.
TEST_F(Dprintf, ExportedUnderThePlainName) {
  void* found = dlsym(RTLD_DEFAULT, "dprintf");
  void (*ours)(const char*, ...) = &dprintf;
  EXPECT_EQ(found, reinterpret_cast<void*>(ours));
}

}  // namespace
