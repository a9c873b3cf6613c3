// The shared units' Win32 calls: the counter's rate, the system's number format, LoadLibrary,
// the C library the allocator takes its blocks from.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "fake_platform.h"
#include "kstdl.h"
#include "kstmem.h"
#include "kstutils.h"

namespace {

TEST(Win32Clock, CpuDetectionSetsTheCounterRateToThePerformanceFrequency) {
  FakeWmReset();
  SysCPUDetect();
  LARGE_INTEGER rate;
  ASSERT_TRUE(QueryPerformanceFrequency(&rate));
  EXPECT_EQ(timer_rate, static_cast<uint64_t>(rate.QuadPart));
  int64_t t0, t1;
  GetPITValue(t0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  GetPITValue(t1);
  double seconds = static_cast<double>(t1 - t0) / static_cast<double>(timer_rate);
  EXPECT_GE(seconds, 0.049);
  EXPECT_LT(seconds, 1.0);
}

std::string LocaleChar(LCTYPE what) {
  char buf[8] = {};
  return GetLocaleInfoA(LOCALE_USER_DEFAULT, what, buf, sizeof buf) > 1 ? std::string(1, buf[0]) : "";
}

TEST(Win32NumberFormat, FrequencyUsesTheUsersSeparators) {
  std::string decimal = LocaleChar(LOCALE_SDECIMAL), thousands = LocaleChar(LOCALE_STHOUSAND);
  ASSERT_FALSE(decimal.empty());
  ASSERT_FALSE(thousands.empty());
  EXPECT_EQ(FormatFrequency(1234567.891), "1" + thousands + "234" + thousands + "567" + decimal + "89");
  EXPECT_EQ(FormatFrequency(733.33), "733" + decimal + "33");
}

TEST(Win32Loader, ModuleBesideTheProgramAndMissingEntryPoints) {
  const std::string module = std::string(NW_RUN_DIR) + "/Modules/ksttl.dll";
  DLLib lib = dlOpen(module.c_str());
  ASSERT_NE(lib, nullptr);
  EXPECT_NE(dlGetProc(lib, "txLoad"), nullptr);
  EXPECT_EQ(dlGetProc(lib, "txNoSuchEntry"), nullptr);
  EXPECT_EQ(dlGetProc(lib, ""), nullptr);
  EXPECT_NE(dlClose(lib), 0);
  EXPECT_EQ(dlOpen((std::string(NW_RUN_DIR) + "/Modules/missing.dll").c_str()), nullptr);
  EXPECT_EQ(dlClose(nullptr), 0);
}

// The program imports no msvcrt40.dll of its own (mingw links msvcrt.dll): the allocator's first
// block loads it, and the C library's own size query there knows the block.
TEST(Win32Memory, BlocksComeFromMsvcrt40AndGoBackThere) {
  ASSERT_EQ(GetModuleHandleA("msvcrt40.dll"), nullptr);
  for (bool tracked : {false, true}) {
    SCOPED_TRACE(tracked);
    mem_debug = tracked;
    char* p = nullptr;
    mem_get(p, 1000, "texture");
    ASSERT_NE(p, nullptr);
    HMODULE crt = GetModuleHandleA("msvcrt40.dll");
    ASSERT_NE(crt, nullptr);
    auto msize = reinterpret_cast<size_t(__cdecl*)(void*)>(reinterpret_cast<void*>(GetProcAddress(crt, "_msize")));
    ASSERT_NE(msize, nullptr);
    std::memset(p, 0x5A, 1000);
    if (!tracked) EXPECT_EQ(msize(p), 1000u);  // a tracked block sits behind its header
    mem_free(p);
    EXPECT_EQ(p, nullptr);
  }
  mem_done();
  mem_debug = false;
}

}  // namespace
