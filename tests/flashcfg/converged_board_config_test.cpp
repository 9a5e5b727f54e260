// The converged board configuration: both layouts' checksums, the updates
// from a data file (MAC slots kept, checked words, refusals that write
// nothing) and the ENode MAC address of a port by its parity.
#include <gtest/gtest.h>

#include <fstream>

#include "flashcfg/BoardConfigMac.h"
#include "flashcfg/ConvergedBoardConfig.h"
#include "tests/fixtures/converged_regions.h"
#include "tests/nvram/flash_host.h"

namespace {

using hbafixture::Bytes;
using hbafixture::K9TBoardConfig;
using hbafixture::OrviaBoardConfig;
using hbafixture::SetWord;
using hbafixture::Word;

TEST(BoardConfigChecksum, K9TLayout) {
  const Bytes good = K9TBoardConfig(1, 0x1234, 1);
  Bytes b = good;
  EXPECT_EQ(ValidateBrdConfigChecksum(b.data(), 4096), 0u);
  EXPECT_EQ(b, good);
  b[0x300] ^= 0x01;  // one word off by 1 (or -1)
  const uint32_t sum = ValidateBrdConfigChecksum(b.data(), 4096);
  EXPECT_NE(sum, 0u);
  EXPECT_EQ(hbafixture::WordSum(b, 4096), 0u) << "the correct checksum is left in the word";
  Bytes unchecked = good;
  unchecked[0x300] ^= 0xFF;
  SetWord(unchecked, 0xFFC, 0);
  EXPECT_EQ(ValidateBrdConfigChecksum(unchecked.data(), 4096), 0u) << "a zero checksum word is not checked";
  EXPECT_EQ(Word(unchecked, 0xFFC), 0u);
  Bytes c = good;
  EXPECT_EQ(ComputeBrdConfigChecksum(c.data(), 4096), Word(good, 0xFFC));
  EXPECT_EQ(Word(c, 0xFFC), 0u);
}

TEST(BoardConfigChecksum, OrviaLayout) {
  const Bytes good = OrviaBoardConfig(0x10, 7, 1);
  Bytes b = good;
  EXPECT_EQ(ValidateOrviaBrdConfigChecksum(b.data(), 20480, 0x1C), 0u);
  EXPECT_EQ(b, good);
  b[0x2000] = 0x42;
  EXPECT_EQ(ValidateOrviaBrdConfigChecksum(b.data(), 20480, 0x1C), 14u);
  EXPECT_EQ(hbafixture::WordSum(b, 20480), 0u) << "left with its corrected checksum";
}

TEST(BoardConfigMac, ENodeAddressByPortParity) {
  struct Case {
    uint32_t area;
    void (*get)(uint8_t *, const uint8_t *, int);
  } layouts[] = {{0x400, GetENodeMacAddress_orvia}, {0x800, GetENodeMacAddress_K9T}};
  for (const Case &l : layouts) {
    Bytes image(20480, 0);
    const uint8_t even[6] = {0x66, 0x55, 0x44, 0x33, 0x22, 0x11}, odd[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) image[l.area + 0x10 + i] = static_cast<uint8_t>(0x11 * (i + 1));
    hbafixture::PutMacSlot(image, l.area, 3, odd);
    uint8_t mac[6];
    l.get(mac, image.data(), 0);
    EXPECT_EQ(Bytes(mac, mac + 6), Bytes(even, even + 6));
    l.get(mac, image.data(), 2);
    EXPECT_EQ(Bytes(mac, mac + 6), Bytes(even, even + 6));
    l.get(mac, image.data(), 1);
    EXPECT_EQ(Bytes(mac, mac + 6), Bytes(odd, odd + 6));
  }
}

class BoardConfigUpdateTest : public nvramtest::FlashHostTest {
 protected:
  // An adapter of this PCI device with region 0x71 of the image given,
  // ports ports, and these extra adapter keys.
  SDMDevice *board(const char *device, const Bytes &image, unsigned ports = 1, const std::string &keys = "") {
    const std::string path = dir_ + "/fleet.conf";
    std::ofstream f(path, std::ios::trunc);
    f << "[adapter A]\nmodel = HXB\nserial = SNB\ndevice = " << device << "\nsubvendor = 0x1D7A\n"
      << "subsystem = 0x0410\n"  // enabled in the supported-adapter list
      << "flash_layout = 0x71:" << image.size() << "\nregion.0x71.file = " << regionFile("brd.bin", image) << "\n"
      << keys << "\n";
    for (unsigned p = 0; p < ports; ++p) f << "[port A/" << p << "]\n";
    f.close();
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    hbatest::runCommand({"/bin/rm", "-rf", dir_ + "/state"});
    return rediscover();
  }
  std::string dataFile(const Bytes &image) {
    const std::string path = dir_ + "/brdcfg.dat";
    std::ofstream(path, std::ios::trunc) << hbafixture::Hex32DataFile(image);
    return path;
  }
  static Bytes slots(const Bytes &b, uint32_t area, unsigned first, unsigned count) {
    return Bytes(b.begin() + area + 8 * first, b.begin() + area + 8 * (first + count));
  }
};

TEST_F(BoardConfigUpdateTest, K9TUpdateKeepsTheBoardsMacSlots) {
  const Bytes flash = K9TBoardConfig(1, 0x1234, 1, 0x2000);
  SDMDevice *d = board("0x8021", flash);
  Bytes file = K9TBoardConfig(1, 0x1234, 2);  // other MAC addresses in every slot
  file[0x300] = 0x77;
  SetWord(file, 0xFFC, 0xDEADBEEF);  // a stale checksum line is replaced
  ASSERT_EQ(UpdateK9TAdapterBrdCfgFromDatFile(d, dataFile(file).c_str()), 0u);
  const Bytes now = region(d, 0x71, 0x2000);
  EXPECT_EQ(slots(now, 0x800, 0, 8), slots(flash, 0x800, 0, 8));
  EXPECT_EQ(slots(now, 0x800, 8, 8), slots(file, 0x800, 8, 8));
  EXPECT_EQ(now[0x300], 0x77);
  EXPECT_EQ(hbafixture::WordSum(now, 4096), 0u);
  EXPECT_TRUE(std::equal(flash.begin() + 4096, flash.end(), now.begin() + 4096)) << "bytes beyond kept";
}

TEST_F(BoardConfigUpdateTest, K9TRefusalsLeaveTheRegion) {
  Bytes noMagic = K9TBoardConfig(1, 0x1234, 1);
  SetWord(noMagic, 0x128, 0);
  struct Case {
    const char *what;
    Bytes file;
    uint32_t (*update)(SDMDevice *, const char *);
    uint32_t status;
  } cases[] = {
      {"no magic", noMagic, UpdateK9TAdapterBrdCfgFromDatFile, 13},
      {"memory type", K9TBoardConfig(0, 0x1234, 1), UpdateK9TAdapterBrdCfgFromDatFile, 5},
      {"subsystem ids", K9TBoardConfig(1, 0x1235, 1), UpdateAdapterBrdCfgFromDatFile, 5},
  };
  for (const Case &c : cases) {
    const Bytes flash = K9TBoardConfig(1, 0x1234, 1);
    SDMDevice *d = board("0x8021", flash);
    EXPECT_EQ(c.update(d, dataFile(c.file).c_str()), c.status) << c.what;
    EXPECT_EQ(region(d, 0x71, 4096), flash) << c.what;
  }
  const Bytes flash = K9TBoardConfig(1, 0x1234, 1);
  SDMDevice *d = board("0x8021", flash);
  const std::string bad = dir_ + "/bad.dat";
  std::ofstream(bad, std::ios::trunc) << "Word0 [0-FFFFFFFFh] = 1\r\nWord1 [0-FFFFFFFFh] =\r\n";
  EXPECT_EQ(UpdateK9TAdapterBrdCfgFromDatFile(d, bad.c_str()), 15u) << "a file that does not compile";
  EXPECT_EQ(UpdateK9TAdapterBrdCfgFromDatFile(d, (dir_ + "/none.dat").c_str()), 1u);
  EXPECT_EQ(region(d, 0x71, 4096), flash);
  SDMDevice *small = board("0x8021", Bytes(flash.begin(), flash.begin() + 2048));
  EXPECT_NE(UpdateK9TAdapterBrdCfgFromDatFile(small, dataFile(flash).c_str()), 0u) << "a region under 4096 bytes";
}

TEST_F(BoardConfigUpdateTest, WriteWithResetDisabled) {
  const Bytes k9t = K9TBoardConfig(1, 0x1234, 1);
  SDMDevice *d = board("0x8021", k9t, 1, "fault.SDUpdateOptionRomEx2@0x71 = 0x20000100\n");
  EXPECT_EQ(UpdateK9TAdapterBrdCfgFromDatFile(d, dataFile(k9t).c_str()), 201u);
  const Bytes orvia = OrviaBoardConfig(0x10, 7, 1);
  d = board("0x2031", orvia, 1, "fault.SDUpdateOptionRomEx2@0x71 = 0x20000100\n");
  EXPECT_EQ(UpdateOrviaAdapterBrdCfgFromDatFile(d, dataFile(orvia).c_str()), 0u);
}

TEST_F(BoardConfigUpdateTest, OrviaUpdateKeepsAllSixteenSlots) {
  const Bytes flash = OrviaBoardConfig(0x10, 7, 1);
  SDMDevice *d = board("0x2031", flash);
  Bytes file = OrviaBoardConfig(0x00, 7, 2);
  file[0x90] = 0x99;
  ASSERT_EQ(UpdateOrviaAdapterBrdCfgFromDatFile(d, dataFile(file).c_str()), 0u);
  const Bytes now = region(d, 0x71, 20480);
  EXPECT_EQ(slots(now, 0x400, 0, 16), slots(flash, 0x400, 0, 16));
  EXPECT_EQ(now[0x90], 0x99);
  EXPECT_EQ(now[0x40], 0x00);
  EXPECT_EQ(hbafixture::WordSum(now, 20480), 0u);

  SDMDevice *e = board("0x2031", flash);
  EXPECT_EQ(UpdateOrviaAdapterBrdCfgFromDatFile(e, dataFile(OrviaBoardConfig(0x10, 8, 1)).c_str()), 5u);
  EXPECT_EQ(region(e, 0x71, 20480), flash);
  EXPECT_EQ(UpdateTamraAdapterBrdCfgFromDatFile(e, dataFile(flash).c_str()), 121u);
}

TEST_F(BoardConfigUpdateTest, ENodeMacOfEachPort) {
  Bytes orvia = OrviaBoardConfig(0x10, 7, 0xAB);
  SDMDevice *d = board("0x2031", orvia, 2);
  uint8_t mac[6] = {0};
  ASSERT_EQ(GetOrviaENodeMacAddrFromBrdCfg(port(0), mac), 0u);
  EXPECT_EQ(Bytes(mac, mac + 6), (Bytes{0x02, 0, 0, 0, 0xAB, 2}));
  ASSERT_EQ(GetOrviaENodeMacAddrFromBrdCfg(port(1), mac), 0u);
  EXPECT_EQ(Bytes(mac, mac + 6), (Bytes{0x02, 0, 0, 0, 0xAB, 3}));
  uint8_t untouched[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(GetK9TENodeMacAddrFromBrdCfg(d, untouched), 121u);
  EXPECT_EQ(Bytes(untouched, untouched + 6), Bytes(6, 9));
  d = board("0x8021", K9TBoardConfig(1, 0x1234, 0xCD), 2);
  ASSERT_EQ(GetK9TENodeMacAddrFromBrdCfg(port(1), mac), 0u);
  EXPECT_EQ(Bytes(mac, mac + 6), (Bytes{0x02, 0, 0, 0, 0xCD, 3}));
}

}  // namespace
