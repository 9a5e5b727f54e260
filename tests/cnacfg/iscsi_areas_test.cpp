// iSCSI factory defaults, parameters and firmware control block: default
// names and MAC addresses from builder-made board configurations of both
// layouts, the area checksums and validity, the IFCB layout, and the updates
// and manufacturing commands on the simulated host with the flash checked
// after each.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cnacfg/IscsiAreas.h"
#include "cnacfg/IscsiMfgCommands.h"
#include "core/OsLayer.h"
#include "nvram/IscsiBootMode.h"
#include "tests/cnacfg/mfg_host.h"

namespace {

using cnacfgtest::K9TBoard;
using cnacfgtest::OrviaBoard;
using hbafixture::Bytes;
using hbafixture::Word;
using hbafixture::WordSum;

// An iSCSI parameters data file: one decimal 32-bit word per line.
std::string ParametersFile(const Bytes &image) {
  std::string t = "; iSCSI parameters\r\n";
  for (uint32_t at = 0; at + 4 <= image.size(); at += 4)
    t += "Parameter word [0-4294967295] = " + std::to_string(Word(image, at)) + "\r\n";
  return t;
}

std::string NameAt(const Bytes &b, uint32_t at) { return reinterpret_cast<const char *>(b.data() + at); }

// A factory-defaults area of the adapter with the given ids.
Bytes Defaults(uint16_t ssvid = 0x1D7A, uint16_t ssdid = 0x0412, uint32_t signature = 0x5555AAAA) {
  Bytes b(ISCSI_FACTORY_DEFAULTS_SIZE, 0);
  hbafixture::SetWord(b, 0, signature);
  b[0x18] = static_cast<uint8_t>(ssvid);
  b[0x19] = static_cast<uint8_t>(ssvid >> 8);
  b[0x1A] = static_cast<uint8_t>(ssdid);
  b[0x1B] = static_cast<uint8_t>(ssdid >> 8);
  b[0x1C] = 3, b[0x1D] = 2, b[0x1E] = 1;
  for (uint32_t i = 0x20; i < 0xC20; ++i) b[i] = static_cast<uint8_t>(i * 7);
  return b;
}

TEST(IscsiAreas, NamesAndMacAddressesFromBothLayouts) {
  struct Case {
    const char *name;
    Bytes board;
    void (*names)(uint8_t *, const uint8_t *);
    void (*macs)(uint8_t *, const uint8_t *);
    std::string port1, port2;
  } cases[] = {
      {"first family", K9TBoard(), DeriveIqnInfoFromBrdConfig, DeriveMacIscsiMacAddressesFromBrdConfig,
       "112233445566.4", "020000001005.5"},
      {"second layout", OrviaBoard(), DeriveIqnInfoFromOrviaBrdConfig, DeriveOrviaMacIscsiMacAddressesFromBrdConfig,
       "020000002004.4", "020000002005.5"},
  };
  for (const Case &c : cases) {
    Bytes fd = Defaults(), params(ISCSI_PARAMETERS_SIZE);
    c.names(fd.data(), c.board.data());
    const std::string authority = std::string(IscsiNamingAuthority) + ":vcx9153.";
    EXPECT_EQ(NameAt(fd, 0x120), authority + c.port1) << c.name;
    EXPECT_EQ(NameAt(fd, 0x420), authority + c.port1 + "s") << c.name;
    EXPECT_EQ(NameAt(fd, 0x720), authority + c.port2) << c.name;
    EXPECT_EQ(NameAt(fd, 0xA20), authority + c.port2 + "s") << c.name;
    c.macs(params.data(), c.board.data());
    char mac[16];
    snprintf(mac, sizeof mac, "%02x%02x%02x%02x%02x%02x", params[0x1D0], params[0x1D1], params[0x1D2], params[0x1D3],
             params[0x1D4], params[0x1D5]);
    EXPECT_EQ(std::string(mac) + ".4", c.port1) << c.name;
    EXPECT_EQ(params[0x5D5], c.board.data()[c.name[0] == 'f' ? 0x800 + 40 : 0x400 + 40]) << c.name;
  }
}

TEST(IscsiAreas, ValidityAndChecksums) {
  Bytes board = K9TBoard();
  struct Case {
    Bytes fd;
    int valid;
  } cases[] = {{Defaults(), 1}, {Defaults(0x1D7A, 0x0413), 0}, {Defaults(0x1077), 0}, {Defaults(0x1D7A, 0x0412, 1), 0}};
  for (const Case &c : cases) EXPECT_EQ(IsIscsiFactoryDefaultsValid(c.fd.data(), board.data()), c.valid);
  EXPECT_EQ(IsOrviaIscsiFactoryDefaultsValid(Defaults().data(), OrviaBoard().data()), 1);
  EXPECT_EQ(IsIscsiFactoryDefaultsValid(nullptr, board.data()), 0);
  EXPECT_EQ(IsOrviaIscsiParametersValid(nullptr, board.data()), 0);
  EXPECT_EQ(IsIscsiParametersValid(nullptr, board.data()), 1);

  Bytes fd = Defaults();
  hbafixture::SetWord(fd, 4, 0x1234);
  const uint32_t sum = ComputeIscsiFactoryDefaultsChecksum(fd.data(), ISCSI_FACTORY_DEFAULTS_SIZE);
  EXPECT_EQ(Word(fd, 4), 0u);
  hbafixture::SetWord(fd, 4, sum);
  EXPECT_EQ(ValidateIscsiFactoryDefaultsChecksum(fd.data(), ISCSI_FACTORY_DEFAULTS_SIZE), 0u);
  EXPECT_EQ(ValidateOrviaIscsiFactoryDefaultsChecksum(fd.data(), 0), 0u);

  Bytes p(ISCSI_PARAMETERS_SIZE);
  for (uint32_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 13);
  const uint16_t word = ComputeIscsiParametersChecksum(p.data(), ISCSI_PARAMETERS_SIZE);
  p[0x7FE] = static_cast<uint8_t>(word);
  p[0x7FF] = static_cast<uint8_t>(word >> 8);
  EXPECT_EQ(ValidateIscsiParametersChecksum(p.data(), ISCSI_PARAMETERS_SIZE) & 0xFFFF, 0u);
  EXPECT_EQ(GetFCBSizeFromISCSIFactoryDefault(nullptr), 1536u);
}

TEST(IscsiAreas, FirmwareControlBlockLayout) {
  const Bytes fd = Defaults();
  struct Case {
    uint32_t size;
    bool port1, port2;
  } cases[] = {{1535, false, false}, {1536, true, false}, {0x80FF, true, false}, {0x8100, true, true},
               {0x10000, true, true}};
  for (const Case &c : cases) {
    Bytes ifcb(c.size + 16, 0xFF);  // bytes past the size show nothing is written beyond it
    EXPECT_EQ(PopulateIFCBfromIscsiFactoryDefaults(fd.data(), ifcb.data(), c.size), 0);
    EXPECT_EQ(std::equal(fd.begin() + 0x20, fd.begin() + 0x120, ifcb.begin()), c.port1) << c.size;
    if (c.size > 0x8000) {
      EXPECT_EQ(std::equal(fd.begin() + 0x620, fd.begin() + 0x720, ifcb.begin() + 0x8000), c.port2) << c.size;
    }
    EXPECT_EQ(ifcb[0x100], 0xFF);
    for (uint32_t i = c.size; i < ifcb.size(); ++i) ASSERT_EQ(ifcb[i], 0xFF) << c.size;
  }
  Bytes ifcb(0x10000, 0xFF);
  EXPECT_EQ(PopulateOrviaIFCBfromIscsiFactoryDefaults(nullptr, ifcb.data(), 0x10000), -1);
  EXPECT_EQ(PopulateOrviaIFCBfromIscsiFactoryDefaults(fd.data(), ifcb.data(), 0x10000), 0);
  EXPECT_TRUE(std::equal(fd.begin() + 0x620, fd.begin() + 0x720, ifcb.begin() + 0x8000));
}

using cnacfgtest::B0;
using cnacfgtest::K0;
using cnacfgtest::O0;
using cnacfgtest::T0;

std::vector<uint32_t> gSlept;
void NoSleep(uint32_t s) { gSlept.push_back(s); }

class IscsiHost : public cnacfgtest::MfgHost {
 protected:
  void SetUp() override { OSSSetSleepHook(NoSleep); }
  void TearDown() override {
    StopHost();
    OSSSetSleepHook(nullptr);
  }
  std::string DataFile(const std::string &name, const Bytes &image) {
    return dir_.Write(name, hbafixture::Hex32DataFile(image));
  }
  void CheckDefaultsWritten(cnacfgtest::MfgPort p, const Bytes &image, bool port2) {
    Bytes fd = Region(p, 0x6F), ifcb = Region(p, 0x69);
    EXPECT_EQ(WordSum(fd, ISCSI_FACTORY_DEFAULTS_SIZE), 0u);
    EXPECT_EQ(Word(fd, 0), 0x5555AAAAu);
    EXPECT_NE(NameAt(fd, 0x120).find(":vcx9153."), std::string::npos);
    EXPECT_EQ(fd[0x130 + 0x200], image[0x330]);  // the rest of the file's bytes
    EXPECT_TRUE(std::equal(fd.begin() + 0x20, fd.begin() + 0x120, ifcb.begin()));
    EXPECT_EQ(std::equal(fd.begin() + 0x620, fd.begin() + 0x720, ifcb.begin() + 0x8000), port2);
    EXPECT_EQ(ifcb[0x100], 0xFF);
    EXPECT_EQ(ifcb[0x8100], 0xFF);
  }
};

TEST_F(IscsiHost, FactoryDefaultsUpdatesOfBothLayouts) {
  Start();
  const Bytes image = Defaults();
  const std::string path = DataFile("fd.dat", image);
  EXPECT_EQ(UpdateAdapterIscsiFactoryDefaultsFromDatFile(record(K0), path.c_str()), 0u);
  CheckDefaultsWritten(K0, image, true);
  EXPECT_EQ(NameAt(Region(K0, 0x6F), 0x120), std::string(IscsiNamingAuthority) + ":vcx9153.112233445566.4");
  EXPECT_EQ(UpdateOrviaAdapterIscsiFactoryDefaultsFromDatFile(record(O0), path.c_str()), 0u);
  CheckDefaultsWritten(O0, image, true);
  EXPECT_EQ(ZMFGUpdateiSCSIFactoryDefaultsFromFileToHBAPort(record(T0), path.c_str(), 6), 0u);
  CheckDefaultsWritten(T0, image, true);
}

TEST_F(IscsiHost, RefusalsLeaveTheFlashAsItWas) {
  Start();
  const std::string good = DataFile("fd.dat", Defaults()), other = DataFile("other.dat", Defaults(0x1D7A, 0x0999)),
                    unsigned_ = DataFile("nosig.dat", Defaults(0x1D7A, 0x0412, 0)),
                    params = dir_.Write("p.dat", ParametersFile(Bytes(0x1000, 0x11)));
  struct Case {
    const char *name;
    cnacfgtest::MfgPort port;
    uint32_t (*update)(SDMDevice *, const char *);
    std::string path;
    uint32_t status;
  } cases[] = {
      {"other board's ids", K0, UpdateAdapterIscsiFactoryDefaultsFromDatFile, other, 13},
      {"no signature", O0, UpdateOrviaAdapterIscsiFactoryDefaultsFromDatFile, unsigned_, 13},
      {"missing file", K0, UpdateAdapterIscsiFactoryDefaultsFromDatFile, "/nonexistent/fd.dat", 1},
      {"empty file", K0, UpdateAdapterIscsiParametersFromDatFile, dir_.Write("empty.dat", ""), 13},
      {"wrong family", O0, UpdateAdapterIscsiFactoryDefaultsFromDatFile, good, 121},
      {"wrong layout", K0, UpdateOrviaAdapterIscsiParametersFromDatFile, params, 121},
      {"bad board checksum", B0, UpdateAdapterIscsiParametersFromDatFile, params, 14},
      {"bad board checksum", B0, UpdateAdapterIscsiFactoryDefaultsFromDatFile, good, 14},
      {"no device", K0, nullptr, good, 8},
  };
  for (const Case &c : cases) {
    const std::vector<Bytes> before = Flash(c.port);
    const uint32_t st = c.update ? c.update(record(c.port), c.path.c_str())
                                 : UpdateAdapterIscsiFactoryDefaultsFromDatFile(nullptr, c.path.c_str());
    EXPECT_EQ(st, c.status) << c.name;
    EXPECT_EQ(Flash(c.port), before) << c.name;
  }
}

TEST_F(IscsiHost, FailedWritesAndTheRebootAnswer) {
  // K: the factory-defaults write fails, so its IFCB is not written; O: the
  // IFCB write fails after the factory defaults went in; T: the parameters
  // write answers "reboot required" (the second layout counts it a success).
  Start("fault.SDUpdateOptionRomEx2@0x6F = 0x20000064 x1\nfault.SDUpdateOptionRomEx2@0x65 = 0x20000100 x1\n",
        "fault.SDUpdateOptionRomEx2@0x69 = 0x20000064 x1\n", "fault.SDUpdateOptionRomEx2@0x65 = 0x20000100 x1\n");
  const std::string fd = DataFile("fd.dat", Defaults()), params = dir_.Write("p.dat", ParametersFile(Bytes(0x1000, 0x11)));
  const std::vector<Bytes> before = Flash(K0);
  EXPECT_EQ(UpdateAdapterIscsiFactoryDefaultsFromDatFile(record(K0), fd.c_str()), 1900u);
  EXPECT_EQ(Flash(K0), before);
  EXPECT_EQ(UpdateOrviaAdapterIscsiFactoryDefaultsFromDatFile(record(O0), fd.c_str()), 1902u);
  EXPECT_EQ(Word(Region(O0, 0x6F), 0), 0x5555AAAAu);
  EXPECT_EQ(Region(O0, 0x69), Bytes(0x10000, 0xFF));
  EXPECT_EQ(UpdateAdapterIscsiParametersFromDatFile(record(K0), params.c_str()), 201u);
  EXPECT_EQ(UpdateOrviaAdapterIscsiParametersFromDatFile(record(T0), params.c_str()), 0u);
}

TEST_F(IscsiHost, ParametersUpdatesWriteMacsAndChecksum) {
  Start();
  Bytes image(0x1000);
  for (uint32_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i);
  const std::string path = dir_.Write("p.dat", ParametersFile(image));
  struct Case {
    cnacfgtest::MfgPort port;
    uint32_t family;
    const char *mac1;
  } cases[] = {{K0, 2, "\x11\x22\x33\x44\x55\x66"}, {O0, 3, "\x02\x00\x00\x00\x20\x04"}};
  for (const Case &c : cases) {
    EXPECT_EQ(ZMFGUpdateiSCSIParametersFromFileToHBAPort(record(c.port), path.c_str(), c.family), 0u) << c.family;
    Bytes p = Region(c.port, 0x65);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(p.data() + 0x1D0), 6), std::string(c.mac1, 6));
    EXPECT_EQ(p[0x100], image[0x100]);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 2048; i += 2) sum += p[i] | p[i + 1] << 8;
    EXPECT_EQ(sum & 0xFFFF, 0u) << c.family;
    EXPECT_EQ(p[0x900], image[0x900]);  // bytes past the processed area as the file gave them
  }
}

