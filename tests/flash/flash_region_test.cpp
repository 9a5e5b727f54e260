// Region primitives over a scripted flash: layout lookup, the retry while
// the adapter resets, and the statuses of each reader.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/OsLayer.h"
#include "flash/FlashAccess.h"
#include "flash/FlashRegion.h"
#include "flash/MultibootVersion.h"

namespace {

std::vector<std::pair<uint32_t, uint32_t>> gRegions;  // code, size
std::vector<uint32_t> gReadAnswers;                    // then 0
std::vector<uint32_t> gWriteAnswers;                   // then 0
uint32_t gLayoutStatus = 0;
int gReads = 0, gWrites = 0;
uint64_t gSlept = 0;

uint32_t Layout(uint32_t, uint32_t, uint8_t *layout) {
  uint32_t room;
  memcpy(&room, layout + 4, 4);
  uint32_t n = static_cast<uint32_t>(gRegions.size());
  memcpy(layout + 4, &n, 4);
  for (uint32_t i = 0; i < n && i < room; ++i) {
    memcpy(layout + 8 + 8 * i, &gRegions[i].first, 4);
    memcpy(layout + 12 + 8 * i, &gRegions[i].second, 4);
  }
  if (gLayoutStatus) return gLayoutStatus;
  return n > room ? 0x20000072u : 0;
}

uint32_t Read(uint32_t, uint32_t, uint8_t *buffer, uint32_t size, uint32_t region) {
  uint32_t st = gReads < static_cast<int>(gReadAnswers.size()) ? gReadAnswers[gReads] : 0;
  ++gReads;
  if (st == 0) memset(buffer, static_cast<int>(region), size);
  return st;
}

uint32_t Write(uint32_t, uint16_t, uint8_t *, uint32_t, uint32_t) {
  uint32_t st = gWrites < static_cast<int>(gWriteAnswers.size()) ? gWriteAnswers[gWrites] : 0;
  ++gWrites;
  return st;
}

struct FlashRegionTest : ::testing::Test {
  void SetUp() override {
    gRegions = {{0x01, 64}, {0x82, 32}};
    gReadAnswers.clear();
    gWriteAnswers.clear();
    gLayoutStatus = 0;
    gReads = gWrites = 0;
    gSlept = 0;
    static const hbacore::FlashAccess kScripted = {Layout, Read, Write};
    hbacore::SetFlashAccess(&kScripted);
    OSSSetSleepHook([](uint32_t s) { gSlept += s; });
    memset(&device, 0, sizeof device);
  }
  void TearDown() override {
    hbacore::SetFlashAccess(nullptr);
    OSSSetSleepHook(nullptr);
  }
  SDMDevice device;
};

TEST_F(FlashRegionTest, WholeRegionReadsAndSizes) {
  uint32_t size = 0;
  EXPECT_EQ(GetOptionROMRegionSize(&device, 0x82, &size), 0u);
  EXPECT_EQ(size, 32u);
  uint8_t buf[64] = {0};
  EXPECT_EQ(GetOptionROMRegionData(&device, buf, 0x01, &size), 0u);
  EXPECT_EQ(size, 64u);
  EXPECT_EQ(buf[63], 0x01);
  memset(buf, 0, sizeof buf);
  EXPECT_EQ(getHBAOptionROMInfos(&device, buf, 0x82), 0u);
  EXPECT_EQ(buf[31], 0x82);
  EXPECT_EQ(buf[32], 0);  // a region is read at its layout size, no more
  EXPECT_EQ(GetOptionROMRegionData(&device, nullptr, 0x82, &size), 115u);
  EXPECT_EQ(size, 32u);
}

TEST_F(FlashRegionTest, LayoutOutcomesPerReader) {
  uint32_t size = 7;
  uint8_t buf[64];
  // A code the layout does not list.
  EXPECT_EQ(GetOptionROMRegionSize(&device, 0x55, &size), 37u);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(GetOptionROMRegionData(&device, buf, 0x55, &size), 36u);
  EXPECT_EQ(getHBAOptionROMInfos(&device, buf, 0x55), 37u);
  // No regions at all.
  gRegions.clear();
  EXPECT_EQ(GetOptionROMRegionSize(&device, 0x01, &size), 38u);
  EXPECT_EQ(GetOptionROMRegionData(&device, buf, 0x01, &size), 37u);
  EXPECT_EQ(getHBAOptionROMInfos(&device, buf, 0x01), 37u);
  // No device; no layout (the adapter library of this build).
  EXPECT_EQ(GetOptionROMRegionSize(nullptr, 0x01, &size), 8u);
  hbacore::SetFlashAccess(nullptr);
  EXPECT_EQ(GetOptionROMRegionSize(&device, 0x01, &size), 38u);
  EXPECT_EQ(GetOptionROMRegionData(&device, buf, 0x01, &size), 38u);
  EXPECT_EQ(AppUpdateOptionRomEx2(&device, buf, 0x01, 16, 0), hbacore::kSdFlashNotSupported);
}

TEST_F(FlashRegionTest, ResetInProgressIsRetried) {
  uint32_t size = 0;
  gReadAnswers = {0x20000075u, 0x20000075u};
  EXPECT_EQ(GetOptionROMRegionSize(&device, 0x82, &size), 0u);
  EXPECT_EQ(gSlept, 2u);
  SetUp();
  gReadAnswers.assign(30, 0x20000067u);
  EXPECT_EQ(GetOptionROMRegionSize(&device, 0x82, &size), 36u);
  EXPECT_EQ(gReads, 30);
  EXPECT_EQ(gSlept, 30u);
  SetUp();
  gReadAnswers = {0x20000074u};  // any other failure ends the attempts
  EXPECT_EQ(GetOptionROMRegionSize(&device, 0x82, &size), 36u);
  EXPECT_EQ(gReads, 1);

  uint8_t data[16] = {0};
  SetUp();
  gWriteAnswers = {0x20000075u, 0x20000075u};
  EXPECT_EQ(AppUpdateOptionRomEx2(&device, data, 0x01, 16, 0), 0u);
  EXPECT_EQ(gSlept, 20u);
  SetUp();
  gWriteAnswers = {0x20000100u};
  EXPECT_EQ(AppUpdateOptionRomEx2(&device, data, 0x01, 16, 0), 0x20000100u);
  SetUp();
  gWriteAnswers = {0x20000113u, 0};
  EXPECT_EQ(AppUpdateOptionRomEx2(&device, data, 0x01, 16, 0), 0x20000113u);
  EXPECT_EQ(gWrites, 1);
}

TEST_F(FlashRegionTest, LayoutClaimingMoreThanItsRoomIsRefused) {
  // The count query fails, which leaves room for one entry; the second
  // answer then claims two.
  static int calls;
  calls = 0;
  static const hbacore::FlashAccess kLiar = {
      [](uint32_t, uint32_t, uint8_t *layout) -> uint32_t {
        if (calls++ == 0) return 0x20000074u;
        uint32_t two = 2;
        memcpy(layout + 4, &two, 4);
        return 0;
      },
      Read, Write};
  hbacore::SetFlashAccess(&kLiar);
  uint32_t size = 0;
  EXPECT_EQ(GetOptionROMRegionSize(&device, 0x01, &size), 38u);
  EXPECT_EQ(calls, 2);
}

// The multiboot version block lies at 0x3FFC0 of the firmware region of the
// 4Gb families (chip family 10 for device id 0x2422).
uint32_t ReadWithBlock(uint32_t, uint32_t, uint8_t *buffer, uint32_t size, uint32_t) {
  memset(buffer, 0, size);
  if (size >= 0x40000) {
    const uint8_t block[7] = {'Z', 'M', 'B', 'V', 2, 5, 9};
    memcpy(buffer + 0x3FFC0, block, sizeof block);
  }
  return 0;
}

TEST_F(FlashRegionTest, MultibootVersionOfTheFirmwareRegion) {
  char text[16];
  EXPECT_EQ(RetrieveFirmwareMBImageVersionFromAdapter(&device, nullptr, 16), 135);
  EXPECT_EQ(RetrieveFirmwareMBImageVersionFromAdapter(&device, text, 0), 135);
  memcpy(text, "keep", 5);
  EXPECT_EQ(RetrieveFirmwareMBImageVersionFromAdapter(nullptr, text, sizeof text), 0);
  EXPECT_STREQ(text, "keep");
  // A family without the block (chip family 24).
  device.DeviceChipProperty[2] = 0x31;
  device.DeviceChipProperty[3] = 0x28;
  EXPECT_EQ(RetrieveFirmwareMBImageVersionFromAdapter(&device, text, sizeof text), 0);
  EXPECT_STREQ(text, "0.00.00");

  device.DeviceChipProperty[2] = 0x22;
  device.DeviceChipProperty[3] = 0x24;
  static const hbacore::FlashAccess kWithBlock = {Layout, ReadWithBlock, Write};
  hbacore::SetFlashAccess(&kWithBlock);
  gRegions = {{0x01, 0x40000}};
  EXPECT_EQ(RetrieveFirmwareMBImageVersionFromAdapter(&device, text, sizeof text), 0);
  EXPECT_STREQ(text, "2.05.09");
  // A region too short to hold the block is not read past its end.
  gRegions = {{0x01, 0x20000}};
  EXPECT_EQ(RetrieveFirmwareMBImageVersionFromAdapter(&device, text, sizeof text), 36);
  EXPECT_STREQ(text, "");
  // The adapter library of this build has no flash calls.
  hbacore::SetFlashAccess(nullptr);
  EXPECT_EQ(RetrieveFirmwareMBImageVersionFromAdapter(&device, text, sizeof text), 36);
}

}  // namespace
