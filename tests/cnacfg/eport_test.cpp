// E-port data files compiled over the four-block composite buffer, and the
// manufacturing update of a port's four E-port regions on the simulated host.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cnacfg/EPortUpdate.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "flash/FlashRegion.h"
#include "platform/zarudevo/host_state.h"
#include "tests/flashcfg/flashcfg_test_util.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

namespace {

using flashcfgtest::TempDir;

const uint16_t kVendor = 0x1D7A, kDevice = 0x0412;

// Four blocks: a signature, the checksum word, the ids and one value each;
// each block padded to 1024 bytes.
std::string EPortFile(const char *vendor = "FFFF", const char *device = "0") {
  std::string s = "; E-port data\r\n";
  for (int b = 0; b < 4; ++b) {
    s += "Signature [0-FFFFFFFFh] = 58424344\r\nChecksum [0-FFFFFFFFh] = 0\r\n";
    s += std::string("Subsystem vendor id [0-FFFFh] = ") + vendor + "\r\n";
    s += std::string("Subsystem device id [0-FFFFh] = ") + device + "\r\n";
    char line[64];
    snprintf(line, sizeof line, "Pause configuration [0-FFh] = %X\r\n", 0x10 + b);
    s += line;
    for (int i = 0; i < 1024 - 13; i += 32) {
      int n = 1024 - 13 - i < 32 ? 1024 - 13 - i : 32;
      snprintf(line, sizeof line, "Reserved area [\"%d\"] = \"\"\r\n", n);
      s += line;
    }
  }
  return s;
}

uint32_t Compile(const std::string &text, int k9t, std::vector<uint8_t> &buf, uint32_t region) {
  FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
  uint32_t st = EPortCompileStream(f, k9t, buf.data(), static_cast<uint32_t>(buf.size()), region, kVendor, kDevice);
  fclose(f);
  return st;
}

uint32_t Sum(const uint8_t *block) {
  uint32_t s = 0;
  for (int i = 0; i < 1024; i += 4) s += block[i] | block[i + 1] << 8 | block[i + 2] << 16 | uint32_t(block[i + 3]) << 24;
  return s;
}

TEST(EPortCompile, TargetBlockAndStartRule) {
  struct Case {
    const char *name;
    int k9t;
    uint32_t region;
    std::vector<bool> written;  // blocks the compile fills
  } cases[] = {
      {"orvia 0xA7", 0, 0xA7, {false, false, true, true}},
      {"orvia 0x76", 0, 0x76, {true, true, true, true}},
      {"k9t 0xA7", 1, 0xA7, {true, true, true, true}},
      {"orvia 0xA8", 0, 0xA8, {false, false, false, true}},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> buf(EPORT_COMPOSITE_SIZE, 0xEE);
    ASSERT_EQ(Compile(EPortFile(), c.k9t, buf, c.region), 0u) << c.name;
    for (int b = 0; b < 4; ++b) {
      const uint8_t *block = buf.data() + b * 1024;
      EXPECT_EQ(block[0] == 0x44 && block[12] == 0x10 + b, c.written[b]) << c.name << " block " << b;
    }
    uint32_t target = (c.region == 0x76 ? 0 : c.region == 0xA7 ? 2 : 3);
    EXPECT_EQ(Sum(buf.data() + target * 1024), 0u) << c.name;
    EXPECT_EQ(buf[8], c.written[0] ? 0x7A : 0xEE) << c.name;  // the wildcard vendor id became the adapter's
    EXPECT_EQ(buf[10], c.written[0] ? 0x00 : 0xEE) << c.name;  // device id 0 kept
  }
}

TEST(EPortCompile, Refusals) {
  struct Case {
    const char *name;
    std::string text;
    uint32_t status;
  } cases[] = {
      {"other vendor", EPortFile("1077"), 11},
      {"other device", EPortFile("FFFF", "413"), 11},
      {"foreign signature", "Signature [0-FFFFFFFFh] = 5555AAAA\r\n", 35},
      {"no signature", "Pause configuration [0-FFh] = 1\r\n", 35},
      {"beyond the buffer", EPortFile() + EPortFile(), 15},
      {"long line", "; " + std::string(300, 'x') + "\r\n", 15},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> buf(EPORT_COMPOSITE_SIZE);
    EXPECT_EQ(Compile(c.text, 0, buf, 0x76), c.status) << c.name;
  }
}

// O/0 a second-family converged port with four 1 KiB E-port regions, W/0 the
// same with an E-port region larger than its block, T/0 a third-family port.
const char kFleet[] = R"(
[adapter O]
device = 0x8031
subvendor = 0x1D7A
subsystem = 0x0412
flash_layout = 0x76:0x400, 0x85:0x400, 0xA7:0x400, 0xA8:0x400
[adapter W]
device = 0x8031
subvendor = 0x1D7A
subsystem = 0x0412
flash_layout = 0x76:0x400, 0x85:0x800, 0xA7:0x400, 0xA8:0x400
[adapter T]
device = 0x8041
subvendor = 0x1D7A
subsystem = 0x0412
flash_layout = 0x76:0x400, 0x85:0x400, 0xA7:0x400, 0xA8:0x400
)";

