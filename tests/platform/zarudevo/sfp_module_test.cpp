// The stand-in's transceiver module: the memory a port's `sfp` key gives
// (zero-padded, or none), the built module of the port's top speed, the
// pages through the I2C reads, and the firmware load with its mailbox
// answer and scripted faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

using namespace zarudevo;

namespace {

// Reads transceiver memory whole and by page, then loads firmware, on five ports of one adapter
// whose keys each set up a different situation. Instance n is port A/n, so the number passed to
// open or image picks the case. The 512-byte image is two 256-byte pages, A0 first and A2 second,
// and the paged reads are checked against slices of it. Firmware loads are checked through the
// stored blob, the port's options key and the mailbox words.
const char kFleet[] = R"(
[adapter A]
device = 0x2261
[port A/0]
sfp = 0304070000000000
[port A/1]
sfp = none
[port A/2]
supported_speeds = 4,8
[port A/3]
supported_speeds = 16,32,64
sfp_load_mailbox = 0x74,5
[port A/4]
fault.SDGetSFPData = 0x20000074 x1
fault.SDLoadSFPFirmware = 0x20000067 x1
)";

class SfpModule : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/zarudevo-sfp-" + info->name(), kFleet);
  }
  void TearDown() override { zarudevo_test::forgetHost(); }
  static uint32_t open(uint32_t instance) {
    uint32_t h = 0;
    EXPECT_EQ(SDOpenDevice(instance, &h), SD_STATUS_OK);
    return h;
  }
  static std::vector<uint8_t> image(uint32_t instance) {
    // The 0x77 filler makes a byte that the call leaves unwritten differ from the zeros expected
    // for padding or a missing module.
    std::vector<uint8_t> b(SD_SFP_IMAGE_SIZE, 0x77);
    EXPECT_EQ(SDGetSFPData(open(instance), 0, b.data(), SD_SFP_IMAGE_SIZE), SD_STATUS_OK);
    return b;
  }
};

TEST_F(SfpModule, MemoryFromTheKeyOrBuiltForTheTopSpeed) {
  std::vector<uint8_t> given = image(0);
  EXPECT_EQ(zarudevo_test::hex(given.data(), 8), "0304070000000000");
  EXPECT_EQ(std::vector<uint8_t>(given.begin() + 8, given.end()), std::vector<uint8_t>(504, 0)) << "zero-padded";
  // A port without a module still answers SD_STATUS_OK; the zeros are the only sign of it.
  EXPECT_EQ(image(1), std::vector<uint8_t>(512, 0)) << "no module";
  const std::vector<uint8_t> eight = image(2), sixtyFour = image(3);
  // 0x54 is 0x40, 0x10 and 0x04, one bit per rate. The key lists only 4 and 8, so the 200 MB/s bit
  // comes from the module built for the top speed and not from the list.
  EXPECT_EQ(eight[10], 0x54) << "800, 400 and 200 MB/s";
  EXPECT_EQ(eight[62], 0);
  // 0x28 is 0x20 for 1600 and 0x08 for 3200 MB/s; the 6400 MB/s rate is flagged in byte 62
  // instead.
  EXPECT_EQ(sixtyFour[10], 0x28) << "3200 and 1600 MB/s";
  EXPECT_EQ(sixtyFour[62], 1) << "6400 MB/s";
  EXPECT_EQ(std::string(sixtyFour.begin() + 40, sixtyFour.begin() + 56), "KXLV318-240-C-ZP");
  for (const std::vector<uint8_t> *b : {&eight, &sixtyFour}) {
    unsigned sum = 0;
    for (int i = 0; i < 63; ++i) sum += (*b)[i];
    // The check code is the low eight bits of the sum of bytes 0 to 62, so a change to any of
    // those bytes in a built module must renew byte 63.
    EXPECT_EQ((*b)[63], sum & 0xFF) << "serial-ID check code";
    EXPECT_EQ((*b)[92] & 0x40, 0x40) << "diagnostics implemented";
  }
  // A smaller buffer takes the first bytes; none or size 0 is refused.
  uint8_t four[4];
  EXPECT_EQ(SDGetSFPData(open(0), 0, four, 4), SD_STATUS_OK);
  EXPECT_EQ(zarudevo_test::hex(four, 4), "03040700");
  EXPECT_EQ(SDGetSFPData(open(0), 0, nullptr, 512), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDGetSFPData(open(0), 0, four, 0), SD_STATUS_INVALID_PARAMETER);
  // A scripted read answers once.
  std::vector<uint8_t> b(512);
  EXPECT_EQ(SDGetSFPData(open(4), 0, b.data(), 512), 0x20000074u);
  EXPECT_EQ(SDGetSFPData(open(4), 0, b.data(), 512), SD_STATUS_OK);
}

