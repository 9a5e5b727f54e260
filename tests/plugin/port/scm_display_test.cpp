// The congestion displays over fixture records: the notification line by
// its bits, the event and severity words, 64-bit counts, the state words by
// fabric flags, virtual lane by family and throttling by the driver bit,
// and a statistics list without the port's own entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diag/ScmrStats.h"
#include "plugin/port/PhysicalPortSCMChkCmdsProcessor.h"
#include "plugin/port/PhysicalPortSCMStatsCmdsProcessor.h"
#include "plugin/runtime/CmdStatus.h"

namespace {

// Builds a zeroed protocol entry, pokes single fields into it by byte offset, and checks the lines
// that the statistics and check displays print for it. StatsText and ChkText each run one display
// under a stdout capture and hand back the text, which Has then searches. The list test calls the
// second statistics display directly, with a linked list of entries built on the stack.
struct Fixture {
  CoreProtocolEntry entry;
  explicit Fixture(uint16_t device = 0x2261) {
    memset(&entry, 0, sizeof entry);
    uint8_t *chip = entry.Device.DeviceChipProperty;
    chip[0] = 0x7A;
    chip[1] = 0x1D;
    // The device id goes in low byte first: 0x2261 becomes 0x61, 0x22.
    chip[2] = static_cast<uint8_t>(device);
    chip[3] = static_cast<uint8_t>(device >> 8);
    // This state byte is what makes the displays say "Port State: Online", a text that one check
    // below relies on.
    entry.Device.DevicePortProperty[12] = 1;
  }
  // Stores the value low byte first over width bytes, so value 7 at offset 84 with width 2 becomes
  // 07 00. Offsets are not checked against the array; callers must keep offset plus width inside
  // it.
  void Port(size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) entry.Device.DevicePortProperty[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  void Statistics(size_t offset, uint64_t value) { memcpy(entry.Device.DeviceStatistics + offset, &value, 8); }
  // The throttling rows set bit 31 of this word.
  void DriverAttributes(uint32_t bits) { memcpy(entry.Device.DeviceDriverProperty + 52, &bits, 4); }
};

std::string StatsText(Fixture &f) {
  PhysicalPortSCMStatsCmdsProcessor ns(nullptr, "scmstats", "", "", 0, 0);
  testing::internal::CaptureStdout();
  // EXPECT rather than ASSERT lets the function go on after a mismatch, so the capture is always
  // ended; googletest allows just one stdout capture at a time.
  EXPECT_EQ(ns.DisplayPortSCMStats(&f.entry, OUTPUT_TEXT), CMD_SUCCESS);
  return testing::internal::GetCapturedStdout();
}

std::string ChkText(Fixture &f) {
  PhysicalPortSCMChkCmdsProcessor ns(nullptr, "scmchk", "", "", 0, 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ns.DisplayPortSCMChk(&f.entry, OUTPUT_TEXT), CMD_SUCCESS);
  return testing::internal::GetCapturedStdout();
}

// Matches a whole line, from its six-space indent to the line feed. "RDF Completed" therefore does
// not match a line that goes on with "(Brocade)".
bool Has(const std::string &text, const std::string &line) {
  return text.find("      " + line + "\n") != std::string::npos;
}

// A lone Congestion or Delivery keeps its trailing separator, whereas all three bits together end
// without one. The threshold 4000000000 is above the signed 32-bit maximum, so it must be printed
// as unsigned.
TEST(ScmStatsDisplay, WordsOfThePortProperty) {
  const struct {
    size_t offset, width;
    uint64_t value;
    const char *line;
  } cases[] = {
      {84, 2, 7, "Congestion Notification: Congestion, Delivery, Link Integrity"},
      {84, 2, 2, "Congestion Notification: Delivery, "},
      {84, 2, 1, "Congestion Notification: Congestion, "},
      {84, 2, 0, "Congestion Notification: None"},
      {86, 2, 6, "Link Event Type: Invalid CRC"},
      {86, 2, 7, "Link Event Type: Reserved"},
      {86, 2, 15, "Link Event Type: Device Specific"},
      {86, 2, 0, "Link Event Type: Unknown"},
      {92, 2, 1, "Delivery Notification: Timeout"},
      {92, 2, 3, "Delivery Notification: Reserved"},
      {94, 2, 2, "Congestion Event Type: Credit Stall"},
      {94, 2, 15, "Congestion Event Type: Device Specific"},
      {100, 1, 0xF1, "Congestion Severity: Warning"},
      {100, 1, 5, "Congestion Severity: Reserved"},
      {88, 4, 4000000000u, "Link Event Threshold: 4000000000 (ms)"},
  };
  for (const auto &c : cases) {
    // A new fixture for each row keeps the previous row's field from leaking into this one.
    Fixture f;
    f.Port(c.offset, c.value, c.width);
    EXPECT_TRUE(Has(StatsText(f), c.line)) << c.line;
  }
  Fixture bare;
  // Zero prints "None", but a nonzero value without a named bit drops even the label.
  bare.Port(84, 8, 2);  // no known bit: a bare line feed
  EXPECT_NE(StatsText(bare).find("Port State: Online\n\n      Link Event Type"), std::string::npos);
  Fixture big;
  // The low 32 bits of this count are zero, so a 32-bit read would print 0.
  big.Statistics(88, 1ull << 32);
  EXPECT_TRUE(Has(StatsText(big), "Congestion Alarm Count: 4294967296"));
}

TEST(ScmStatsDisplay, ListWithoutThePortsOwnEntry) {
  Fixture f;
  PhysicalPortSCMStatsCmdsProcessor ns(nullptr, "scmstats", "", "", 0, 0);
  ScmrStatsEntry target{}, port{};
  target.LoopID = 1;
  // 77 marks the other entry's count: finding it in the output would mean that the wrong entry was
  // shown.
  target.CongestionAlarmCount = 77;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ns.DisplayPortSCMStatsV2(&f.entry, &target, OUTPUT_TEXT), CMD_STATS_READ_ERROR);
  std::string text = testing::internal::GetCapturedStdout();
  EXPECT_NE(text.find("Message: Failed, Statistics read error\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("77"), std::string::npos);
  // The entry with loop id 128 is taken as the port's own. It is linked second, so the display has
  // to follow pNext past the target to reach it.
  port.LoopID = 128;
  port.CongestionAlarmCount = 5;
  target.pNext = &port;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ns.DisplayPortSCMStatsV2(&f.entry, &target, OUTPUT_TEXT), CMD_SUCCESS);
  text = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Has(text, "Congestion Alarm Count: 5")) << text;
  EXPECT_EQ(text.find("77"), std::string::npos);
}

// 0x07 and 0x06 differ just in bit 0, which turns "RDF Reject" into a completed text. Virtual lane
// value 1 reads Operational on 0x2281 but Disabled on 0x2261 and 0x2071. Throttling value 0 is
// Disabled with the driver bit set and None without it.
TEST(ScmChkDisplay, StateWords) {
  const struct {
    uint16_t device;
    size_t offset;
    uint8_t value;
    uint32_t driver;
    const char *line;
  } cases[] = {
      {0x2261, 101, 0x06, 0, "Fabric Connection Flags: RDF Reject"},
      {0x2261, 101, 0x07, 0, "Fabric Connection Flags: RDF Completed (Brocade)"},
      {0x2261, 101, 0x05, 0, "Fabric Connection Flags: RDF Completed (Cisco)"},
      {0x2261, 101, 0x01, 0, "Fabric Connection Flags: RDF Completed"},
      {0x2261, 103, 1, 0, "Virtual Lane: Disabled"},
      {0x2071, 103, 1, 0, "Virtual Lane: Disabled"},
      {0x2281, 103, 1, 0, "Virtual Lane: Operational"},
      {0x2281, 103, 2, 0, "Virtual Lane: Non-Operational"},
      {0x2281, 103, 3, 0, "Virtual Lane: Disabled"},
      {0x2261, 110, 0, 1u << 31, "I/O Throttling: Disabled"},
      {0x2261, 110, 0, 0, "I/O Throttling: None"},
      {0x2261, 110, 2, 0, "I/O Throttling: Active"},
      {0x2261, 102, 2, 0, "Congestion Current State: Unknown"},
      {0x2261, 100, 0xF7, 0, "Congestion Severity: Alarm"},
      {0x2261, 109, 3, 0, "Delivery Notification Events: Yes"},
  };
  for (const auto &c : cases) {
    Fixture f(c.device);
    f.Port(c.offset, c.value, 1);
    f.DriverAttributes(c.driver);
    EXPECT_TRUE(Has(ChkText(f), c.line)) << c.line << " on 0x" << std::hex << c.device;
  }
}

}  // namespace
