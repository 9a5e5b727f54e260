// LUN QoS on the stand-in: the saved flash region (header, records, word
// sum, place per chip family and port), per-target reads and writes with the
// user list, the fronts' refusals and failures, and the argument parsers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/zarudevo/sd_lun_qos.h"
#include "targets/LunQoS.h"
#include "tests/cli/cli_fixture.h"

namespace {

// A/0: LUN QoS on, three targets (the second without LUNs), its LUN QoS
// region 0x1d placed at 0x440000 (chip family 25, port 0). B/0: LUN QoS off.
const char kFleet[] = R"(
[adapter A]
device = 0x2261
model = HX3222
flash_layout = 0x01:0x440000, 0x1d:0x20000
[port A/0]
lun_qos = on
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
lun_count = 3
[lun A/0/0/1]
qos = 2
[target A/0/1]
wwpn = 50:00:00:00:00:00:00:02
lun_count = 0
[target A/0/2]
wwpn = 50:00:00:00:00:00:00:03
lun_count = 1
[lun A/0/2/0]
qos = 3
[adapter B]
device = 0x2261
model = HX3222
[port B/0]
[target B/0/0]
wwpn = 50:00:00:00:00:00:00:09
)";

// kT1 and kT3 are the wwpn values of targets A/0/0 and A/0/2 in the fleet text, and kUnknown
// matches no target there. A change on one side needs the same change on the other.
const uint8_t kT1[8] = {0x50, 0, 0, 0, 0, 0, 0, 1};
const uint8_t kT3[8] = {0x50, 0, 0, 0, 0, 0, 0, 3};
const uint8_t kUnknown[8] = {0x50, 0, 0, 0, 0, 0, 0, 7};
// These must agree with the flash_layout line of adapter A, whose region 0x1d is 0x20000 bytes
// long.
constexpr uint32_t kStart = 0x440000, kSize = 0x20000;

// The wish list is global, so it is emptied before and after each test. A test that needs a
// scripted failure deletes the host, edits the fleet text and builds a new host; it must then
// fetch the port again, since the old pointer came from the deleted host.
struct LunQoS : clitest::SinkTest {
  void SetUp() override {
    SinkTest::SetUp();
    FreeQoSLunList();
    host = new clitest::SimulatedHost("lunqos", fleet);
    port = clitest::SimulatedHost::Port(0);
    ASSERT_NE(port, nullptr);
  }
  void TearDown() override {
    FreeQoSLunList();
    delete host;
    SinkTest::TearDown();
  }
  std::vector<uint8_t> Region() const {
    // The filler 0xAA is neither the blank 0xFF nor the zero that the tests look for, so bytes the
    // read did not deliver cannot pass for either.
    std::vector<uint8_t> b(kSize, 0xAA);
    EXPECT_EQ(SDGetOptionRomOffset(port->DeviceHandle, 0, b.data(), kSize, kStart), 0u);
    return b;
  }
  LunQoSData Record(const uint8_t *wwpn) const {
    // The caller names the target in TargetWWPN, and the read fills in the values. The rest starts
    // at zero, so no stray bytes reach the checks.
    LunQoSData r;
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.TargetWWPN, wwpn, 8);
    EXPECT_EQ(CoreGetTargetLunQoSData(port, &r), 0);
    return r;
  }
  std::string fleet = kFleet;
  clitest::SimulatedHost *host = nullptr;
  SDMDevice *port = nullptr;
};

// The shift binds tighter than the OR, so the second byte becomes the high half: bytes 1, 2 give
// 0x0201.
uint16_t Le16(const std::vector<uint8_t> &b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

TEST_F(LunQoS, SaveWritesHeaderRecordsAndZeroWordSum) {
  std::vector<uint8_t> before = Region();
  EXPECT_EQ(before[0], 0xFF);  // blank until written
  EXPECT_EQ(SaveTargetLunQoSConfig(port), 0);
  EXPECT_EQ(Take(), std::vector<std::string>{"Lun QoS Configuration of HBA 0 (HX3222) has been saved successfully"});
  std::vector<uint8_t> b = Region();
  EXPECT_EQ(Le16(b, 0), 1);
  // The length covers a 16-byte header and three records of 272 bytes, each 16 bytes plus one byte
  // per LUN for 256 LUNs: 16 + 3 * 272 = 832. The records start at 16, 288 and 560.
  EXPECT_EQ(b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24, 832);
  EXPECT_EQ(Le16(b, 8), 3);
  uint16_t sum = 0;
  // The 16-bit sum wraps, and the checksum in the header brings the total over all 832 bytes to
  // zero.
  for (size_t i = 0; i < 832; i += 2) sum = static_cast<uint16_t>(sum + Le16(b, i));
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(std::memcmp(b.data() + 16, kT1, 8), 0);
  EXPECT_EQ(b[16 + 16 + 1], 2);                                  // target 1, LUN 1
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 288, b.begin() + 560), std::vector<uint8_t>(272, 0));  // no LUNs
  EXPECT_EQ(std::memcmp(b.data() + 560, kT3, 8), 0);
  EXPECT_EQ(b[560 + 16], 3);
  // The rest of the region is written as zeros and does not keep its blank 0xFF.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 832, b.end()), std::vector<uint8_t>(kSize - 832, 0));
}

