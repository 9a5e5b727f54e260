#include <gtest/gtest.h>

#include <cstring>

#include "flash/BootImagePatch.h"
#include "tests/fixtures/flash_images.h"

using namespace hbatest::flash;

namespace {

Bytes Bios(bool common, uint8_t typeCode, const char *chip, uint16_t units = 1) {
  RomImageSpec s;
  s.codeType = kBios;
  s.commonBios = common;
  s.typeCode = typeCode;
  s.chipCode = chip;
  s.units = units;
  return BuildRomImage(s, true);
}

TEST(BiosImage, ChecksumCoversAllButTheLastTwoBytes) {
  Bytes img = Bios(false, 0, "2312", 0x40);  // 32 KB
  EXPECT_EQ(ComputeChecksum(0, img.data(), 0), 1);
  img[0x7FFE] ^= 0x5A;  // not part of the sum
  EXPECT_EQ(ComputeChecksum(0, img.data(), 0), 1);
  img[0x7FFD] ^= 0x01;
  EXPECT_EQ(ComputeChecksum(0, img.data(), 0), 0);
  EXPECT_EQ(ComputeChecksum(1, img.data(), 0), 1);
  EXPECT_EQ(ComputeChecksum(0, img.data(), 0), 1);
  // At an offset inside a larger buffer.
  Bytes buf(512, 0);
  buf.insert(buf.end(), img.begin(), img.end());
  EXPECT_EQ(ComputeChecksum(0, buf.data(), 512), 1);
}

TEST(BiosImage, ValidateRules) {
  struct Case {
    bool common;
    uint8_t type;
    const char *chip, *hw;
    bool badChecksum;
    int status;
  } cases[] = {
      {false, 0, "2312", "2312", true, 0},  // standard image: checksum not tested
      {false, 0, "2312", "2300", false, 10},
      {true, 0x25, "0000", "2432", false, 0},
      {true, 0x25, "0000", "2432", true, 12},
      {true, 0x1F, "0000", "2312", false, 10},  // rule "23"
      {true, 0x1F, "0000", "6312", false, 0},   // rule "63"
      {true, 0x1F, "0000", "2422", false, 10},  // rule "24"
      {true, 0x33, "0000", "2031", false, 0},   // every code
      {true, 0x33, "0000", "2031", true, 12},
      {true, 0x1D, "0000", "2310", false, 0},   // "23" refuses 0x1F and 0x20 only
      {true, 0x40, "0000", "1234", false, 10},  // unknown adapter
      {true, 0x21, "0000", "2322S", false, 0},
      {true, 0x1D, "0000", "2322S", false, 10},
      {true, 0x1F, "0000", "2322", false, 0},
      {true, 0x33, "0000", "2A61", false, 10},
      {true, 0x40, "0000", "2A61", false, 0},
      {true, 0x40, "0000", "8041", false, 10},
  };
  for (const Case &c : cases) {
    Bytes img = Bios(c.common, c.type, c.chip);
    if (c.badChecksum) img[511] ^= 1;
    EXPECT_EQ(Validate(img.data(), c.hw, 0), c.status) << c.hw << " type " << int(c.type);
  }
}

TEST(BiosImage, UpdateImagePatchesIdentity) {
  Bytes img = Bios(true, 0, "0000");
  ASSERT_EQ(UpdateImage(0x0150, 0x1D7A, img.data(), "ZD1234M", "VCX2432", 0), 0);
  EXPECT_EQ(img[0x14], 0x25);
  EXPECT_EQ(img[0x20], 0x7A);
  EXPECT_EQ(img[0x21], 0x1D);
  EXPECT_EQ(img[0x2A], 0x32);
  EXPECT_EQ(img[0x2B], 0x24);
  EXPECT_EQ(memcmp(&img[9], "2432", 4), 0);
  EXPECT_EQ(memcmp(&img[0x44], "ZD1234M ", 8), 0);
  for (int i = 0x4C; i <= 0x56; ++i) EXPECT_EQ(img[i], 0) << i;

  // An unknown chip leaves every byte of the image as it was.
  Bytes unknown = Bios(true, 0x77, "0000");
  const Bytes before = unknown;
  EXPECT_EQ(UpdateImage(0, 0x1234, unknown.data(), "M", "VCX2310", 0), 9);
  EXPECT_EQ(unknown, before);

  Bytes iscsi = Bios(true, 0x77, "0000");
  EXPECT_EQ(UpdateiSCSIImage(0, 0x1D7A, iscsi.data(), "M", "VCX8001", 0), 9);
  EXPECT_EQ(iscsi, before);
  EXPECT_EQ(UpdateiSCSIImage(0, 0x1D7A, iscsi.data(), "M", "VCX8022", 0), 0);
  EXPECT_EQ(iscsi[0x14], 0x35);

  // A model text longer than 17 characters is cut.
  Bytes longModel = Bios(true, 0, "0000");
  UpdateImage(0, 0x1D7A, longModel.data(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "VCX2532", 0);
  EXPECT_EQ(memcmp(&longModel[0x44], "ABCDEFGHIJKLMNOPQ ", 18), 0);
  EXPECT_EQ(longModel[0x56], 0);
}

TEST(BiosImage, IsBiosImageNeedsFullSizeAndChecksum) {
  Bytes img = Bios(false, 0, "2532", 0xFF);
  img.resize(0x20000, 0);
  EXPECT_EQ(isBIOSImage(img.data(), 0x20000, 0), 1);
  EXPECT_EQ(isBIOSImage(img.data(), 0x10000, 0), 0);
  EXPECT_EQ(isBIOSImage(nullptr, 0x20000, 0), 0);
}

Bytes Image(uint8_t type, uint16_t device) {
  RomImageSpec s;
  s.codeType = type;
  s.deviceId = device;
  return BuildRomImage(s, true);
}

TEST(EfiFcodeImage, CommonImageLists) {
  EXPECT_EQ(isCommonEFIImage(nullptr, "2871"), 1);
  EXPECT_EQ(isCommonEFIImage(nullptr, "2181"), 0);
  EXPECT_EQ(isCommonFCodeImage(nullptr, "2871"), 0);
  EXPECT_EQ(isCommonFCodeImage(nullptr, "2181"), 1);
}

TEST(EfiFcodeImage, PatchDeviceId) {
  Bytes efi = Image(kEfi, 0x2432);
  EXPECT_EQ(UpdateImageEFI(0, 0, efi.data(), "VCX2532", 0), 0);
  EXPECT_EQ(efi[0x66], 0x32);
  EXPECT_EQ(efi[0x67], 0x25);
  EXPECT_EQ(UpdateImageEFI(0, 0, efi.data(), "VCX9999", 0), 9);
  EXPECT_EQ(Get16(efi, 0x66), 0x2532);
  EXPECT_EQ(UpdateImageEFI(0, 0, efi.data(), "VCX2322S", 0), 0);
  EXPECT_EQ(Get16(efi, 0x66), 0x2322);

  struct Case {
    uint16_t current;
    const char *chip;
    uint16_t after;
  } cases[] = {{0x2431, "VCX2031", 0x2431}, {0x2532, "VCX2031", 0x2031}, {0x2471, "VCX2071", 0x2471},
               {0x2661, "VCX2261", 0x2661}, {0x2432, "VCX2532", 0x2532}};
  for (const Case &c : cases) {
    Bytes f = Image(kFcode, c.current);
    EXPECT_EQ(updateImageFCode(0, 0, f.data(), c.chip, 0), 0);
    EXPECT_EQ(Get16(f, 0x66), c.after) << c.chip;
  }
  Bytes f = Image(kFcode, 0x2432);
  EXPECT_EQ(updateImageFCode(0, 0, f.data(), "VCX2A61", 0), 9);  // not an FCode chip
}

TEST(EfiFcodeImage, ValidateFcode) {
  struct Case {
    const char *hw;
    uint16_t image;
    int status;
  } cases[] = {
      {"2312", 0x2312, 0}, {"2312", 0x2300, 11}, {"2031", 0x2431, 0}, {"2031", 0x2031, 0},
      {"2031", 0x2531, 11}, {"2422", 0x2432, 0}, {"2432", 0x2422, 0}, {"2532", 0x2532, 0},
  };
  for (const Case &c : cases) {
    Bytes f = Image(kFcode, c.image);
    EXPECT_EQ(validateFCode(f.data(), c.hw, 0, 0), c.status) << c.hw << " " << std::hex << c.image;
  }
  Bytes noSig = Image(kFcode, 0x2532);
  noSig[1] = 0;
  EXPECT_EQ(validateFCode(noSig.data(), "2532", 0, 0), 23);
  EXPECT_EQ(ValidateEFI(noSig.data(), "2532", 0), 23);
  Bytes efi = Image(kEfi, 0x1111);
  EXPECT_EQ(ValidateEFI(efi.data(), "2532", 0), 0);
}

}  // namespace
