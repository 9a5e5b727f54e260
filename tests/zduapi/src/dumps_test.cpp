// The dump, trace-buffer and VPD back ends against ports of the stand-in:
// the buffer grown to the size reported, a dump handed over as a file, the
// refusals and their translations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/ChipFamily.h"
#include "core/LocalDeviceList.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/nvram/standin_port.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "zduapi/src/zduapi.h"

namespace {

// Describes a simulated host with two adapters and runs the dump, trace and VPD calls against its
// ports. SetUp loads this text, opens the ports in order and links their records into
// g_myDeviceList, through which the calls find a port by its handle. The sizes and faults set here
// for a port decide the answer its test case expects, so the text and the case tables have to
// change together. TearDown puts the former list back.
const char kFleet[] = R"(
[adapter A]
device = 0x2261
firmware_version = 9.10.02
[port A/0]
fw_dump_size = 260
trace_size = 5000
[port A/1]
fw_dump_size = 70000
[port A/2]
fw_dump_size = 5000
fw_dump_mode = file
[port A/3]
[port A/4]
fw_dump_size = 0
[port A/5]
fw_dump_size = 10
fault.SDGetFwDump = 0x200000AE
[port A/6]
fw_dump_size = 10
fault.SDGetFwDump = 0x20000110 x1
[adapter B]
device = 0x2422
fw_dump_size = 10
)";
// Indexes 0 to 6 are the ports of adapter A in the order listed, and index 7 is the port of
// adapter B.
constexpr uint32_t kPorts = 8;

class DumpBackEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/zduapi-dumps", kFleet);
    for (uint32_t i = 0; i < kPorts; ++i) {
      ASSERT_TRUE(nvramtest::OpenStandInPort(i, devices_[i])) << i;
      // The last record gets a null link, which ends the list.
      devices_[i].next = i + 1 < kPorts ? &devices_[i + 1] : nullptr;
    }
    saved_ = g_myDeviceList;
    g_myDeviceList = {kPorts, &devices_[0], &devices_[kPorts - 1]};
  }
  void TearDown() override {
    // The list points into this fixture's devices_, so it has to be restored before the fixture is
    // destroyed.
    g_myDeviceList = saved_;
    zarudevo_test::forgetHost();
  }
  uint32_t handle(uint32_t port) const { return devices_[port].DeviceHandle; }

  SDMDevice devices_[kPorts];
  SDMDeviceList saved_;
};

// Expects byte i to hold i modulo 256, so byte 256 is 0 again. With n 0 nothing is read, which
// lets a null pointer pass for an empty dump.
bool Counting(const void *data, uint32_t n) {
  const auto *b = static_cast<const uint8_t *>(data);
  for (uint32_t i = 0; i < n; ++i)
    if (b[i] != static_cast<uint8_t>(i & 0xFF)) return false;
  return true;
}

TEST_F(DumpBackEnds, DumpsGrownToTheReportedSizeOrReadFromAFile) {
  // The table below relies on these two families: port 0 has to get past the check that makes port
  // 7 answer 113.
  ASSERT_GE(CoreGetVCXType(&devices_[0]), 16);
  ASSERT_LT(CoreGetVCXType(&devices_[7]), 16);
  struct Case {
    uint32_t port;
    ZDUAPI_STATUS status;
    uint32_t length;  // of the dump handed over (0: none)
  } cases[] = {
      {0, 0, 260},    {1, 0, 70000}, {2, 0, 5000},
      {3, SD_STATUS_NO_FW_DUMP, 0},  // no dump: the adapter library's answer
      {4, 0, 0},
      {5, 123, 0},    {6, 0xFFFFFFFFu, 0},           // a dump file that cannot be read
      {7, 113, 0},                                   // chip family below 16
  };
  for (const Case &c : cases) {
    void *dump = nullptr;
    // Starting from 7, which no case expects, shows that a successful call sets the length itself,
    // even to 0 for port 4.
    uint32_t length = 7;
    EXPECT_EQ(ZDUAPI_SDGetFwDump2(handle(c.port), 0, &dump, &length), c.status) << c.port;
    if (c.status == 0) {
      EXPECT_EQ(length, c.length) << c.port;
      // A successful call with an empty dump hands over no buffer, so success alone does not mean
      // the pointer can be read.
      EXPECT_EQ(dump == nullptr, c.length == 0) << c.port;
      EXPECT_TRUE(Counting(dump, c.length)) << c.port;
    }
    ZDUAPI_FreeMem(dump);
  }
  void *dump = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(FC_SDGetFwDump2(0x7777, 0, &dump, &length), 12u);
  g_myDeviceList = {0, nullptr, nullptr};
  EXPECT_EQ(FC_SDGetFwDump2(handle(0), 0, &dump, &length), 12u);
  EXPECT_EQ(dump, nullptr);
}