// Ports are 0x20000 apart. In family 25 port 1 starts at 0x440000, the same as port 0 in the
// fleet, so port 4 lies three steps on at 0x4A0000. In family 27 counting starts at port 0, so
// port 4 is at 0xCE0000 + 4 * 0x20000 = 0xD60000, and port 5 falls back to the start of port 0.
TEST_F(LunQoS, RegionStartsPerChipFamilyAndPort) {
  struct Case { int32_t family; uint32_t port, start; };
  const Case cases[] = {{24, 2, 0xFE0000}, {24, 1, 0xFC0000}, {25, 2, 0x460000}, {25, 3, 0x480000},
                        {25, 4, 0x4A0000}, {25, 1, 0x440000}, {27, 0, 0xCE0000}, {27, 1, 0xD00000},
                        {27, 4, 0xD60000}, {27, 5, 0xCE0000}};
  for (const Case &c : cases) EXPECT_EQ(LunQoSRegionStart(c.family, c.port), c.start) << c.family << "/" << c.port;
  // The header's little-endian words are 1, 0, 16 and 0, then zeros, which add up to 17. The
  // checksum is what brings that sum to 0x10000, which is zero in 16 bits.
  uint8_t header[16] = {1, 0, 0, 0, 16, 0, 0, 0};
  EXPECT_EQ(LunQoSRegionChecksum(header, 16), static_cast<uint16_t>(0x10000 - 17));
}

TEST_F(LunQoS, FailedRegionWriteAndTooManyTargetsAreReportedAndLeaveFlash) {
  delete host;
  // The searched line is 13 characters long with its newline, so the fault line lands right after
  // it, inside the section of port A/0. The x1 makes the fault fire once.
  fleet.insert(fleet.find("lun_qos = on\n") + 13, "fault.SDUpdateOptionRomOffset@0x1d = 0x20000064 x1\n");
  host = new clitest::SimulatedHost("lunqos", fleet);
  port = clitest::SimulatedHost::Port(0);
  EXPECT_EQ(SaveTargetLunQoSConfig(port), 108);
  EXPECT_EQ(Take(), std::vector<std::string>{"Unable to save new LUN QoS configuration of HBA 0 (HX3222)!"});
  EXPECT_EQ(Region()[0], 0xFF);
  EXPECT_EQ(CoreSaveTargetLunQoSConfig(port, 0), 0);  // the script answered once
  std::vector<uint8_t> saved = Region();
  uint32_t real = port->TargetList.count;
  // 482 records need 16 + 482 * 272 = 131120 bytes, more than the region's 131072, while 481 would
  // still fit. Only the count is raised, with no targets behind it, so the refusal must come
  // before the list is walked, and the real count is put back afterwards.
  port->TargetList.count = 482;
  EXPECT_EQ(CoreSaveTargetLunQoSConfig(port, 0), -20);
  port->TargetList.count = real;
  EXPECT_EQ(Region(), saved);
}

TEST_F(LunQoS, SetAppliesOnlyThatTargetsNodesAndShows) {
  // This asks for value 3 on LUNs 0 to 1 of the first target. The wish for the third target would
  // turn its LUN 0 from 3 to 1 if the list were applied without comparing names.
  BuildQoSLunList(kT1, 0, 1, 3);
  ASSERT_EQ(AddQoSLunToList(kT3, 0, 1), 0);  // another target's wish
  EXPECT_EQ(SetTargetLunQoSConfig(port, kT1), 0);
  EXPECT_EQ(Take(), std::vector<std::string>{
                        "LUN QoS configuration updated. Changes have been applied to Target 50:00:00:00:00:00:00:01"});
  LunQoSData r1 = Record(kT1), r3 = Record(kT3);
  EXPECT_EQ(r1.LunQoS[0], 3);
  EXPECT_EQ(r1.LunQoS[1], 3);
  EXPECT_EQ(r1.LunQoS[2], 0);
  EXPECT_EQ(r3.LunQoS[0], 3);  // unchanged
  EXPECT_EQ(DisplayTargetLunQoSConfig(port, kT1), 0);
  std::vector<std::string> lines = Take();
  int shown = 0;
  // Searching backwards from position 0 can match only at the start of the line, so this counts
  // the lines that begin with LUN QOS.
  for (const std::string &l : lines) shown += l.rfind("LUN QOS", 0) == 0;
  EXPECT_EQ(shown, 2);  // the listed LUNs 0 and 1
  EXPECT_EQ(SetTargetLunQoSConfig(port, kUnknown), 119);
  EXPECT_EQ(Take(), std::vector<std::string>{"Specified device not found (50:00:00:00:00:00:00:07)!"});
  // Port 1 is B/0, where the fleet text does not turn LUN QoS on. This call and the two null-port
  // calls after it leave just two lines together, so one of the null calls reports through its
  // status alone.
  EXPECT_EQ(SetTargetLunQoSConfig(clitest::SimulatedHost::Port(1), kT1), 109);
  EXPECT_EQ(SaveTargetLunQoSConfig(nullptr), 8);
  EXPECT_EQ(SetTargetLunQoSConfig(nullptr, kT1), 8);
  EXPECT_EQ(Take(), (std::vector<std::string>{"LUN QoS feature is not supported with HBA 1 (HX3222)!",
                                              "Adapter not found!"}));
}

