// Firmware image checks: the identification text, both segment sums and
// their bounds, the FCoE bridge firmware and the multiboot version block.
#include <gtest/gtest.h>

#include <cstring>

#include "flash/FirmwareImage.h"
#include "tests/fixtures/flash_images.h"

using namespace hbatest::flash;

namespace {

void PutBe(Bytes &b, size_t word, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.at(4 * word + static_cast<size_t>(k)) = static_cast<uint8_t>(v >> (24 - 8 * k));
}

TEST(FirmwareImage, Checksums) {
  const Bytes good = BuildFirmwareImage("VCX2532", 64, 32);
  struct Case {
    const char *what;
    void (*change)(Bytes &);
    int status;
  } cases[] = {
      {"both segments sum to 0", [](Bytes &) {}, 28},
      {"segment 2 off by one", [](Bytes &b) { b[4 * 70] ^= 1; }, 25},
      {"segment 1 off by one", [](Bytes &b) { b[4 * 20] ^= 1; }, 25},
      {"segment 1 longer than the file", [](Bytes &b) { PutBe(b, 3, 0x100); }, 29},
      {"segment 2 runs past the file", [](Bytes &b) { PutBe(b, 64 + 3, 33); }, 29},
      {"segment 2 length overflows 32 bits", [](Bytes &b) { PutBe(b, 64 + 3, 0xFFFFFFF0u); }, 29},
      {"zero segment 2", [](Bytes &b) { PutBe(b, 64 + 3, 0); }, 25},
      {"file cut before segment 2's length", [](Bytes &b) { b.resize(4 * 66); }, 29},
  };
  for (const Case &c : cases) {
    Bytes b = good;
    c.change(b);
    EXPECT_EQ(computeFirmwareChecksum(b.data(), static_cast<int32_t>(b.size())), c.status) << c.what;
  }
  // A 16-byte file whose word 3 is 1 passes the first length test, but its
  // segment 2 length lies outside the file.
  Bytes tiny(16, 0);
  PutBe(tiny, 3, 1);
  EXPECT_EQ(computeFirmwareChecksum(tiny.data(), 16), 29);
  Bytes kb(1024, 0);
  PutBe(kb, 3, 0x100);
  EXPECT_EQ(computeFirmwareChecksum(kb.data(), 1024), 29);
}

TEST(FirmwareImage, ChipsAndIdentification) {
  const Bytes fw2422 = BuildFirmwareImage("VCX2422");
  const uint32_t n = static_cast<uint32_t>(fw2422.size());
  struct Case {
    const char *chip;
    int flag, status;
  } cases[] = {{"VCX2422", 1, 28}, {"vcx2432", 1, 28}, {"VCX2532", 1, 27}, {"VCX2312", 1, 27}, {"VCX2432", 0, 27}};
  for (const Case &c : cases) EXPECT_EQ(validateFirmware(fw2422.data(), c.chip, n, c.flag), c.status) << c.chip;
  // The identification text at the very end of the buffer is found; cut by
  // one byte it is not, and the scan reads nothing beyond the size.
  Bytes tail(100, 0);
  memcpy(&tail[84], "VCX24xx Firmware", 16);
  EXPECT_EQ(isCorrectFirmwareImage(tail.data(), "VCX2432", 100), 28);
  EXPECT_EQ(isCorrectFirmwareImage(tail.data(), "VCX2432", 99), 27);
  EXPECT_EQ(isCorrectFirmwareImage(tail.data(), "VCX2432", 0), 27);
}

TEST(FirmwareImage, BridgeFirmware) {
  Bytes fw = BuildFirmwareImage("VCX8432", 64, 32);
  memcpy(&fw[82], "Carva", 5);
  memcpy(&fw[20], "Firmware", 8);
  FixFirmwareChecksums(fw);
  const int32_t n = static_cast<int32_t>(fw.size());
  EXPECT_EQ(validateCarvaFirmware(fw.data(), "vcx8432", n, 1), 0);
  EXPECT_EQ(validateCarvaFirmware(fw.data(), "VCX2532", n, 1), 27);
  EXPECT_EQ(isCarvaFirmwareImage(fw.data(), nullptr, 86), 27);  // "Carva" not inside
  fw[100] ^= 1;
  EXPECT_EQ(validateCarvaFirmware(fw.data(), "VCX8432", n, 1), 25);
  fw[8] = 0x07;
  fw[9] = 0x12;
  fw[10] = 0x0A;
  char text[16];
  memset(text, 'x', sizeof text);
  EXPECT_EQ(GetCarvaFirmwareVersionFromImage(fw.data(), 0, text), 0);
  EXPECT_STREQ(text, "a.12.7");
}

TEST(FirmwareImage, MultibootVersionBlock) {
  SFlashImageVersion v;
  memset(&v, 0xEE, sizeof v);
  uint8_t block[64] = {'Z', 'M', 'B', 'V', 5, 2, 9};
  EXPECT_EQ(getMBImageVersionInFirmware(block, &v), 0);
  EXPECT_EQ(v.MultibootExisting[0], 5);
  EXPECT_EQ(v.MultibootExisting[1], 2);
  EXPECT_EQ(v.MultibootExisting[2], 9);
  EXPECT_EQ(v.MultibootNew[0], 0xEE);
  block[0] = 'X';
  EXPECT_EQ(getMBImageVersionInFirmware(block, &v), 0);
  EXPECT_EQ(v.MultibootExisting[0], 0);
  v.MultibootExisting[0] = 7;
  EXPECT_EQ(getMBImageVersionInFirmware(nullptr, &v), 0);
  EXPECT_EQ(v.MultibootExisting[0], 7);
}

}  // namespace