class EPortHost : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/cnacfg-eport-" + info->name(), kFleet);
    InitDeviceList();
    ASSERT_EQ(CoreInitializeDevices(), 0u);
    g_myDeviceList = *GetDeviceList();
  }
  void TearDown() override {
    memset(&g_myDeviceList, 0, sizeof g_myDeviceList);
    RemoveAllDevicesFromDeviceList();
    zarudevo_test::forgetHost();
  }
  static SDMDevice *record(int p) {
    SDMDevice *d = GetDeviceList()->head;
    for (int i = 0; d && i < p; ++i) d = d->next;
    return d;
  }
  static std::vector<uint8_t> regionOf(int p, uint32_t code, uint32_t size = 0x400) {
    std::vector<uint8_t> b(size);
    EXPECT_EQ(getHBAOptionROMInfos(record(p), b.data(), size, code), 0u);
    return b;
  }
  TempDir dir_;
};

TEST_F(EPortHost, PortCommandWritesEachRegionsBlock) {
  std::string path = dir_.Write("eport.dat", EPortFile());
  ASSERT_EQ(ZMFGUpdateEportParamsFromFileToHBAPort(record(0), path.c_str(), 3), 0u);
  const uint32_t codes[] = {0x76, 0x85, 0xA7, 0xA8};
  for (int b = 0; b < 4; ++b) {
    std::vector<uint8_t> r = regionOf(0, codes[b]);
    EXPECT_EQ(r[0], 0x44) << b;
    EXPECT_EQ(r[12], 0x10 + b) << b;
    EXPECT_EQ(Sum(r.data()), 0u) << b;
  }
}

TEST_F(EPortHost, RefusedPortsAndRegions) {
  std::string path = dir_.Write("eport.dat", EPortFile());
  std::string bad = dir_.Write("bad.dat", EPortFile("1077"));
  std::vector<uint8_t> before = regionOf(0, 0x76);
  EXPECT_EQ(ZMFGUpdateEportParamsFromFileToOrviaHBAPort(record(0), path.c_str(), 6), 1700u);  // wrong type
  EXPECT_EQ(ZMFGUpdateEportParamsFromFileToTamraHBAPort(record(0), path.c_str(), 6), 1700u);  // wrong family
  EXPECT_EQ(ZMFGUpdateEportParamsFromFileToOrviaHBAPort(record(0), bad.c_str(), 3), 11u);
  EXPECT_EQ(regionOf(0, 0x76), before);
  EXPECT_EQ(ZMFGUpdateEportParamsFromFileToOrviaHBAPort(nullptr, path.c_str(), 3), 8u);
  // A region larger than its block fails the command.
  EXPECT_EQ(ZMFGUpdateEportParamsFromFileToOrviaHBAPort(record(1), path.c_str(), 3), 1700u);
  EXPECT_EQ(ZMFGUpdateEportParamsFromFileToTamraHBAPort(record(2), path.c_str(), 6), 0u);
}

}  // namespace
