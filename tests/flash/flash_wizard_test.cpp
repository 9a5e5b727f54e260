// The update wizard over a version control list of the tests' own and the
// update-from-file commands, on a simulated host: which ports are visited,
// the policy's answer, and the summary status; nothing is written when the
// image cannot be used.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flash/FlashWizard.h"
#include "flash/VersionControl.h"
#include "output/EngineServices.h"
#include "tests/fixtures/flash_images.h"
#include "tests/flashcfg/table_host.h"

namespace {

using namespace flashcfgtest;

std::string Adapter(const std::string &name, const char *device, const char *subsystem,
                    const std::string &ports = "") {
  return "[adapter " + name + "]\ndevice = " + device + "\nsubvendor = 0x1D7A\nsubsystem = " + subsystem +
         "\nmodel = M" + name + "\nserial = S" + name + "\n[port " + name + "/0]\n" + ports;
}

// A: two ports of an Orvia board, B: a Varek board with a virtual port,
// C: a Varek board in maintenance mode.
const std::string kHost = Adapter("A", "0x2031", "0x0416", "[port A/1]\n") +
                          Adapter("B", "0x2261", "0x0432", "[port B/1]\nkind = npiv\n") +
                          Adapter("C", "0x2261", "0x0433", "") + "driver_status_flags = 1\n";

class FlashWizardTest : public TableHostTest {
 protected:
  void TearDown() override {
    g_iFlashMode = 0;
    g_FlashVersionCfgFileName[0] = 0;
    freeUserOptionROMReq();
    TableHostTest::TearDown();
  }
  void list(const std::string &text) {
    const std::string path = file(text, "versions.cfg");
    snprintf(g_FlashVersionCfgFileName, sizeof g_FlashVersionCfgFileName, "%s", path.c_str());
  }
  // An entry for the board whose image file does not exist.
  std::string line(const char *ssdid, const char *multiboot) {
    return std::string(ssdid) + ",0x1d7a,M,1.00,1.00,1.00,1.00.00," + dir_ + "/missing.bin," + multiboot + "\n";
  }
};

TEST_F(FlashWizardTest, SinglePort) {
  struct Row {
    const char *name;
    int port;  // -1: no device
    std::string list;  // empty: no list file
    int mode;
    uint32_t status;
  } rows[] = {
      {"no device", -1, "x", 0, 8},
      {"virtual port", 3, "x", 0, 286},
      {"maintenance mode", 4, "x", 0, 66},
      {"list not readable", 0, "", 0, 330},
      {"no entry for the board", 0, line("0x0432", "0.0.0"), 0, 334},
      {"id written 0x416", 0, line("0x416", "9.0.0"), 0, 334},
      {"adapter newer than the list", 0, line("0x0416", "0.0.0"), 0, 331},
      {"adapter newer, force rewrite", 0, line("0x0416", "0.0.0"), 2, 331},
      {"adapter newer, force downgrade: image missing", 0, line("0x0416", "0.0.0"), 3, 1},
      {"adapter older: image missing", 0, line("0x0416", "99.0.0"), 0, 1},
  };
  for (const Row &r : rows) {
    fleet(kHost);
    g_FlashVersionCfgFileName[0] = 0;
    if (!r.list.empty()) list(r.list);
    g_iFlashMode = r.mode;
    const uint32_t st = updateFlashWizardSingleHBA(r.port < 0 ? nullptr : port(r.port));
    if (r.status == 1) {
      EXPECT_NE(st, 0u) << r.name;
      EXPECT_NE(st, 331u) << r.name;
    } else {
      EXPECT_EQ(st, r.status) << r.name;
    }
    EXPECT_EQ(g_VersionCtrEntryList, nullptr) << r.name;
  }
}

TEST_F(FlashWizardTest, AllAdaptersSummary) {
  struct Row {
    const char *name;
    std::string list;
    bool package;  // the package form in force-write mode
    uint32_t status;
  } rows[] = {
      {"nothing needed", line("0x0416", "0.0.0") + line("0x0432", "0.0.0"), false, 331},
      {"no entries", line("0x0500", "9.0.0"), false, 331},
      {"one adapter needs it and fails", line("0x0416", "0.0.0") + line("0x0432", "9.0.0"), false, 332},
      {"list not readable", "", false, 330},
      {"package: every entry updated, and fails", line("0x0416", "0.0.0"), true, 332},
      {"package: list not readable", "", true, 34},
  };
  for (const Row &r : rows) {
    fleet(kHost);
    g_FlashVersionCfgFileName[0] = 0;
    if (!r.list.empty()) list(r.list);
    g_iFlashMode = 0;
    EXPECT_EQ(r.package ? JUPupdateFlashWizard(1) : updateFlashWizardAllHBAs(), r.status) << r.name;
    if (r.package && r.status != 34) {
      EXPECT_EQ(g_iFlashMode, 1) << r.name;
    }
  }
}

TEST_F(FlashWizardTest, UpdateFromFileByKind) {
  fleet(kHost);
  const std::string image = file(std::string(0x100, 'Z'), "image.bin");
  EXPECT_EQ(DoFlashUpdateAdapterPortFromFile(nullptr, image.c_str(), 1, 0, 0, 1, 1), 8u);
  EXPECT_EQ(DoFlashUpdateAdapterPortFromFile(port(0), image.c_str(), 1, 6, 0, 1, 1), 19u);
  EXPECT_EQ(DoFlashUpdateAdapterPortFromFile(port(0), image.c_str(), 1, 7, 0, 1, 1), 19u);
  EXPECT_EQ(DoFlashUpdateAdapterPortFromFile(port(3), image.c_str(), 1, 0, 0, 1, 1), 19u);
  EXPECT_EQ(DoFlashUpdateAdapterPortFromFile(port(4), image.c_str(), 1, 7, 0, 1, 1), 66u);
  EXPECT_EQ(DoFlashUpdateAllAdaptersFromFile((dir_ + "/none").c_str(), 1, 0, 0), 1u);
  EXPECT_EQ(DoFlashUpdateAllAdaptersFromFile(file("", "empty.bin").c_str(), 1, 0, 0), 13u);
  // No adapter of the kind, and an image no adapter takes.
  EXPECT_EQ(DoFlashUpdateAllAdaptersFromFile(image.c_str(), 1, 9, 0), 34u);
  EXPECT_EQ(DoFlashUpdateAllAdaptersFromFile(image.c_str(), 1, 3, 0), 34u);
}

// Images the dispatcher writes: the region update of the plain 8 Gb board,
// whose firmware region is compared byte for byte after each run. Board B
// shows as two functions of one serial, the first of them its second
// physical port: that port does not carry the flash, so the walks go on to
// the next port of the board.
TEST_F(FlashWizardTest, ImageWrittenThroughTheDispatcher) {
  const Bytes image = hbatest::flash::BuildMultibootFile();
  const std::string path = file(std::string(image.begin(), image.end()), "image.bin");
  const Bytes firmware(image.begin() + 0x80000, image.begin() + 0xC0000);
  auto board = [](const std::string &name, const std::string &serial, const std::string &ports) {
    return "[adapter " + name + "]\ndevice = 0x2532\nsubvendor = 0x1D7A\nsubsystem = 0x0412\nmodel = M" + name +
           "\nserial = S" + serial + "\nflash_layout = 0x07:0x40000, 0x01:0x40000, 0xFF:0x100000\n" + ports;
  };
  const std::string plain = board("A", "A", "[port A/0]\n[port A/1]\n");
  const std::string oem = board("B1", "B", "[port B1/1]\n") + board("B2", "B", "[port B2/0]\n");
  const std::string versions = "0x0412,0x1d7a,M,1.00,1.00,1.00,1.00.00," + path + ",99.0.0\n";
  enum Command { kWizardPort, kWizardAll, kPackage, kFilePort, kFileAll };
  struct Row {
    const char *name;
    std::string fleet;
    Command command;
    int port;
    uint32_t status;
    const char *written;  // models whose firmware region holds the image
    const char *summary;  // the last console line, when given
  } rows[] = {
      {"wizard, one adapter", plain, kWizardPort, 0, 0, "MA", nullptr},
      {"wizard, every adapter", plain, kWizardAll, 0, 0, "MA", "Flash update completed successfully (1 out of 1)."},
      {"wizard, two adapters", plain + oem, kWizardAll, 0, 0, "MA MB2",
       "Flash update completed successfully (2 out of 2)."},
      {"wizard, first port does not carry the flash", oem, kWizardPort, 0, 16, "", nullptr},
      {"wizard, second port carries the flash", oem, kWizardPort, 1, 0, "MB2", nullptr},
      {"wizard, every adapter, second port visited", oem, kWizardAll, 0, 0, "MB2",
       "Flash update completed successfully (1 out of 1)."},
      {"package", plain + oem, kPackage, 0, 0, "MA MB2", nullptr},
      {"from file, one port", plain, kFilePort, 0, 0, "MA", nullptr},
      {"from file, second port", plain, kFilePort, 1, 16, "", nullptr},
      {"from file, every adapter", plain + oem, kFileAll, 0, 0, "MA MB2", nullptr},
  };
  for (const Row &r : rows) {
    fleet(r.fleet);
    list(versions);
    g_iFlashMode = 0;
    Lines().clear();
    uint32_t st = 0;
    switch (r.command) {
      case kWizardPort: st = updateFlashWizardSingleHBA(port(r.port)); break;
      case kWizardAll: st = updateFlashWizardAllHBAs(); break;
      case kPackage: st = JUPupdateFlashWizard(1); break;
      case kFilePort: st = DoFlashUpdateAdapterPortFromFile(port(r.port), path.c_str(), 1, 0, 0, 1, 1); break;
      case kFileAll: st = DoFlashUpdateAllAdaptersFromFile(path.c_str(), 1, 0, 0); break;
    }
    EXPECT_EQ(st, r.status) << r.name << "\n" << all();
    if (r.summary) {
      EXPECT_EQ(message(), r.summary) << r.name;
    }
    for (SDMDevice *p = rediscover(); p; p = p->next) {
      const std::string model = sdm::Model(p);
      const bool expect = std::string(r.written).find(model) != std::string::npos;
      EXPECT_EQ(region(p, 0x01, 0x40000) == firmware, expect) << r.name << " " << model;
    }
  }
}

}  // namespace
