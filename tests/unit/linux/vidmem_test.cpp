// The video-memory probe against fixture trees standing in for /proc and /dev: kernel lists as
// text files, the nVidia register block and the Matrox configuration space as plain files.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dprintf.h"
#include "test_dir.h"
#include "vidmem.h"
#include "wm.h"

namespace {

// Reads a whole file as bytes; a missing file gives an empty string, which the tests read as
// nothing having been logged.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Creates each parent directory of path, starting after the leading slash. Errors from mkdir are
// ignored, so existing directories are fine, and the last component is never created.
void MakeParents(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    mkdir(path.substr(0, at).c_str(), 0755);
  }
}

constexpr uint32_t kNvBase = 0x00400000;  // first base address of the fake nVidia card
// The register words are placed 0x100000 past the card's first base. The probe is expected to map
// that window from the device file, so the words sit at file offset 0x00500000.
constexpr uint32_t kRegs = kNvBase + 0x100000;

class Vidmem : public ::testing::Test {
 protected:
  // Every path the probes open is redirected under a fresh test directory. The lists and the card
  // globals are reset because list reads append and the probes only overwrite what they find.
  void SetUp() override {
    root = MakeTestDir("vidmem");
    ASSERT_FALSE(root.empty());
    vidmemSetPathRoot(root.c_str());
    dprintfSetFile((root + "/debug.log").c_str());
    vidmemPciBases = {};
    vidmemMtrrRegions = {};
    wmCardName = "Unknown";
    wmMemoryType = "Unknown";
    wmMemorySize = 0;
  }
  void TearDown() override {
    vidmemSetPathRoot(nullptr);
    dprintfSetFile(nullptr);
  }
  void Put(const std::string& rel, const std::string& text) {
    std::string path = root + rel;
    MakeParents(path);
    // Truncating keeps a rewrite inside a case loop from leaving tail bytes of the previous case.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // Register or configuration bytes at an offset of a (sparse) plain file.
  void PutWord(const std::string& rel, uint32_t offset, uint32_t value) {
    std::string path = root + rel;
    MakeParents(path);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // The low byte is written first, giving a little-endian word whatever the host's byte order.
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    // pwrite at an offset past the end leaves a hole that reads as zero bytes.
    ASSERT_EQ(pwrite(fd, b, 4, offset), 4);
    close(fd);
  }
  void NvidiaRegisterFile(const std::string& rel, uint32_t word0, uint32_t word20c, uint8_t byte200) {
    PutWord(rel, kRegs, word0);
    PutWord(rel, kRegs + 0x20C, word20c);
    PutWord(rel, kRegs + 0x200, byte200);
    // The word at 4092 ends exactly at byte 4096 of the page that starts at kRegs, so the file
    // covers the whole page that is mapped.
    PutWord(rel, kRegs + 4092, 0);  // the whole mapped page exists
  }
  std::string DeviceLine(uint32_t vendor, uint32_t device, uint32_t base0) {
    char line[128];
    // One row of the kernel device list: vendor and device are joined into one eight-digit hex
    // field, and the first base address is the fourth tab-separated field.
    snprintf(line, sizeof line, "0100\t%04x%04x\t10\t%08x\t00000000\t0\n", vendor, device, base0);
    return line;
  }
  std::string Log() { return Slurp(root + "/debug.log"); }
  std::string root;
};

// The display controller on bus 1 sits between two other devices: its two memory lines and the USB
// controller's line follow it, while the host bridge's line comes before it.
const char* kPciWithVga =
    "PCI devices found:\n"
    "  Bus  0, device   0, function  0:\n"
    "    Host bridge: Intel Corp. 440BX/ZX (rev 3).\n"
    "      Prefetchable 32 bit memory at 0xd0000000 [0xd3ffffff].\n"
    "  Bus  1, device   0, function  0:\n"
    "    VGA compatible controller: Some Vendor Card 3D (rev 161).\n"
    "      IRQ 11.\n"
    "      Non-prefetchable 32 bit memory at 0xe0000000 [0xe0ffffff].\n"
    "      Prefetchable 32 bit memory at 0xd8000000 [0xdfffffff].\n"
    "  Bus  0, device   7, function  0:\n"
    "    USB Controller: Intel Corp.\n"
    "      Prefetchable 32 bit memory at 0xf0000000 [0xf00fffff].\n";

TEST_F(Vidmem, ProcPciNameAndMemoryLinesAfterTheDisplayController) {
  Put("/proc/pci", kPciWithVga);
  ASSERT_EQ(vidmemReadPciList(), 0);
  // Four blanks, the label, a colon and a blank make 31 columns; the rest is the name.
  EXPECT_EQ(wmCardName.str(), "Some Vendor Card 3D (rev 161).");
  // Collecting starts at the display controller and never stops; the host bridge's is not taken.
  ASSERT_EQ(vidmemPciBases.count, 3);
  EXPECT_EQ(vidmemPciBases.base[0], 0xe0000000u);
  EXPECT_EQ(vidmemPciBases.base[1], 0xd8000000u);
  EXPECT_EQ(vidmemPciBases.base[2], 0xf0000000u);
  // A second read appends to the same list.
  ASSERT_EQ(vidmemReadPciList(), 0);
  EXPECT_EQ(vidmemPciBases.count, 6);
}

TEST_F(Vidmem, ProcPciNameCases) {
  // A trailing '\r' is dropped, and the name starts at byte 31 of the raw line whatever the
  // indent. With two leading blanks, "Second card" starts at byte 29, giving "cond card"; the last
  // matching line wins, and a list without a match leaves the name alone.
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"    VGA compatible controller: ABC\r", "ABC"},
      {"VGA compatible controller: ABCDEFGHIJKLMN\n", "EFGHIJKLMN"},  // column 31 of the raw line
      {"    VGA compatible controller:\n", ""},
      {"  VGA compatible controller: First card\n  VGA compatible controller: Second card\n",
       "cond card"},
      {"    Display controller: none\n", "Unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The name is reset each round because a list without a matching line leaves it untouched.
    wmCardName = "Unknown";
    Put("/proc/pci", c.text);
    ASSERT_EQ(vidmemReadPciList(), 0);
    EXPECT_EQ(wmCardName.str(), c.name);
  }
}

