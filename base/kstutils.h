#pragma once
// Start-up registry, fatal error path, clocks, CPU identification and the texture-loader binding.

#include <cstdint>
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

// ---- CPU identification
void SysCPUDetect();

// ---- texture-loader binding (module "Modules/ksttl.so")
extern DLLib TXLib;
void TXLoadLib();
int32_t TXInit(PXFunctions funcs);
int32_t TXRead(PXFunctions funcs);
PXBitmap TXLoad(std::string_view name);
int32_t TXSave(std::string_view name, PXBitmap bitmap);
void SysTLInit();
void SysTLDone();

void kstutils_unit_init();  // sets BaseDir, changes into it, registers its procedures
