// Option-ROM image files: the loader's size limit, the region checker's size
// rules, patches and chain bounds, the standard checker's walk, and the
// chain reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "flash/BootImagePatch.h"
#include "flash/OptionRomFile.h"
#include "flash/OptionRomRequest.h"
#include "tests/fixtures/flash_images.h"
#include "tests/support/sandbox.h"

using namespace hbatest::flash;

namespace {

class OptionRomFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::string(HBA_SANDBOX_WORK) + "/optrom-file-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
  }
  void TearDown() override { freeUserOptionROMReq(); }
  std::string file(const Bytes &b) {
    std::string path = dir_ + "/f.bin";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
    return path;
  }
  // The request as "region" would leave it.
  static void request(uint32_t region) {
    char text[16];
    snprintf(text, sizeof text, "0x%x", region);
    ASSERT_EQ(addUserOptionROMRequest("region", text), 0u);
  }
  std::string dir_;
};

TEST_F(OptionRomFileTest, LoaderNeverWritesPastTheAllowedSize) {
  struct Case {
    size_t fileSize;
    uint32_t status;
  } cases[] = {{100 * 1024, 0}, {0x20000, 0}, {129 * 1024, 6}, {0, 0}};
  for (const Case &c : cases) {
    Bytes contents(c.fileSize);
    for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<uint8_t>(i * 31 + 1);
    const std::string path = file(contents);
    // A guard area after the allowed size shows any write beyond it.
    Bytes buffer(0x20000 + 0x10000, 0xA5);
    uint32_t allowed = 0x20000;
    EXPECT_EQ(validateOptionROMFile(path.c_str(), buffer.data(), &allowed), c.status) << c.fileSize;
    EXPECT_EQ(allowed, 0x20000u);
    EXPECT_EQ(Bytes(buffer.begin() + 0x20000, buffer.end()), Bytes(0x10000, 0xA5)) << c.fileSize;
    if (c.status == 0) {
      EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<long>(c.fileSize)), contents);
    } else {
      EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 0x20000), Bytes(0x20000, 0xA5));
    }
  }
  uint32_t allowed = 0x20000;
  Bytes buffer(0x20000);
  EXPECT_EQ(validateOptionROMFile((dir_ + "/none").c_str(), buffer.data(), &allowed), 1u);
}

TEST_F(OptionRomFileTest, RegionCheckerSizesAndRegions) {
  const Bytes whole = BuildMultibootFile();
  struct Case {
    uint32_t region;
    size_t size;
    uint16_t device;
    uint32_t status, regionAfter;
  } cases[] = {
      {0x07, 0x3FFFF, 0x2532, 31, 0x07},  {0x07, 0x40000, 0x2532, 0, 0x07},  // a common chain is patched
      {0xFF, 0x80000, 0x2432, 32, 0xFF},  {0xFF, 0x100000, 0x2532, 0, 0xFF},
      {0xFF, 0x100000, 0x2432, 11, 0xFF},  // its FCode image is for the 25xx family
      {0x00, 0x100000, 0x2532, 0, 0xFF},  {0x2B, 0x100000, 0x2532, 0, 0xFF},
      {0x01, 0x40001, 0x2532, 30, 0x01},
  };
  for (const Case &c : cases) {
    Bytes b(whole.begin(), whole.begin() + static_cast<long>(std::min(c.size, whole.size())));
    b.resize(c.size, 0);
    request(c.region);
    EXPECT_EQ(
        validateUpdateMultibootOptionROM(0x412, 0x1D7A, b.data(), static_cast<uint32_t>(b.size()), "HX8", c.device, 0),
        c.status)
        << std::hex << c.region << " " << c.size;
    EXPECT_EQ(getUserOptionROMReq()->Region, c.regionAfter) << std::hex << c.region;
  }
  // "2312" is not held to the 1 MB size: the walk goes on (a chain whose
  // images are all standard stays "does not fit").
  RomImageSpec standard;
  standard.chipCode = "2312";
  Bytes plain = BuildOptionRomChain({standard});
  plain.resize(0x80000, 0);
  request(0xFF);
  EXPECT_EQ(validateUpdateMultibootOptionROM(0, 0x1D7A, plain.data(), 0x80000, "M", 0x2312, 0), 10u);
  // Firmware accepted: no chain walk.
  Bytes fw = BuildFirmwareImage("VCX2532");
  request(0x01);
  EXPECT_EQ(validateUpdateMultibootOptionROM(0, 0x1D7A, fw.data(), static_cast<uint32_t>(fw.size()), "M", 0x2532, 0),
            28u);
}