TEST_F(Vidmem, ListsKeepTenEntries) {
  std::string pci = "    VGA compatible controller: X\n";
  std::string mtrr;
  // Twelve memory lines and twelve MTRR lines are written, but only the first ten of each are
  // kept. Entry 9 therefore holds the tenth line: base 0x10000000 × 10 = 0xa0000000 and size 8 ×
  // 10 = 80 MB.
  for (int i = 0; i < 12; i++) {
    char line[96];
    snprintf(line, sizeof line, "      Prefetchable 32 bit memory at 0x%08x [0].\n", 0x10000000u * (i + 1));
    pci += line;
    snprintf(line, sizeof line, "reg%02d: base=0x%08x (%4dMB), size=%5dMB: write-back, count=1\n",
             i, 0x10000000u * (i + 1), 256 * (i + 1), 8 * (i + 1));
    mtrr += line;
  }
  Put("/proc/pci", pci);
  Put("/proc/mtrr", mtrr);
  ASSERT_EQ(vidmemReadPciList(), 0);
  ASSERT_EQ(vidmemReadMtrrList(), 0);
  ASSERT_EQ(vidmemPciBases.count, 10);
  EXPECT_EQ(vidmemPciBases.base[9], 0xa0000000u);
  ASSERT_EQ(vidmemMtrrRegions.count, 10);
  EXPECT_EQ(vidmemMtrrRegions.region[9].base, 0xa0000000u);
  EXPECT_EQ(vidmemMtrrRegions.region[9].size, 80u);
}

TEST_F(Vidmem, DriFrameBufferLineGivesTheSize) {
  // The FB line's size field is in bytes and is reported in whole MB, rounded down: 0x02000000 is
  // 32, and 0x017f0a3d, about 23.99 MB, gives 23. A size that cannot be parsed fails the probe and
  // leaves 0. The probe reads /proc/pci, which sets the card name, but never the memory type.
  const struct {
    const char* vm;
    int32_t result;
    int32_t size;
  } cases[] = {
      {"slot offset size type flags address mtrr\n0 0xe0000000 0x02000000 FB 0x0000 0x00 none\n", 0, 32},
      {"slot offset size type\n0 0xd0000000 0x00001000 REG\n1 0xe0000000 0x017f0a3d FB\n", 0, 23},
      {"0 0xe0000000 0x02000000 FBX\n", 0, 32},  // the type word's first two letters decide
      {"0 0xe0000000 0x02000000 SHM\n1 0xe0000000 zz FB\n", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vm);
    wmMemorySize = 0;
    Put("/proc/pci", kPciWithVga);
    Put("/proc/dri/0/vm", c.vm);
    EXPECT_EQ(vidmemProbeDri(), c.result);
    EXPECT_EQ(wmMemorySize, c.size);
    EXPECT_EQ(wmCardName.str(), "Some Vendor Card 3D (rev 161).");
    EXPECT_EQ(wmMemoryType.str(), "Unknown");
  }
  // Each case logs its Checking line, including the failed fourth case.
  std::string four;
  for (int i = 0; i < 4; i++) four += "[mem] Checking DRI ...\n";
  EXPECT_EQ(Log(), four);
}

