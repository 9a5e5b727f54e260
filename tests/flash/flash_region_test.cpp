// Region primitives over the simulated adapter: layout lookup, the retry
// while the adapter resets (driven by fault scripts, waits counted through
// the sleep hook), the statuses of each reader and writer, and the
// read-back compare.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/OsLayer.h"
#include "flash/FlashRegion.h"
#include "flash/ImageStatus.h"
#include "flash/MultibootVersion.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/support/sandbox.h"

namespace {

// Layout answers a test may put in place of the adapter's: the count query
// fails, then the answer claims more entries than the room it was given.
bool gLyingLayout = false;
int gLayoutCalls = 0;

}  // namespace

// The library's layout calls land here (the program's definition wins) and
// go on to the adapter library unless a test makes the layout lie.
extern "C" uint32_t SDGetOptionRomLayout(uint32_t handle, uint32_t reserved, uint8_t *layout) {
  using Call = uint32_t (*)(uint32_t, uint32_t, uint8_t *);
  static Call next = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "SDGetOptionRomLayout"));
  if (!gLyingLayout) return next(handle, reserved, layout);
  if (gLayoutCalls++ == 0) return 0x20000074u;
  uint32_t two = 2;
  memcpy(layout + 4, &two, 4);
  return 0;
}

namespace {

uint64_t gSlept = 0;

class FlashRegionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/flash-region-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    gSlept = 0;
    gLyingLayout = false;
    gLayoutCalls = 0;
    OSSSetSleepHook([](uint32_t s) { gSlept += s; });
  }
  void TearDown() override {
    OSSSetSleepHook(nullptr);
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    zarudevo::testhooks::resetProcessState();
  }
  // A fresh simulated host with one adapter of `keys` ("device" defaults to
  // a 4 Gb part: 0x01 of 0x40000, 0x07 of 0x40000, 0x82 of 0x1000).
  void host(const std::string &keys) {
    std::string path = dir_ + "/fleet.conf";
    std::ofstream(path) << "[adapter A]\n" << (keys.find("device") == std::string::npos ? "device = 0x2422\n" : "")
                        << keys;
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    hbatest::runCommand({"/bin/rm", "-rf", dir_ + "/state"});  // fault counters start afresh
    zarudevo::testhooks::resetProcessState();
    memset(&device, 0, sizeof device);
    uint32_t h = 0;
    ASSERT_EQ(SDOpenDevice(0, &h), SD_STATUS_OK);
    device.DeviceHandle = h;
    uint8_t head[16] = {0};
    SDGetOptionRomLayout(h, 0, head);  // seeds before the counting starts
    gSlept = 0;
  }
  std::string dir_;
  SDMDevice device;
};

