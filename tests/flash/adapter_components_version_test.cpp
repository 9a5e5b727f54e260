// The component versions of an adapter's flash by chip family: which
// regions each family reads, how their bytes become versions, what an
// absent or unreadable region leaves, and the status of the family's last
// region.
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "flash/AdapterComponentsVersion.h"
#include "flash/ComponentVersions.h"
#include "tests/flash/sim_adapter.h"

namespace {

using hbatest::SimAdapterTest;

// A region key: zeros up to the highest offset given, the bytes at their
// offsets (the rest of the region erased).
std::string Region(uint32_t code, const std::map<unsigned, std::vector<unsigned>> &at) {
  std::vector<unsigned> bytes;
  for (const auto &kv : at) {
    if (bytes.size() < kv.first + kv.second.size()) bytes.resize(kv.first + kv.second.size(), 0);
    for (size_t i = 0; i < kv.second.size(); ++i) bytes[kv.first + i] = kv.second[i];
  }
  char head[32];
  snprintf(head, sizeof head, "region.0x%x = ", code);
  std::string line = head;
  for (unsigned v : bytes) {
    char b[3];
    snprintf(b, sizeof b, "%02x", v);
    line += b;
  }
  return line + "\n";
}

std::string Version(const uint8_t *v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "." : "") + std::to_string(v[i]);
  return s;
}

struct AdapterComponents : SimAdapterTest {};

TEST_F(AdapterComponents, OrviaReadsThePreloadTableAndTheMpiFirmware) {
  host(hbatest::kOrviaDevice,
       "flash_layout = 0x01:0x100, 0x07:0x1000, 0x13:0x2A00, 0xBA:0x100, 0xD3:0x100\n" +
           Region(0x01, {{16, {0, 0, 0, 8, 0, 0, 0, 7, 0, 0, 0, 6}}}) + Region(0x13, {{5, {3, 2, 1}}}) +
           Region(0xBA, {{4, {4, 3, 2, 1}}}) + Region(0xD3, {{16, {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 9}}}));
  SFlashComponentsVersion v;
  memset(&v, 0, sizeof v);
  v.FwPreloadVersion[3] = 0x5A;  // the preload table's version has three bytes
  EXPECT_EQ(GetAdapterFlashComponentsVersion(&device, &v), 0);
  EXPECT_EQ(Version(v.RiscFwVersion, 3), "8.7.6");
  EXPECT_EQ(Version(v.FwPreloadVersion, 4), "1.2.3.90");
  EXPECT_EQ(Version(v.FcBoardConfigVersion, 4), "1.2.3.4");
  EXPECT_EQ(Version(v.MpiFwVersion, 3), "2.0.9");
  EXPECT_EQ(Version(v.PepFwVersion, 4), "0.0.0.0");  // not a component of the family
}

TEST_F(AdapterComponents, OlderAdapterWithoutBoardConfigurationAnswersItsSizingStatus) {
  host(0x2422, "flash_layout = 0x01:0x100, 0x07:0x1000\n" + Region(0x01, {{16, {0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 3}}}));
  SFlashComponentsVersion v;
  memset(&v, 0, sizeof v);
  EXPECT_EQ(GetAdapterFlashComponentsVersion(&device, &v), 37);
  EXPECT_EQ(Version(v.RiscFwVersion, 3), "5.4.3");
  EXPECT_EQ(Version(v.FwPreloadVersion, 3), "0.0.0");
  EXPECT_EQ(GetAdapterFlashComponentsVersion(nullptr, &v), 8);
  EXPECT_EQ(GetAdapterFlashComponentsVersion(&device, nullptr), 8);
}

TEST_F(AdapterComponents, VarekWithoutSerdesAndMpiSoftRomLeavesThemZero) {
  host(hbatest::kVarekDevice,
       "flash_layout = 0x13:0x100, 0xBA:0x100, 0xD1:0x100, 0xD2:0x100, 0xCF:0x100, 0xD3:0x100\n"
       "active_regions = unsupported\n" +
           Region(0x13, {{4, {4, 3, 2, 1}}}) + Region(0xD1, {{0x4C, {1, 2, 3, 4}}}) +
           Region(0xCF, {{4, {0, 0, 1, 0}}}) + Region(0xD3, {{16, {0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1}}}) +
           "fault.SDGetOptionRomEx@0xd3 = 0x20000074\n");
  SFlashComponentsVersion v;
  memset(&v, 0, sizeof v);
  // The MPI firmware region, the family's last, cannot be read.
  EXPECT_EQ(GetAdapterFlashComponentsVersion(&device, &v), 36);
  EXPECT_EQ(Version(v.FwPreloadVersion, 4), "1.2.3.4");
  EXPECT_EQ(Version(v.FcBoardConfigVersion, 4), "255.255.255.255");
  EXPECT_EQ(Version(v.PepFwVersion, 4), "4.3.2.1");
  EXPECT_EQ(Version(v.PepSoftRomVersion, 4), "255.255.255.255");
  EXPECT_EQ(Version(v.PepBoardConfigVersion, 4), "0.1.0.0");
  EXPECT_EQ(Version(v.MpiFwVersion, 3), "0.0.0");
  EXPECT_EQ(Version(v.MpiSoftRomVersion, 3), "0.0.0");
  EXPECT_EQ(Version(v.PcieSerdesVersion, 4), "0.0.0.0");
}