// Without /proc/pci, or without the vm file, the probe fails before it logs anything.
TEST_F(Vidmem, DriNeedsProcPci) {
  Put("/proc/dri/0/vm", "0 0xe0000000 0x02000000 FB\n");
  EXPECT_EQ(vidmemProbeDri(), 1);
  EXPECT_EQ(wmMemorySize, 0);
  EXPECT_EQ(Log(), "");
  Put("/proc/pci", kPciWithVga);
  unlink((root + "/proc/dri/0/vm").c_str());
  EXPECT_EQ(vidmemProbeDri(), 1);
  EXPECT_EQ(Log(), "");
}

struct NvidiaCase {
  uint32_t device;
  uint32_t word0, word20c;
  uint8_t byte200;
  const char* name;
  int32_t size;
  const char* type;
};

TEST_F(Vidmem, NvidiaRegistersGiveSizeAndType) {
  // The name comes from the device id's table row. For the Geforce rows, the size in MB is bits 20
  // to 27 of the word at 0x20C: 32 << 20 gives 32, and 0xf0ffffff gives 0x0f = 15. A byte of 0 at
  // 0x200 goes with SDRAM. The Riva rows take their size from the word at offset 0.
  const NvidiaCase cases[] = {
      {0x0110, 0, 32u << 20, 1, "nVidia Geforce 2 MX/MX400", 32, "DDR-RAM"},
      {0x0110, 0, 0xf0ffffffu, 0, "nVidia Geforce 2 MX/MX400", 0x0f, "SDRAM"},  // only bits 20 to 27
      {0x0028, 0x00000001, 0, 0, "nVidia Riva TnT 2 Pro", 4, "SDRAM"},
      {0x0028, 0x00007101, 0, 0, "nVidia Riva TnT 2 Pro", 16, "SDRAM"},
      {0x0028, 0x00000000, 0, 0, "nVidia Riva TnT 2 Pro", 32, "SDRAM"},
      {0x0020, 0x00000002, 0, 0, "nVidia Riva TnT", 8, "SDRAM"},
      {0x0020, 0x00000003, 0, 0, "nVidia Riva TnT", 16, "SDRAM"},
      {0x00A0, 0x0000f100, 0, 0, "nVidia Riva TnT 2 Aladdin (Integrated)", 32, "SDRAM"},
      {0x02A0, 0, 64u << 20, 3, "nVidia Xbox GPU", 64, "DDR-RAM"},
  };
  for (const NvidiaCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The device file is removed each round, because PutWord does not truncate and old words would
    // otherwise remain.
    unlink((root + "/dev/nvidia0").c_str());
    // A row with another vendor id comes first, so the probe has to skip it to reach the card.
    Put("/proc/bus/pci/devices", DeviceLine(0x8086, 0x7190, 0xd0000000) +
                                     DeviceLine(0x10de, c.device, kNvBase));
    NvidiaRegisterFile("/dev/nvidia0", c.word0, c.word20c, c.byte200);
    EXPECT_EQ(vidmemProbeNvidia(), 0);
    EXPECT_EQ(wmCardName.str(), c.name);
    EXPECT_EQ(wmMemorySize, c.size);
    EXPECT_EQ(wmMemoryType.str(), c.type);
  }
}

TEST_F(Vidmem, NvidiaFallsBackOnDevMem) {
  Put("/proc/bus/pci/devices", DeviceLine(0x10de, 0x0200, kNvBase));
  // With no /dev/nvidia0, the same register offsets are read through /dev/mem, and only one
  // Checking line is logged.
  NvidiaRegisterFile("/dev/mem", 0, 48u << 20, 1);
  EXPECT_EQ(vidmemProbeNvidia(), 0);
  EXPECT_EQ(wmCardName.str(), "nVidia Geforce 3");
  EXPECT_EQ(wmMemorySize, 48);
  EXPECT_EQ(wmMemoryType.str(), "DDR-RAM");
  EXPECT_EQ(Log(), "[mem] Checking nVidia cards ...\n");
}