TEST_F(FlashRegionTest, ResetRetriesAndWriterStatuses) {
  enum Op { kInfos, kSize, kData, kCheck, kEx, kEx2, kEx3, kCore };
  struct Case {
    const char *fault;
    Op op;
    int64_t result;
    uint64_t slept;
    uint16_t option;  // the reset option afterwards (pointer writers)
  } cases[] = {
      {"fault.SDGetOptionRomEx@0x82 = 0x20000075 x2", kSize, 0, 2, 0},
      {"fault.SDGetOptionRomEx@0x82 = 0x20000075 x2", kInfos, 0, 2, 0},
      {"fault.SDGetOptionRomEx@0x82 = 0x20000067 x30", kInfos, 37, 30, 0},
      {"fault.SDGetOptionRomEx@0x82 = 0x20000067 x30", kSize, 36, 30, 0},
      {"fault.SDGetOptionRomEx@0x82 = 0x20000067 x30", kData, 36, 30, 0},
      {"fault.SDGetOptionRomEx@0x82 = 0x20000067 x30", kCheck, -18, 30, 0},
      {"fault.SDGetOptionRomEx = 0x20000074 x1", kSize, 36, 0, 0},  // no retry for other failures
      {"fault.SDGetOptionRomEx@0x01 = 0x20000067 x30", kSize, 0, 0, 0},  // another region
      {"fault.SDUpdateOptionRomEx2@0x82 = 0x20000075 x2", kEx2, 0, 20, 0},
      {"fault.SDUpdateOptionRomEx2 = 0x20000067 x30", kEx2, 0x20000067, 300, 0},
      {"fault.SDUpdateOptionRomEx2 = 0x20000067 x30", kCore, -1, 300, 0},
      {"fault.SDUpdateOptionRomEx = 0x20000100 x1", kEx, 0, 0, 0},
      {"fault.SDUpdateOptionRomEx2 = 0x20000100 x1", kEx2, 0x20000100, 0, 0},
      {"fault.SDUpdateOptionRomEx2 = 0x20000100 x1", kEx3, 0x20000100, 0, 1},
      {"fault.SDUpdateOptionRomEx2 = 0x20000100 x1", kCore, 0, 0, 1},
      {"fault.SDUpdateOptionRomEx = 0x20000113 x1", kEx, 0x20000113, 0, 0},
      {"fault.SDUpdateOptionRomEx2 = 0x20000113 x1", kEx2, 0x20000113, 0, 0},
      {"fault.SDUpdateOptionRomEx2 = 0x20000088 x1", kEx3, 0x20000088, 0, 0},
      {"fault.SDUpdateOptionRomEx2 = 0x20000113 x1", kCore, -1, 0, 0},
      {"fault.SDGetFlashUpdateCapabilities = 0x20000066 x1", kCore, -1, 0, 0},
      {"", kCore, 0, 0, 0},
  };
  std::vector<uint8_t> data(0x1000, 0x5A), buf(0x1000);
  for (const Case &c : cases) {
    host(std::string(c.fault) + "\n");
    uint32_t size = 0;
    uint16_t option = 0;
    int64_t r = -99;
    switch (c.op) {
      case kInfos: r = getHBAOptionROMInfos(&device, buf.data(), 0x1000, 0x82); break;
      case kSize: r = GetOptionROMRegionSize(&device, 0x82, &size); break;
      case kData: r = GetOptionROMRegionData(&device, buf.data(), 0x1000, 0x82, &size); break;
      case kCheck: r = CoreCheckOptionRomData(&device, 0x82, 0x1000, data.data(), 0x1000); break;
      case kEx: r = AppUpdateOptionRomEx(&device, data.data(), 0x82, 0x1000, 0); break;
      case kEx2: r = AppUpdateOptionRomEx2(&device, data.data(), 0x82, 0x1000, 0); break;
      case kEx3: r = AppUpdateOptionRomEx3(&device, data.data(), 0x82, 0x1000, &option); break;
      case kCore: r = CoreUpdateOptionRomEx(&device, data.data(), 0x82, 0x1000, &option); break;
    }
    EXPECT_EQ(r, c.result) << c.fault << " op " << c.op;
    EXPECT_EQ(gSlept, c.slept) << c.fault << " op " << c.op;
    EXPECT_EQ(option, c.option) << c.fault << " op " << c.op;
    // A write that answered success stored the region; a scripted answer
    // stored nothing.
    const bool stored = c.op >= kEx && c.result == 0 && c.slept > 0;
    gSlept = 0;
    EXPECT_EQ(CoreCheckOptionRomData(&device, 0x82, 0x1000, data.data(), 0x1000) == 0,
              stored || (c.op == kCore && c.fault[0] == '\0'))
        << c.fault << " op " << c.op;
  }
}

