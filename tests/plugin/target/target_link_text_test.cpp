// The texts of the per-target speed, congestion statistics and congestion
// state displays over hand-made records: speed codes and their clamping,
// the registration line and word tables, the second layout with and
// without the target's entry, and the state words by family and driver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diag/ScmrStats.h"
#include "plugin/target/FCTargetIIDMACmdsProcessor.h"
#include "plugin/target/FCTargetSCMChkCmdsProcessor.h"
#include "plugin/target/FCTargetSCMStatsCmdsProcessor.h"
#include "tests/fixtures/adapter_tree.h"

namespace {

// Checks display functions by feeding them records whose bytes the tests set, then comparing the
// returned strings. The fixture builds a new tree with one target for each of its tests. Put and
// Chip then overwrite fields by byte offset, and the text function renders the result. Some
// expectations match the whole text, starting with the identity block below, while others pick out
// one labelled line. The speed test works on plain codes and needs no record.
const char kIdentity[] =
    "Node Name: 50:0a:1d:00:00:00:80:07\n"
    "      Port Name: 50:0a:1d:00:00:00:00:07\n"
    "      Port Id: 02:01:07\n"
    "      Target Number: 9\n";

class TargetTexts : public ::testing::Test {
 protected:
  // The node name differs from the expected port name only in its seventh byte (0x80 against
  // 0x00), so a display that swapped the two names would not match kIdentity.
  void SetUp() override {
    port_ = tree_.AddFunction(tree_.AddPort(tree_.AddAdapter("HX", "S1"), 1), 0x01);
    target_ = tree_.AddTarget(port_, 0x07, {});
    const uint8_t node[8] = {0x50, 0x0a, 0x1d, 0x00, 0x00, 0x00, 0x80, 0x07};
    memcpy(target_->DiscTargetProperty, node, 8);
    const uint8_t id[3] = {0x02, 0x01, 0x07};
    memcpy(sdm::TgtPortId(target_), id, 3);
    sdm::Set16(target_->DiscTargetProperty, 22, 9);
  }
  // Stores the value least significant byte first, whatever the host's byte order: Put(30, 0x000E,
  // 2) writes 0E at offset 30 and 00 at 31. Width must not exceed 4, since a larger shift of a
  // 32-bit value is undefined.
  void Put(size_t offset, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) target_->DiscTargetProperty[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  // Changes the port's record, not the target's. The driver word is copied in the host's byte
  // order.
  void Chip(uint16_t device, uint32_t driver) {
    sdm::Set16(port_->Device.DeviceChipProperty, 0, 0x1D7A);
    sdm::Set16(port_->Device.DeviceChipProperty, 2, device);
    memcpy(port_->Device.DeviceDriverProperty + 52, &driver, 4);
  }
  // Returns the first matching line without its six-space indent but with its label. An absent
  // label gives a marker string, so the caller's comparison fails with a readable message instead
  // of substr throwing.
  std::string Line(const std::string &text, const std::string &label) {
    size_t at = text.find("      " + label + ":");
    if (at == std::string::npos) return "<missing>";
    return text.substr(at + 6, text.find('\n', at) - at - 6);
  }

  fixtures::AdapterTree tree_;
  CoreProtocolEntry *port_ = nullptr;
  SDMTarget *target_ = nullptr;
};

TEST(TargetSpeedWords, CodesRanksAndClamping) {
  // The port's bits set an upper limit and are not a membership test. Code 50 on 0x3B drops to
  // 16_Gbps, because 0x20 is the highest known bit there, yet code 22 on 0x80 stays 16_Gbps
  // although bit 0x20 is clear. Bit 0x04 alone stands for no speed here, so code 8 shows Unknown.
  const struct {
    int code;
    uint8_t portBits;
    const char *word;  // as shown on that port
  } cases[] = {
      {1, 0x01, "1_Gbps"},    {2, 0x02, "2_Gbps"},    {4, 0x08, "4_Gbps"},    {8, 0x10, "8_Gbps"},
      {22, 0x20, "16_Gbps"},  {50, 0x40, "32_Gbps"},  {100, 0x80, "64_Gbps"}, {16, 0x01, "10_Gbps"},
      {50, 0x3B, "16_Gbps"},  {100, 0x18, "8_Gbps"},  {8, 0x04, "Unknown"},   {8, 0x00, "Unknown"},
      {4, 0x03, "2_Gbps"},    {296, 0xFF, "Unknown"}, {0, 0xFF, "Unknown"},   {22, 0x80, "16_Gbps"},
  };
  for (const auto &c : cases)
    EXPECT_STREQ(IIDMASpeedWord(ShownIIDMACode(c.code, c.portBits)).c_str(), c.word) << c.code << " on " << int(c.portBits);
  int code = 0, rank = 0;
  EXPECT_TRUE(IIDMASpeedOfWord("64_GBPS", &code, &rank));
  EXPECT_EQ(code, 100);
  EXPECT_EQ(rank, 7);
  // Both variables still hold 100 and 7 from the call before, so 16 and 0 prove that this call
  // wrote them. Rank 0 puts 10_Gbps below the other speed tested here, although its code is not
  // the lowest.
  EXPECT_TRUE(IIDMASpeedOfWord("10_gbps", &code, &rank));
  EXPECT_EQ(code, 16);
  EXPECT_EQ(rank, 0);
  // Case is ignored, but the word must otherwise match in full: a trailing space or a missing unit
  // is refused.
  for (const char *word : {"fast", "", "1_Gbps ", "64"}) EXPECT_FALSE(IIDMASpeedOfWord(word, &code, &rank)) << word;
}

TEST_F(TargetTexts, RegistrationLineAndWords) {
  const struct {
    uint16_t flags;
    const char *line;
  } flags[] = {
      {0x000E, "Congestion Notification: Delivery, Link Integrity, Peer Congestion"},
      {0x0004, "Congestion Notification: Link Integrity, "},
      {0x0008, "Congestion Notification: Peer Congestion"},
      {0x0000, "Congestion Notification: None"},
  };
  uint8_t result[targetcmd::kTargetStatsSize] = {};
  for (const auto &c : flags) {
    Put(30, c.flags, 2);
    const std::string text = TargetSCMStatsText(target_, result);
    // The search runs from the target number to the next label, so an extra line, or a change in
    // the trailing characters, fails too.
    EXPECT_NE(text.find(std::string("Target Number: 9\n      ") + c.line + "\n      Link Event Type:"), std::string::npos)
        << std::hex << c.flags;
  }
  // A bit without a name is not the same as no bits: the line is left empty instead of saying
  // None. This has to run before the word loop, which leaves 0xFFFF in the link event field.
  Put(30, 0x0001, 2);
  EXPECT_NE(TargetSCMStatsText(target_, result).find("Target Number: 9\n\n      Link Event Type: Unknown\n"),
            std::string::npos);

  const struct {
    uint16_t value;
    const char *link, *delivery, *peer;
  } words[] = {
      {0, "Unknown", "Unknown", "Clear"},
      {1, "Link Failure", "Timeout", "Lost Credit"},
      {2, "Loss Of Sync", "Unable To Route", "Credit Stall"},
      {3, "Loss Of Signal", "Reserved", "Oversubscription"},
      {4, "Primitive Sequence Protocol Error", "Reserved", "Reserved"},
      {5, "Invalid Transmission Word", "Reserved", "Reserved"},
      {6, "Invalid CRC", "Reserved", "Reserved"},
      {7, "Reserved", "Reserved", "Reserved"},
      {15, "Device Specific", "Reserved", "Device Specific"},
      {0xFFFF, "Reserved", "Reserved", "Reserved"},
  };
  // One value goes into all three fields, so each pass checks three tables: 3 reads Loss Of
  // Signal, Reserved and Oversubscription. 0xFFFF must give Reserved; a lookup that kept only the
  // low four bits would see 15 and show Device Specific.
  for (const auto &w : words) {
    Put(32, w.value, 2);
    Put(40, w.value, 2);
    Put(42, w.value, 2);
    const std::string text = TargetSCMStatsText(target_, result);
    EXPECT_EQ(Line(text, "Link Event Type"), std::string("Link Event Type: ") + w.link) << w.value;
    EXPECT_EQ(Line(text, "Delivery Notification"), std::string("Delivery Notification: ") + w.delivery) << w.value;
    EXPECT_EQ(Line(text, "Peer Congestion Event Type"), std::string("Peer Congestion Event Type: ") + w.peer)
        << w.value;
  }
}

TEST_F(TargetTexts, SecondLayoutFindsTheTargetsEntryOnly) {
  ScmrStatsEntry port = {}, other = {}, mine = {};
  port.pNext = &other;
  other.pNext = &mine;
  // The port's own entry carries the target's names too: never taken.
  memcpy(port.NodeWWN, sdm::NodeWwn(target_), 8);
  memcpy(port.PortWWN, sdm::PortWwn(target_), 8);
  // Same port name, other node name: not the target.
  memcpy(other.PortWWN, sdm::PortWwn(target_), 8);
  // A nonzero count in both decoys makes a wrong pick visible in the PUN line.
  port.PUNCount = other.PUNCount = 1;
  memcpy(mine.NodeWWN, sdm::NodeWwn(target_), 8);
  memcpy(mine.PortWWN, sdm::PortWwn(target_), 8);
  // Walks 27 counters as one array, which relies on them lying next to each other in the entry.
  // Each value gives its position, so 102 is the third counter. The expected text prints 104
  // before 103 and leaves out 100 and 101, which pins the choice and order of fields.
  uint64_t *counters = &mine.CongestionAlarmCount;
  for (uint64_t i = 0; i < 27; ++i) counters[i] = 100 + i;
  // The largest 64-bit value must print as unsigned; a signed format would show -1.
  mine.PUNCount = UINT64_MAX;
  const std::string dash = "      -----------------------------------\n";
  EXPECT_EQ(TargetSCMStatsV2Text(target_, &port),
            std::string(kIdentity) + dash + "      Congestion Mitigation\n" + dash +
                "      Cleared Congestion Count: 102\n"
                "      Throttled Up Count: 104\n"
                "      Throttled Down Count: 103\n"
                "      Bottomed Out Count: 106\n"
                "      Returned Busy Count: 105\n" +
                dash + "      Rx Fabric Performance Impact \n      Notifications\n" + dash +
                "      Link Failure Count: 107\n"
                "      Link Unknown Event Count: 108\n"
                "      Loss Of Sync Count: 109\n"
                "      Loss Of Signal Count: 110\n"
                "      Link Device Specific Event Count: 114\n"
                "      Primitive Sequence Protocol Error Count: 111\n"
                "      Invalid Transmission Word Count: 112\n"
                "      Invalid CRC Count: 113\n"
                "      Link Uncorrectable FEC Count: 126\n"
                "      Congestion Clear Count: 119\n"
                "      Congestion Lost Credit Count: 120\n"
                "      Congestion Credit Stall Count: 121\n"
                "      Congestion Oversubscription Count: 122\n"
                "      Congestion Device Specific Count: 123\n"
                "      PUN Count: 18446744073709551615\n");
  // Unlinks the matching entry, leaving just the two decoys. Without a match the text ends after
  // the identity block, with no headings or zero counts.
  other.pNext = nullptr;
  EXPECT_EQ(TargetSCMStatsV2Text(target_, &port), kIdentity);
}

TEST_F(TargetTexts, CongestionStateWords) {
  // A zero throttle byte reads None or Disabled depending on the driver word, as the third and
  // fourth rows show. On 0x2281 a zero lane likewise turns from NA to Non-Operational. On 0x2532
  // even throttle 2 reads None. Any nonzero events byte tested, 1 or 7, gives Yes.
  const struct {
    uint16_t device;
    uint32_t driver;
    uint8_t state, events, lane, throttle;
    const char *stateWord, *eventsWord, *laneWord, *throttleWord;
  } cases[] = {
      {0x2281, 0, 0, 0, 1, 1, "Healthy", "No", "Slow", "None"},
      {0x2281, 0, 1, 7, 2, 2, "Congested", "Yes", "Normal", "Active"},
      {0x2281, 0xC0000000, 2, 1, 0, 0, "Unknown", "Yes", "Non-Operational", "Disabled"},
      {0x2281, 0, 0, 0, 0, 0, "Healthy", "No", "NA", "None"},
      {0x2261, 0xC0000000, 0, 0, 3, 0, "Healthy", "No", "NA", "Disabled"},
      {0x2071, 0, 0, 0, 3, 2, "Healthy", "No", "NA", "Active"},
      {0x2532, 0xC0000000, 0, 0, 3, 2, "Healthy", "No", "NA", "None"},
  };
  // The cases share one record, so each pass rewrites every field it depends on and nothing
  // carries over from the previous row.
  for (const auto &c : cases) {
    Chip(c.device, c.driver);
    Put(48, c.state, 1);
    Put(49, c.events, 1);
    Put(50, c.lane, 1);
    Put(51, c.throttle, 1);
    // The largest 32-bit value checks that the seconds are read at full width and printed
    // unsigned.
    Put(52, 4294967295u, 4);
    EXPECT_EQ(TargetSCMChkText(port_, target_), std::string(kIdentity) + "      Congestion Current State: " +
                                                    c.stateWord + "\n      Link Integrity Events: " + c.eventsWord +
                                                    "\n      Seconds Since Last Event: 4294967295\n      Virtual Lane: " +
                                                    c.laneWord + "\n      I/O Throttling: " + c.throttleWord + "\n")
        << std::hex << c.device << " " << c.driver << " " << int(c.lane);
  }
}

}  // namespace
