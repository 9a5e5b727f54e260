// The manufacturing region commands on a simulated host: binary writes
// against the region's size, erase and save, the all-adapter walks with
// their adapter grouping, filters and families, and file names built from
// adapter texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cnacfg/MfgBoardConfig.h"
#include "flash/MfgFlashCommands.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/flashcfg/table_host.h"

namespace {

using namespace flashcfgtest;

const char kLayout[] = "flash_layout = 0x70:0x1000, 0xB1:0x800, 0x2E:0x800, 0x4F:0x800, 0xA2:0x800\n";

// A supported board of the device's family (subsystem ids of the supported
// adapter list) unless a subsystem is given.
std::string Adapter(const std::string &name, const char *device, const std::string &keys = "",
                    const std::string &ports = "", const char *subsystem = nullptr) {
  const std::string id = device;
  if (!subsystem) subsystem = id == "0x2031" ? "0x0416" : id == "0x8031" ? "0x0410" : "0x0432";
  return "[adapter " + name + "]\ndevice = " + device + "\nsubvendor = 0x1D7A\nsubsystem = " + subsystem +
         "\nmodel = M" + name + "\nserial = S" + name + "\n" + kLayout + keys + "[port " + name + "/0]\n" + ports;
}

Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MfgCommandsTest : public TableHostTest {
 protected:
  std::string binary(const Bytes &b) {
    return file(std::string(b.begin(), b.end()), "image.bin");
  }
};

// Both binary region writes: the file over the start of the region, what
// follows kept; a file larger than the region, a missing or empty file, a
// region outside the layout and failed or reboot-needing writes change
// nothing.
TEST_F(MfgCommandsTest, BinaryWritesAgainstTheRegionSize) {
  struct Row {
    const char *name;
    long size;  // -1: no such file
    uint32_t region;
    std::string fault;
    uint32_t regionCommand, binaryCommand;
    bool written;
  } rows[] = {
      {"smaller", 0x800, 0x70, "", 0, 0, true},
      {"equal", 0x1000, 0x70, "", 0, 0, true},
      {"larger", 0x1001, 0x70, "", 27, 27, false},
      {"missing file", -1, 0x70, "", 1, 1, false},
      {"empty file", 0, 0x70, "", 13, 13, false},
      {"region outside the layout", 0x10, 0x07, "", 37, 0, false},
      {"reboot needed", 0x10, 0x70, "fault.SDUpdateOptionRomEx2@0x70 = 0x20000100 x1\n", 201, 201, false},
      {"write fails", 0x10, 0x70, "fault.SDUpdateOptionRomEx2@0x70 = 0x20000001\n", 0x20000001, 1202, false},
      {"reset sequence write fails", 0x10, 0xB1, "fault.SDUpdateOptionRomEx2@0xB1 = 0x20000001\n", 0x20000001, 1400,
       false},
  };
  const Bytes before = Pattern(0x1000, 3);
  for (const Row &r : rows) {
    for (int command = 0; command < 2; ++command) {
      SDMDevice *d = fleet(Adapter("A", "0x2031", "region.0x70.file = " + binary(before) + "\n" + r.fault));
      ASSERT_NE(d, nullptr);
      const Bytes content = Pattern(r.size < 0 ? 0 : static_cast<size_t>(r.size), 0x40);
      const std::string path = r.size < 0 ? dir_ + "/none.bin" : file(std::string(content.begin(), content.end()),
                                                                       "content.bin");
      const uint32_t st = command == 0 ? ZMFGUpdateAdapterFlashRegionFromBinFile(d, r.region, path.c_str())
                                       : ZMFGUpdateFromBinaryFileToHBAPort(d, path.c_str(), r.region, 3);
      EXPECT_EQ(st, command == 0 ? r.regionCommand : r.binaryCommand) << r.name << " " << command;
      Bytes expect = before;
      if (r.written) std::copy(content.begin(), content.end(), expect.begin());
      EXPECT_EQ(region(rediscover(), 0x70, 0x1000), expect) << r.name << " " << command;
    }
  }
}

TEST_F(MfgCommandsTest, BinaryWriteRefusals) {
  SDMDevice *d = fleet(Adapter("A", "0x2031", "", "[port A/1]\nkind = npiv\n") + Adapter("B", "0x2261"));
  const std::string path = binary(Pattern(0x10, 1));
  EXPECT_EQ(ZMFGUpdateAdapterFlashRegionFromBinFile(nullptr, 0x70, path.c_str()), 8u);
  EXPECT_EQ(ZMFGUpdateAdapterFlashRegionFromBinFile(port(1), 0x70, path.c_str()), 286u);
  EXPECT_EQ(ZMFGUpdateAdapterFlashRegionFromBinFile(d, 0x70, nullptr), 1u);
  // The binary write takes only its kind's families; without a path it
  // starts at 360.
  EXPECT_EQ(ZMFGUpdateFromBinaryFileToHBAPort(d, path.c_str(), 0x70, 7), 0u);
  EXPECT_EQ(ZMFGUpdateFromBinaryFileToHBAPort(port(2), nullptr, 0x70, 7), 17u);
  EXPECT_EQ(ZMFGUpdateFromBinaryFileToHBAPort(d, nullptr, 0x70, 3), 17u);
  EXPECT_EQ(ZMFGUpdateFromBinaryFileToHBAPort(nullptr, nullptr, 0x70, 3), 360u);
  EXPECT_EQ(region(rediscover(), 0x70, 0x1000), Bytes(0x1000, 0xFF));
}

// The all-adapter binary writes: one write per adapter of the kind's
// families (two-port adapters once), the others left alone; a failing
// adapter does not stop the run and the result tells it.
TEST_F(MfgCommandsTest, AllAdapterBinaryWrites) {
  const std::string hosts = Adapter("A", "0x2031", "", "[port A/1]\n[port A/2]\nkind = npiv\n") +
                            Adapter("B", "0x2261") +
                            Adapter("C", "0x2031", "fault.SDUpdateOptionRomEx2@0x70 = 0x20000001\n") +
                            Adapter("D", "0x8031");
  const Bytes content = Pattern(0x20, 9);
  const std::string path = binary(content);
  Bytes written(0x1000, 0xFF);
  std::copy(content.begin(), content.end(), written.begin());
  struct Row {
    const char *name;
    int command;
    uint32_t status;
    const char *writtenModels;
  } rows[] = {
      {"region command, Orvia kind", 0, 0, "MA MD"},  // the last adapter's result
      {"region command, Varek kind", 1, 0, "MB"},
      {"binary command, Orvia kind", 2, 1202, "MA MD"},
      {"binary command, another kind", 3, 0, ""},
  };
  for (const Row &r : rows) {
    fleet(hosts);
    uint32_t st = 0;
    switch (r.command) {
      case 0: st = ZMFGUpdateAllAdaptersFlashRegionFromBinFile(0x70, path.c_str(), 3); break;
      case 1: st = ZMFGUpdateAllAdaptersFlashRegionFromBinFile(0x70, path.c_str(), 7); break;
      case 2: st = ZMFGUpdateFromBinaryFileToAllHBAs(path.c_str(), 0x70, 3); break;
      default: st = ZMFGUpdateFromBinaryFileToAllHBAs(path.c_str(), 0x70, 6); break;
    }
    EXPECT_EQ(st, r.status) << r.name;
    for (SDMDevice *p = rediscover(); p; p = p->next) {
      const std::string model = sdm::Model(p);
      const bool expect = std::string(r.writtenModels).find(model) != std::string::npos;
      EXPECT_EQ(region(p, 0x70, 0x1000), expect ? written : Bytes(0x1000, 0xFF)) << r.name << " " << model;
    }
  }
  EXPECT_EQ(ZMFGUpdateFromBinaryFileToAllHBAs((dir_ + "/none").c_str(), 0x70, 3), 1u);
}

TEST_F(MfgCommandsTest, EraseAndSave) {
  const Bytes content = Pattern(0x1000, 5);
  SDMDevice *d = fleet(Adapter("A", "0x2031", "region.0x70.file = " + binary(content) + "\n" +
                                                  "fault.SDUpdateOptionRomEx2@0xB1 = 0x20000100 x1\n"));
  const std::string saved = dir_ + "/saved.bin";
  EXPECT_EQ(ZMFGSaveAdapterFlashRegionToFile(d, 0x70, saved.c_str()), 0u);
  EXPECT_EQ(ReadAll(saved), std::string(content.begin(), content.end()));
  EXPECT_EQ(ZMFGSaveAdapterFlashRegionToFile(d, 0x07, saved.c_str()), 37u);
  EXPECT_EQ(ZMFGSaveAdapterFlashRegionToFile(d, 0x70, nullptr), 1u);
  EXPECT_EQ(ZMFGFlashRegionEraseHBAPort(d, 0x70), 0u);
  EXPECT_EQ(region(d, 0x70, 0x1000), Bytes(0x1000, 0xFF));
  EXPECT_EQ(ZMFGFlashRegionEraseHBAPort(d, 0xB1), 201u);
  EXPECT_EQ(ZMFGFlashRegionEraseHBAPort(d, 0x07), 220u);
  EXPECT_EQ(ZMFGEraseAdapterFlashRegion(d, 0x07, 0), 38u);
  EXPECT_EQ(ZMFGFlashRegionEraseHBAPort(nullptr, 0x70), 8u);
}

// Component erases: Orvia adapters of the kind and the filter only.
TEST_F(MfgCommandsTest, ComponentErasesByFamilyAndFilter) {
  const Bytes content = Pattern(0x1000, 5);
  const std::string keys = "region.0x70.file = " + binary(content) + "\n";
  struct Row {
    const char *name;
    uint32_t kind, filter, status;
    const char *erasedModels;
  } rows[] = {
      {"every Orvia adapter", 3, 0xFFFF, 0, "MA MB"},
      {"subsystem filter", 3, 0x0A01, 0, "MB"},
      {"filter matching nothing", 3, 0x0BBB, 8, ""},
      {"another kind", 7, 0xFFFF, 8, ""},
  };
  for (const Row &r : rows) {
    fleet(Adapter("A", "0x2031", keys) + Adapter("B", "0x8031", keys, "", "0x0A01") +
          Adapter("C", "0x2261", keys));
    EXPECT_EQ(ZMFGEraseCRBInitAllHBAs(r.kind, r.filter), r.status) << r.name;
    for (SDMDevice *p = rediscover(); p; p = p->next) {
      const std::string model = sdm::Model(p);
      const bool erased = std::string(r.erasedModels).find(model) != std::string::npos;
      EXPECT_EQ(region(p, 0x70, 0x1000), erased ? Bytes(0x1000, 0xFF) : content) << r.name << " " << model;
    }
  }
  SDMDevice *d = fleet(Adapter("A", "0x2031", "fault.SDUpdateOptionRomEx2@0xA2 = 0x20000001\n"));
  EXPECT_EQ(ZMFGEraseNicBootCodeHBAPort(d, 3, 0), 0u);
  EXPECT_EQ(ZMFGEraseISCSIBootCodeHBAPort(d, 2, 0), 218u);
  EXPECT_EQ(ZMFGEraseFCoEBootCodeHBAPort(d, 3, 0), 220u);
  EXPECT_EQ(ZMFGEraseFCoEBootCodeAllHBAs(3, 0xFFFF), 219u);
  EXPECT_EQ(ZMFGEraseCRBInitHBAPort(nullptr, 3, 0), 216u);
}

// One file per adapter, named after its model and serial; characters that
// would leave the directory become '_'.
TEST_F(MfgCommandsTest, SaveEveryAdapterNamesFilesSafely) {
  const Bytes content = Pattern(0x1000, 5);
  const std::string keys = "region.0x70.file = " + binary(content) + "\n";
  fleet("[adapter A]\ndevice = 0x2031\nsubvendor = 0x1D7A\nsubsystem = 0x0416\nmodel = ../up/M A\nserial = S/1\n" + std::string(kLayout) + keys +
        "[port A/0]\n[port A/1]\n" + Adapter("B", "0x2261", keys));
  const std::string out = dir_ + "/out";
  hbatest::runCommand({"/bin/mkdir", "-p", out});
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(out.c_str()), 0);
  const uint32_t st = ZMFGSaveAllAdaptersFlashRegionToFile(0x70, "crb.bin");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(st, 0u);
  const std::string expect(content.begin(), content.end());
  EXPECT_EQ(ReadAll(out + "/___up_M_A_S_1_crb.bin"), expect);
  EXPECT_EQ(ReadAll(out + "/MB_SB_crb.bin"), expect);
  std::string listing;
  hbatest::runCommand({"/bin/sh", "-c", "ls " + out + " > " + dir_ + "/listing"});
  EXPECT_EQ(ReadAll(dir_ + "/listing"), "MB_SB_crb.bin\n___up_M_A_S_1_crb.bin\n");
}

