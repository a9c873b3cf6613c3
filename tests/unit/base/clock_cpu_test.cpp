#include <chrono>
#include <cstdio>
#include <thread>

#include "base_fixture.h"

namespace {

using ClockTest = BaseTest;
using CpuTest = BaseTest;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Windows takes the millisecond clock from winmm as it is; the Linux one counts from its own base.
#ifndef _WIN32
TEST_F(ClockTest, MillisecondsStartWithinTheFirstSecondAndCountRealTime) {
  InitTimeBase();
  uint32_t first = timeGetTime();
  EXPECT_LT(first, 1000u);
  SleepMs(200);
  uint32_t later = timeGetTime();
  // Sleeping never ends early; a loaded machine may wake us late.
  EXPECT_GE(later - first, 199u);
  EXPECT_LT(later - first, 1000u);
}

TEST_F(ClockTest, DifferencesSurviveTheWrap) {
  // Half an hour in the dialog or 49 days of uptime: only 32-bit differences are read.
  TimeBaseSec -= 4294967;  // puts the clock just below its wrap
  uint32_t a = timeGetTime();
  SleepMs(20);
  uint32_t b = timeGetTime();
  EXPECT_GE(static_cast<uint32_t>(b - a), 19u);
  EXPECT_LT(static_cast<uint32_t>(b - a), 1000u);
}
#endif

TEST_F(ClockTest, MillisecondClockCountsRealTime) {
  uint32_t a = timeGetTime();
  SleepMs(50);
  uint32_t b = timeGetTime();
  EXPECT_GE(static_cast<uint32_t>(b - a), 49u);
  EXPECT_LT(static_cast<uint32_t>(b - a), 1000u);
}

// Until CPU detection sets it on Windows, timer_rate is the microsecond rate of the Linux counter.
TEST_F(ClockTest, CounterRateStartsAtOneMillion) { EXPECT_EQ(timer_rate, 1000000u); }

#ifndef _WIN32
TEST_F(ClockTest, CounterCountsMicroseconds) {
  int64_t t0, t1;
  GetPITValue(t0);
  SleepMs(10);
  GetPITValue(t1);
  EXPECT_GE(t1 - t0, 10000);
  EXPECT_LT(t1 - t0, 1000000);
  EXPECT_EQ(timer_rate, 1000000u);
}
#endif

// One reading is the cycles over the span in microseconds, a real number: with a counter whose
// rate does not divide 10^6 the whole-number span drops a fraction of a microsecond and biases
// the clock. The expected figures are the exact quotients, rounded once.
TEST_F(CpuTest, ReadingIsCyclesOverTheRealSpan) {
  struct Case {
    uint64_t rate;
    int64_t span;  // counter ticks
    uint64_t cycles;
    double mhz;
    bool whole_span_is_off;
  } cases[] = {
      {10000000, 10003, 2000600, 2000.0, true},  // Windows' counter: 1000.3 microseconds
      {10000000, 10009, 2400123, 2397.9648316515136, true},
      {3579545, 10001, 5587301, 1999.7995558489151, true},
      {3579545, 10013, 5594567, 2000.0004326390692, true},
      {1000000, 10004, 20008000, 2000.0, false},  // Linux' microsecond counter: nothing to lose
  };
  const uint64_t saved = timer_rate;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " span " << c.span);
    timer_rate = c.rate;
    EXPECT_EQ(TSCReading(c.cycles, c.span), c.mhz);
    const double whole_span = static_cast<double>(static_cast<uint64_t>(c.span) * 1000000 / c.rate);
    const double from_whole_span = static_cast<double>(c.cycles) / whole_span;
    EXPECT_EQ(from_whole_span != c.mhz, c.whole_span_is_off) << from_whole_span;
  }
  timer_rate = saved;
}

TEST_F(CpuTest, RatingRules) {
  struct Case {
    uint32_t family;
    double mhz;
    int32_t rating;
  } cases[] = {
      {6, 1999.6, 2000}, {6, 733.0, 733}, {6, 1999.87, 2000}, {15, 2400.3, 2400},
      {4, 99.4, 100},    {4, 28.0, 30},   {4, 45.0, 50},     {4, 400.0, 300},   {4, 3.0, 16},
  };
  uint32_t saved = CPUFamily;
  for (const Case& c : cases) {
    CPUFamily = c.family;
    EXPECT_EQ(GetCPURating(c.mhz), c.rating) << c.family << " " << c.mhz;
  }
  CPUFamily = saved;
}

TEST_F(CpuTest, FrequencyFormat) {
  EXPECT_EQ(FormatFrequency(1999.87), "1,999.87");
  EXPECT_EQ(FormatFrequency(733.33), "733.33");
  EXPECT_EQ(FormatFrequency(0), "0.00");
  EXPECT_EQ(FormatFrequency(1234567.891), "1,234,567.89");
}

TEST_F(CpuTest, DetectionIdentifiesThisProcessorAndLogsThreeLines) {
  ASSERT_TRUE(CPUID());
  SysCPUDetect();
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 3u);
  char vendor[13] = {};
  std::memcpy(vendor, Vendor, 12);
  EXPECT_EQ(lines[0].rfind("[cpu] CPU Name: ", 0), 0u);
  EXPECT_NE(lines[0].find(" (" + std::to_string(CPUFamily) + ":" + std::to_string(CPUModel) + ":" +
                          std::to_string(CPUStepping) + ")"),
            std::string::npos);
  EXPECT_EQ(lines[1], std::string("[cpu] Manufacturer: ") + CPUManufacturer + " (" + vendor + ")");
  EXPECT_EQ(lines[2], "[cpu] Frequency: " + std::to_string(CPURating) + "MHz (" +
                          FormatFrequency(CPUFrequency) + "MHz)");
  EXPECT_GT(CPUFrequency, 100.0);  // a real clock was measured
  EXPECT_EQ(CPURDTSC, 1u);
  EXPECT_GT(GetBSFSpeed(38), 0.0);
}

}  // namespace
