/*
 * Finds the graphics card's name, memory size and memory kind by trying four probes in turn until
 * one succeeds. The probes read kernel text files, the card's memory-mapped registers or its PCI
 * configuration space. All paths come from vidmemPath, so a root directory set with
 * vidmemSetPathRoot redirects every file at once. The PCI and MTRR readers fill the two shared
 * lists. The PCI/MTRR probe then matches those lists against each other. Results go into the wm
 * variables wmCardName, wmMemoryType and wmMemorySize.
 */
#include "vidmem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dprintf.h"
#include "wm.h"

// Appended to by vidmemReadPciList through AppendPciBase and read by vidmemProbePciMtrr.
vidmemPciBaseList vidmemPciBases;
// Appended to by vidmemReadMtrrList and matched against vidmemPciBases by vidmemProbePciMtrr.
vidmemMtrrRegionList vidmemMtrrRegions;

// FindCard scans this table only up to the terminating row with deviceId 0.
const vidmemCard vidmemNvidiaCards[70] = {
    {0x0020, "nVidia Riva TnT"},
    {0x0028, "nVidia Riva TnT 2 Pro"},
    {0x002A, "nVidia Riva TnT 2"},
    {0x002B, "nVidia Riva TnT 2"},
    {0x00A0, "nVidia Riva TnT 2 Aladdin (Integrated)"},
    {0x002C, "nVidia Riva TnT 2 VANTA"},
    {0x002D, "nVidia Riva TnT 2 M64"},
    {0x002E, "nVidia Riva TnT 2 VANTA"},
    {0x002F, "nVidia Riva TnT 2 VANTA"},
    {0x0029, "nVidia Riva TnT 2 Ultra"},
    {0x0100, "nVidia Geforce 256 SDR"},
    {0x0101, "nVidia Geforce 256 DDR"},
    {0x0103, "nVidia Quadro"},
    {0x0110, "nVidia Geforce 2 MX/MX400"},
    {0x0111, "nVidia Geforce 2 MX 100/200"},
    {0x0112, "nVidia Geforce 2 GO"},
    {0x0113, "nVidia Quadro 2 MXR/EX/GO"},
    {0x01A0, "nVidia Geforce 2 MX integrated"},
    {0x0150, "nVidia Geforce 2 GTS/PRO"},
    {0x0151, "nVidia Geforce 2 Ti"},
    {0x0152, "nVidia Geforce 2 Ultra"},
    {0x0153, "nVidia Quadro 2 Pro"},
    {0x0170, "nVidia Geforce 4 MX460"},
    {0x0171, "nVidia Geforce 4 MX440"},
    {0x0172, "nVidia Geforce 4 MX420"},
    {0x0174, "nVidia Geforce 4 440 Go"},
    {0x0175, "nVidia Geforce 4 420 Go"},
    {0x0176, "nVidia Geforce 4 420 Go 32M"},
    {0x0177, "nVidia Geforce 4 460 Go"},
    {0x0178, "nVidia Quadro 4 500 XGL"},
    {0x0179, "nVidia Geforce 4 440 Go 64M"},
    {0x017A, "nVidia Quadro 4 200/400 NVS"},
    {0x017B, "nVidia Quadro 4 550 XGL"},
    {0x017C, "nVidia Quadro 4 GoGL"},
    {0x017D, "nVidia Geforce 410 Go"},
    {0x0180, "nVidia Geforce 4 MX440 8X"},
    {0x0181, "nVidia Geforce 4 MX440 8X"},
    {0x0182, "nVidia Geforce 4 MX440SE 8X"},
    {0x0183, "nVidia Geforce 4 MX420 8X"},
    {0x0186, "NV18"},
    {0x0187, "NV18"},
    {0x0188, "nVidia Quadro 4 580 XGL"},
    {0x018A, "nVidia Quadro 4 280 NVS"},
    {0x018B, "nVidia Quadro 4 380 XGL"},
    {0x01F0, "nVidia Geforce 4 MX integrated"},
    {0x0200, "nVidia Geforce 3"},
    {0x0201, "nVidia Geforce 3 Titanium 200"},
    {0x0202, "nVidia Geforce 3 Titanium 500"},
    {0x0203, "nVidia Quadro DCC"},
    {0x0250, "nVidia Geforce 4 Ti 4600"},
    {0x0251, "nVidia Geforce 4 Ti 4400"},
    {0x0253, "nVidia Geforce 4 Ti 4200"},
    {0x0258, "nVidia Quadro 4 900 XGL"},
    {0x0259, "nVidia Quadro 4 750 XGL"},
    {0x025A, "nVidia Quadro 4 600 XGL"},
    {0x025B, "nVidia Quadro 4 700 XGL"},
    {0x0280, "nVidia Geforce 4 Ti 4800"},
    {0x0281, "nVidia Geforce 4 Ti 4200 8X"},
    {0x0282, "nVidia Geforce 4 Ti 4800SE"},
    {0x0286, "nVidia Geforce 4 4000 GO"},
    {0x0288, "nVidia Quadro 4 980 XGL"},
    {0x0289, "nVidia Quadro 4 780 XGL"},
    {0x028C, "nVidia Quadro 4 700 GoGL"},
    {0x0300, "nVidia GeforceFX 5800 Ultra"},
    {0x0301, "nVidia GeforceFX 5800"},
    {0x0302, "nVidia GeforceFX"},
    {0x0308, "nVidia QuadroFX 2000"},
    {0x0309, "nVidia QuadroFX 1000"},
    {0x02A0, "nVidia Xbox GPU"},
    {0, nullptr},
};