// One image of a boot code chain: its place, kind (0 BIOS, 1 FCode, 3
// EFI), code revision, length in units of 512 bytes, last-image flag and
// where its PCI data structure lies.
struct ChainImage {
  uint32_t offset;
  uint8_t codeType;
  uint16_t revision;
  uint16_t units;
  bool last;
  uint16_t dataOffset = 0x1C;
};

// The region's bytes; a data structure may run past its end (that part is
// not in the region).
std::vector<uint8_t> Chain(uint32_t size, const std::vector<ChainImage> &images) {
  std::vector<uint8_t> b(size, 0xFF);
  auto put = [&b](size_t at, std::vector<uint8_t> bytes) {
    for (size_t k = 0; k < bytes.size() && at + k < b.size(); ++k) b[at + k] = bytes[k];
  };
  auto lo = [](uint16_t v) { return static_cast<uint8_t>(v); };
  auto hi = [](uint16_t v) { return static_cast<uint8_t>(v >> 8); };
  for (const ChainImage &i : images) {
    put(i.offset, {0x55, 0xAA});
    put(i.offset + 0x18, {lo(i.dataOffset), hi(i.dataOffset)});
    // "PCIR", vendor, device, then the image length, code revision, code
    // type and last-image indicator at 0x10-0x15.
    put(i.offset + i.dataOffset, {'P', 'C', 'I', 'R', 0x7A, 0x1D, 0x81, 0x22});
    put(i.offset + i.dataOffset + 0x10,
        {lo(i.units), hi(i.units), lo(i.revision), hi(i.revision), i.codeType, uint8_t(i.last ? 0x80 : 0)});
  }
  return b;
}

// The boot code versions come from the chain's image headers however far
// apart they lie: the same as a walk of the whole region finds, also where
// the walk ends at a header past the region or an image running past it.
TEST_F(AdapterComponents, BootCodeChainHeadersWhereverTheyLie) {
  const uint32_t size = 0x80000;
  const struct {
    const char *what;
    std::vector<ChainImage> images;
    const char *versions;  // BIOS, FCode, EFI
  } cases[] = {
      {"three images spread over the region",
       {{0, 0, 0x0312, 0x80, false}, {0x10000, 1, 0x0413, 0x100, false}, {0x30000, 3, 0x0514, 0x40, true}},
       "3.18 4.19 5.20"},
      {"a data structure past the first bytes read", {{0, 0, 0x0615, 0x40, true, 0x3000}}, "6.21 0.0 0.0"},
      {"the last image runs past the region",
       {{0, 0, 0x0312, 0x380, false}, {0x70000, 3, 0x0716, 0x100, true}},
       "3.18 0.0 7.22"},
      {"the next data structure lies past the region",
       {{0, 0, 0x0312, 0x3FF, false}, {0x7FE00, 1, 0x0817, 0x1, true, 0x1F0}},
       "3.18 0.0 0.0"},
      {"an erased region", {}, "0.0 0.0 0.0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> chain = Chain(size, c.images);
    std::ofstream(dir_ + "/boot.bin", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(chain.data()), static_cast<std::streamsize>(chain.size()));
    host(hbatest::kDovoDevice, "flash_layout = 0x07:0x80000, 0x102:0x100\nactive_regions = 01 01 01 01 01 01\n"
                               "region.0x07.file = boot.bin\n");
    SFlashComponentsVersion v, whole;
    memset(&v, 0, sizeof v);
    memset(&whole, 0, sizeof whole);
    EXPECT_EQ(GetAdapterFlashComponentsVersion(&device, &v), 0);
    const std::string got = Version(v.BiosVersion, 2) + " " + Version(v.FcodeVersion, 2) + " " + Version(v.EfiVersion, 2);
    EXPECT_EQ(got, c.versions);
    const std::vector<uint8_t> held = region(0x07, size);
    ASSERT_EQ(held.size(), size);
    GetImageBootCodesVersion(held.data(), &whole, hbatest::kDovoDevice, size);
    EXPECT_EQ(got, Version(whole.BiosVersion, 2) + " " + Version(whole.FcodeVersion, 2) + " " +
                       Version(whole.EfiVersion, 2));
  }
}

}  // namespace