// The multiboot commands' kind and family checks before the dispatcher.
TEST_F(MfgCommandsTest, MultibootCommandsByKind) {
  SDMDevice *d = fleet(Adapter("A", "0x2031", "", "[port A/1]\nkind = npiv\n"));
  const std::string path = binary(Pattern(0x100, 1));
  EXPECT_EQ(ZMFGUpdateFlashFromFileToHBAPort(d, path.c_str(), 8), 19u);
  EXPECT_EQ(ZMFGUpdateFlashFromFileToHBAPort(port(1), path.c_str(), 3), 19u);
  EXPECT_EQ(ZMFGUpdateFlashFromFileToHBAPort(nullptr, path.c_str(), 3), 19u);
  EXPECT_EQ(ZMFGUpdateFlashFromFileToHBAPort(d, path.c_str(), 7), 34u);
  EXPECT_EQ(ZMFGUpdateFlashFromFileToK9THBAPort(d, path.c_str(), 2), 360u);
  EXPECT_EQ(ZMFGUpdateFlashFromFileToTamraHBAPort(d, path.c_str(), 6), 360u);
  EXPECT_EQ(ZMFGUpdateFlashFromFileToAllHBAs(path.c_str(), 4, 0xFFFF), 0u);
  EXPECT_EQ(ZMFGUpdateFlashFromFileToAllHBAs((dir_ + "/none").c_str(), 3, 0xFFFF), 1u);
  EXPECT_EQ(ZMFGUpdateFlashFromFileToAllHBAs(file("", "empty.bin").c_str(), 3, 0xFFFF), 13u);
  // No adapter of the kind: the file check's 0.
  EXPECT_EQ(ZMFGUpdateFlashFromFileToAllHBAs(path.c_str(), 6, 0xFFFF), 0u);
  // The image does not fit the adapter: the run fails.
  EXPECT_EQ(ZMFGUpdateFlashFromFileToAllHBAs(path.c_str(), 3, 0xFFFF), 34u);
  EXPECT_EQ(region(rediscover(), 0x70, 0x1000), Bytes(0x1000, 0xFF));
}