TEST_F(Vidmem, NvidiaWithoutDeviceFileKeepsTheName) {
  Put("/proc/bus/pci/devices", DeviceLine(0x10de, 0x0250, kNvBase));
  // The name is set from the table even though no device file can be opened, so it survives the
  // failure.
  EXPECT_EQ(vidmemProbeNvidia(), 1);
  EXPECT_EQ(wmCardName.str(), "nVidia Geforce 4 Ti 4600");
  EXPECT_EQ(wmMemorySize, 0);
}

// A device that opens but cannot be mapped (here a directory) makes the probe fail cleanly.
TEST_F(Vidmem, NvidiaUnmappableRegistersFail) {
  Put("/proc/bus/pci/devices", DeviceLine(0x10de, 0x0250, kNvBase));
  ASSERT_EQ(mkdir((root + "/dev").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/dev/nvidia0").c_str(), 0755), 0);
  EXPECT_EQ(vidmemProbeNvidia(), 1);
  EXPECT_EQ(wmCardName.str(), "nVidia Geforce 4 Ti 4600");
  EXPECT_EQ(wmMemorySize, 0);
  EXPECT_EQ(wmMemoryType.str(), "Unknown");
}

TEST_F(Vidmem, FirstNvidiaCardDecides) {
  // The malformed first line is skipped. The first row with the vendor decides, and because device
  // 0x0322 is not in the table, the probe fails even though a listed 0x0110 follows.
  Put("/proc/bus/pci/devices", "bad line\n" + DeviceLine(0x10de, 0x0322, kNvBase) +
                                   DeviceLine(0x10de, 0x0110, kNvBase));
  NvidiaRegisterFile("/dev/nvidia0", 0, 32u << 20, 1);
  EXPECT_EQ(vidmemProbeNvidia(), 1);
  EXPECT_EQ(wmCardName.str(), "Unknown");
  EXPECT_EQ(wmMemorySize, 0);
}

TEST_F(Vidmem, UnlistedNvidiaHandsOverToMatroxThenPciMtrr) {
  Put("/proc/bus/pci/devices", DeviceLine(0x10de, 0x0322, kNvBase));
  NvidiaRegisterFile("/dev/nvidia0", 0, 32u << 20, 1);
  Put("/proc/pci", "    VGA compatible controller: nVidia Corporation NV34\n"
                   "      Prefetchable 32 bit memory at 0xd0000000 [0xd7ffffff].\n");
  Put("/proc/mtrr", "reg01: base=0xd0000000 (3328MB), size= 128MB: write-combining, count=1\n");
  // Detect tries DRI, then the register probes, then the PCI and MTRR lists. With no DRI file, an
  // unlisted device and no configuration file, the 128 MB region at the listed base 0xd0000000
  // decides.
  EXPECT_EQ(vidmemDetect(), 0);
  EXPECT_EQ(wmMemorySize, 128);
  EXPECT_EQ(wmCardName.str(), "nVidia Corporation NV34");
  EXPECT_EQ(Log(),
            "[mem] Checking nVidia cards ...\n[mem] Checking Matrox cards ...\n"
            "[mem] Checking PCI and MTRR lists ...\n");
}

struct MatroxCase {
  uint32_t device;
  uint32_t option;
  const char* name;
  int32_t size;
  const char* type;
};

TEST_F(Vidmem, MatroxOptionWordGivesSizeAndType) {
  // Size and type come from the option word at offset 0x40 of the configuration space; the code in
  // the row comments is (option >> 10) & 0x1f. A G200 reports 8 MB and Unknown even with every bit
  // set.
  const MatroxCase cases[] = {
      {0x0521, 0xffffffff, "Matrox G200 AGP", 8, "Unknown"},
      {0x0525, 3u << 10, "Matrox G400/G450", 32, "SDRAM"},
      {0x0525, (1u << 14) | (0u << 10), "Matrox G400/G450", 32, "SGRAM"},  // code 16
      {0x0525, (1u << 14) | (4u << 10), "Matrox G400/G450", 32, "SGRAM"},  // code 20
      {0x0525, 1u << 10, "Matrox G400/G450", 16, "SDRAM"},
      {0x2527, (1u << 14) | (7u << 10), "Matrox G550", 16, "SGRAM"},
      {0x0527, (1u << 14) | (3u << 10), "Matrox Parhelia", 16, "Unknown"},  // code 19
      {0x0527, 3u << 10, "Matrox Parhelia", 32, "Unknown"},
  };
  for (const MatroxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The type is reset each round so that rows expecting Unknown do not inherit the previous
    // row's type.
    wmMemoryType = "Unknown";
    Put("/proc/bus/pci/devices", DeviceLine(0x102b, c.device, 0xd0000008));
    // A zeroed 256-byte configuration space, with the option word then written over bytes 0x40 to
    // 0x43.
    Put("/proc/bus/pci/01/00.0", std::string(256, '\0'));
    PutWord("/proc/bus/pci/01/00.0", 0x40, c.option);
    EXPECT_EQ(vidmemProbeMatrox(), 0);
    EXPECT_EQ(wmCardName.str(), c.name);
    EXPECT_EQ(wmMemorySize, c.size);
    EXPECT_EQ(wmMemoryType.str(), c.type);
  }
}

TEST_F(Vidmem, MatroxWithoutConfigurationSpaceFails) {
  Put("/proc/bus/pci/devices", DeviceLine(0x102b, 0x0525, 0xd0000008));
  EXPECT_EQ(vidmemProbeMatrox(), 1);
  EXPECT_EQ(wmCardName.str(), "Matrox G400/G450");
  // Too short to hold the option word.
  Put("/proc/bus/pci/01/00.0", std::string(0x43, '\xff'));
  EXPECT_EQ(vidmemProbeMatrox(), 1);
  EXPECT_EQ(wmMemorySize, 0);
  EXPECT_EQ(wmMemoryType.str(), "Unknown");
}

TEST_F(Vidmem, PciAndMtrrMatchBases) {
  // The memory bases are 0xd0000000 and 0xe0000000. Each MTRR region at one of them offers its
  // size, taken only if larger than the current size: 64 then 128 gives 128; 0xd8000000 matches
  // nothing, so 16 counts; a region at 0 leaves 0 yet still succeeds; 16 does not replace a
  // starting 32.
  const struct {
    const char* mtrr;
    int32_t start;
    int32_t size;
  } cases[] = {
      {"reg00: base=0xd0000000 (3328MB), size=  64MB\nreg01: base=0xe0000000 (3584MB), size= 128MB\n", 0, 128},
      {"reg00: base=0xd8000000 (3456MB), size= 128MB\nreg01: base=0xe0000000 (3584MB), size=  16MB\n", 0, 16},
      {"reg00: base=0x00000000 (   0MB), size= 512MB: write-back, count=1\n", 0, 0},
      {"reg00: base=0xe0000000 (3584MB), size=  16MB\n", 32, 32},  // only a larger size is taken
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mtrr);
    // The lists are cleared each round, since reading appends.
    vidmemPciBases = {};
    vidmemMtrrRegions = {};
    wmMemorySize = c.start;
    Put("/proc/pci", "    VGA compatible controller: Card\n"
                     "      Prefetchable 32 bit memory at 0xd0000000 [0].\n"
                     "      Non-prefetchable 32 bit memory at 0xe0000000 [0].\n");
    Put("/proc/mtrr", c.mtrr);
    EXPECT_EQ(vidmemProbePciMtrr(), 0);
    EXPECT_EQ(wmMemorySize, c.size);
  }
}

TEST_F(Vidmem, PciMtrrNeedsBothListsFilled) {
  Put("/proc/mtrr", "reg00: base=0xd0000000 (3328MB), size=  64MB\n");
  // The probe needs at least one PCI base and one MTRR region, and fails without logging when
  // either list is empty.
  EXPECT_EQ(vidmemProbePciMtrr(), 1);  // no /proc/pci
  Put("/proc/pci", "    VGA compatible controller: Card\n");
  EXPECT_EQ(vidmemProbePciMtrr(), 1);  // no memory lines
  EXPECT_EQ(Log(), "");
}

TEST_F(Vidmem, NothingToReadFailsEveryProbe) {
  // With no files at all, every probe fails before it logs, and the card globals keep their reset
  // values.
  EXPECT_EQ(vidmemDetect(), 1);
  EXPECT_EQ(wmCardName.str(), "Unknown");
  EXPECT_EQ(wmMemoryType.str(), "Unknown");
  EXPECT_EQ(wmMemorySize, 0);
  EXPECT_EQ(Log(), "");
}

TEST_F(Vidmem, DetectStopsAtTheFirstProbeThatSucceeds) {
  Put("/proc/pci", kPciWithVga);
  // A DRI frame buffer of 0x04000000 bytes gives 64 MB and ends the detection, so only the DRI
  // line is logged although the other probes' files are present.
  Put("/proc/dri/0/vm", "0 0xe0000000 0x04000000 FB\n");
  Put("/proc/bus/pci/devices", DeviceLine(0x10de, 0x0110, kNvBase));
  NvidiaRegisterFile("/dev/nvidia0", 0, 32u << 20, 1);
  EXPECT_EQ(vidmemDetect(), 0);
  EXPECT_EQ(wmMemorySize, 64);
  EXPECT_EQ(Log(), "[mem] Checking DRI ...\n");
}

TEST_F(Vidmem, SystemPathsByDefault) {
  // A null root gives the plain system paths; a non-null root is put in front of each path as
  // given.
  vidmemSetPathRoot(nullptr);
  EXPECT_STREQ(vidmemPath(vidmemFileDriVm), "/proc/dri/0/vm");
  EXPECT_STREQ(vidmemPath(vidmemFilePciDevices), "/proc/bus/pci/devices");
  EXPECT_STREQ(vidmemPath(vidmemFilePciConfig), "/proc/bus/pci/01/00.0");
  EXPECT_STREQ(vidmemPath(vidmemFileProcPci), "/proc/pci");
  EXPECT_STREQ(vidmemPath(vidmemFileMtrr), "/proc/mtrr");
  EXPECT_STREQ(vidmemPath(vidmemFileNvidia), "/dev/nvidia0");
  EXPECT_STREQ(vidmemPath(vidmemFileMem), "/dev/mem");
  vidmemSetPathRoot("/x");
  EXPECT_STREQ(vidmemPath(vidmemFileMtrr), "/x/proc/mtrr");
}

TEST_F(Vidmem, MappingPointsAtTheAddressedByte) {
  std::string rel = "/dev/mem";
  // mmap offsets must be page aligned, so reaching 0x1235 means mapping from the page below and
  // moving the pointer forward. The word at 0x3000 extends the file past the mapped range, and
  // p[0] is the low byte 0x11.
  PutWord(rel, 0x1235, 0x44332211);
  PutWord(rel, 0x3000, 0);
  int fd = open((root + rel).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const volatile uint8_t* p = vidmemMapPhysical(fd, 0x1235, 8);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0x11);
  EXPECT_EQ(p[3], 0x44);
  vidmemUnmapPhysical(p, 8);
  close(fd);
}

TEST(VidmemText, TrimLeftAndReplaceChar) {
  // An empty string gives null, and a string without leading blanks is returned as it is.
  // Otherwise a new trimmed copy is returned, which the caller releases with free.
  char empty[] = "";
  EXPECT_EQ(vidmemTrimLeft(empty), nullptr);
  char plain[] = "abc ";
  EXPECT_EQ(vidmemTrimLeft(plain), plain);
  char padded[] = "   abc";
  char* copy = vidmemTrimLeft(padded);
  ASSERT_NE(copy, padded);
  EXPECT_STREQ(copy, "abc");
  free(copy);
  char text[] = "a:b:c";
  vidmemReplaceChar(text, ':', '/');
  EXPECT_STREQ(text, "a/b/c");
}

TEST(VidmemTables, RowsInOrder) {
  // Both tables end with a row whose device id is 0; counting up to that row gives 69 and 4
  // entries.
  int n = 0;
  while (vidmemNvidiaCards[n].deviceId != 0) n++;
  EXPECT_EQ(n, 69);
  EXPECT_EQ(vidmemNvidiaCards[0].deviceId, 0x0020u);
  EXPECT_EQ(vidmemNvidiaCards[68].deviceId, 0x02A0u);
  EXPECT_STREQ(vidmemNvidiaCards[39].name, "NV18");
  EXPECT_EQ(vidmemNvidiaCards[39].deviceId, 0x0186u);
  n = 0;
  while (vidmemMatroxCards[n].deviceId != 0) n++;
  EXPECT_EQ(n, 4);
  EXPECT_STREQ(vidmemMatroxCards[1].name, "Matrox G550");
}

}  // namespace