TEST_F(FlashRegionTest, ReadersOverTheLayout) {
  host("flash_layout = 0x01:0x40, 0x82:0x20, 0x90:0\nregion.0x82 = 8282\n");
  uint32_t size = 7;
  std::vector<uint8_t> buf(0x40, 0);
  EXPECT_EQ(GetOptionROMRegionSize(&device, 0x82, &size), 0u);
  EXPECT_EQ(size, 0x20u);
  EXPECT_EQ(GetOptionROMRegionData(&device, buf.data(), 0x40, 0x82, &size), 0u);
  EXPECT_EQ(size, 0x20u);
  EXPECT_EQ(buf[1], 0x82);
  EXPECT_EQ(buf[0x1F], 0xFF);
  EXPECT_EQ(buf[0x20], 0);  // a region is read at its layout size, no more
  buf.assign(0x40, 0);
  EXPECT_EQ(getHBAOptionROMInfos(&device, buf.data(), 0x40, 0x01), 0u);
  EXPECT_EQ(buf[0x3F], 0xFF);

  struct Case {
    const char *what;
    uint32_t region;
    uint8_t *buffer;
    uint32_t bufferSize;
    uint32_t infos, sizeStatus, data, size;
  } cases[] = {
      {"code not in the layout", 0x55, buf.data(), 0x40, 37, 37, 36, 0},
      {"region larger than the buffer", 0x01, buf.data(), 0x3F, 115, 0, 115, 0x40},
      {"NULL buffer", 0x82, nullptr, 0x40, 115, 0, 115, 0x20},
      {"empty region", 0x90, buf.data(), 0x40, 37, 36, 36, 0},
  };
  for (const Case &c : cases) {
    buf.assign(0x40, 0xEE);
    EXPECT_EQ(getHBAOptionROMInfos(&device, c.buffer, c.bufferSize, c.region), c.infos) << c.what;
    size = 7;
    EXPECT_EQ(GetOptionROMRegionSize(&device, c.region, &size), c.sizeStatus) << c.what;
    EXPECT_EQ(size, c.size) << c.what;
    size = 7;
    EXPECT_EQ(GetOptionROMRegionData(&device, c.buffer, c.bufferSize, c.region, &size), c.data) << c.what;
    EXPECT_EQ(size, c.size) << c.what;
    EXPECT_EQ(buf[0], 0xEE) << c.what;  // nothing read
  }
  EXPECT_EQ(GetOptionROMRegionSize(nullptr, 0x01, &size), 8u);
  EXPECT_EQ(GetOptionROMRegionData(nullptr, buf.data(), 0x40, 0x01, &size), 8u);
  EXPECT_EQ(getHBAOptionROMInfos(nullptr, buf.data(), 0x40, 0x01), 8u);

  // No regions at all.
  host("flash_layout =\n");
  EXPECT_EQ(GetOptionROMRegionSize(&device, 0x01, &size), 38u);
  EXPECT_EQ(GetOptionROMRegionData(&device, buf.data(), 0x40, 0x01, &size), 37u);
  EXPECT_EQ(getHBAOptionROMInfos(&device, buf.data(), 0x40, 0x01), 37u);
  // The layout cannot be read.
  host("fault.SDGetOptionRomLayout = 0x20000074\n");
  EXPECT_EQ(GetOptionROMRegionSize(&device, 0x01, &size), 38u);
  EXPECT_EQ(GetOptionROMRegionData(&device, buf.data(), 0x40, 0x01, &size), 38u);
  EXPECT_EQ(getHBAOptionROMInfos(&device, buf.data(), 0x40, 0x01), 38u);
}

TEST_F(FlashRegionTest, LayoutClaimingMoreThanItsRoomIsRefused) {
  host("");
  gLyingLayout = true;
  uint32_t size = 0;
  EXPECT_EQ(GetOptionROMRegionSize(&device, 0x01, &size), 38u);
  EXPECT_EQ(gLayoutCalls, 2);
}

