// The flash update dispatcher on a discovered simulated host: the refusals
// that come before any flow and the all-adapter run's result.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/AdapterList.h"
#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/SupportedAdapters.h"
#include "flash/OptionRomRequest.h"
#include "flash/UpdateDispatcher.h"
#include "output/EngineServices.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/flash/sim_adapter.h"

namespace {

using namespace hbatest::flash;

class UpdateDispatcherTest : public hbatest::SimAdapterTest {
 protected:
  // A discovered host of one Dovo adapter with the given keys.
  SDMDevice *dovo(const std::string &keys) {
    return discoverFleet(
        "[adapter A]\ndevice = 0x2281\nsubsystem = 0x0150\nflash_layout = 0x01:0x4000, 0x02:0x4000, "
        "0x95:0x10000, 0x96:0x10000\n" +
            keys,
        false);
  }
  std::string image() {
    const std::string path = dir_ + "/image.bin";
    const Bytes b = BuildMultibootImage(ComponentFamilySpec(ComponentFamily::kDovo, hbatest::kDovoDevice));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
    return path;
  }
};

TEST_F(UpdateDispatcherTest, NoDeviceAndMaintenanceMode) {
  bXmlOutPut = 0;
  uint16_t count = 9;
  EXPECT_EQ(updateOptionROMSingleHBA(nullptr, "x", &count, 0, 1), 8u);
  EXPECT_EQ(count, 0);
  SDMDevice *d = dovo("[port A/0]\ndriver_status_flags = 1\n");
  ASSERT_NE(d, nullptr);
  count = 9;
  EXPECT_EQ(updateOptionROMSingleHBA(d, image().c_str(), &count, 0, 1), 66u);
  EXPECT_EQ(count, 9);  // an early refusal leaves the count alone
}

TEST_F(UpdateDispatcherTest, AllAdapterRunFailsWhenAPortFails) {
  // The image does not fit the adapter: the one port fails, so does the run.
  dovo("");
  const std::string path = dir_ + "/plain.bin";
  std::ofstream(path, std::ios::binary) << std::string(4096, 'Z');
  bXmlOutPut = 0;
  EXPECT_EQ(updateOptionROMAllHBAs(path.c_str(), 0, 1), 34u);
}

// The converged families' rows of the dispatcher against their real flows.
class ConvergedDispatchTest : public UpdateDispatcherTest {
 protected:
  void TearDown() override {
    g_ptrOptionROMRequest = nullptr;
    PADMSetInstallationDir("", 1);
    UpdateDispatcherTest::TearDown();
  }
  // A discovered host of one supported adapter with the device id and flash
  // layout, and the preferences of the installation.
  SDMDevice *discover(uint16_t deviceId, const std::string &layout, const std::string &preferences,
                      const std::string &ports = "") {
    std::ofstream(dir_ + "/pfadm.properties", std::ios::trunc) << preferences;
    // Its tmp folder keeps the record of an update under way.
    hbatest::runCommand({"/bin/mkdir", "-p", dir_ + "/tmp"});
    PADMSetInstallationDir(dir_.c_str(), 260);
    PADMSetReferenceFile();
    char ids[64];
    snprintf(ids, sizeof ids, "device = 0x%04X\n", deviceId);
    return discoverFleet(std::string("[adapter C]\n") + ids +
                             "subsystem = 0x0150\nchip_revision = 0x58\nflash_layout = " + layout + "\n" + ports,
                         true);
  }
  std::string file(const Bytes &b) {
    const std::string path = dir_ + "/update.bin";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
    return path;
  }
  // Whether the region starts with the bytes.
  bool holds(SDMDevice *d, uint32_t code, uint32_t size, const Bytes &b) {
    std::vector<uint8_t> got(size);
    return SDGetOptionRomEx(d->DeviceHandle, 0, got.data(), size, code) == SD_STATUS_OK &&
           std::equal(b.begin(), b.end(), got.begin());
  }
};

TEST_F(ConvergedDispatchTest, ConvergedModelTypesRunTheirFlows) {
  bXmlOutPut = 0;
  const std::string orviaLayout =
      "0x07:0x40000, 0x2E:0x4000, 0xA2:0x40000, 0x4F:0x4000, 0x70:0x4000, 0x72:0x4000, 0x73:0x4000, "
      "0xA4:0x4000, 0x01:0x4000, 0x97:0x4000, 0x81:0x400, 0x14:0x200, 0x16:0x200";
  const std::string tamraLayout =
      "0x2E:0x4000, 0xA2:0x40000, 0x4F:0x4000, 0x70:0x4000, 0x72:0x4000, 0x73:0x4000, 0xB1:0x4000, "
      "0xA3:0x4000, 0x97:0x4000, 0x81:0x400";
  const std::string earliestLayout =
      "0x2E:0x4000, 0x41:0x4000, 0x45:0x4000, 0x40:0x4000, 0x07:0x4000, 0x01:0x4000, 0x14:0x200, 0x16:0x200, "
      "0x2C:0x200, 0x2D:0x200";
  const std::string k9tLayout =
      "0x07:0x4000, 0x4F:0x4000, 0x2E:0x4000, 0x70:0x4000, 0x72:0x20000, 0x73:0x20000, 0x97:0x4000, 0x74:0x4000, "
      "0x81:0x400";
  const IltSpec earliest = ComponentFamilySpec(ComponentFamily::kEarliest, 0x8001);
  IltSpec k9t = ComponentFamilySpec(ComponentFamily::kK9T, 0x8021);
  k9t.regions.erase(k9t.regions.begin() + IltRegionIndex(k9t, 0x81));
  const IltSpec orvia = ComponentFamilySpec(ComponentFamily::kOrvia, 0x8031);
  const IltSpec tamra = ComponentFamilySpec(ComponentFamily::kTamra, 0x8041);
  IltSpec otherBoard = orvia;
  otherBoard.cardLists = {IltCardList{0, {{0x1D7A, 0x8031, 0x1D7A, 0x0999}}}};
  const Bytes &earliestFw = earliest.regions.at(size_t(IltRegionIndex(earliest, 0x01))).payload;
  const Bytes &k9tFw = k9t.regions.at(size_t(IltRegionIndex(k9t, 0x97))).payload;
  const Bytes &orviaFw = orvia.regions.at(size_t(IltRegionIndex(orvia, 0x97))).payload;
  const Bytes &tamraFw = tamra.regions.at(size_t(IltRegionIndex(tamra, 0x97))).payload;
  struct Case {
    const char *name;
    uint16_t device;
    std::string layout, preferences;
    Bytes image;
    uint32_t status;
    uint16_t count;
    bool written;
    const Bytes *firmware;
    uint32_t firmwareRegion;
  } cases[] = {
      {"earliest family", 0x8001, earliestLayout, "", BuildMultibootImage(earliest), 0, 1, true, &earliestFw, 0x01},
      {"first family", 0x8021, k9tLayout, "", BuildMultibootImage(k9t), 0, 1, true, &k9tFw, 0x97},
      {"first family, image of the second", 0x8021, k9tLayout, "", BuildMultibootImage(orvia), 452, 0, false, &k9tFw,
       0x97},
      {"second family", 0x8031, orviaLayout, "", BuildMultibootImage(orvia), 0, 1, true, &orviaFw, 0x97},
      {"third family", 0x8041, tamraLayout, "node.hba.utility.flash.enable=1\n", BuildMultibootImage(tamra), 0, 1,
       true, &tamraFw, 0x97},
      {"third family without the preference", 0x8041, tamraLayout, "", BuildMultibootImage(tamra), 19, 0, false,
       &tamraFw, 0x97},
      {"third family, preference 2", 0x8041, tamraLayout, "node.hba.utility.flash.enable=2\n",
       BuildMultibootImage(tamra), 19, 0, false, &tamraFw, 0x97},
      {"second family, image for another board", 0x8031, orviaLayout, "", BuildMultibootImage(otherBoard), 451, 0,
       false, &orviaFw, 0x97},
  };
  for (const Case &c : cases) {
    SDMDevice *d = discover(c.device, c.layout, c.preferences);
    ASSERT_NE(d, nullptr) << c.name;
    uint16_t count = 9;
    EXPECT_EQ(updateOptionROMSingleHBA(d, file(c.image).c_str(), &count, 0, 0), c.status) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
    EXPECT_EQ(holds(d, c.firmwareRegion, 0x4000, *c.firmware), c.written) << c.name;
  }
}

// A request for the FC or FCoE firmware region of the second family is the
// manufacturing firmware write.
TEST_F(ConvergedDispatchTest, FirmwareRegionRequestsOfTheSecondFamily) {
  bXmlOutPut = 0;
  const uint8_t v[3] = {9, 1, 2};
  struct Case {
    uint32_t region;
    Bytes firmware;
    uint32_t status;
    bool written;
  } cases[] = {
      {0x01, BuildRiscFirmware(v, 0x20), 0, true},
      {0xA4, BuildRiscFirmware(v, 0x10), 0, true},
      {0x01, BuildRiscFirmware(v, 0x80), 34, false},  // firmware of another family
  };
  for (Case &c : cases) {
    memcpy(&c.firmware[85], "Firmware", 8);
    SDMDevice *d = discover(0x8031, "0x01:0x4000, 0xA4:0x4000", "");
    UserOptionROMRequest request{};
    request.Region = c.region;
    g_ptrOptionROMRequest = &request;
    uint16_t count = 9;
    EXPECT_EQ(updateOptionROMSingleHBA(d, file(c.firmware).c_str(), &count, 0, 0), c.status) << std::hex << c.region;
    g_ptrOptionROMRequest = nullptr;
    EXPECT_EQ(count, c.written ? 1 : 0);
    EXPECT_EQ(holds(d, c.region, 0x4000, c.firmware), c.written) << std::hex << c.region;
  }
}

// Ports that must not be written: a virtual port, and the port of a
// two-port adapter that does not carry its update.
TEST_F(ConvergedDispatchTest, PortsThatDoNotCarryTheUpdate) {
  bXmlOutPut = 0;
  const IltSpec orvia = ComponentFamilySpec(ComponentFamily::kOrvia, 0x8031);
  const std::string layout =
      "0x07:0x40000, 0x2E:0x4000, 0xA2:0x40000, 0x4F:0x4000, 0x70:0x4000, 0x72:0x4000, 0x73:0x4000, "
      "0xA4:0x4000, 0x01:0x4000, 0x97:0x4000, 0x81:0x400, 0x14:0x200, 0x16:0x200";
  const Bytes &fw = orvia.regions.at(size_t(IltRegionIndex(orvia, 0x97))).payload;
  struct Case {
    const char *name, *ports;
    int allAdapters;
    uint32_t status;
    const char *message;
  } cases[] = {
      {"virtual port", "[port C/0]\n[port C/1]\nkind = npiv\n", 0, 286,
       "Option not supported with NPIV port (WWPN 21:00:00:1d:7a:01:00:01)!"},
      {"second port of the adapter", "[port C/0]\n[port C/1]\n", 0, 16,
       "Flash update is unsupported or disabled with current HBA 1 ("},
      {"second port, every adapter", "[port C/0]\n[port C/1]\n", 1, 16, "HBA 1 ("},
  };
  static std::string last;
  CoreSetPrintSink([](const char *line) { last = line; });
  const std::string image = file(BuildMultibootImage(orvia));
  for (const Case &c : cases) {
    SDMDevice *d = discover(0x8031, layout, "", c.ports);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->next, nullptr) << c.name;
    bAllHBA = c.allAdapters;
    uint16_t count = 9;
    EXPECT_EQ(updateOptionROMSingleHBA(d->next, image.c_str(), &count, 0, 0), c.status) << c.name;
    bAllHBA = 0;
    EXPECT_EQ(last.rfind(c.message, 0), 0u) << c.name << ": " << last;
    EXPECT_FALSE(holds(d, 0x97, 0x4000, fw)) << c.name;
  }
  CoreSetPrintSink(nullptr);
}

}  // namespace
