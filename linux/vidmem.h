#pragma once
// The video-memory probe: finds the card's name, memory size and memory kind at start-up from the
// kernel's files under /proc and, for nVidia and Matrox cards, from the card's registers or its
// configuration space. Fills wmCardName, wmMemoryType and wmMemorySize (wm.h), which the setup
// dialog uses to propose a texture quality. Logs "[mem] " lines. One thread, at start-up.

#include <cstdint>

struct vidmemPciBaseList {
  uint32_t base[10];
  int32_t count;  // entries beyond ten are ignored
};

struct vidmemMtrrRegion {
  uint32_t base;
  uint32_t size;  // MB
};

struct vidmemMtrrRegionList {
  vidmemMtrrRegion region[10];
  int32_t count;
};

// Filled by the readers and never cleared: a second read appends.
extern vidmemPciBaseList vidmemPciBases;
extern vidmemMtrrRegionList vidmemMtrrRegions;

struct vidmemCard {
  uint32_t deviceId;  // 0 ends a table
  const char* name;
};
extern const vidmemCard vidmemNvidiaCards[70];  // vendor 0x10de
extern const vidmemCard vidmemMatroxCards[5];   // vendor 0x102b

// Every file the probe opens, by role, so that one root directory moves them all at once.
enum vidmemFile {
  vidmemFileDriVm,       // "/proc/dri/0/vm"
  vidmemFilePciDevices,  // "/proc/bus/pci/devices"
  vidmemFilePciConfig,   // "/proc/bus/pci/01/00.0"
  vidmemFileProcPci,     // "/proc/pci"
  vidmemFileMtrr,        // "/proc/mtrr"
  vidmemFileNvidia,      // "/dev/nvidia0"
  vidmemFileMem,         // "/dev/mem"
  vidmemFileCount
};
// Prefixes every path with root (a directory); nullptr goes back to the system's own files.
void vidmemSetPathRoot(const char* root);
const char* vidmemPath(vidmemFile file);

// Runs the DRI, nVidia, Matrox and PCI/MTRR probes in this order up to the first that succeeds.
// 0 when one did, 1 when none did.
int32_t vidmemDetect();
int32_t vidmemProbeDri();      // 0 success, 1 failure (likewise the other probes)
int32_t vidmemProbeNvidia();
int32_t vidmemProbeMatrox();
int32_t vidmemProbePciMtrr();
int32_t vidmemReadPciList();   // 0 read, 1 "/proc/pci" missing
int32_t vidmemReadMtrrList();  // 0 read, 1 "/proc/mtrr" missing

// Maps length bytes of physical memory at address through an open device file, read-only; returns
// the byte at address, or nullptr when the mapping cannot be made.
const volatile uint8_t* vidmemMapPhysical(int fd, uint32_t address, uint32_t length);
void vidmemUnmapPhysical(const volatile uint8_t* p, uint32_t length);

// Text helpers nothing calls. vidmemTrimLeft: nullptr for an empty text, the text itself when it
// does not begin with a blank, else a new (malloc'ed) copy without its leading blanks.
char* vidmemTrimLeft(char* s);
void vidmemReplaceChar(char* s, char find, char replacement);
