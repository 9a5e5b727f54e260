// Manufacturing-mode region updates on the simulated adapter, one table by
// region and chip family: with or without the flash update session, the
// session's start and end failing, the reset-disabled answer, refused
// files; the region's contents checked after each row.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cnaflash/ManufacturingUpdate.h"
#include "core/LocalDeviceList.h"
#include "core/CoreConsole.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/flash/sim_adapter.h"

namespace {

using namespace hbatest::flash;

class ManufacturingUpdateTest : public hbatest::SimAdapterTest {
 protected:
  void SetUp() override {
    SimAdapterTest::SetUp();
    OSSInitCriticalSection();
    CoreSetPrintSink([](const char *) {});
  }
  void TearDown() override {
    CoreSetPrintSink(nullptr);
    SimAdapterTest::TearDown();
  }
  std::string file(const Bytes &b) {
    std::string path = dir_ + "/region.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
    return path;
  }
};

// A RISC firmware file for the adapters the attribute word names.
Bytes Firmware(uint32_t attributes) {
  const uint8_t v[3] = {9, 1, 2};
  Bytes fw = BuildRiscFirmware(v, attributes);
  memcpy(&fw[85], "Firmware", 8);
  return fw;
}

// One update: the adapter's PCI device id, the region and file, fleet
// keys (fault scripts), the status and whether the file lands in the region.
struct Row {
  const char *name;
  uint16_t device;
  uint32_t region;
  Bytes content;
  std::string keys;
  uint32_t status;
  bool written;
};

TEST_F(ManufacturingUpdateTest, RegionUpdatesByRegionAndFamily) {
  const Row cases[] = {
      {"FC firmware", 0x2031, 0x01, Firmware(0x20), "", 0, true},
      {"reset held back", 0x2031, 0x01, Firmware(0x20), "fault.SDUpdateOptionRomEx2@0x01 = 0x20000100 x1\n",
       201, false},
      {"write fails", 0x2031, 0x01, Firmware(0x20), "fault.SDUpdateOptionRomEx2@0x01 = 0x20000001\n", 459,
       false},
      {"firmware of another family", 0x2031, 0x01, Firmware(0x80), "", 30, false},
      {"in a session", 0x8041, 0x01, Firmware(0x80), "", 0, true},
      {"session not started", 0x8041, 0x01, Firmware(0x80), "fault.SDStartFlashUpdate = 0x20000001\n", 525,
       false},
      // The region holds the file once the write answered: a session that
      // would not end answers the write.
      {"session not ended", 0x8041, 0x01, Firmware(0x80), "fault.SDEndFlashUpdate = 0x20000001\n", 0, true},
      {"session not ended, reset held back", 0x8041, 0x01, Firmware(0x80),
       "fault.SDEndFlashUpdate = 0x20000001\nfault.SDUpdateOptionRomEx2@0x01 = 0x20000100 x1\n", 201, false},
      {"session not ended, write fails", 0x8041, 0x01, Firmware(0x80),
       "fault.SDEndFlashUpdate = 0x20000001\nfault.SDUpdateOptionRomEx2@0x01 = 0x20000001\n", 459, false},
      {"generic, session not ended", 0x8041, 0x70, Bytes(0x100, 0x5A), "fault.SDEndFlashUpdate = 0x20000001\n", 0,
       true},
      {"generic, reset held back", 0x2031, 0x70, Bytes(0x100, 0x5A), "fault.SDUpdateOptionRomEx2@0x70 = 0x20000100 x1\n",
       201, false},
      {"generic", 0x2031, 0x70, Bytes(0x100, 0x5A), "", 0, true},
      {"larger than the region", 0x2031, 0x70, Bytes(0x1001, 0x5A), "", 27, false},
      {"FCoE firmware above 512 KiB", 0x8031, 0xA4, Bytes(0x80001, 0x5A), "", 27, false},
      {"FCoE firmware", 0x8031, 0xA4, Firmware(0x10), "", 0, true},
  };
  for (const Row &c : cases) {
    host(c.device, "flash_layout = 0x01:0x4000, 0x70:0x1000, 0xA4:0x100000\n" + c.keys);
    const uint32_t size = c.region == 0xA4 ? 0x100000 : c.region == 0x70 ? 0x1000 : 0x4000;
    const std::vector<uint8_t> before = region(c.region, size);
    EXPECT_EQ(ZMFGFlashRegionUpdate(&device, file(c.content).c_str(), c.region), c.status) << c.name;
    std::vector<uint8_t> expect = before;
    if (c.written) std::copy(c.content.begin(), c.content.end(), expect.begin());
    EXPECT_EQ(region(c.region, size), expect) << c.name;
  }
  EXPECT_EQ(ZMFGFlashRegionUpdate(nullptr, "x", 0x01), 8u);
}

// Boot code: the file's chain, stamped for the adapter, goes into the
// region; the reset-disabled answer is the reboot status.
TEST_F(ManufacturingUpdateTest, BootCodeFromTheFile) {
  const Row cases[] = {
      {"FC boot code", 0x2031, 0x07, BuildBootCodeChain(0x2031), "", 0, true},
      {"not a chain for the device", 0x2031, 0x07, Bytes(0x800, 0), "", 465, false},
      {"FCoE boot code", 0x8031, 0xA2, BuildBootCodeChain(0x8031), "", 0, true},
      {"FCoE boot code, reset held back", 0x8031, 0xA2, BuildBootCodeChain(0x8031),
       "fault.SDUpdateOptionRomEx2@0xA2 = 0x20000100 x1\n", 201, false},
      {"FC boot code, reset held back", 0x2031, 0x07, BuildBootCodeChain(0x2031),
       "fault.SDUpdateOptionRomEx2@0x07 = 0x20000100 x1\n", 201, false},
      {"boot code in a session", 0x2261, 0x07, BuildBootCodeChain(0x2261), "", 0, true},
      {"boot code, session not started", 0x2261, 0x07, BuildBootCodeChain(0x2261),
       "fault.SDStartFlashUpdate = 0x20000001\n", 525, false},
      {"boot code, session not ended", 0x2261, 0x07, BuildBootCodeChain(0x2261),
       "fault.SDEndFlashUpdate = 0x20000001\n", 0, true},
      {"third family's FCoE boot code, never in a session", 0x8041, 0xA2, BuildBootCodeChain(0x8044),
       "fault.SDStartFlashUpdate = 0x20000001\n", 0, true},
  };
  for (const Row &c : cases) {
    host(c.device, "flash_layout = 0x07:0x4000, 0xA2:0x4000\n" + c.keys);
    const std::vector<uint8_t> before = region(c.region, 0x4000);
    EXPECT_EQ(ZMFGFlashRegionUpdate(&device, file(c.content).c_str(), c.region), c.status) << c.name;
    const std::vector<uint8_t> after = region(c.region, 0x4000);
    if (!c.written) {  // refused, or a scripted answer that stores nothing
      EXPECT_EQ(after, before) << c.name;
      continue;
    }
    EXPECT_EQ(after[0], 0x55) << c.name;
    EXPECT_EQ(after[1], 0xAA) << c.name;
    EXPECT_TRUE(std::equal(after.begin() + long(c.content.size()), after.end(), before.begin() + long(c.content.size())))
        << c.name;
  }
}

TEST_F(ManufacturingUpdateTest, PortCommandsCheckTheFamilyAndType) {
  host(0x2031, "flash_layout = 0x01:0x4000, 0xA4:0x100000\n");
  const std::string fw = file(Firmware(0x20));
  EXPECT_EQ(ZMFGUpdateFCFirmwareFromFileToHBAPort(&device, fw.c_str(), 2), 34u);
  EXPECT_EQ(ZMFGUpdateFCoEFirmwareFromFileToHBAPort(&device, fw.c_str(), 3), 34u);
  EXPECT_EQ(ZMFGUpdateSoftROMFirmwareFromFileToHBAPort(&device, fw.c_str(), 3), 7u);
  EXPECT_EQ(ZMFGUpdateFCFirmwareFromFileToHBAPort(&device, fw.c_str(), 3), 0u);
  EXPECT_EQ(ZMFGUpdateFCFirmwareFromFileToHBAPort(nullptr, fw.c_str(), 3), 34u);
  EXPECT_EQ(ZMFGUpdateSoftROMFirmwareFromFileToHBAPort(nullptr, fw.c_str(), 3), 8u);
  // Without discovered ports the all-adapter commands find nothing to do.
  EXPECT_EQ(ZMFGUpdateFCFirmwareFromFileToAllHBAs(fw.c_str(), 3, 0xFFFF), 8u);
  EXPECT_EQ(ZMFGUpdateSoftROMFirmwareFromFileToAllHBAs(fw.c_str(), 3), 8u);
}

// The all-adapter commands on a discovered host: two FC adapters of the
// second family (the first with two ports, whose second port does not
// carry the update) and a converged FCoE function.
class AllAdaptersTest : public ManufacturingUpdateTest {
 protected:
  // keysB go into adapter B's section, keysA1 into port A/1's.
  void discover(const std::string &keysB = "", const std::string &keysA1 = "") {
    discoverFleet("[adapter A]\ndevice = 0x2031\nsubsystem = 0x0150\nserial = AA1\nflash_layout = 0x01:0x4000\n"
                  "[port A/0]\n[port A/1]\n" +
                      keysA1 +
                      "[adapter B]\ndevice = 0x2031\nsubsystem = 0x0151\nserial = BB1\nflash_layout = 0x01:0x4000\n" +
                      keysB +
                      "[adapter C]\ndevice = 0x8031\nsubsystem = 0x0150\nserial = CC1\nflash_layout = 0x01:0x4000, "
                      "0xA4:0x100000\n",
                  true);
  }
  // Whether the region of every port (in list order; the ports of one
  // adapter share its flash) holds the file.
  std::vector<bool> written(const Bytes &fw, uint32_t code, uint32_t size) {
    std::vector<bool> out;
    SDMDeviceList *list = GetMyDeviceList();
    for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next) {
      std::vector<uint8_t> b(size);
      const bool read = SDGetOptionRomEx(d->DeviceHandle, 0, b.data(), size, code) == SD_STATUS_OK;
      out.push_back(read && std::equal(fw.begin(), fw.end(), b.begin()));
    }
    return out;
  }
};