// Multiboot images the dispatcher writes for the Varek kind: the firmware
// lands in the set that is not running (compared byte for byte), the online
// flow asks for a reboot, and an adapter whose write fails does not stop
// the others.
TEST_F(MfgCommandsTest, MultibootImagesWrittenPerFamily) {
  using namespace hbatest::flash;
  IltSpec varek = ComponentFamilySpec(ComponentFamily::kVarek, 0x2261);
  varek.cardLists = {IltCardList{0, {{0x1D7A, 0x2261, 0x1D7A, 0x0432}}}};
  const std::string path = binary(BuildMultibootImage(varek));
  Bytes firmware = varek.regions.at(size_t(IltRegionIndex(varek, 0x01))).payload;
  firmware.resize(0x2000, 0xFF);
  auto board = [](const std::string &name, const std::string &keys) {
    return "[adapter " + name + "]\ndevice = 0x2261\nsubvendor = 0x1D7A\nsubsystem = 0x0432\nmodel = M" + name +
           "\nserial = S" + name +
           "\nflash_layout = 0x01:0x2000, 0x02:0x2000, 0x07:0x4000, 0x09:0x4000, 0x9E:0x1000, 0x9F:0x1000, "
           "0xE1:0x1000, 0xE5:0x1000, 0xD3:0x1000, 0xF0:0x1000, 0xD1:0x1000, 0xF1:0x1000, 0xD2:0x1000, "
           "0x95:0x1000, 0x96:0x1000, 0xDF:0x1000, 0x82:0x1000\n" +
           keys + "[port " + name + "/0]\n[port " + name + "/1]\n";
  };
  const std::string online = "flash_update_capability = 2\nlibrary_version = 6.04\n";
  const std::string failing = "fault.SDUpdateOptionRomEx2@0x02 = 0x20000001\n";
  struct Row {
    const char *name;
    std::string fleet;
    bool all;
    uint32_t filter, status;
    const char *written;
  } rows[] = {
      {"one port", board("A", ""), false, 0, 0, "MA"},
      {"one port, online", board("A", online), false, 0, 201, "MA"},
      {"every adapter", board("A", "") + board("B", ""), true, 0xFFFF, 0, "MA MB"},
      {"every adapter, online", board("A", online) + board("B", online), true, 0xFFFF, 201, "MA MB"},
      {"subsystem filter", board("A", ""), true, 0x0432, 0, "MA"},
      {"filter matching nothing", board("A", ""), true, 0x0BBB, 0, ""},
      {"first adapter fails", board("A", failing) + board("B", ""), true, 0xFFFF, 34, "MB"},
  };
  for (const Row &r : rows) {
    SDMDevice *d = fleet(r.fleet);
    ASSERT_NE(d, nullptr);
    const uint32_t st = r.all ? ZMFGUpdateFlashFromFileToAllHBAs(path.c_str(), 7, r.filter)
                              : ZMFGUpdateFlashFromFileToHBAPort(d, path.c_str(), 7);
    EXPECT_EQ(st, r.status) << r.name << "\n" << all();
    for (SDMDevice *p = rediscover(); p; p = p->next) {
      const std::string model = sdm::Model(p);
      const bool expect = std::string(r.written).find(model) != std::string::npos;
      EXPECT_EQ(region(p, 0x02, 0x2000) == firmware, expect) << r.name << " " << model;
    }
  }
}

}  // namespace
