// The texture-loader binding of the base services: load, version check, messages and log lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "args.h"
#include "fake_platform.h"
#include "image_files.h"
#include "kstlog.h"
#include "kstutils.h"
#include "module_file.h"

namespace {

// The built module; Install links it into each test's own Modules directory, so each test loads it
// from beside BaseDir.
const std::string kRealModule = NW_RUN_DIR "/Modules/ksttl.so";
// A null-terminated argv; SetArgs gets a count of 2, so only "prog" and "-v" are read.
const char* kVerboseArgs[] = {"prog", "-v", nullptr};

class TxBinding : public ::testing::Test {
 protected:
  // chdir must come before InitLog: DFile is a relative name, so the log is opened in the test's
  // directory, where LogLines reads it back.
  void SetUp() override {
    FakeWmReset();
    dir = MakeTestDir("txbind");
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(mkdir((dir + "/Modules").c_str(), 0755), 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    SetArgs(2, const_cast<char**>(kVerboseArgs));
    DFile = Text("debug.log");
    DVerb = false;
    InitLog();  // starts an empty log in the test's directory
    // The trailing slash matters: the loader's path is expected to be BaseDir followed by
    // "Modules/ksttl.so", as the log lines compare with ModulePath.
    BaseDir = Text(dir + "/");
    // TXLib starts null so each test begins with no module bound.
    TXLib = nullptr;
  }
  void TearDown() override {
    // SysTLDone runs even when a test never loaded the module;
    // ExitProcedureIsHarmlessWhenTheModuleWasNeverLoaded checks that this is allowed.
    SysTLDone();
    TXLib = nullptr;
    [[maybe_unused]] int rc = chdir("/");
  }
  std::string ModulePath() const { return dir + "/Modules/ksttl.so"; }
  // symlink fails when the link already exists, so Install may run only once per test.
  void Install(const std::string& module) { ASSERT_EQ(symlink(module.c_str(), ModulePath().c_str()), 0); }
  // Reads the whole log again on each call; a missing log gives an empty vector.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::ifstream in(dir + "/debug.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Matches whole lines exactly, so a changed spacing or suffix counts as not logged.
  bool Logged(const std::string& line) const {
    for (const std::string& l : LogLines())
      if (l == line) return true;
    return false;
  }

  std::string dir;
};

TEST_F(TxBinding, LoadsTheModuleBesideTheProgramAndBindsAllSixteenEntryPoints) {
  Install(kRealModule);
  EXPECT_EQ(TXInit(nullptr), 0);
  ASSERT_NE(TXLib, nullptr);
  std::vector<std::string> lines = LogLines();
  // Exactly two lines: the loader's own line, then the texture loader's success line with the same
  // path.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[dl] Load lib: " + ModulePath());
  EXPECT_EQ(lines[1], "[ksttl] load lib: " + ModulePath() + " -- ok.");
  for (void* p : {(void*)txGetResult, (void*)txGetVersion, (void*)txFree, (void*)txGetDepth, (void*)txDup,
                  (void*)tx24to32, (void*)tx24to8, (void*)txIntensity, (void*)txSetByteOrder, (void*)txSetVerbose,
                  (void*)txSetQuality, (void*)txHFlip, (void*)txBGR2RGB, (void*)_txinit, (void*)_txload,
                  (void*)_txsave})
    EXPECT_NE(p, nullptr);
  EXPECT_EQ(txGetVersion(), 3);
  EXPECT_EQ(TXRead(nullptr), 0);
  EXPECT_EQ(fakeWm.done_calls, 0);
}

TEST_F(TxBinding, LoadAndSaveGoThroughTheModule) {
  Install(kRealModule);
  SysTLInit();
  Image img = Pattern(6, 4, 3);
  WriteBytes(dir + "/img.tga", TgaFile(img, true, false));
  // The name is relative, so it resolves against the test directory that SetUp made current.
  PXBitmap b = TXLoad("img.tga");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 6);
  EXPECT_EQ(b->height, 4);
  // Saving as .png and loading again must give the same RGBA bytes that ExpectedRgba derives from
  // the source image.
  EXPECT_EQ(TXSave("copy.png", b), TX_OK);
  txFree(b);
  PXBitmap copy = TXLoad("copy.png");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(copy->pixels, copy->pixels + copy->size), ExpectedRgba(img));
  txFree(copy);
  EXPECT_EQ(TXLoad("absent.tga"), nullptr);
}

