// Stamping of common boot images for an adapter and the checks after it.
#include <gtest/gtest.h>

#include "cnaflash/zdfu/ZdfuBootImage.h"
#include "tests/cnaflash/zdfu/zdfu_test_device.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"

namespace {

using namespace hbatest::flash;

constexpr int kLeft = -1;  // byte left as it was

Bytes Bios(bool common = true, uint8_t typeCode = 0x77, uint16_t units = 2) {
  RomImageSpec s;
  s.units = units;
  s.commonBios = common;
  s.typeCode = typeCode;
  s.deviceId = 0xEEEE;
  Bytes b = BuildRomImage(s, true);
  FixBiosImageSum(b, 0);
  return b;
}

Bytes PciImage(uint8_t codeType, uint16_t deviceId) {
  RomImageSpec s;
  s.codeType = codeType;
  s.deviceId = deviceId;
  return BuildRomImage(s, true);
}

TEST(ZdfuBootImage, HardwareTypeTable) {
  struct Row {
    const char *type;
    int biosCode;  // -2: unknown to zdfuUpdateImage
    int iscsiCode; // -2: unknown to zdfuUpdateiSCSIImage
    bool iscsiDeviceId, efiFcode;
    uint16_t deviceId;
  } rows[] = {
      {"VCX2300", 0x15, -2, false, false, 0x2300}, {"VCX2312", 0x1A, -2, false, false, 0x2312},
      {"VCX2322", 0x1D, -2, false, true, 0x2322},  {"VCX2322S", 0x21, -2, false, true, 0x2322},
      {"VCX6312", 0x1F, -2, false, false, 0x6312}, {"VCX6322", 0x20, -2, false, true, 0x6322},
      {"VCX2422", 0x22, -2, false, true, 0x2422},  {"VCX2432", 0x25, -2, false, true, 0x2432},
      {"VCX5422", 0x29, -2, false, true, 0x5422},  {"VCX5432", 0x28, -2, false, true, 0x5432},
      {"VCX2532", 0x2F, -2, false, true, 0x2532},  {"VCX8432", 0x31, -2, false, true, 0x8432},
      {"VCX8001", 0x32, -2, true, true, 0x8001},   {"VCX8021", 0x33, 0x33, true, true, 0x8021},
      {"VCX8022", -2, 0x35, true, true, 0x8022},   {"VCX8031", kLeft, -2, false, true, 0x8031},
      {"VCX8032", kLeft, kLeft, true, true, 0x8032}, {"VCX2031", kLeft, -2, false, true, 0x2031},
      {"VCX8041", 0x41, -2, false, true, 0x8041},  {"VCX8042", 0x42, 0x42, true, true, 0x8042},
      {"VCX8044", 0x44, -2, false, true, 0x8044},  {"VCX9999", -2, -2, false, false, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.type);
    for (bool iscsi : {false, true}) {
      Bytes b = Bios();
      int code = iscsi ? r.iscsiCode : r.biosCode;
      uint32_t status = iscsi ? zdfuUpdateiSCSIImage(0, 0xABCD, b.data(), b.size(), "ZD-8021", r.type, 0)
                              : zdfuUpdateImage(0, 0xABCD, b.data(), b.size(), "ZD-8021", r.type, 0);
      EXPECT_EQ(status, code == -2 ? 9u : 0u) << iscsi;
      EXPECT_EQ(b[20], code >= 0 ? code : 0x77) << iscsi;
      bool deviceId = iscsi ? r.iscsiDeviceId : code != -2;
      EXPECT_EQ(Get16(b, 42), deviceId ? r.deviceId : 0xEEEE) << iscsi;
      EXPECT_EQ(Get16(b, 32), 0xABCD);
      EXPECT_EQ(memcmp(&b[9], r.type + 3, 4), 0);
    }
    for (uint8_t codeType : {uint8_t(kEfi), uint8_t(kFcode)}) {
      Bytes b = PciImage(codeType, 0xEEEE);
      uint32_t status = codeType == kEfi ? zdfuUpdateImageEFI(0, 0, b.data(), b.size(), r.type, 0)
                                         : zdfuUpdateImageFCode(0, 0, b.data(), b.size(), r.type, 0);
      EXPECT_EQ(status == 0, r.efiFcode) << int(codeType);
      EXPECT_EQ(Get16(b, 0x60 + 6), r.efiFcode ? r.deviceId : 0xEEEE) << int(codeType);
    }
  }
}

TEST(ZdfuBootImage, ModelTextStaysInItsField) {
  struct Case {
    const char *model;
    const char *field;  // bytes 68-86
  } cases[] = {
      {"ZD-8021", "ZD-8021    \0\0\0\0\0\0\0\0"},
      {"ZD-8021-LONG-MODEL-NAME", "ZD-8021-LONG-MODE  "},
      {"", "    \0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"},
  };
  for (const Case &c : cases) {
    Bytes b = Bios();
    b[87] = 0x5A;
    ASSERT_EQ(zdfuUpdateImage(0, 0, b.data(), b.size(), c.model, "VCX8021", 0), 0u);
    EXPECT_EQ(memcmp(&b[68], c.field, 19), 0) << c.model;
    EXPECT_EQ(b[87], 0x5A) << c.model;
  }
}

TEST(ZdfuBootImage, ChecksumCoversEveryByteButTheLast) {
  Bytes b = Bios(false, 0x2F, 2);
  b[1022] = 0x40;  // the byte just before the checksum byte counts
  EXPECT_EQ(zdfuComputeChecksum(0, b.data(), b.size(), 0), 0);
  EXPECT_EQ(zdfuComputeChecksum(1, b.data(), b.size(), 0), 1);
  uint8_t sum = 0;
  for (size_t i = 0; i < 1024; ++i) sum = static_cast<uint8_t>(sum + b[i]);
  EXPECT_EQ(sum, 0);
  // An image whose length runs past the buffer is neither read nor written.
  Bytes cut(b.begin(), b.begin() + 1000);
  EXPECT_EQ(zdfuComputeChecksum(1, cut.data(), cut.size(), 0), 0);
  EXPECT_EQ(zdfuUpdateImage(0, 0, cut.data(), cut.size(), "M", "VCX8021", 0), 9u);
  EXPECT_EQ(zdfuValidate(cut.data(), cut.size(), "8021", 0), 12u);
}

TEST(ZdfuBootImage, ValidateRules) {
  struct Case {
    bool common;
    const char *chip;  // bytes 9-12
    uint8_t code;
    const char *hw;
    uint32_t status;
  } cases[] = {
      {false, "2532", 0x00, "2532", 0},   // standard image: the chip text decides
      {false, "2432", 0x00, "2532", 10},
      {true, "", 0x25, "2532", 10},       // "25" refuses 0x25
      {true, "", 0x25, "2432", 0},        // "24" takes it
      {true, "", 0x21, "2322S", 0},
      {true, "", 0x1D, "2322S", 10},
      {true, "", 0x1F, "2322", 0},
      {true, "", 0x20, "2322", 10},
      {true, "", 0x20, "2312", 10},
      {true, "", 0x1F, "6312", 0},
      {true, "", 0x21, "6312", 10},
      {true, "", 0x31, "8432", 0},
      {true, "", 0x28, "8432", 10},
      {true, "", 0x2F, "8001", 10},
      {true, "", 0x33, "8001", 0},
      {true, "", 0x32, "8021", 10},
      {true, "", 0x33, "8022", 0},
      {true, "", 0x1D, "8031", 0},        // any code
      {true, "", 0x44, "8044", 0},
      {true, "", 0x33, "9999", 10},       // every code refused
  };
  for (const Case &c : cases) {
    Bytes b = Bios(c.common, c.code);
    if (!c.common) memcpy(&b[9], c.chip, 4);
    FixBiosImageSum(b, 0);
    EXPECT_EQ(zdfuValidate(b.data(), b.size(), c.hw, 0), c.status) << c.hw << " " << int(c.code);
  }
  // A standard image is not checksummed; a common one is.
  Bytes standard = Bios(false, 0);
  memcpy(&standard[9], "8031", 4);
  standard[100] ^= 0xFF;
  EXPECT_EQ(zdfuValidate(standard.data(), standard.size(), "8031", 0), 0u);
  Bytes common = Bios(true, 0x40);
  common[100] ^= 0xFF;
  EXPECT_EQ(zdfuValidate(common.data(), common.size(), "8031", 0), 12u);
  EXPECT_EQ(zdfuIsCommonBIOSImage(common.data(), common.size(), 0), 1);
  EXPECT_EQ(zdfuIsCommonBIOSImage(common.data(), 60, 0), 0);
}

TEST(ZdfuBootImage, EfiAndFcodeDeviceChecks) {
  struct Case {
    uint8_t codeType;
    uint16_t imageId;
    const char *hw;
    uint32_t status;
  } cases[] = {
      {kEfi, 0x8021, "8031", 0},   // second digit of the high byte
      {kEfi, 0x2531, "8021", 0},   // a high byte digit 5 fits every adapter
      {kEfi, 0x2431, "8021", 11},
      {kFcode, 0x2212, "2212", 0}, // "22..." all four digits
      {kFcode, 0x2232, "2212", 11},
      {kFcode, 0x2432, "2422", 0}, // others: the second digit
      {kFcode, 0x2312, "2312", 0},
      {kFcode, 0x2310, "2310", 0}, // digit for digit
      {kFcode, 0x2311, "2310", 11},
      {kFcode, 0x8031, "8021", 0},
      {kFcode, 0x8131, "8021", 11},
  };
  for (const Case &c : cases) {
    Bytes b = PciImage(c.codeType, c.imageId);
    uint32_t status = c.codeType == kEfi ? zdfuValidateEFI(b.data(), b.size(), c.hw, 0)
                                         : zdfuValidateFCode(b.data(), b.size(), c.hw, 0, 0);
    EXPECT_EQ(status, c.status) << std::hex << c.imageId << " " << c.hw;
  }
  Bytes noPcir = PciImage(kEfi, 0x8021);
  noPcir[0x60] = 'X';
  EXPECT_EQ(zdfuValidateEFI(noPcir.data(), noPcir.size(), "8021", 0), 7u);
  EXPECT_EQ(zdfuValidateFCode(noPcir.data(), noPcir.size(), "8021", 0, 0), 7u);
  EXPECT_EQ(zdfuValidateFCode(noPcir.data(), 0x100, "2312", 1, 0), 7u);  // SBus bytes outside the buffer
  EXPECT_EQ(zdfuIsCommonEFIImage(nullptr, "8001", 0), 1);
  EXPECT_EQ(zdfuIsCommonFCodeImage(nullptr, "8021", 0), 0);
}

}  // namespace