TEST_F(IscsiHost, CommandLayerAcceptsOnlyItsFamily) {
  Start();
  const std::string path = DataFile("fd.dat", Defaults());
  struct Case {
    const char *name;
    uint32_t (*fn)(SDMDevice *, const char *, uint32_t);
    cnacfgtest::MfgPort port;
    uint32_t family, status;
  } cases[] = {
      {"orvia fn on tamra", ZMFGUpdateiSCSIFactoryDefaultsFromFileToOrviaHBAPort, T0, 3, 1900},
      {"orvia fn, tamra code", ZMFGUpdateiSCSIFactoryDefaultsFromFileToOrviaHBAPort, O0, 6, 1900},
      {"k9t fn on orvia", ZMFGUpdateiSCSIParametersFromFileToK9THBAPort, O0, 2, 1901},
      {"dispatcher, unknown code", ZMFGUpdateiSCSIParametersFromFileToHBAPort, K0, 5, 1901},
  };
  for (const Case &c : cases) {
    const std::vector<Bytes> before = Flash(c.port);
    EXPECT_EQ(c.fn(record(c.port), path.c_str(), c.family), c.status) << c.name;
    EXPECT_EQ(Flash(c.port), before) << c.name;
  }
  EXPECT_EQ(ZMFGUpdateiSCSIFactoryDefaultsFromFileToHBAPort(nullptr, path.c_str(), 2), 1900u);
  EXPECT_EQ(ZMFGUpdateiSCSIFactoryDefaultsFromFileToHBAPort(record(K0), "/nonexistent", 2), 1u);
  // All adapters: the filter keeps every first-family adapter (K, and B whose
  // board fails its checksum), so one failure makes the result 360.
  EXPECT_EQ(ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllHBAs(path.c_str(), 2, 0xFFFF), 360u);
  EXPECT_EQ(Word(Region(K0, 0x6F), 0), 0x5555AAAAu);
  EXPECT_EQ(ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllHBAs(path.c_str(), 3, 0x0999), 0u);  // none left
  EXPECT_EQ(ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllHBAs(path.c_str(), 3, 0x0412), 0u);
  EXPECT_EQ(Word(Region(O0, 0x6F), 0), 0x5555AAAAu);
  EXPECT_EQ(Word(Region(T0, 0x6F), 0), 0xFFFFFFFFu);  // the Orvia command leaves Tamra alone
  EXPECT_EQ(ZMFGEraseiSCSIDriverRegionAllHBAs(2, 0x0999), 8u);
}

