// Manufacturing NVRAM programming: the region of each converged port, the
// data that a new image keeps of the board's, the NVRAM checksum, and the
// per-port and all-ports flows on simulated converged adapters.
#include <gtest/gtest.h>

#include "flash/NvramCheck.h"
#include "nvram/MfgNvramPreserve.h"
#include "nvram/MfgNvramProgram.h"
#include "tests/fixtures/converged_regions.h"
#include "tests/fixtures/image_status.h"
#include "tests/nvram/flash_host.h"

namespace {

using hbafixture::Bytes;
using hbatest::flash::RegionKey;

TEST(MfgNvramRegion, ByFamilyFunctionAndType) {
  struct Case {
    uint32_t family;
    uint16_t function;
    uint32_t type;
    uint32_t region;
  } cases[] = {
      {MFG_FAMILY_ORVIA, 0, 1, 0xAA}, {MFG_FAMILY_ORVIA, 0, 0, 0x15}, {MFG_FAMILY_ORVIA, 2, 1, 0xAA},
      {MFG_FAMILY_ORVIA, 6, 0, 0x15}, {MFG_FAMILY_ORVIA, 1, 1, 0xAC}, {MFG_FAMILY_ORVIA, 1, 0, 0x17},
      {MFG_FAMILY_ORVIA, 3, 7, 0x17}, {MFG_FAMILY_TAMRA, 0, 1, 0xAA}, {MFG_FAMILY_TAMRA, 1, 1, 0xAC},
      {MFG_FAMILY_TAMRA, 0, 0, 0xAA}, {MFG_FAMILY_TAMRA, 1, 0, 0xAA}, {MFG_FAMILY_K9T, 0, 1, 0x15},
      {MFG_FAMILY_K9T, 1, 1, 0x17},   {MFG_FAMILY_K9T, 0, 0, 0x17},   {MFG_FAMILY_FC, 0, 0, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ZMFGNvramRegionOf(c.family, c.function, c.type), c.region)
        << c.family << "/" << c.function << "/" << c.type;
}

TEST(MfgNvramChecksum, BySize) {
  Bytes b256(256, 0x11), b512(512, 0x22), b300(300, 0x33);
  EXPECT_EQ(ComputeNVRAMDataChecksum(b256.data(), 256), static_cast<uint32_t>(uint8_t(0u - 255 * 0x11)));
  uint8_t sum = 0;
  for (uint8_t v : b256) sum = static_cast<uint8_t>(sum + v);
  EXPECT_EQ(sum, 0);
  ComputeNVRAMDataChecksum(b512.data(), 512);
  EXPECT_EQ(hbafixture::WordSum(b512, 512), 0u);
  const Bytes before = b300;
  EXPECT_EQ(ComputeNVRAMDataChecksum(b300.data(), 300), 0u);
  EXPECT_EQ(b300, before);
  EXPECT_EQ(ComputeNVRAMDataChecksum(b300.data(), 128), 0x20000072u);
  EXPECT_EQ(ComputeNVRAMDataChecksum(nullptr, 512), 0u);
}

TEST(MfgNvramPreserve, RangesKeptFromTheBoard) {
  Bytes current(512), fresh(512, 0);
  for (size_t i = 0; i < 512; ++i) current[i] = static_cast<uint8_t>(i * 5 + 1);
  current[257] = 0xFF;
  current[259] = 0x03;
  fresh[257] = 0x00;
  fresh[259] = 0x01;
  ZMFGPreserveMACAddressNVRAMData(fresh.data(), current.data());
  ZMFGPreserveAltWWNNVRAMData(fresh.data(), current.data());
  struct Range {
    size_t first, last;
  } kept[] = {{64, 69}, {352, 357}, {384, 399}};
  for (const Range &r : kept)
    for (size_t i = r.first; i <= r.last; ++i) EXPECT_EQ(fresh[i], current[i]) << i;
  EXPECT_EQ(fresh[257], 0xE0);
  EXPECT_EQ(fresh[259], 0x02) << "bit 1 kept, bit 0 cleared";
  EXPECT_EQ(fresh[128], 0) << "firmware area only by generation";
  ZMFGPreserveFirmwareNVRAMData(1, fresh.data(), current.data());
  EXPECT_EQ(fresh[476], 0);
  for (size_t i : {size_t(128), size_t(255), size_t(488), size_t(502)}) EXPECT_EQ(fresh[i], current[i]) << i;
  EXPECT_EQ(fresh[503], 0);
  ZMFGPreserveFirmwareNVRAMData(2, fresh.data(), current.data());
  EXPECT_EQ(fresh[476], current[476]);
  EXPECT_EQ(ZMFGIsNvramENodeMACAddressZero(fresh.data()), 0);
  const uint8_t zero[6] = {0};
  ZMFGUpdateNvramENodeMACAddressFromBoardCfgMACAdress(fresh.data(), zero);
  EXPECT_EQ(ZMFGIsNvramENodeMACAddressZero(fresh.data()), 1);
}

class MfgNvramTest : public nvramtest::FlashHostTest {
 protected:
  // The port's current NVRAM: a pattern with an ENode MAC address (or none).
  static Bytes CurrentNvram(bool mac) {
    Bytes b(512);
    for (size_t i = 0; i < 512; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    if (!mac)
      for (size_t i = 64; i < 70; ++i) b[i] = 0;
    return b;
  }
  // An Orvia adapter (family 21) of two ports with its NVRAM regions and a
  // board configuration whose slot n holds 02:00:00:00:0xAB:n.
  SDMDevice *orvia(bool mac, const std::string &portKeys = "") {
    const Bytes nvram = CurrentNvram(mac);
    std::string keys = "subsystem = 0x0410\nflash_layout = 0x15:0x200, 0x17:0x200, 0xAA:0x200, 0xAC:0x200, 0x71:0x5000\n";
    for (uint32_t code : {0x15u, 0x17u, 0xAAu, 0xACu}) keys += RegionKey(code, nvram);
    keys += "region.0x71.file = " + regionFile("brd.bin", hbafixture::OrviaBoardConfig(0x10, 7, 0xAB)) + "\n";
    return host(21, keys, 2, portKeys);
  }
  std::string dataFile() const { return dir_ + "/install/data/default_nvram97fc.dat"; }
};

TEST_F(MfgNvramTest, OrviaPortsByNvramType) {
  orvia(true);
  // FC NVRAM of function 0: region 0x15, the ENode MAC bytes cleared.
  ASSERT_EQ(ZMFGUpdateNVRAMFromFileToOrviaHBAPort(port(0), dataFile().c_str(), 0, MFG_FAMILY_ORVIA), 0u);
  Bytes fc = region(port(0), 0x15, 512);
  EXPECT_EQ(Bytes(fc.begin() + 64, fc.begin() + 70), Bytes(6, 0));
  EXPECT_EQ(CoreIsValidNvram(port(0), fc.data(), 512), 1);
  const Bytes board = CurrentNvram(true);
  EXPECT_EQ(Bytes(fc.begin() + 384, fc.begin() + 400), Bytes(board.begin() + 384, board.begin() + 400));
  orvia(false);
  const Bytes before = CurrentNvram(false);
  // FCoE NVRAM of function 1: region 0xAC, the MAC of the odd port's slot.
  ASSERT_EQ(ZMFGUpdateNVRAMFromFileToOrviaHBAPort(port(1), dataFile().c_str(), 1, MFG_FAMILY_ORVIA), 0u);
  Bytes fcoe = region(port(1), 0xAC, 512);
  EXPECT_EQ(Bytes(fcoe.begin() + 64, fcoe.begin() + 70), (Bytes{0x02, 0, 0, 0, 0xAB, 3}));
  EXPECT_EQ(CoreIsValidNvram(port(1), fcoe.data(), 512), 1);
  EXPECT_EQ(region(port(1), 0x17, 512), before) << "only the chosen region is written";
  EXPECT_EQ(region(port(1), 0xAA, 512), before);
}

TEST_F(MfgNvramTest, RefusalsWriteNothing) {
  orvia(true);
  const Bytes before = CurrentNvram(true);
  const std::string bad = dir_ + "/bad.dat";
  std::ofstream(bad, std::ios::trunc) << "Signature [\"4\"] = \"VCX \"\n";
  struct Case {
    const char *what;
    uint32_t status;
    uint32_t got;
  } cases[] = {
      {"family code", 8, ZMFGUpdateNVRAMFromFileToOrviaHBAPort(port(0), dataFile().c_str(), 0, MFG_FAMILY_TAMRA)},
      {"other family", 8, ZMFGUpdateNVRAMFromFileToTamraHBAPort(port(0), dataFile().c_str(), 0, MFG_FAMILY_TAMRA)},
      {"K9T flow", 82, ZMFGUpdateNVRAMFromFileToK9THBAPort(port(0), dataFile().c_str(), 1, 2)},
      {"short file", 6, ZMFGUpdateNVRAMFromFileToOrviaHBAPort(port(0), bad.c_str(), 0, MFG_FAMILY_ORVIA)},
      {"no file", 1, ZMFGUpdateNVRAMFromFileToAllOrviaHBAs((dir_ + "/none").c_str(), 0, MFG_FAMILY_ORVIA, 0xFFFF)},
      {"no port matches", 0, ZMFGUpdateNVRAMFromFileToAllOrviaHBAs(dataFile().c_str(), 0, MFG_FAMILY_ORVIA, 0x0123)},
      {"dispatcher", 8, ZMFGUpdateNVRAMFromFileToHBAPort(port(0), dataFile().c_str(), 0, 4)},
      {"no device", 8, ZMFGUpdateNVRAMFromFileToHBAPort(nullptr, dataFile().c_str(), 0, MFG_FAMILY_ORVIA)},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.got, c.status) << c.what;
    for (uint32_t code : {0x15u, 0x17u, 0xAAu, 0xACu}) EXPECT_EQ(region(port(0), code, 512), before) << c.what;
  }
}

TEST_F(MfgNvramTest, AllPortsOfTheFamily) {
  orvia(true);
  EXPECT_EQ(ZMFGUpdateNVRAMFromFileToAllHBAs(dataFile().c_str(), 1, MFG_FAMILY_ORVIA, 0x0410), 0u);
  EXPECT_EQ(region(port(0), 0xAA, 512)[64], CurrentNvram(true)[64]) << "an ENode MAC already there is kept";
  EXPECT_EQ(CoreIsValidNvram(port(0), region(port(0), 0xAA, 512).data(), 512), 1);
  EXPECT_EQ(CoreIsValidNvram(port(1), region(port(1), 0xAC, 512).data(), 512), 1);
  EXPECT_EQ(ZMFGUpdateNVRAMFromFileToAllHBAs(dataFile().c_str(), 0, 4, 0xFFFF), 0u) << "a family without a flow";
}

TEST_F(MfgNvramTest, K9TPortsAndFilter) {
  const Bytes nvram = CurrentNvram(false);
  const std::string path = dir_ + "/fleet.conf";
  std::ofstream(path, std::ios::trunc)
      << "[adapter K]\nmodel = HXK\nserial = SNK\ndevice = 0x8021\nsubvendor = 0x1D7A\nsubsystem = 0x0410\n"
      << "flash_layout = 0x15:0x200, 0x17:0x200, 0x71:0x1000\n"
      << RegionKey(0x15, nvram) << RegionKey(0x17, nvram) << "region.0x71.file = "
      << regionFile("k9t.bin", hbafixture::K9TBoardConfig(1, 0x1234, 0xCD)) << "\n[port K/0]\n[port K/1]\n";
  setenv("ZARUDEVO_FLEET", path.c_str(), 1);
  hbatest::runCommand({"/bin/rm", "-rf", dir_ + "/state"});
  rediscover();
  ASSERT_EQ(CoreGetVCXType(port(0)), 17);
  EXPECT_EQ(ZMFGUpdateNVRAMFromFileToAllK9THBAs(dataFile().c_str(), 1, 2, 0x0123), 0u) << "no port matches";
  EXPECT_EQ(region(port(0), 0x15, 512), nvram);
  EXPECT_EQ(ZMFGUpdateNVRAMFromFileToAllK9THBAs(dataFile().c_str(), 1, 2, 0xFFFF), 0u);
  const Bytes first = region(port(0), 0x15, 512), second = region(port(1), 0x17, 512);
  EXPECT_EQ(Bytes(first.begin() + 64, first.begin() + 70), (Bytes{0x02, 0, 0, 0, 0xCD, 2}));
  EXPECT_EQ(Bytes(second.begin() + 64, second.begin() + 70), (Bytes{0x02, 0, 0, 0, 0xCD, 3}));
  EXPECT_EQ(CoreIsValidNvram(port(0), first.data(), 512), 1);
  EXPECT_EQ(CoreIsValidNvram(port(1), second.data(), 512), 1);
  EXPECT_EQ(ZMFGUpdateNVRAMFromFileToK9THBAPort(port(0), dataFile().c_str(), 1, 3), 82u) << "another mode";
  EXPECT_EQ(ZMFGUpdateNVRAMFromFileToK9THBAPort(nullptr, dataFile().c_str(), 1, 2), 82u);
}

TEST_F(MfgNvramTest, FailedWriteIsReported) {
  orvia(false, "fault.SDUpdateOptionRomEx2 = 0x20000001\n");
  EXPECT_EQ(ZMFGUpdateNVRAMFromFileToOrviaHBAPort(port(0), dataFile().c_str(), 1, MFG_FAMILY_ORVIA), 82u);
  EXPECT_EQ(region(port(0), 0xAA, 512), CurrentNvram(false));
}

}  // namespace