// A name of 254 characters reaches the module whole; a longer one would lose its end, so it is refused.
TEST_F(TxBinding, ImageNamesUpTo254CharactersReachTheModuleWhole) {
  Install(kRealModule);
  SysTLInit();
  std::string sub(200, 'd');
  ASSERT_EQ(mkdir((dir + "/" + sub).c_str(), 0755), 0);
  // Worked length: 200 characters of directory plus "/" is 201, plus ".tga" is 205, so 49 filler
  // characters give 254 and 50 give 255.
  std::string name254 = sub + "/" + std::string(254 - 201 - 4, 'n') + ".tga";
  std::string name255 = sub + "/" + std::string(255 - 201 - 4, 'n') + ".tga";
  ASSERT_EQ(name254.size(), 254u);
  ASSERT_EQ(name255.size(), 255u);
  std::vector<uint8_t> file = TgaFile(Pattern(2, 2, 3), false, true);
  WriteBytes(dir + "/" + name254, file);
  WriteBytes(dir + "/" + name255, file);
  PXBitmap b = TXLoad(name254);
  EXPECT_NE(b, nullptr);
  txFree(b);
  EXPECT_EQ(TXLoad(name255), nullptr);
  EXPECT_EQ(TXSave(name255, nullptr), TX_ERR_ARGUMENT);
}

TEST_F(TxBinding, ExitProcedureIsHarmlessWhenTheModuleWasNeverLoaded) {
  EXPECT_EQ(dlClose(nullptr), 0);
  SysTLDone();
  EXPECT_EQ(TXLoad("x.tga"), nullptr);
}

TEST_F(TxBinding, MissingModuleEndsTheProgramWithItsMessage) {
  // EXPECT_EXIT runs SysTLInit in a child process; its log lines are still written to the file, so
  // the parent reads them afterwards.
  EXPECT_EXIT(SysTLInit(), ::testing::ExitedWithCode(1),
              " Kestrel textura loader not found\\. Please reinstall this software\\.");
  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[dl] Load lib: " + ModulePath());
  EXPECT_EQ(lines[1], "[msg] Error:  Kestrel textura loader not found. Please reinstall this software.");
}

// A module path that does not fit a C string whole is not cut to some other file's name.
TEST_F(TxBinding, ModulePathTooLongForACStringCountsAsNotFound) {
  // The directory name alone is 240 characters, so dir plus it plus "/Modules/ksttl.so" passes 255
  // characters while the link itself is valid; only the length can make loading fail.
  std::string deep = dir + "/" + std::string(240, 'b');
  ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((deep + "/Modules").c_str(), 0755), 0);
  ASSERT_EQ(symlink(kRealModule.c_str(), (deep + "/Modules/ksttl.so").c_str()), 0);
  BaseDir = Text(deep + "/");
  EXPECT_EXIT(SysTLInit(), ::testing::ExitedWithCode(1), "Kestrel textura loader not found");
  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 1u);
  // Unlike the missing-module case, the first line is the error itself: no "[dl] Load lib" line
  // comes before it.
  EXPECT_EQ(lines[0], "[msg] Error:  Kestrel textura loader not found. Please reinstall this software.");
}

TEST_F(TxBinding, VersionTwoModuleEndsTheProgramAfterItsInit) {
  Install(NW_STALE_MODULE_V2);
  // The module's own "stale module: txInit" output comes before the mismatch message, so its init
  // runs before the version is compared.
  EXPECT_EXIT(SysTLInit(), ::testing::ExitedWithCode(1),
              "stale module: txInit\n.*!!! Kestrel Textura Loader version mismatch, detected version 0\\.2, but i "
              "need 0\\.3 !!!");
  EXPECT_TRUE(Logged("[ksttl] load lib: " + ModulePath() + " -- ok."));
  // The old module lacks txLoad but exports txInit, so a missing entry point is logged and loading
  // still reaches the version check.
  EXPECT_TRUE(Logged("[dl] unresolved symbol: txLoad"));
  EXPECT_FALSE(Logged("[dl] unresolved symbol: txInit"));
  EXPECT_TRUE(
      Logged("[msg] Error: !!! Kestrel Textura Loader version mismatch, detected version 0.2, but i need 0.3 !!!"));
}

TEST_F(TxBinding, ModuleWithoutAVersionCountsAsVersionZero) {
  Install(NW_STALE_MODULE_NOVERSION);
  EXPECT_EXIT(SysTLInit(), ::testing::ExitedWithCode(1), "detected version 0\\.0, but i need 0\\.3 !!!");
  // With txGetVersion unresolved, the version reads as 0.0 and fails the same check.
  EXPECT_TRUE(Logged("[dl] unresolved symbol: txGetVersion"));
}

}  // namespace
