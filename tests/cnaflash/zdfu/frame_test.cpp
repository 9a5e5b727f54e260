// The flash-update library's frame: device lookup and log sink over callback
// entries of the test's own, the region buffer from an in-memory layout, the
// text and checksum helpers, and the BIOS defaults carried into a new chain.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cnaflash/zdfu/ZdfuFrame.h"
#include "cnaflash/zdfu/ZdfuPciHeaders.h"
#include "tests/cnaflash/zdfu/zdfu_test_device.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"

namespace {

using hbatest::flash::Bytes;
using zdfutest::Log;
using zdfutest::Logged;

void OtherSink(int, const char *, ...) { zdfutest::Log().push_back("other"); }

TEST(ZdfuFrame, LookupTakesTheFirstEntryOfTheIdAndItsLogSink) {
  zdfutest::Register({0x8031, 0x8021, 0x8021});
  gDeviceUpdateFunctions[2].LogMessage = OtherSink;
  EXPECT_EQ(zdfuLookupDevice(0x8021), 1);
  EXPECT_EQ(g_zdfuLogMsg, &zdfutest::LogSink);
  EXPECT_EQ(zdfuLookupDevice(0x8041), -1);
  // A failed lookup leaves the last sink in place.
  EXPECT_EQ(g_zdfuLogMsg, &zdfutest::LogSink);
}

TEST(ZdfuFrame, LogMessageNeedsASinkAndSkipsLevelFive) {
  zdfutest::Register({0x8021});
  zdfuLogMessage(0, "before any lookup %d", 1);
  EXPECT_TRUE(Log().empty());
  zdfuLookupDevice(0x8021);
  zdfuLogMessage(5, "never");
  zdfuLogMessage(2, "value %d and %s", 7, "%s%n");
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], "2 value 7 and %s%n");
  std::string longText(400, 'x');
  zdfuLogMessage(0, "%s", longText.c_str());
  EXPECT_EQ(Log()[1], "0 " + std::string(255, 'x'));
}

TEST(ZdfuFrame, RegionBufferFromTheLayout) {
  zdfutest::Register({0x8031});
  zdfutest::TheFlash().layout = {{0x07, 0x1000}, {0x97, 0x40000}, {0x71, 0x100}};
  uint32_t size = 1;
  uint8_t *buffer = nullptr;
  ASSERT_EQ(zdfuMakeFlashRegionBuffer(nullptr, 0x8031, 0x97, &size, &buffer), 0u);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, 0x40000u);
  EXPECT_EQ(buffer[0] | buffer[0x3FFFF], 0);
  free(buffer);
  EXPECT_TRUE(Logged("zdfuMakeFlashRegionBuffer (pFLT->Region[x].Region=97 region=97"));
  EXPECT_FALSE(Logged("Region[x].Region=71"));  // the walk stops at the region

  struct Case {
    uint32_t deviceId, region;
    bool outputs;
    uint32_t layoutStatus;
    int claimExtra;
    uint32_t status;
  } cases[] = {
      {0x8031, 0x05, true, 0, 0, 28},        // absent from the layout
      {0x8041, 0x97, true, 0, 0, 2},         // not registered
      {0x8031, 0x97, false, 0, 0, 27},       // no out pointers
      {0x8031, 0x97, true, 0x33, 0, 0x33},   // the layout callback's own failure
      {0x8031, 0x9A, true, 0, 500, 28},      // a count past the table is not read
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.region);
    zdfutest::TheFlash().layoutStatus = c.layoutStatus;
    zdfutest::TheFlash().claimExtra = c.claimExtra;
    size = 1;
    buffer = reinterpret_cast<uint8_t *>(&size);
    uint32_t status = c.outputs ? zdfuMakeFlashRegionBuffer(nullptr, c.deviceId, c.region, &size, &buffer)
                                : zdfuMakeFlashRegionBuffer(nullptr, c.deviceId, c.region, nullptr, nullptr);
    EXPECT_EQ(status, c.status);
    if (c.outputs) {
      EXPECT_EQ(buffer, nullptr);
      EXPECT_EQ(size, 0u);
    }
  }
}

TEST(ZdfuFrame, TextHelpers) {
  struct Case {
    const char *a, *b;
    int result;
  } cases[] = {{"ZFLT", "zflt", 0}, {"ZFLT", "ZFL", -4}, {"", "x", -2}, {"x", "", -3},
               {nullptr, "x", -1}, {"ABCD", "ABCE", -1}};
  for (const Case &c : cases) EXPECT_EQ(zdfustriscmp(c.a, c.b), c.result) << (c.a ? c.a : "null");

  char *t = zdfuRightTrim("ZD8021-M", 4);
  EXPECT_STREQ(t, "21-M");
  free(t);
  t = zdfuRightTrim("ab", 10);
  EXPECT_STREQ(t, "ab");
  free(t);
  EXPECT_EQ(zdfuRightTrim("", 3), nullptr);
  EXPECT_EQ(zdfuZMalloc(0), nullptr);
}

