/*
 * Runs the start-up and shut-down procedures that units register into two fixed 32-slot tables. It
 * also holds the fatal-error path, the millisecond and high-resolution clocks, and the move into
 * the program's directory. Registration prepares a table on first use and fills its first free
 * slot. SysInit and SysExit call the used slots in slot order, and SysExit then ends the process.
 * kstutils_unit_init must register its procedures before SysInit walks InitList, or they are never
 * called.
 */
#include "kstutils.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "args.h"
#include "kstlog.h"
#include "platform.h"
#include "wm.h"

// free is 1 for an empty slot and 0 for a used one; the entries mean nothing until MarkFree has
// run, which the two flags record.
TEIEntry InitList[32];
TEIEntry ExitList[32];
bool InitSysInitialized = false;
bool ExitSysInitialized = false;

Text BaseDir("./");
#ifndef _WIN32
Text HomeDir("/tmp");
#endif

namespace {

TEIName MakeName(std::string_view s) {
  TEIName n;
  // Names longer than 32 characters are cut to 32, so the length always fits the uint8_t.
  n.len = static_cast<uint8_t>(std::min<size_t>(s.size(), sizeof n.chars));
  if (n.len > 0) std::memcpy(n.chars, s.data(), n.len);
  return n;
}

std::string_view NameView(const TEIName& n) { return std::string_view(n.chars, n.len); }

void MarkFree(TEIEntry (&table)[32], bool& initialized) {
  if (initialized) return;
  for (TEIEntry& e : table) e = TEIEntry{1, TEIName{}, nullptr};
  initialized = true;
}

void Register(TEIEntry (&table)[32], bool& initialized, const TEIName& name, TEIProc proc) {
  MarkFree(table, initialized);
  int slot = 0;
  while (slot < 31 && table[slot].free != 1) ++slot;  // a full table replaces slot 31
  table[slot] = TEIEntry{0, name, proc};
}

void Remove(TEIEntry (&table)[32], const TEIName& name) {
  for (TEIEntry& e : table) {
    // Only the first slot whose name matches is marked free, whether or not it was in use.
    if (NameView(e.name) == NameView(name)) {
      e.free = 1;
      return;
    }
  }
}

bool SlotUsed(const TEIEntry (&table)[32], bool initialized, int slot) {
  // A table that was never prepared counts as having no used slots, so SysInit or SysExit on it
  // calls nothing.
  return initialized && table[slot].free == 0;
}

}  // namespace

void RegisterInitProc(std::string_view name, TEIProc proc) {
  TEIName n = MakeName(name);
  MarkFree(InitList, InitSysInitialized);
  Log(std::string("[init] register proc: ").append(NameView(n)));
  Register(InitList, InitSysInitialized, n, proc);
}

void RegisterExitProc(std::string_view name, TEIProc proc) {
  Register(ExitList, ExitSysInitialized, MakeName(name), proc);
}

void RemoveInitProc(std::string_view name) { Remove(InitList, MakeName(name)); }
void RemoveExitProc(std::string_view name) { Remove(ExitList, MakeName(name)); }

void SysInit() {
  Log("[init] initialize subsystems ...");
  // Index order equals registration order until a removal frees an earlier slot, which the next
  // registration then takes.
  for (int slot = 0; slot < 32; ++slot) {
    if (!SlotUsed(InitList, InitSysInitialized, slot)) continue;
    Log("[init] -------------------------");
    Log(std::string("[init] call : ").append(NameView(InitList[slot].name)));
    InitList[slot].proc();
  }
}

void SysExit(int32_t code) {
  Log("[exit] -------------------------");
  for (int slot = 0; slot < 32; ++slot) {
    if (!SlotUsed(ExitList, ExitSysInitialized, slot)) continue;
    Log(std::string("[exit] call : ").append(NameView(ExitList[slot].name)));
    ExitList[slot].proc();
  }
  // Only the low 8 bits reach the exit status: 257 exits with 1.
  std::exit(code & 0xFF);
}

