/*
 * Identifies the x86 processor through CPUID and estimates its clock, leaving the results in
 * globals that SysCPUDetect writes to the log. GetCPU first checks that the ID flag in EFLAGS can
 * be toggled. It then reads the vendor string and the family, model and stepping, and maps them
 * through per-vendor name tables. The frequency comes from GetCPUFrequency: five
 * time-stamp-counter readings against GetPITValue when the processor reports RDTSC, otherwise five
 * timings of a fixed BSF loop whose cycle cost per family is known. GetCPURating snaps that figure
 * to a nominal rating. Without the inline assembly (other architectures), CPUID reports false and
 * the defaults below stay.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "kstlog.h"
#include "kstutils.h"

// Defaults that are logged unchanged when GetCPU returns early.
uint32_t CPUFamily = 5;
uint32_t CPUModel = 255;
uint32_t CPUStepping = 255;
const char* CPUVendor = "Unknown";
uint32_t CPURDTSC = 0;
const char* CPUName = "Unknown CPU, CPUID instruction not available";
const char* CPUManufacturer = nullptr;
double CPUFrequency = 0.0;
int32_t CPURating = 0;
// The 12-character vendor string from leaf 0 plus four zero bytes, so it also works as a C string.
char Vendor[16];
uint32_t _EAX;
uint32_t _EDX;
uint32_t Manufacturer;

namespace {

using ModelTable = const char* [16][16];

// Indexed in step with CPUManufacturers and ModelTables; GetCPU uses index 8 for no match.
const char* const CPUNames[8] = {"GenuineIntel", "UMC UMC UMC ", "AuthenticAMD", "CyrixInstead",
                                 "NexGenDriven", "CentaurHauls", "RiseRiseRise", "GenuineTMx86"};

const char* const CPUManufacturers[8] = {
    "Intel", "United Microelectronics Corporation", "Advanced Micro Devices", "Cyrix/VIA",
    "NexGen", "IDT/Centaur/VIA", "Rise", "Transmeta"};

// Model names by [family][model]; nil where no name is known.
const ModelTable Intel = {
    {}, {}, {}, {},
    {"i486DX-25/33", "i486DX-50", "i486SX", "i486DX2", "i486SL", "i486SX2", nullptr,
     "i486DX2/write-back", "i486DX4", "i486DX4/write-back"},
    {"Pentium P5 A-step", "Pentium P5", "Pentium P54C", "Pentium OverDrive P24T",
     "Pentium MMX P55C", nullptr, nullptr, "Pentium P54C (new)", "Pentium MMX P55C (new)"},
    {"PentiumPro A-step", "PentiumPro", nullptr, "Pentium II Klamath/Pentium II OverDrive", nullptr,
     "Celeron Covington/Pentium II Deschutes,Tonga/Pentium II Xeon",
     "Celeron A Mendocino/Pentium II Dixon", "Pentium III Katmai/Pentium III Xeon Tanner",
     "Celeron 2/Pentium III Coppermine,Geyserville", nullptr, "Pentium III Xeon Cascades",
     "Celeron 2/Pentium III Tualatin"},
    {}, {}, {}, {}, {}, {}, {}, {},
    {nullptr, "Pentium 4 Willamette", "Pentium 4 Northwood", "Pentium 4 Xeon Foster"},
};

const ModelTable UMC = {
    {}, {}, {}, {},
    {nullptr, "486DX U5D", "486SX U5S"},
};

const ModelTable AMD = {
    {}, {}, {}, {},
    {nullptr, nullptr, nullptr, "486DX2", nullptr, nullptr, nullptr, "486DX2/write-back",
     "486DX4/5x86", "486DX4/write-back", nullptr, nullptr, nullptr, nullptr, "5x86",
     "5x86/write-back"},
    {"K5 SSA5 (PR75,PR90,PR100)", "K5 5k86 (PR120,PR133)", "K5 5k86 (PR166)", "K5 5k86 (PR200)",
     nullptr, nullptr, "K6", "K6 Little Foot", "K6-2", "K6-III Chomper", nullptr, nullptr, nullptr,
     "K6-2+/K6-III+ Sharptooth"},
    {nullptr, "Athlon K7", "Athlon K75 Pluto,Orion", "Duron SF Spitfire", "Athlon TB Thunderbird",
     nullptr,
     "Athlon 4 PM Palomino/Athlon MP Multiprocessor/Athlon XP eXtreme Performance",
     "Duron MG Morgan"},
};

const ModelTable Cyrix = {
    {}, {}, {}, {},
    {nullptr, nullptr, nullptr, nullptr, "MediaGX", nullptr, nullptr, nullptr, nullptr, "5x86"},
    {"M1 test-sample", nullptr, "6x86 M1", nullptr, "GXm"},
    {"6x86MX M2/M-II", nullptr, nullptr, nullptr, nullptr, "Cyrix III Joshua (M2 core)",
     "Cyrix III Samuel (WinChip C5A core)", "C3 Samuel 2 (WinChip C5B core)"},
};

const ModelTable NexGen = {
    {}, {}, {}, {}, {},
    {"Nx586/Nx586FPU"},
};

const ModelTable Centaurus = {
    {}, {}, {}, {}, {},
    {nullptr, nullptr, nullptr, nullptr, "WinChip C6", nullptr, "Samuel", nullptr,
     "WinChip 2 C6+,W2,W2A,W2B", "WinChip 3 W3"},
};

const ModelTable Rise = {
    {}, {}, {}, {}, {},
    {"mP6 iDragon 6401,6441 Kirin", "mP6 iDragon 6510 Lynx", nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, "mP6 iDragon II", "mP6 iDragon II (new)"},
};

const ModelTable Transmeta = {
    {}, {}, {}, {}, {},
    {nullptr, nullptr, nullptr, nullptr, "Crusoe TM3x00,TM5x00"},
};

const ModelTable* const ModelTables[8] = {&Intel, &UMC,       &AMD,  &Cyrix,
                                          &NexGen, &Centaurus, &Rise, &Transmeta};

const int32_t bsf_cycles[4] = {115, 47, 43, 38};  // families 3 to 6
// Bus clocks in MHz that GetCPURating tries for family 5 and up.
const float clock_multiplier[4] = {33.333f, 37.5f, 41.5f, 50.0f};
// Descending order matters: GetCPURating walks down only while the next entry is closer.
const int32_t known_ratings[22] = {300, 266, 250, 240, 233, 225, 200, 180, 166, 150, 133,
                                   120, 100, 90,  75,  66,  50,  40,  33,  30,  25,  16};

// Persistent measurement state: later calls continue the three-reading window.
uint64_t Tries = 0;
// The three latest readings, newest first; GetTSCSpeed shifts them along before each new one.
double Freq[3] = {0.0, 0.0, 0.0};
double Total = 0.0;
int64_t Time0, Time1;
uint64_t Stamp0, Stamp1;
uint64_t Cycles;
double Ticks;
// Summed over GetCPUFrequency's five readings, then divided by 5.
double AvgSpeed = 0.0;

void Cpuid(uint32_t leaf, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
#if defined(__i386__) || defined(__x86_64__)
  // ECX is given 0 as the subleaf; on other architectures every register reads 0.
  asm volatile("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(leaf), "c"(0));
#else
  (void)leaf;
  a = b = c = d = 0;
#endif
}

// The timing runs are held at real-time priority in the Windows program, inside a critical section
// made for that one run.
struct [[maybe_unused]] TimingGuard {
#ifdef _WIN32
  CRITICAL_SECTION section;
  DWORD saved_class;
  // Real-time priority keeps other work from preempting the timed loops; the previous class is
  // saved so the destructor can put it back.
  TimingGuard() {
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    saved_class = GetPriorityClass(GetCurrentProcess());
    SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
  }
  // Undoes the constructor in reverse order. On non-Windows builds the guard is empty.
  ~TimingGuard() {
    SetPriorityClass(GetCurrentProcess(), saved_class);
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
  }
#endif
};

// 4000 passes of BSF on a value with only bit 31 set, counted down in a 16-bit register. The
// cycles per pass are what bsf_cycles holds, so the sequence must stay exactly this.
void BsfLoop() {
#if defined(__i386__) || defined(__x86_64__)
  // eax, ecx and edx are declared clobbered, so the compiler keeps nothing in them across the
  // loop.
  asm volatile(
      "movl $0x80000000, %%edx\n\t"
      "movw $4000, %%cx\n"
      "1:\n\t"
      "bsfl %%edx, %%eax\n\t"
      "decw %%cx\n\t"
      "jnz 1b"
      :
      :
      : "eax", "ecx", "edx", "cc");
#endif
}

// A separator goes before each group of three digits counted from the right: 1234567 gives
// "1,234,567".
std::string Grouped(uint64_t whole, char separator) {
  std::string digits = std::to_string(whole);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

}  // namespace

bool CPUID() {
#if defined(__x86_64__)
  uint64_t before, after;
  // Bit 21 of EFLAGS is the ID flag. If a flipped copy written back reads back flipped, the CPUID
  // instruction exists. The flags read first are then pushed back.
  asm volatile(
      "pushfq\n\t"
      "popq %0\n\t"
      "movq %0, %1\n\t"
      "xorq $0x200000, %1\n\t"
      "pushq %1\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "popq %1\n\t"
      "pushq %0\n\t"
      "popfq"
      : "=&r"(before), "=&r"(after)
      :
      : "cc");
  return ((before ^ after) & 0x200000) != 0;
#elif defined(__i386__)
  uint32_t before, after;
  asm volatile(
      "pushfl\n\t"
      "popl %0\n\t"
      "movl %0, %1\n\t"
      "xorl $0x200000, %1\n\t"
      "pushl %1\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "popl %1\n\t"
      "pushl %0\n\t"
      "popfl"
      : "=&r"(before), "=&r"(after)
      :
      : "cc");
  return ((before ^ after) & 0x200000) != 0;
#else
  return false;
#endif
}

uint64_t GetTSC() {
#if defined(__i386__) || defined(__x86_64__)
  uint32_t lo, hi;
  asm volatile("rdtsc" : "=a"(lo), "=d"(hi));
  // EDX:EAX joined into one 64-bit count.
  return (static_cast<uint64_t>(hi) << 32) | lo;
#else
  return 0;
#endif
}

double TSCReading(uint64_t cycles, int64_t span) {
  // A real division: a counter whose rate does not divide 10^6 (Windows' 10 MHz among them) keeps
  // the fraction of a microsecond that whole numbers would drop.
  Ticks = static_cast<double>(static_cast<uint64_t>(span) * 1000000) / static_cast<double>(timer_rate);
  // 20,000,000 cycles over 10,000 µs reads as 2000 MHz.
  return static_cast<double>(cycles) / Ticks;
}

// Loops until each of the three latest readings lies within 0.1/3 MHz of their mean, or until
// Tries, which is never reset, passes 20. It returns that mean.
double GetTSCSpeed() {
  for (;;) {
    ++Tries;
    Freq[2] = Freq[1];
    Freq[1] = Freq[0];
    {
      [[maybe_unused]] TimingGuard guard;
      GetPITValue(Time0);
      Time1 = Time0;
      // Each loop reads the TSC at every step. Stamp0 is therefore taken at the tick where the
      // 50-tick lead-in ends, and Stamp1 at the end of the 10000-tick span (10 ms at the default
      // rate).
      while (Time1 - Time0 < 50) {
        GetPITValue(Time1);
        Stamp0 = GetTSC();
      }
      // The span starts at the tick where Stamp0 was read, so ticks and cycles cover the same
      // interval.
      Time0 = Time1;
      while (Time1 - Time0 < 10000) {
        GetPITValue(Time1);
        Stamp1 = GetTSC();
      }
    }
    Cycles = Stamp1 - Stamp0;
    Freq[0] = TSCReading(Cycles, Time1 - Time0);
    Total = Freq[0] + Freq[1] + Freq[2];
    bool agree = true;
    // Freq starts at zero, so agreement needs at least three tries: after two, the zero slot
    // differs from the mean by the whole Total divided by three.
    for (double reading : Freq) agree = agree && std::fabs(3 * reading - Total) <= 0.1;
    if (Tries > 20 || agree) break;
  }
  return Total / 3;
}

double GetBSFSpeed(uint64_t cycles) {
  // The largest int32 is replaced by the first run; the fastest of the ten runs is kept.
  int64_t best = 2147483647;
  {
    [[maybe_unused]] TimingGuard guard;
    for (int i = 0; i < 10; ++i) {
      int64_t start, end;
      GetPITValue(start);
      BsfLoop();
      GetPITValue(end);
      if (end - start < best) best = end - start;
    }
  }
  // A run faster than the counter's resolution would divide by zero: count it as one tick.
  if (best < 1) best = 1;
  double microseconds = static_cast<double>(best) * 1000000.0 / static_cast<double>(timer_rate);
  // Cycles per pass times 4000 passes over microseconds gives MHz: 38 × 4000 = 152,000 cycles in
  // 1520 µs reads as 100 MHz.
  return static_cast<double>(cycles * 4000) / microseconds;
}

double GetCPUFrequency(uint8_t family) {
  for (int i = 0; i < 5; ++i) {
    // CPURDTSC comes from bit 4 of leaf 1's EDX and chooses the method.
    if (CPURDTSC == 1) {
      AvgSpeed += GetTSCSpeed();
    } else {
      // Families outside 3..6 are timed with the nearest family's figure.
      int index = family < 3 ? 0 : family > 6 ? 3 : family - 3;
      AvgSpeed += GetBSFSpeed(static_cast<uint64_t>(bsf_cycles[index]));
    }
  }
  return AvgSpeed / 5;
}

int32_t GetCPURating(double freq) {
  // For family 5 and up, d is the distance of freq/m from the nearest whole number, and the clock
  // with the smallest d wins; ties keep the earlier one. For 1999.87, 1999.87/50 = 39.9974 lies
  // 0.0026 from 40, closer than 33.333 gives, so the result is 40 × 50 = 2000.
  if (CPUFamily >= 5) {
    float best_d = 1.0f;
    float best_m = clock_multiplier[0];
    for (float m : clock_multiplier) {
      double q = freq / m;
      float d = static_cast<float>(q - std::floor(q));
      if (d > 1 - d) d = 1 - d;
      if (d < best_d) {
        best_d = d;
        best_m = m;
      }
    }
    return static_cast<int32_t>(std::nearbyint(std::nearbyint(freq / best_m) * best_m));
  }
  // Below family 5, the whole part goes to the nearest listed rating, ties to the higher: 98.6 →
  // 98 → 100.
  double t = std::trunc(freq);
  int i = 0;
  while (i + 1 < 22 && std::fabs(known_ratings[i + 1] - t) < std::fabs(known_ratings[i] - t)) ++i;
  return known_ratings[i];
}

bool GetCPU() {
  if (!CPUID()) return false;
  uint32_t a, b, c, d;
  Cpuid(0, a, b, c, d);
  // The vendor string lies in EBX, EDX and ECX, in that order.
  std::memcpy(Vendor + 0, &b, 4);
  std::memcpy(Vendor + 4, &d, 4);
  std::memcpy(Vendor + 8, &c, 4);
  std::memset(Vendor + 12, 0, 4);
  Cpuid(1, a, b, c, d);
  _EAX = a;
  _EDX = d;
  // Only the base nibbles are read, so family and model are each 0..15 and index the 16×16 tables
  // directly.
  CPUFamily = (a >> 8) & 15;
  CPUModel = (a >> 4) & 15;
  CPUStepping = a & 15;
  CPURDTSC = (d >> 4) & 1;

  // 8 remains when no vendor string matches, and the model lookup is then skipped.
  Manufacturer = 8;
  for (uint32_t i = 0; i < 8; ++i) {
    if (std::memcmp(Vendor, CPUNames[i], 12) == 0) {
      Manufacturer = i;
      break;
    }
  }
  if (Manufacturer < 8) CPUName = (*ModelTables[Manufacturer])[CPUFamily][CPUModel];
  // A nil table entry means the model has no known name.
  if (!CPUName) CPUName = "Unknown processor";

  // This must follow the leaf-1 read: CPURDTSC chooses the timing method and CPUFamily the BSF
  // figure.
  CPUFrequency = GetCPUFrequency(static_cast<uint8_t>(CPUFamily));
  CPURating = GetCPURating(CPUFrequency);
  CPUManufacturer = Manufacturer < 8 ? CPUManufacturers[Manufacturer] : "Unknown manufacturer";
  CPUVendor = Vendor;
  return true;
}

std::string FormatFrequency(double mhz) {
  char decimal = '.', thousands = ',';
#ifdef _WIN32
  char buf[8];
  // Only the first character of each separator is used; a return of 1 or less (failure or an empty
  // string) keeps the defaults.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf) > 1) decimal = buf[0];
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buf, sizeof buf) > 1) thousands = buf[0];
#endif
  // Rounding to hundredths first lets a carry reach the whole part: 12.999 becomes 1300 cents,
  // shown as "13.00".
  double rounded = std::nearbyint(std::fabs(mhz) * 100.0);
  uint64_t cents = static_cast<uint64_t>(rounded);
  char fraction[4];
  // Pads 5 cents to "05"; the buffer holds two digits and the terminator.
  std::snprintf(fraction, sizeof fraction, "%02u", static_cast<unsigned>(cents % 100));
  return std::string(mhz < 0 ? "-" : "") + Grouped(cents / 100, thousands) + decimal + fraction;
}

void SysCPUDetect() {
#ifdef _WIN32
  LARGE_INTEGER rate;
  QueryPerformanceFrequency(&rate);
  // On Windows, GetPITValue returns raw counter ticks, so the rate must be set before GetCPU does
  // any timing.
  timer_rate = static_cast<uint64_t>(rate.QuadPart);
#endif
  // The result is not checked: without CPUID the defaults are what gets logged.
  GetCPU();
  auto num = [](uint64_t v) { return std::to_string(v); };
  Log("[cpu] CPU Name: " + std::string(CPUName) + " (" + num(CPUFamily) + ":" + num(CPUModel) +
      ":" + num(CPUStepping) + ")");
  // CPUManufacturer stays nil when GetCPU returns early, so it is replaced by an empty string
  // here.
  Log("[cpu] Manufacturer: " + std::string(CPUManufacturer ? CPUManufacturer : "") + " (" +
      CPUVendor + ")");
  Log("[cpu] Frequency: " + std::to_string(CPURating) + "MHz (" + FormatFrequency(CPUFrequency) +
      "MHz)");
}
