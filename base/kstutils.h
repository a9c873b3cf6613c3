#pragma once
// Start-up registry, fatal error path, clocks, CPU identification and the texture-loader binding.

#include <cstdint>
#include <string>
#include <string_view>

#include "pxbitmap.h"
#include "kstdl.h"
#include "text.h"

// ---- start-up registry
using TEIProc = void (*)();

struct TEIName {
  uint8_t len = 0;
  char chars[32] = {};
};

struct TEIEntry {
  int32_t free;
  TEIName name;
  TEIProc proc;
};

extern TEIEntry InitList[32];
extern TEIEntry ExitList[32];
extern bool InitSysInitialized;
extern bool ExitSysInitialized;

void RegisterInitProc(std::string_view name, TEIProc proc);
void RegisterExitProc(std::string_view name, TEIProc proc);
void RemoveInitProc(std::string_view name);
void RemoveExitProc(std::string_view name);
void SysInit();
[[noreturn]] void SysExit(int32_t code);

// ---- fatal error path: closes the window, logs, shows the box, SysExit(1)
[[noreturn]] void MsgBox(std::string_view text);

// ---- angles in radians
inline constexpr double kPi = 3.14159265358979323846;

// ---- directories
extern Text BaseDir;  // the program's directory with its trailing delimiter; "./" until set
#ifndef _WIN32
extern Text HomeDir;
#endif

// ---- clocks
extern uint64_t timer_rate;  // GetPITValue counts per second
#ifdef _WIN32
extern "C" __declspec(dllimport) unsigned long __stdcall timeGetTime();
#else
extern int32_t TimeBaseSec;
uint32_t timeGetTime();
void InitTimeBase();
#endif
int32_t GetPITValue(int64_t& value);

// ---- CPU identification (results go to the log only)
extern uint32_t CPUFamily;
extern uint32_t CPUModel;
extern uint32_t CPUStepping;
extern const char* CPUVendor;
extern uint32_t CPURDTSC;
extern const char* CPUName;
extern const char* CPUManufacturer;
extern double CPUFrequency;
extern int32_t CPURating;
extern char Vendor[16];
extern uint32_t _EAX;
extern uint32_t _EDX;
extern uint32_t Manufacturer;

bool CPUID();
uint64_t GetTSC();
double GetTSCSpeed();
// One reading of GetTSCSpeed in MHz: cycles of the time-stamp counter over a span of counter ticks
// at timer_rate, the span taken in microseconds as a real number.
double TSCReading(uint64_t cycles, int64_t span);
double GetBSFSpeed(uint64_t cycles);
double GetCPUFrequency(uint8_t family);
int32_t GetCPURating(double freq);
bool GetCPU();
void SysCPUDetect();
std::string FormatFrequency(double mhz);  // two decimals, thousands grouped: "1,999.87"

// ---- texture-loader binding (module "Modules/ksttl.so")
extern DLLib TXLib;
// The module's entry points, nil until bound; "txInit", "txLoad", "txSave" go to _txinit, _txload, _txsave.
extern TxGetResultProc txGetResult;
extern TxGetVersionProc txGetVersion;
extern TxFreeProc txFree;
extern TxGetDepthProc txGetDepth;
extern TxDupProc txDup;
extern Tx24to32Proc tx24to32;
extern Tx24to8Proc tx24to8;
extern TxIntensityProc txIntensity;
extern TxSetByteOrderProc txSetByteOrder;
extern TxSetVerboseProc txSetVerbose;
extern TxSetQualityProc txSetQuality;
extern TxHFlipProc txHFlip;
extern TxBGR2RGBProc txBGR2RGB;
extern TxInitProc _txinit;
extern TxLoadProc _txload;
extern TxSaveProc _txsave;
void TXLoadLib();
int32_t TXInit(PXFunctions funcs);
int32_t TXRead(PXFunctions funcs);
PXBitmap TXLoad(std::string_view name);
int32_t TXSave(std::string_view name, PXBitmap bitmap);
void SysTLInit();
void SysTLDone();

// The path of the program file as the system loaded it, whatever the working directory and
// however the program was started (by its bare name through PATH, through a link): the module
// file name on Windows, the executable's link in /proc/self on Linux.
std::string ProgramFile();
#ifndef _WIN32
// The target of `link`; argument 0 when the link cannot be read.
std::string ProgramFileFromLink(const char* link);
#endif
// BaseDir := the directory part of the path (empty without a delimiter, which leaves the working
// directory alone), then into it; a directory that cannot be entered ends the program at once.
void EnterProgramDir(std::string_view program_file);

void kstutils_unit_init();  // BaseDir from ProgramFile, changes into it, registers its procedures