void MsgBox(std::string_view text) {
  Text message(text);
  wmDone();
  Log(std::string("[msg] Error: ").append(message.view()));
  // The box shows all 255 characters, so its copy is not cut to 254 like other C strings.
  std::string shown = message.str();
  msgBoxShow(shown.c_str());
  // SysExit then runs the registered exit procedures before the process ends.
  SysExit(1);
}

// ---- clocks

uint64_t timer_rate = 1000000;

#ifndef _WIN32
// Seconds at InitTimeBase. Subtracting them keeps timeGetTime's count small, so the 32-bit
// millisecond value wraps only after about 49.7 days of running.
int32_t TimeBaseSec = 0;

void InitTimeBase() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  TimeBaseSec = static_cast<int32_t>(tv.tv_sec);
}

uint32_t timeGetTime() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  // 5 seconds after the base with tv_usec 250000 gives 5250 ms.
  int64_t ms = (static_cast<int64_t>(tv.tv_sec) - TimeBaseSec) * 1000 + tv.tv_usec / 1000;
  return static_cast<uint32_t>(ms);
}

int32_t GetPITValue(int64_t& value) {
  timeval tv;
  gettimeofday(&tv, nullptr);
  // Microseconds since the epoch, matching timer_rate's default of 1000000 counts per second.
  value = static_cast<int64_t>(tv.tv_sec) * static_cast<int64_t>(timer_rate) + tv.tv_usec;
  return 0;
}
#else
int32_t GetPITValue(int64_t& value) {
  LARGE_INTEGER v;
  QueryPerformanceCounter(&v);
  // Raw performance-counter ticks; SysCPUDetect sets timer_rate to the counter's frequency so the
  // two agree.
  value = v.QuadPart;
  return 0;
}
#endif

// ---- unit initialisation

#ifdef _WIN32
std::string ProgramFile() {
  std::string path(32768, '\0');  // room for the longest path Windows has
  const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (n == 0) return Arg(0);
  // n excludes the terminator, so the buffer is cut to exactly the path.
  path.resize(n);
  return path;
}
#else
std::string ProgramFileFromLink(const char* link) {
  std::error_code error;
  std::string path = std::filesystem::read_symlink(link, error).string();
  return error || path.empty() ? std::string(Arg(0)) : path;
}

std::string ProgramFile() { return ProgramFileFromLink("/proc/self/exe"); }
#endif

void EnterProgramDir(std::string_view program_file) {
#ifdef _WIN32
  size_t cut = program_file.find_last_of("\\/");
#else
  size_t cut = program_file.rfind('/');
#endif
  // The delimiter is kept: "/opt/app/run" gives "/opt/app/", and "run" alone gives an empty
  // BaseDir.
  BaseDir = Text(cut == std::string_view::npos ? std::string_view() : program_file.substr(0, cut + 1));
  // An empty directory name (a bare name from argument 0) leaves the working directory alone; it
  // would make SetCurrentDirectory fail and end the program.
#ifdef _WIN32
  if (!BaseDir.empty() && !SetCurrentDirectoryA(CStr(BaseDir))) std::_Exit(3);
#else
  if (!BaseDir.empty() && chdir(CStr(BaseDir)) != 0) std::_Exit(3);
#endif
}

void kstutils_unit_init() {
  // Relative names opened afterwards, such as "debug.log", resolve against the directory entered
  // here.
  EnterProgramDir(ProgramFile());
#ifndef _WIN32
  const char* home = std::getenv("HOME");
  // An unset HOME leaves HomeDir empty, not at its "/tmp" default.
  HomeDir = Text(home ? home : "");
  // timeGetTime counts from this base, so it must be set before the clock is read.
  InitTimeBase();
#endif
  // These run later, in this order, when SysInit walks the table; the texture loader is undone by
  // SysExit.
  RegisterInitProc("CPU detection ...", SysCPUDetect);
  RegisterInitProc("Initialize texture loader ...", SysTLInit);
  RegisterExitProc("Uninit texture loader ...", SysTLDone);
}