TEST_F(LunQoS, FailedRecordReadOrWriteIsNeverUpdated) {
  delete host;
  // Each fault fires once, so the order of the calls below matters. The display uses up the failed
  // read, so the set that follows gets past its own reads and fails on the write.
  fleet.insert(fleet.find("lun_qos = on\n") + 13, "fault.SDSetLunQos = 0x20000064 x1\nfault.SDGetLunQos = 0x20000064 x1\n");
  host = new clitest::SimulatedHost("lunqos", fleet);
  port = clitest::SimulatedHost::Port(0);
  BuildQoSLunList(kT1, 2, 2, 1);
  EXPECT_EQ(DisplayTargetLunQoSConfig(port, kT1), 106);
  EXPECT_EQ(SetTargetLunQoSConfig(port, kT1), 107);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Unable to read QoS LUN configuration of Target 50:00:00:00:00:00:00:01",
                                              "Unable to apply LUN QoS configuration for Target 50:00:00:00:00:00:00:01"}));
  EXPECT_EQ(Record(kT1).LunQoS[2], 0);
  // The wish list outlives the failed attempt, so the same call succeeds now that the fault is
  // used up, and LUN 2 gets its value 1.
  EXPECT_EQ(SetTargetLunQoSConfig(port, kT1), 0);
  EXPECT_EQ(Record(kT1).LunQoS[2], 1);
  LunQoSData bad = Record(kT1);
  bad.LunQoS[0] = 4;  // the stand-in keeps 0-3 only
  EXPECT_EQ(SDSetLunQos(port->DeviceHandle, 0, reinterpret_cast<SdLunQosData *>(&bad)), 0x20000065u);
}

// Adding LUN 6 again for the same target replaces its value in place, so the list stays at three
// nodes in LUN order. The reversed range 9 to 8 adds nothing and leaves the earlier nodes alone.
// This test runs without the fixture, so it empties the global list itself.
TEST(LunQoSList, BuildReplacesAndParsersCheckRange) {
  FreeQoSLunList();
  BuildQoSLunList(kT1, 5, 7, 2);
  BuildQoSLunList(kT1, 9, 8, 2);  // high below low: nothing
  ASSERT_EQ(AddQoSLunToList(kT1, 6, 3), 0);
  std::string got;
  for (const QoSLunItem *n = GetQoSLunList(); n; n = n->next)
    got += std::to_string(n->LunId) + "=" + std::to_string(n->QoSValue) + " ";
  EXPECT_EQ(got, "5=2 6=3 7=2 ");
  FreeQoSLunList();
  EXPECT_EQ(GetQoSLunList(), nullptr);

  struct Case { const char *text; int status; uint16_t low, high; uint8_t qos; };
  const Case cases[] = {
      {"Lun [5-7] = 2", 0, 5, 7, 2}, {"Lun [255] = 3", 0, 255, 255, 3}, {"Lun [1-3] = 0", 135, 0, 0, 0},
      {"Lun [1-3] = 4", 135, 0, 0, 0}, {"Lun [0-256] = 1", 135, 0, 0, 0}, {"Lun 5 = 1", 135, 0, 0, 0},
      {"Lun [2] =", 135, 0, 0, 0},
  };
  // Accepted values are 1 to 3, so 0 and 4 are refused, and so are a LUN above 255, a LUN without
  // brackets and a missing value. A single LUN comes back as both low and high.
  for (const Case &c : cases) {
    uint16_t low = 0, high = 0;
    uint8_t qos = 0;
    EXPECT_EQ(ParseQoSCommandLineInput(c.text, &low, &high, &qos), c.status) << c.text;
    // The outputs are compared only after a success; what a refused line leaves in them is not
    // part of the check.
    if (c.status == 0) {
      EXPECT_EQ(low, c.low) << c.text;
      EXPECT_EQ(high, c.high) << c.text;
      EXPECT_EQ(qos, c.qos) << c.text;
    }
  }
  // A null text counts as success with nothing to parse, and the null output pointers must not be
  // written through.
  EXPECT_EQ(ParseQoSCommandLineInput(nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