TEST(ZdfuFrame, WordSumsAndBytes) {
  const uint8_t words[] = {0x01, 0x00, 0xFF, 0xFF, 0x34, 0x12, 0xCC, 0xED};  // 1 + 0xFFFF + 0x1234 + 0xEDCC = 0
  EXPECT_EQ(zdfuHLPR_Sum16(words, 3), static_cast<uint16_t>(0u - 0x1234u));
  EXPECT_EQ(zdfuCalculateChksum(words, 4), 0);
  EXPECT_NE(zdfuCalculateChksum(words, 3), 0);
  const uint8_t dwords[] = {0x78, 0x56, 0x34, 0x12, 0x88, 0xA9, 0xCB, 0xED};
  EXPECT_EQ(zdfuHLPR_Sum32(dwords, 2), 0u);
  EXPECT_EQ(zdfuHLPR_Sum32(dwords, 1), 0u - 0x12345678u);
  EXPECT_EQ(zdfuHLPR_GetDoubleWord(0x1000, 0x003F), 0x3F1000u);
  EXPECT_EQ(zdfuHLPR_GetByte0(0x11223344), 0x44);
  EXPECT_EQ(zdfuHLPR_GetByte3(0x11223344), 0x11);
  EXPECT_EQ(zdfuHLPR_BEndian4(dwords), 0x78563412u);
}

// A chain of two legacy BIOS images, each with "SVID" and a "MEVCX " block.
Bytes VcxChain(uint8_t svidLow, uint8_t fill, size_t markerAt = 0x200) {
  hbatest::flash::RomImageSpec bios;
  bios.units = 4;
  Bytes chain = hbatest::flash::BuildOptionRomChain({bios, bios});
  for (size_t image : {size_t(0), size_t(2048)}) {
    memcpy(&chain[image + 0x1C], "SVID", 4);
    chain[image + 0x20] = svidLow;
    chain[image + 0x21] = 0x1D;
    memcpy(&chain[image + markerAt], "MEVCX ", 6);
    memset(&chain[image + markerAt + 6], fill, 300);
    hbatest::flash::FixBiosImageSum(chain, image);
  }
  return chain;
}

uint8_t ImageSum(const Bytes &b, size_t at, size_t length) {
  uint8_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + b[at + i]);
  return sum;
}

TEST(ZdfuPreserveVcxDefaults, CarriesVendorAndBlockAndLeavesImagesSummingToZero) {
  zdfutest::UseLoggingDevice();
  Bytes oldChain = VcxChain(0x7A, 0xAB);
  Bytes newChain = VcxChain(0x11, 0x00);
  ASSERT_EQ(zdfuPreserveVCXDefaults(oldChain.data(), oldChain.size(), newChain.data(), newChain.size()), 0);
  for (size_t image : {size_t(0), size_t(2048)}) {
    EXPECT_EQ(newChain[image + 0x20], 0x7A);
    EXPECT_EQ(newChain[image + 0x200 + 8], 0xAB);
    EXPECT_EQ(ImageSum(newChain, image, 2048), 0);
  }
  EXPECT_TRUE(Logged("initial BIOS Image size is 2048."));
  EXPECT_TRUE(Logged("next BIOS Image size is 2048."));
}

TEST(ZdfuPreserveVcxDefaults, RefusesImagesAndBlocksOutsideTheBuffers) {
  Bytes oldChain = VcxChain(0x7A, 0xAB);
  // A block that starts too near the end of the old image's buffer.
  Bytes shortOld(oldChain.begin(), oldChain.begin() + 0x300);
  Bytes newChain = VcxChain(0x11, 0x00);
  EXPECT_EQ(zdfuPreserveVCXDefaults(shortOld.data(), shortOld.size(), newChain.data(), newChain.size()), -1);

  // A BIOS length byte of 0 and one past the buffer.
  for (uint8_t units : {uint8_t(0), uint8_t(9)}) {
    Bytes bad = VcxChain(0x11, 0x00);
    bad[2] = units;
    EXPECT_EQ(zdfuPreserveVCXDefaults(oldChain.data(), oldChain.size(), bad.data(), bad.size()), -1) << int(units);
  }
  // A chain that breaks, and one cut inside its second image.
  Bytes cut = VcxChain(0x11, 0x00);
  cut.resize(3000);
  EXPECT_EQ(zdfuPreserveVCXDefaults(oldChain.data(), oldChain.size(), cut.data(), cut.size()), -1);
}

}  // namespace