const vidmemCard vidmemMatroxCards[5] = {
    {0x0521, "Matrox G200 AGP"},
    {0x2527, "Matrox G550"},
    {0x0525, "Matrox G400/G450"},
    {0x0527, "Matrox Parhelia"},
    {0, nullptr},
};

namespace {

constexpr uint32_t kNvidiaVendor = 0x10de;
constexpr uint32_t kMatroxVendor = 0x102b;
// Added to the card's first base address from the PCI device list, not to a fixed physical
// address.
constexpr uint32_t kNvidiaRegisterBlock = 0x100000;  // offset of the registers the probe reads
constexpr uint32_t kNvidiaRegisterLength = 4096;
// Matrox keeps its memory configuration in the OPTION register of the configuration space.
constexpr size_t kMatroxOptionOffset = 0x40;
// Only the four bytes at kMatroxOptionOffset are decoded. A file shorter than this still works if
// it holds at least 68 bytes.
constexpr size_t kMatroxConfigRead = 598;

// Indexed by vidmemFile, so the order here must match the enum's order.
const char* const kSystemPaths[vidmemFileCount] = {
    "/proc/dri/0/vm", "/proc/bus/pci/devices", "/proc/bus/pci/01/00.0", "/proc/pci",
    "/proc/mtrr",     "/dev/nvidia0",          "/dev/mem",
};
// Root-prefixed copies of kSystemPaths, used only while pathsSet is true.
std::string paths[vidmemFileCount];
bool pathsSet = false;

FILE* OpenText(vidmemFile file) { return fopen(vidmemPath(file), "r"); }

// One trailing line feed or carriage return goes.
void StripLineEnd(char* line) {
  size_t n = strlen(line);
  // For a CRLF ending only the line feed is removed, so the carriage return stays.
  if (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[n - 1] = 0;
}

const char* SkipBlanks(const char* s) {
  while (*s == ' ' || *s == '\t') s++;
  return s;
}

bool StartsWith(const char* s, const char* prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

// Returns the first row whose deviceId matches. Returns nullptr when the terminator is reached
// first.
const vidmemCard* FindCard(const vidmemCard* table, uint32_t deviceId) {
  for (const vidmemCard* row = table; row->deviceId != 0; row++) {
    if (row->deviceId == deviceId) return row;
  }
  return nullptr;
}

struct PciDevice {
  uint32_t deviceId;
  uint32_t base0;
};

// The first device of that vendor in the kernel's device list decides.
bool FirstDeviceOfVendor(FILE* list, uint32_t vendor, PciDevice& device) {
  char line[1024];
  // Each line of the kernel list starts with the slot, then vendor and device packed as
  // vendor<<16|device, then the IRQ and the first base address, all in hex. For example, 10de0110
  // gives vendor 0x10de and device 0x0110. Lines that do not parse are skipped. A later card of
  // the same vendor is never considered.
  while (fgets(line, sizeof line, list)) {
    unsigned int slot, vendorDevice, irq, base0;
    if (sscanf(line, "%x %x %x %x", &slot, &vendorDevice, &irq, &base0) != 4) continue;
    if ((vendorDevice >> 16) != vendor) continue;
    device.deviceId = vendorDevice & 0xffff;
    device.base0 = base0;
    return true;
  }
  return false;
}

uint32_t ReadRegister32(const volatile uint8_t* regs, uint32_t offset) {
  const volatile uint8_t* p = regs + offset;
  // Aligned addresses are read with one 32-bit volatile load. Otherwise the four bytes are
  // assembled little-endian.
  if ((reinterpret_cast<uintptr_t>(p) & 3) == 0) return *reinterpret_cast<const volatile uint32_t*>(p);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int32_t NvidiaMemorySize(uint32_t deviceId, const volatile uint8_t* regs) {
  // Device IDs above 0xff take bits 20-27 of the word at 0x20C directly as megabytes.
  if (deviceId > 0xff) return static_cast<int32_t>((ReadRegister32(regs, 0x20C) >> 20) & 0xff);
  uint32_t w = ReadRegister32(regs, 0);
  // With bit 8 set, the 4-bit field at bit 12 gives the size. A field of 3 gives 2*3+2 = 8.
  if (w & 0x100) return static_cast<int32_t>(2 * ((w >> 12) & 0xf) + 2);
  static const int32_t kBySizeCode[4] = {32, 4, 8, 16};
  // Otherwise the low two bits index the table: code 0 gives 32, code 3 gives 16.
  return kBySizeCode[w & 3];
}

// The register block is only read, so the device is opened read-only.
int OpenRegisterDevice() {
  int fd = open(vidmemPath(vidmemFileNvidia), O_RDONLY);
  // /dev/mem is the fallback when the nVidia device file cannot be opened.
  if (fd < 0) fd = open(vidmemPath(vidmemFileMem), O_RDONLY);
  return fd;
}

int32_t MatroxMemorySize(uint32_t deviceId, uint32_t option) {
  // Of the table's IDs only 0x0521 takes this branch.
  if (deviceId <= 0x0521) return 8;
  // For example, option 0x00000C00 shifted right by 10 gives 3, masked with 0x17 stays 3, and the
  // result is 32.
  uint32_t code = (option >> 10) & 0x17;
  return code == 3 || code == 16 || code == 20 ? 32 : 16;
}

void AppendPciBase(uint32_t base) {
  // At most ten bases are kept. Further ones are dropped without notice.
  if (vidmemPciBases.count < 10) vidmemPciBases.base[vidmemPciBases.count++] = base;
}

void AppendMtrrRegion(uint32_t base, uint32_t size) {
  if (vidmemMtrrRegions.count < 10) {
    vidmemMtrrRegions.region[vidmemMtrrRegions.count++] = {base, size};
  }
}

// Only lines that match one of the two exact formats add a base. Other lines, such as I/O ranges,
// are ignored.
void ReadPciMemoryLine(const char* trimmed) {
  unsigned int base;
  if (StartsWith(trimmed, "Prefetchable") &&
      sscanf(trimmed, "Prefetchable 32 bit memory at 0x%x", &base) == 1) {
    AppendPciBase(base);
  } else if (StartsWith(trimmed, "Non-prefetchable") &&
             sscanf(trimmed, "Non-prefetchable 32 bit memory at 0x%x", &base) == 1) {
    AppendPciBase(base);
  }
}

}  // namespace

void vidmemSetPathRoot(const char* root) {
  // Passing nullptr empties the copies and makes vidmemPath return the system paths again.
  pathsSet = root != nullptr;
  for (int i = 0; i < vidmemFileCount; i++) {
    // The root is prefixed directly, so "/tmp/x" turns "/proc/pci" into "/tmp/x/proc/pci".
    paths[i] = root ? std::string(root) + kSystemPaths[i] : std::string();
  }
}

const char* vidmemPath(vidmemFile file) {
  // The returned pointer stays valid only until the next vidmemSetPathRoot call.
  return pathsSet ? paths[file].c_str() : kSystemPaths[file];
}

int32_t vidmemDetect() {
  using Probe = int32_t (*)();
  static const Probe kProbes[] = {vidmemProbeDri, vidmemProbeNvidia, vidmemProbeMatrox,
                                  vidmemProbePciMtrr};
  // The probes write the same wm variables. A probe that fails partway may already have set
  // wmCardName or wmMemoryType before a later probe runs.
  for (Probe probe : kProbes) {
    if (probe() == 0) return 0;
  }
  return 1;
}

int32_t vidmemProbeDri() {
  // The PCI list is read first, which also sets wmCardName from "/proc/pci" and appends to
  // vidmemPciBases.
  if (vidmemReadPciList() != 0) return 1;
  FILE* vm = OpenText(vidmemFileDriVm);
  if (!vm) return 1;
  dprintf("[mem] Checking DRI ...\n");
  char line[1024];
  while (fgets(line, sizeof line, vm)) {
    unsigned int slot, offset, size;
    char type[1024];
    // Only the size column of the first line whose type starts with "FB" is used. Bytes become
    // whole megabytes, so 0x4000000 gives 64.
    if (sscanf(line, "%x 0x%x 0x%x %1023s\n", &slot, &offset, &size, type) != 4) continue;
    if (!StartsWith(type, "FB")) continue;
    wmMemorySize = static_cast<int32_t>(size / 1048576);
    fclose(vm);
    return 0;
  }
  fclose(vm);
  return 1;
}

int32_t vidmemProbeNvidia() {
  FILE* list = OpenText(vidmemFilePciDevices);
  if (!list) return 1;
  dprintf("[mem] Checking nVidia cards ...\n");
  PciDevice card;
  const vidmemCard* row = nullptr;
  // row stays nullptr when no device of the vendor exists or its ID is not in the table. Both
  // cases fail the probe.
  if (FirstDeviceOfVendor(list, kNvidiaVendor, card)) row = FindCard(vidmemNvidiaCards, card.deviceId);
  if (!row) {
    fclose(list);
    return 1;
  }
  wmCardName = row->name;
  int fd = OpenRegisterDevice();
  if (fd < 0) {
    fclose(list);
    return 1;
  }
  // The returned pointer is already offset into the page, so register offsets such as 0x200 apply
  // to it directly.
  const volatile uint8_t* regs =
      vidmemMapPhysical(fd, card.base0 + kNvidiaRegisterBlock, kNvidiaRegisterLength);
  if (!regs) {
    close(fd);
    fclose(list);
    return 1;
  }
  wmMemoryType = (regs[0x200] & 1) ? "DDR-RAM" : "SDRAM";
  wmMemorySize = NvidiaMemorySize(card.deviceId, regs);
  vidmemUnmapPhysical(regs, kNvidiaRegisterLength);
  close(fd);
  fclose(list);
  return 0;
}

int32_t vidmemProbeMatrox() {
  FILE* list = OpenText(vidmemFilePciDevices);
  if (!list) return 1;
  dprintf("[mem] Checking Matrox cards ...\n");
  PciDevice card;
  const vidmemCard* row = nullptr;
  if (FirstDeviceOfVendor(list, kMatroxVendor, card)) row = FindCard(vidmemMatroxCards, card.deviceId);
  if (!row) {
    fclose(list);
    return 1;
  }
  wmCardName = row->name;
  // The configuration file is read in binary, unlike the text files.
  FILE* config = fopen(vidmemPath(vidmemFilePciConfig), "rb");
  if (!config) {
    fclose(list);
    return 1;
  }
  uint8_t buffer[kMatroxConfigRead];
  size_t got = fread(buffer, 1, sizeof buffer, config);
  fclose(config);
  if (got < kMatroxOptionOffset + 4) {  // no option word to decode
    fclose(list);
    return 1;
  }
  const uint8_t* o = buffer + kMatroxOptionOffset;
  uint32_t option = o[0] | (o[1] << 8) | (o[2] << 16) | (static_cast<uint32_t>(o[3]) << 24);
  // Only these two IDs set the memory kind. For the other cards wmMemoryType keeps its previous
  // value.
  if (card.deviceId == 0x0525 || card.deviceId == 0x2527) {
    wmMemoryType = (option & (1u << 14)) ? "SGRAM" : "SDRAM";
  }
  wmMemorySize = MatroxMemorySize(card.deviceId, option);
  fclose(list);
  return 0;
}

int32_t vidmemProbePciMtrr() {
  if (vidmemReadPciList() != 0 || vidmemReadMtrrList() != 0) return 1;
  // Both lists must hold at least one entry, otherwise the probe fails.
  if (vidmemPciBases.count == 0 || vidmemMtrrRegions.count == 0) return 1;
  dprintf("[mem] Checking PCI and MTRR lists ...\n");
  // The result is the largest of the current wmMemorySize and every MTRR size whose base equals a
  // PCI base. For example, with a PCI base 0xd8000000 and an MTRR region at 0xd8000000 of 64 MB,
  // the result is 64. With no match the probe still succeeds and the value is unchanged.
  uint32_t size = static_cast<uint32_t>(wmMemorySize);
  for (int32_t r = 0; r < vidmemMtrrRegions.count; r++) {
    const vidmemMtrrRegion& region = vidmemMtrrRegions.region[r];
    for (int32_t b = 0; b < vidmemPciBases.count; b++) {
      if (region.base == vidmemPciBases.base[b] && region.size > size) size = region.size;
    }
  }
  wmMemorySize = static_cast<int32_t>(size);
  return 0;
}

int32_t vidmemReadPciList() {
  FILE* f = OpenText(vidmemFileProcPci);
  if (!f) return 1;
  usleep(750);
  char line[512];
  bool collecting = false;
  // Once a VGA controller line has been seen, memory lines of every later device are collected
  // too, because collecting is never reset. Each VGA line overwrites wmCardName, so the last one
  // decides.
  while (fgets(line, sizeof line, f)) {
    StripLineEnd(line);
    if (!line[0]) continue;
    const char* trimmed = SkipBlanks(line);
    if (StartsWith(trimmed, "VGA compatible controller")) {
      collecting = true;
      // The description follows the label, its colon and a blank: column 31 of the raw line.
      wmCardName = strlen(line) > 31 ? line + 31 : "";
    } else if (collecting) {
      ReadPciMemoryLine(trimmed);
    }
  }
  fclose(f);
  return 0;
}

int32_t vidmemReadMtrrList() {
  FILE* f = OpenText(vidmemFileMtrr);
  if (!f) return 1;
  usleep(500);
  char line[512];
  while (fgets(line, sizeof line, f)) {
    StripLineEnd(line);
    int reg, baseMb, sizeMb;
    unsigned int base;
    // A line such as "reg01: base=0xd8000000 (3456MB), size=  64MB" yields base 0xd8000000 and
    // size 64. The bracketed megabyte figure is parsed but not used.
    if (sscanf(line, "reg%d: base=0x%x (%dMB), size= %dMB", &reg, &base, &baseMb, &sizeMb) == 4) {
      AppendMtrrRegion(base, static_cast<uint32_t>(sizeMb));
    }
  }
  fclose(f);
  return 0;
}

const volatile uint8_t* vidmemMapPhysical(int fd, uint32_t address, uint32_t length) {
  uint32_t page = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
  // mmap needs a page-aligned offset. The address is therefore rounded down, and the extra bytes
  // are covered by the mapping. With 4096-byte pages, 0xE1100010 maps from 0xE1100000 with 16
  // extra bytes.
  uint32_t inPage = address % page;
  void* start = mmap(nullptr, length + inPage, PROT_READ, MAP_SHARED, fd,
                     static_cast<off_t>(address - inPage));
  if (start == MAP_FAILED) return nullptr;
  return static_cast<const volatile uint8_t*>(start) + inPage;
}

void vidmemUnmapPhysical(const volatile uint8_t* p, uint32_t length) {
  uint32_t page = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
  uintptr_t at = reinterpret_cast<uintptr_t>(p);
  // mmap returns page-aligned memory, so the pointer's remainder modulo the page equals the inPage
  // used when mapping. This rebuilds the original start and length.
  uint32_t inPage = static_cast<uint32_t>(at % page);
  munmap(reinterpret_cast<void*>(at - inPage), length + inPage);
}

char* vidmemTrimLeft(char* s) {
  if (!s || !s[0]) return nullptr;
  if (s[0] != ' ' && s[0] != '\t') return s;
  // The copy comes from strdup. The caller can only tell whether to free the result by comparing
  // it with s.
  return strdup(SkipBlanks(s));
}

void vidmemReplaceChar(char* s, char find, char replacement) {
  // A null pointer is accepted and changes nothing.
  for (; s && *s; s++) {
    if (*s == find) *s = replacement;
  }
}