TEST_F(SfpModule, PagesThroughTheI2cReads) {
  const std::vector<uint8_t> whole = image(3);
  const uint32_t h = open(3);
  std::vector<uint8_t> piece(64);
  uint16_t aux = 9;
  // Length 64 at offset 64 of the second page is bytes 320 to 383 of the whole image. aux starts
  // at 9 to show that a successful read sets it to 0.
  ASSERT_EQ(SDReadSFPData(h, 0, SD_I2C_SFP_A2, piece.data(), 64, 64, 0, &aux), SD_STATUS_OK);
  EXPECT_EQ(piece, std::vector<uint8_t>(whole.begin() + 256 + 64, whole.begin() + 256 + 128));
  EXPECT_EQ(aux, 0);
  ASSERT_EQ(SDReadSFPData(h, 0, SD_I2C_SFP_A0, piece.data(), 64, 192, 0, &aux), SD_STATUS_OK);
  EXPECT_EQ(piece, std::vector<uint8_t>(whole.begin() + 192, whole.begin() + 256));
  // 192 + 64 ends exactly at 256 and is allowed above; 224 + 64 = 288 would cross the page end and
  // is refused rather than continued into the A2 page.
  EXPECT_EQ(SDReadSFPData(h, 0, SD_I2C_SFP_A0, piece.data(), 64, 224, 0, &aux), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDReadSFPData(h, 0, 0xA4, piece.data(), 64, 0, 0, &aux), SD_STATUS_NOT_SUPPORTED);
  // The page is one that reads accept, so it is the write itself that is unsupported.
  EXPECT_EQ(SDWriteSFPData(h, 0, SD_I2C_SFP_A0, piece.data(), 64, 0, 0, &aux), SD_STATUS_NOT_SUPPORTED);
}

TEST_F(SfpModule, LoadKeepsTheImageOrAnswersTheMailbox) {
  const std::vector<uint8_t> firmware = {1, 2, 3, 4, 5};
  uint32_t mailbox[SD_SFP_MAILBOX_WORDS] = {};
  // Taken before the load, to show that new firmware is stored beside the module's memory and does
  // not alter it.
  const std::vector<uint8_t> before = image(0);
  ASSERT_EQ(SDLoadSFPFirmware(open(0), 0, firmware.data(), 5, 0xC001, mailbox), SD_STATUS_OK);
  std::vector<uint8_t> kept;
  ASSERT_TRUE(readBlob("sfp_firmware.A.0", kept));
  EXPECT_EQ(kept, firmware);
  EXPECT_EQ(image(0), before) << "the module's memory is unchanged";
  uint64_t options = 0;
  withHost([&](Fleet &f) {
    options = f.adapters[0].ports[0].section.number("sfp_firmware_options", 0);
    return false;
  });
  EXPECT_EQ(options, 0xC001u);

  EXPECT_EQ(SDLoadSFPFirmware(open(3), 0, firmware.data(), 5, 0xC001, mailbox), SD_STATUS_MAILBOX_FAILED);
  // The two numbers of sfp_load_mailbox share word 0: 0x74 in the low half and 5 in the high half,
  // which makes 0x50074.
  EXPECT_EQ(mailbox[0], 0x74u | (5u << 16));
  // A failed load must leave no blob behind, whether the mailbox or a scripted fault refused it.
  EXPECT_FALSE(readBlob("sfp_firmware.A.3", kept));
  EXPECT_EQ(SDLoadSFPFirmware(open(4), 0, firmware.data(), 5, 0xC001, mailbox), 0x20000067u);
  EXPECT_FALSE(readBlob("sfp_firmware.A.4", kept));
  EXPECT_EQ(SDLoadSFPFirmware(open(0), 0, firmware.data(), 0, 0xC001, mailbox), SD_STATUS_INVALID_PARAMETER);
}

}  // namespace