TEST_F(DumpBackEnds, PassThroughsHandTheAdapterLibrarysAnswerOn) {
  uint8_t small[16];
  uint32_t size = sizeof small;
  // This call does not grow the buffer: 16 bytes are too few for 260, and the size needed comes
  // back in size for the caller to try again.
  EXPECT_EQ(ZDUAPI_SDGetFwDump(handle(0), 0, small, &size), SD_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 260u);
  size = sizeof small;
  EXPECT_EQ(ZDUAPI_GetVpd(handle(0), 0, small, &size), SD_STATUS_BUFFER_TOO_SMALL);
  EXPECT_GT(size, sizeof small);
  std::vector<uint8_t> vpd(size);
  EXPECT_EQ(ZDUAPI_GetVpd(handle(0), 0, vpd.data(), &size), SD_STATUS_OK);
  EXPECT_EQ(vpd.front(), 0x82);
  EXPECT_EQ(vpd.back(), 0x78);
  EXPECT_EQ(ZDUAPI_SDGetMPIFwDump(), ZDUAPI_FUNCTION_NOT_APPLICABLE);
  EXPECT_EQ(FC_SDGetMPIFwDump(handle(0)), 0u);
  EXPECT_EQ(FC_SDGetMPIFwDump(handle(7)), 113u);
  EXPECT_EQ(FC_SDGetMPIFwDump(0x7777), 12u);
}

TEST_F(DumpBackEnds, TraceBufferGrownOnceAndOtherAnswersPassedOn) {
  void *buffer = nullptr;
  uint32_t size = 16;
  EXPECT_EQ(ZDUAPI_SDGetTraceBuffer(handle(0), &buffer, &size), 0u);
  // The 16 bytes offered were too few, so the buffer was enlarged to the 5000 set for this port.
  EXPECT_EQ(size, 5000u);
  EXPECT_TRUE(Counting(buffer, size));
  ZDUAPI_FreeMem(buffer);
  buffer = nullptr;
  size = 16;
  EXPECT_EQ(ZDUAPI_SDGetTraceBuffer(handle(1), &buffer, &size), SD_STATUS_NOT_SUPPORTED);
  // The caller has to free the buffer even though the call failed; skipping that on an error
  // status would leak it.
  EXPECT_NE(buffer, nullptr) << "the first buffer stays with the caller";
  ZDUAPI_FreeMem(buffer);
  buffer = nullptr;
  // Asking for 0 bytes ends in the no-memory answer with the pointer still null, so there is
  // nothing to free.
  size = 0;
  EXPECT_EQ(ZDUAPI_SDGetTraceBuffer(handle(0), &buffer, &size), ZDUAPI_ERROR_NO_MEMORY);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(DumpBackEnds, MultibootVersionFromTheAdaptersVpd) {
  // Emptied first, so that the version found afterwards must come from this call.
  g_multibootVersion[0] = '\0';
  EXPECT_EQ(GetHBAVPDData2(&devices_[0]), 0u);
  EXPECT_STREQ(g_multibootVersion, "9.10.02");
  EXPECT_EQ(GetHBAVPDData2(nullptr), 1u);
  // Works on a copy, so the changed device id does not touch the record in the list.
  SDMDevice old = devices_[7];
  reinterpret_cast<HbaDeviceChipProperty *>(old.DeviceChipProperty)->DeviceId = 0x2312;
  EXPECT_EQ(GetHBAVPDData2(&old), 1u);
}

}  // namespace