TEST_F(FlashRegionTest, ReadBackCompare) {
  host("flash_layout = 0x82:0x10000\n");
  std::vector<uint8_t> data(0x10000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(AppUpdateOptionRomEx2(&device, data.data(), 0x82, 0x10000, 1), 0u);
  EXPECT_EQ(CoreCheckOptionRomData(&device, 0x82, 0x10000, data.data(), 0x10000), 0);
  std::vector<uint8_t> off = data;
  off[0x8000] ^= 1;
  EXPECT_EQ(CoreCheckOptionRomData(&device, 0x82, 0x10000, off.data(), 0x10000), -21);
  EXPECT_EQ(CoreCheckOptionRomData(&device, 0x82, 0x10000, data.data(), 0x8000), -18);
  EXPECT_EQ(CoreCheckOptionRomData(&device, 0x55, 0x10000, data.data(), 0x10000), -18);
  EXPECT_EQ(CoreCheckOptionRomData(nullptr, 0x82, 0x10000, data.data(), 0x10000), -1);
  // A write of more than the region is refused by the adapter and stores
  // nothing; one of its first bytes stores them over its start, and the
  // rest reads as it was.
  std::vector<uint8_t> longer = data;
  longer.push_back(0);
  longer[0x10] ^= 1;
  EXPECT_EQ(AppUpdateOptionRomEx2(&device, longer.data(), 0x82, 0x10001, 1), SD_STATUS_INVALID_REQUEST);
  EXPECT_EQ(CoreCheckOptionRomData(&device, 0x82, 0x10000, data.data(), 0x10000), 0);
  ASSERT_EQ(AppUpdateOptionRomEx2(&device, longer.data(), 0x82, 0x8000, 1), 0u);
  EXPECT_EQ(CoreCheckOptionRomData(&device, 0x82, 0x8000, longer.data(), 0x8000), 0);
  EXPECT_EQ(CoreCheckOptionRomData(&device, 0x82, 0x10000, longer.data(), 0x10000), 0);
  EXPECT_EQ(CoreCheckOptionRomData(&device, 0x82, 0x10000, data.data(), 0x10000), -21);
}

// A dual-bank adapter starts with image status headers the engine accepts,
// the primary set active.
TEST_F(FlashRegionTest, ImageStatusHeadersOfANewDualBankAdapter) {
  struct Case {
    uint16_t device;
    uint32_t region, signature;
    uint8_t active;
  } cases[] = {
      {0x2261, 0x95, 0xFACEFADE, 1},  {0x2261, 0x96, 0xFACEFADE, 0},  {0x2281, 0x95, 0xFACEFADF, 1},
      {0x2281, 0x96, 0xFACEFADF, 0},  {0x2281, 0x125, 0xFACEFAED, 1}, {0x2281, 0x126, 0xFACEFAED, 0},
  };
  std::vector<uint8_t> buf(0x10000);
  for (const Case &c : cases) {
    host("device = " + std::to_string(c.device) + "\n");
    uint32_t size = 0;
    ASSERT_EQ(GetOptionROMRegionData(&device, buf.data(), 0x10000, c.region, &size), 0u) << std::hex << c.region;
    const auto *h = reinterpret_cast<const ImageStatusHeader *>(buf.data());
    EXPECT_EQ(CoreIsImageStatusRegionValid(h, c.signature), 1) << std::hex << c.device << " " << c.region;
    EXPECT_EQ(CoreGetImageStatusMask(h), c.active) << std::hex << c.device << " " << c.region;
  }
}

TEST_F(FlashRegionTest, MultibootVersionOfTheFirmwareRegion) {
  char text[16];
  host("");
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

  // The block lies at 0x3FFC0 of the firmware region of the 4 Gb families
  // (chip family 10 for device id 0x2422).
  std::vector<char> image(0x3FFC7, 0);
  const char block[7] = {'Z', 'M', 'B', 'V', 2, 5, 9};
  memcpy(&image[0x3FFC0], block, sizeof block);
  std::ofstream(dir_ + "/fw.bin", std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
  host("region.0x01.file = fw.bin\n");
  device.DeviceChipProperty[2] = 0x22;
  device.DeviceChipProperty[3] = 0x24;
  EXPECT_EQ(RetrieveFirmwareMBImageVersionFromAdapter(&device, text, sizeof text), 0);
  EXPECT_STREQ(text, "2.05.09");
  // A region too short to hold the block is not read past its end.
  host("flash_layout = 0x01:0x20000\n");
  device.DeviceChipProperty[2] = 0x22;
  device.DeviceChipProperty[3] = 0x24;
  EXPECT_EQ(RetrieveFirmwareMBImageVersionFromAdapter(&device, text, sizeof text), 36);
  EXPECT_STREQ(text, "");
  // No firmware region at all.
  host("flash_layout = 0x07:0x20000\n");
  device.DeviceChipProperty[2] = 0x22;
  device.DeviceChipProperty[3] = 0x24;
  EXPECT_EQ(RetrieveFirmwareMBImageVersionFromAdapter(&device, text, sizeof text), 36);
}

}  // namespace
