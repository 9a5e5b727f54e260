// The component versions of an adapter's flash by chip family: which
// regions each family reads, how their bytes become versions, what an
// absent or unreadable region leaves, and the status of the family's last
// region.
#include <map>
#include <string>
#include <vector>

#include "flash/AdapterComponentsVersion.h"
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

}  // namespace
