// The version-2 congestion statistics element: one Initiator block for the
// port's entry and one Target block per target, in list order, with the
// frame the flags ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "diag/ScmrStats.h"
#include "diag/XmlScmStats.h"
#include "tests/cli/cli_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Prepares one device and a chain of three statistics entries. Tests fill in the counters and pass
// the head of the chain to the emitter.
struct XmlScmStats : clitest::SinkTest {
  void SetUp() override {
    clitest::SinkTest::SetUp();
    memset(&device, 0, sizeof device);
    memset(entries, 0, sizeof entries);
    for (int i = 0; i < 3; ++i) {
      // Entry i gets a name of eight bytes 0x10 + i, so the blocks can be told apart in the output
      // as 10:10, 11:11 and 12:12.
      memset(entries[i].PortWWN, 0x10 + i, 8);
      // The last entry keeps the null link left by the memset, which ends the list.
      if (i < 2) entries[i].pNext = &entries[i + 1];
    }
  }
  SDMDevice device;
  ScmrStatsEntry entries[3];
};

TEST_F(XmlScmStats, InitiatorThenTargetsInListOrder) {
  ScmrStatsEntry &port = entries[0], &t1 = entries[1], &t2 = entries[2];
  // The entry with loop ID 128 is the one expected as the Initiator block. The other two, with IDs
  // 0 and 5, must come out as Target blocks.
  port.LoopID = 128;
  snprintf(port.TimeStamp, sizeof port.TimeStamp, "12/27/2026 <now>");
  // Each counter has a different value, so a swapped pair would be noticed. The output puts
  // ThrottleUp before ThrottleDown, which is why 5 is expected ahead of 4.
  port.CongestionAlarmCount = 1;
  port.CongestionWarningCount = 2;
  port.ClearedCongestionCount = 3;
  port.ThrottleDownCount = 4;
  port.ThrottleUpCount = 5;
  port.ReturnedBusyCount = 6;
  port.BottomOutCount = 7;
  t1.LoopID = 0;
  uint64_t value = 100;
  // The members are listed in the order in which their elements are printed, and each gets the
  // next number from 100 up to 119. The expected block therefore counts upwards without a gap, and
  // a counter printed in the wrong place breaks the sequence. A new counter needs its place both
  // here and in the expected lines.
  for (uint64_t ScmrStatsEntry::*m :
       {&ScmrStatsEntry::ClearedCongestionCount, &ScmrStatsEntry::ThrottleUpCount, &ScmrStatsEntry::ThrottleDownCount,
        &ScmrStatsEntry::BottomOutCount, &ScmrStatsEntry::ReturnedBusyCount, &ScmrStatsEntry::LinkFailureCount,
        &ScmrStatsEntry::LossOfSyncCount, &ScmrStatsEntry::LossOfSignalCount, &ScmrStatsEntry::InvalidCRCCount,
        &ScmrStatsEntry::DeliveryFailureUnknown, &ScmrStatsEntry::DeliveryTimeout,
        &ScmrStatsEntry::DeliveryUnableToRoute, &ScmrStatsEntry::DeliveryFailureDeviceSpecific,
        &ScmrStatsEntry::PeerCongestionClear, &ScmrStatsEntry::PeerCongestionLostCredit,
        &ScmrStatsEntry::PeerCongestionCreditStall, &ScmrStatsEntry::PeerCongestionOversubscription,
        &ScmrStatsEntry::PeerCongestionDeviceSpecific, &ScmrStatsEntry::PUNCount, &ScmrStatsEntry::PUNClearCount})
    t1.*m = value++;
  t2.LoopID = 5;
  // All bits set in the unsigned field must read as -1 in the output.
  t2.PUNClearCount = static_cast<uint64_t>(-1);  // the counters are written signed

  EXPECT_EQ(XML_EmitSANCongestionV2StatsResult(&device, &port, 0, 0), 0);
  const Lines lines = Take();
  // The Initiator block takes 11 lines and has fewer counters than a target: no link errors,
  // delivery failures, peer congestion or PUN values.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 11),
            (Lines{"\t\t\t<Initiator>", "\t\t\t<PortName>10:10:10:10:10:10:10:10</PortName>",
                   "\t\t\t\t<TimeStamp>12/27/2026 &lt;now&gt;</TimeStamp>",
                   "\t\t\t\t<CongestionAlarmCount>1</CongestionAlarmCount>",
                   "\t\t\t\t<CongestionWarningCount>2</CongestionWarningCount>",
                   "\t\t\t\t<ClearedCongestionCount>3</ClearedCongestionCount>",
                   "\t\t\t\t<ThrottleUpCount>5</ThrottleUpCount>", "\t\t\t\t<ThrottleDownCount>4</ThrottleDownCount>",
                   "\t\t\t\t<BottomOutCount>7</BottomOutCount>", "\t\t\t\t<ReturnedBusyCount>6</ReturnedBusyCount>",
                   "\t\t\t</Initiator>"}));
  // A Target block takes 24 lines, here indexes 11 to 34. Some element names differ from the
  // members they show: LossOfSyncCount goes out as SyncLoss and LossOfSignalCount as SignalLoss.
  // An entry without a time stamp still gets its element, left empty.
  EXPECT_EQ(Lines(lines.begin() + 11, lines.begin() + 35),
            (Lines{"\t\t\t<Target>",
                   "\t\t\t\t<PortName>11:11:11:11:11:11:11:11</PortName>",
                   "\t\t\t\t<TimeStamp></TimeStamp>",
                   "\t\t\t\t<ClearedCongestionCount>100</ClearedCongestionCount>",
                   "\t\t\t\t<ThrottleUpCount>101</ThrottleUpCount>",
                   "\t\t\t\t<ThrottleDownCount>102</ThrottleDownCount>",
                   "\t\t\t\t<BottomOutCount>103</BottomOutCount>",
                   "\t\t\t\t<ReturnedBusyCount>104</ReturnedBusyCount>",
                   "\t\t\t\t<LinkFailure>105</LinkFailure>",
                   "\t\t\t\t<SyncLoss>106</SyncLoss>",
                   "\t\t\t\t<SignalLoss>107</SignalLoss>",
                   "\t\t\t\t<InvalidCRC>108</InvalidCRC>",
                   "\t\t\t\t<DeliveryFailureUnknownCount>109</DeliveryFailureUnknownCount>",
                   "\t\t\t\t<DeliveryTimeoutCount>110</DeliveryTimeoutCount>",
                   "\t\t\t\t<DeliveryUnableToRouteCount>111</DeliveryUnableToRouteCount>",
                   "\t\t\t\t<DeliveryDeviceFailureSpecificCount>112</DeliveryDeviceFailureSpecificCount>",
                   "\t\t\t\t<PeerCongestionClearCount>113</PeerCongestionClearCount>",
                   "\t\t\t\t<PeerCongestionLostCreditCount>114</PeerCongestionLostCreditCount>",
                   "\t\t\t\t<PeerCongestionCreditStallCount>115</PeerCongestionCreditStallCount>",
                   "\t\t\t\t<PeerCongestionOversubcriptionCount>116</PeerCongestionOversubcriptionCount>",
                   "\t\t\t\t<PeerCongestionDeviceSpecificCount>117</PeerCongestionDeviceSpecificCount>",
                   "\t\t\t\t<PUNCount>118</PUNCount>",
                   "\t\t\t\t<PUNClearCount>119</PUNClearCount>",
                   "\t\t\t</Target>"}));
  // 11 lines for the port and twice 24 for the targets make 59. The second target starts at index
  // 35, so its name is at 36 and its last counter at 57, just before the closing tag.
  ASSERT_EQ(lines.size(), 59u);
  EXPECT_EQ(lines[36], "\t\t\t\t<PortName>12:12:12:12:12:12:12:12</PortName>");
  EXPECT_EQ(lines[57], "\t\t\t\t<PUNClearCount>-1</PUNClearCount>");
}