TEST_F(OptionRomFileTest, RegionCheckerPatchesAndChainBounds) {
  // A common BIOS image with a wrong checksum is accepted after patching.
  RomImageSpec bios, efi, fcode;
  bios.units = 4;
  bios.commonBios = true;
  bios.typeCode = 0x40;
  efi.codeType = kEfi;
  efi.deviceId = 0x2432;
  fcode.codeType = kFcode;
  Bytes chain = BuildOptionRomChain({bios, efi, fcode});
  chain[4 * 512 - 1] ^= 0x33;
  Bytes b = chain;
  b.resize(0x100000, 0);
  request(0xFF);
  ASSERT_EQ(validateUpdateMultibootOptionROM(0x412, 0x1D7A, b.data(), 0x100000, "HX4", 0x2532, 0), 0u);
  EXPECT_EQ(b[0x14], 0x2F);                   // type code of the 2532
  EXPECT_EQ(Get16(b, 0x2A), 0x2532);          // device id
  EXPECT_EQ(memcmp(&b[0x44], "HX4 ", 4), 0);  // model
  EXPECT_EQ(ComputeChecksum(0, b.data(), 0), 1);
  EXPECT_EQ(Get16(b, 4 * 512 + 0x60 + 6), 0x2532);  // EFI device id
  // The standard checker refuses that file for its checksum.
  b = chain;
  b.resize(0x20000, 0);
  request(0xFF);
  EXPECT_EQ(validateUpdateOptionROM(nullptr, 0x412, 0x1D7A, b.data(), 0x20000, "HX4", 0x2432, 0), 12u);

  struct Case {
    const char *what;
    void (*change)(Bytes &);
    uint32_t status;
  } cases[] = {
      {"second image without PCIR", [](Bytes &c) { c[4 * 512 + 0x60] = 'X'; }, 23},
      {"second image without 0x55 0xAA", [](Bytes &c) { c[4 * 512] = 0; }, 22},
      {"no last image: the chain runs into zeros", [](Bytes &c) { c[6 * 512 + 0x60 + 21] = 0; }, 22},
      {"an image longer than the buffer", [](Bytes &c) { Put16(c, 4 * 512 + 0x60 + 16, 0x8000); }, 22},
      {"an image of length 0", [](Bytes &c) { Put16(c, 4 * 512 + 0x60 + 16, 0); }, 22},
      {"data structure pointer past the buffer", [](Bytes &c) { Put16(c, 0x18, 0xFFF0); }, 22},
      {"BIOS length byte past the buffer", [](Bytes &c) { c[2] = 0xFF; }, 22},
  };
  for (const Case &c : cases) {
    Bytes img = BuildBiosEfiFcodeChain(0x2532);  // 8 units: BIOS 4, EFI 2, FCode 2
    c.change(img);
    request(0xFF);
    // The buffer is exactly the chain: no slack to read into.
    EXPECT_EQ(
        validateUpdateMultibootOptionROM(0, 0x1D7A, img.data(), static_cast<uint32_t>(img.size()), "M", 0x2312, 0),
        c.status)
        << c.what;
  }
}

TEST_F(OptionRomFileTest, StandardCheckerWalk) {
  RomImageSpec bios, fcode, efi;
  bios.chipCode = "2312";
  fcode.codeType = kFcode;
  fcode.deviceId = 0x2312;
  efi.codeType = kEfi;
  struct Case {
    const char *what;
    std::vector<RomImageSpec> images;
    uint16_t device;
    uint32_t status;
  } cases[] = {
      {"standard BIOS for the chip", {bios, fcode}, 0x2312, 0},
      {"standard BIOS for another chip", {bios}, 0x2300, 10},
      {"FCode first, nothing common", {fcode, bios}, 0x2312, 1},
  };
  for (const Case &c : cases) {
    Bytes b = BuildOptionRomChain(c.images);
    b.resize(0x20000, 0);
    request(0xFF);
    EXPECT_EQ(validateUpdateOptionROM(nullptr, 0, 0x1D7A, b.data(), 0x20000, "M", c.device, 0), c.status) << c.what;
  }
  // A common BIOS first, the walk goes on to a common EFI image for a
  // 2432; a broken later header ends the walk with the result so far.
  Bytes b = BuildBiosEfiFcodeChain(0x2432);
  b[4 * 512 + 0x60] = 'X';
  b.resize(0x20000, 0);
  EXPECT_EQ(validateUpdateOptionROM(nullptr, 0, 0x1D7A, b.data(), 0x20000, "M", 0x2432, 0), 0u);
  EXPECT_EQ(Get16(b, 0x2A), 0x2432);
  // No image header at all.
  Bytes zeros(0x20000, 0);
  EXPECT_EQ(validateUpdateOptionROM(nullptr, 0, 0x1D7A, zeros.data(), 0x20000, "M", 0x2432, 0), 25u);
}

TEST_F(OptionRomFileTest, BoardTextsAndChainReader) {
  char hw[16], chip[16];
  hbacore::OptionRomAdapterTexts(0x2432, 0x170, 0x1028, 8, hw, chip);
  EXPECT_STREQ(hw, "2432s");
  EXPECT_STREQ(chip, "VCX2432");  // cut back to seven characters
  hbacore::OptionRomAdapterTexts(0x2432, 0x170, 0x1028, 9, hw, chip);
  EXPECT_STREQ(chip, "VCX2432s");
  hbacore::OptionRomAdapterTexts(0x2A61, 0x170, 0x1D7A, 9, hw, chip);
  EXPECT_STREQ(hw, "2A61");

  Bytes chain = BuildBiosEfiFcodeChain();
  EXPECT_EQ(ReadImagePciHeader(nullptr, chain.data(), static_cast<uint32_t>(chain.size())), 0u);
  EXPECT_EQ(ReadImagePciHeader(nullptr, chain.data(), static_cast<uint32_t>(chain.size() - 1)), 22u);
  chain[6 * 512 + 0x60] = 0;
  EXPECT_EQ(ReadImagePciHeader(nullptr, chain.data(), static_cast<uint32_t>(chain.size())), 23u);
  EXPECT_EQ(scanOptionROMFile(0, file(chain).c_str()), 0u);
  EXPECT_EQ(scanOptionROMFile(0, (dir_ + "/none").c_str()), 1u);

  Bytes data = {1, 2, 3, 4};
  const std::string path = dir_ + "/dump.bin";
  EXPECT_EQ(dumpFlashBufferToFile(0, data.data(), 4, path.c_str()), 0u);
  EXPECT_EQ(data, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(dumpFlashBufferToFile(0, data.data(), 4, (dir_ + "/no/such/dir").c_str()), 170u);
}

}  // namespace