TEST_F(AllAdaptersTest, FirmwareToEveryMatchingPort) {
  const Bytes fw = Firmware(0x20);
  struct Case {
    const char *name;
    uint32_t mfgType;
    uint16_t filter;
    std::string keysB, keysA1;
    uint32_t status;
    std::vector<bool> written;  // A/0, A/1, B/0, C/0
  } cases[] = {
      {"every subsystem", 3, 0xFFFF, "", "", 0, {true, true, true, false}},
      {"one subsystem", 3, 0x0151, "", "", 0, {false, false, true, false}},
      {"no port of that subsystem", 3, 0x0999, "", "", 8, {false, false, false, false}},
      {"another manufacturing type", 2, 0xFFFF, "", "", 8, {false, false, false, false}},
      {"one port fails", 3, 0xFFFF, "fault.SDUpdateOptionRomEx2@0x01 = 0x20000001\n", "", 459,
       {true, true, false, false}},
      // A/1 does not carry the update: a write through it would fail.
      {"the second port is passed over", 3, 0xFFFF, "", "fault.SDUpdateOptionRomEx2@0x01 = 0x20000001\n", 0,
       {true, true, true, false}},
  };
  for (const Case &c : cases) {
    discover(c.keysB, c.keysA1);
    EXPECT_EQ(ZMFGUpdateFCFirmwareFromFileToAllHBAs(file(fw).c_str(), c.mfgType, c.filter), c.status) << c.name;
    EXPECT_EQ(written(fw, 0x01, 0x4000), c.written) << c.name;
  }
  const Bytes fcoe = Firmware(0x10);
  discover();
  EXPECT_EQ(ZMFGUpdateFCoEFirmwareFromFileToAllHBAs(file(fcoe).c_str(), 3, 0xFFFF), 0u);
  EXPECT_EQ(written(fcoe, 0xA4, 0x100000), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(ZMFGUpdateSoftROMFirmwareFromFileToAllHBAs(file(fw).c_str(), 3), 8u);
}

}  // namespace