TEST_F(IscsiHost, IfcbRebuildAndDriverRegionErase) {
  Start();
  // The factory defaults in flash: first without a signature, then valid.
  EXPECT_EQ(ZMFGUpdatePopuldateiSCSIFCBFromiSCSIFactoryDefaultRegion(record(O0), 3), 1903u);
  EXPECT_EQ(Region(O0, 0x69), Bytes(0x10000, 0xFF));
  const std::string path = DataFile("fd.dat", Defaults());
  ASSERT_EQ(UpdateOrviaAdapterIscsiFactoryDefaultsFromDatFile(record(O0), path.c_str()), 0u);
  Bytes fd = Region(O0, 0x6F);
  EXPECT_EQ(ZMFGUpdatePopuldateiSCSIFCBFromiSCSIFactoryDefaultRegion(record(O0), 3), 0u);
  Bytes ifcb = Region(O0, 0x69);
  EXPECT_TRUE(std::equal(fd.begin() + 0x620, fd.begin() + 0x720, ifcb.begin() + 0x8000));
  EXPECT_EQ(ZMFGUpdatePopuldateiSCSIFCBFromiSCSIFactoryDefaultRegion(record(K0), 3), 1902u);
  EXPECT_EQ(PopulateIscsiFwCtrBlkFromIscsiFactoryDefaults(record(K0)), 121u);

  gSlept.clear();
  EXPECT_EQ(ZMFGEraseiSCSIDriverRegionHBAPort(record(K0), 2), 0u);
  EXPECT_EQ(Region(K0, 0x6E), Bytes(0x800, 0xFF));
  EXPECT_EQ(gSlept, std::vector<uint32_t>{5});
  EXPECT_EQ(ZMFGEraseiSCSIDriverRegionHBAPort(record(O0), 2), 1901u);
  EXPECT_EQ(EraseiSCSIDriverUseRegion(nullptr), 1901u);
  EXPECT_EQ(ZMFGEraseiSCSIDriverRegionAllHBAs(2, 0xFFFF), 0u);
}