TEST_F(XmlScmStats, FramesAndMissingDevice) {
  // Without a device the call returns 8 and writes nothing, although the list is filled and both
  // frame flags are set.
  EXPECT_EQ(XML_EmitSANCongestionV2StatsResult(nullptr, entries, 1, 1), 8);
  EXPECT_TRUE(Take().empty());
  // The main and HBA flags wrap an empty list in the document and HBA element.
  EXPECT_EQ(XML_EmitSANCongestionV2StatsResult(&device, nullptr, 1, 1), 0);
  const Lines framed = Take();
  EXPECT_EQ(framed.front(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
  EXPECT_EQ(framed.back(), "</Zendar>");
  // The position of these two lines is not fixed by the test; it is enough that they occur between
  // the first and the last line.
  EXPECT_NE(std::find(framed.begin(), framed.end(), "\t</HBA>"), framed.end());
  EXPECT_NE(std::find(framed.begin(), framed.end(), "    <Status> 0 </Status>"), framed.end());
  // An empty list with both flags off is a success with no output, so the caller gets neither a
  // frame nor an empty block.
  EXPECT_EQ(XML_EmitSANCongestionV2StatsResult(&device, nullptr, 0, 0), 0);
  EXPECT_TRUE(Take().empty());
}

}  // namespace
