// Callbacks of the flash-update library over a scripted adapter library: the
// test program's own layout and region read calls take the place of the
// adapter library's (the library's calls bind to the program's definitions).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/zduapi.h"

namespace {
std::vector<uint32_t> gLayoutAnswers;  // status of each layout call in turn
uint32_t gLayoutCount = 3;
uint32_t gLayoutClaim = 3;  // entries the second answer claims
int gLayoutCalls = 0;
uint32_t gReadStatus = 0;
uint32_t gWriteStatus = 0;  // the answer to a region write
uint16_t gWriteReset = 9;   // the reset option of the last write

}  // namespace

extern "C" uint32_t SDUpdateOptionRomEx2(uint32_t, uint16_t resetOption, const uint8_t *, uint32_t, uint32_t) {
  gWriteReset = resetOption;
  return gWriteStatus;
}

extern "C" uint32_t SDGetOptionRomLayout(uint32_t, uint32_t, uint8_t *layout) {
  uint32_t status = gLayoutCalls < static_cast<int>(gLayoutAnswers.size()) ? gLayoutAnswers[gLayoutCalls] : 0;
  ++gLayoutCalls;
  uint32_t asked;
  memcpy(&asked, layout + 4, 4);
  if (gLayoutCalls == 1) {
    memcpy(layout + 4, &gLayoutCount, 4);
  } else {
    memcpy(layout + 4, &gLayoutClaim, 4);
    for (uint32_t i = 0; i < asked && i < gLayoutClaim; ++i) layout[8 + 8 * i] = static_cast<uint8_t>(0x10 + i);
  }
  return status;
}

extern "C" uint32_t SDGetOptionRomEx(uint32_t, uint32_t, uint8_t *buffer, uint32_t size, uint32_t region) {
  if (gReadStatus == 0) memset(buffer, static_cast<int>(region), size);
  return gReadStatus;
}

namespace {

struct FczdfuTest : ::testing::Test {
  void SetUp() override {
    gLayoutAnswers.clear();
    gLayoutCount = gLayoutClaim = 3;
    gLayoutCalls = 0;
    gReadStatus = 0;
    memset(&device, 0, sizeof device);
  }
  SDMDevice device;
};

TEST_F(FczdfuTest, RegistrationIsIdempotent) {
  fcZDFUInit();
  fcZDFUInit();
  ASSERT_EQ(gDeviceUpdateFunctionCount, 4u);
  const uint32_t ids[] = {0x8021, 0x8031, 0x8041, 0x2031};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(gDeviceUpdateFunctions[i].DeviceId, ids[i]);
    EXPECT_EQ(gDeviceUpdateFunctions[i].ReadFlashRegion, &fcZDFUReadFlashRegion);
    EXPECT_EQ(gDeviceUpdateFunctions[i].GetRunningFirmwareVersion, &fcZDFUGetRunningFirmwareVersion);
  }
}

TEST_F(FczdfuTest, LayoutAfterABufferTooSmallAnswer) {
  gLayoutAnswers = {0x20000072u, 0};
  uint8_t *layout = nullptr;
  int length = -1;
  ASSERT_EQ(fcZDFUGetFlashLayoutTable(&device, &layout, &length), 0u);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(length, 8 + 8 * 3);
  uint32_t count;
  memcpy(&count, layout + 4, 4);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(layout[8 + 16], 0x12);
  free(layout);
}

TEST_F(FczdfuTest, LayoutFailures) {
  uint8_t *layout = reinterpret_cast<uint8_t *>(1);
  int length = 7;
  gLayoutAnswers = {0x20000074u};
  EXPECT_EQ(fcZDFUGetFlashLayoutTable(&device, &layout, &length), 1u);
  EXPECT_EQ(layout, nullptr);
  EXPECT_EQ(length, 0);
  // A second answer that claims more entries than were asked for.
  SetUp();
  gLayoutClaim = 9;
  EXPECT_EQ(fcZDFUGetFlashLayoutTable(&device, &layout, &length), 1u);
  EXPECT_EQ(layout, nullptr);
  // A count no flash part has.
  SetUp();
  gLayoutCount = 0x40000000u;
  EXPECT_EQ(fcZDFUGetFlashLayoutTable(&device, &layout, &length), 1u);
  EXPECT_EQ(gLayoutCalls, 1);
}

TEST_F(FczdfuTest, RegionReadAndVersionParse) {
  uint8_t buf[8];
  EXPECT_EQ(fcZDFUReadFlashRegion(&device, 0x2A, sizeof buf, buf), 0u);
  EXPECT_EQ(buf[7], 0x2A);
  gReadStatus = 0x20000067u;
  EXPECT_EQ(fcZDFUReadFlashRegion(&device, 0x2A, sizeof buf, buf), 1u);

  uint32_t a = 9, b = 9, c = 9;
  strcpy(reinterpret_cast<char *>(device.DeviceNodeProperty + offsetof(HbaDeviceNodeProperty, FirmwareVersion)),
         "8.5");
  EXPECT_EQ(fcZDFUGetRunningFirmwareVersion(&device, &a, &b, &c), 1u);
  EXPECT_EQ(a, 8u);
  EXPECT_EQ(b, 5u);
  EXPECT_EQ(c, 0u);
  strcpy(reinterpret_cast<char *>(device.DeviceNodeProperty + offsetof(HbaDeviceNodeProperty, FirmwareVersion)),
         "9.12.3");
  EXPECT_EQ(fcZDFUGetRunningFirmwareVersion(&device, &a, &b, &c), 0u);
  EXPECT_EQ(c, 3u);
}

// The write asks for the reset to be held back: an answer saying it was is
// a written region, any other failure none.
TEST_F(FczdfuTest, RegionWriteWithTheResetHeldBack) {
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const auto &c : {std::pair<uint32_t, uint32_t>{0, 0}, {SD_STATUS_RESET_DISABLED, 0}, {0x20000074u, 1}}) {
    gWriteStatus = c.first;
    gWriteReset = 9;
    EXPECT_EQ(fcZDFUWriteFlashRegion(&device, 0x71, sizeof data, data), c.second) << std::hex << c.first;
    EXPECT_EQ(gWriteReset, 1u);
  }
}

TEST(FczdfuStatus, Map) {
  const uint32_t expected[36] = {0,  37, 38, 39, 40, 41, 42, 43, 37, 44, 52, 45, 46, 47, 48, 47, 49, 50,
                                 51, 52, 53, 54, 55, 56, 57, 58, 59, 37, 37, 37, 37, 37, 37, 37, 60, 61};
  for (uint32_t s = 0; s < 36; ++s) EXPECT_EQ(fcZDFUStatusToCNAStatus(s), expected[s]) << s;
  EXPECT_EQ(fcZDFUStatusToCNAStatus(36), 37u);
  EXPECT_EQ(fcZDFUStatusToCNAStatus(0xFFFFFFFF), 37u);
}

}  // namespace