TEST_F(IscsiHost, BootModeOfPortsOutsideTheSectionsIsRefused) {
  Bytes params(0x1000, 0);
  params[0x3B1] = 2;
  params[0xFB1] = 9;
  const std::string p = File("p", params), q = File("q", Bytes(0x400, 0x03));
  Start("", "", "", "",
        "[adapter P]\ndevice = 0x8031\nflash_layout = 0x65:0x1000\nregion.0x65.file = " + p +
            "\n[port P/0]\n[port P/1]\n[port P/2]\n[port P/3]\n[port P/4]\n"
            "[adapter Q]\ndevice = 0x8031\nflash_layout = 0x65:0x400\nregion.0x65.file = " + q +
            "\n[port Q/0]\n[port Q/1]\n",
        7);
  struct Case {
    int port;  // in the device list
    int32_t status;
    uint8_t mode;
  } cases[] = {{4, 0, 2}, {7, 0, 4}, {8, 27, 0xEE}, {9, 0, 3}, {10, 36, 0xEE}};
  for (const Case &c : cases) {
    uint8_t mode = 0xEE;
    EXPECT_EQ(GetiSCSIBootConfigInfo(record(c.port), &mode), c.status) << c.port;
    EXPECT_EQ(mode, c.mode) << c.port;
  }
}

}  // namespace
