// The congestion statistics lists against the simulated host: the port's
// entry and one per target with what each read gave, the disabled feature,
// a failed build not stopping the next one, the reset command by the
// driver's capabilities, and the first generation's time text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diag/ScmStatistics.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

using clitest::SimulatedHost;

// Two simulated adapters with the outcomes the list tests need. Adapter A's ports are Port(0) to
// Port(3): one whose 27 counters are numbered by their place, one with four targets, one with the
// feature disabled and one whose statistics read fails. Adapter B supplies Port(4), which is
// refused before a list exists. The counters are consecutive numbers, so an expected value also
// tells which position of the record it came from.
const char kHost[] = R"(
[adapter A]
model = ZX2700
driver_attributes = 0x04800000
[port A/0]
scmr_statistics = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27
[port A/1]
scmr_statistics = 5
[target A/1/0]
scmr_statistics = 101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,125,126,127
[target A/1/1]
fault.SDGetPortSCMStatisticsFC = 0x2000006f
[target A/1/2]
fault.SDGetPortSCMStatisticsFC = 0x20000074
[target A/1/3]
[port A/2]
nvram_vars = 137:1
[port A/3]
fault.SDGetSCMStatistics = 0x20000074
[adapter B]
model = ZX2800
driver_status_flags = 1
)";

// Flattens the pNext chain so that entries can be checked by index; a null list gives an empty
// vector. The pointers are borrowed from the list, so they must not be used after
// FreeScmrStatsList.
std::vector<const ScmrStatsEntry *> Entries(const ScmrStatsEntry *list) {
  std::vector<const ScmrStatsEntry *> out;
  for (; list; list = list->pNext) out.push_back(list);
  return out;
}

struct ScmStatistics : statstest::StatsTest {};

TEST_F(ScmStatistics, PortAndTargetEntriesAsEachReadGave) {
  SimulatedHost host("scm-list", kHost);
  ScmrStatsEntry *list = nullptr;
  ASSERT_EQ(GetSCMRStatistics(SimulatedHost::Port(0), &list), 0);
  auto alone = Entries(list);
  ASSERT_EQ(alone.size(), 1u);  // no targets: the port's own entry only
  // 128 marks the port's own entry; a target's entry carries the target's id instead, such as 3
  // for the last one below.
  EXPECT_EQ(alone[0]->LoopID, 128u);
  EXPECT_EQ(alone[0]->Status, 0u);
  EXPECT_STREQ(alone[0]->StatusMessage, "Congestion Management not available on connected fabric");
  EXPECT_STREQ(alone[0]->DeviceType, "Port");
  // The first and the last of the 27 values are checked, which would show a shift anywhere between
  // them: position 1 holds 1 and position 27 holds 27.
  EXPECT_EQ(alone[0]->CongestionAlarmCount, 1u);
  EXPECT_EQ(alone[0]->LinkUncorrectableFECCount, 27u);
  FreeScmrStatsList(list);

  SDMDevice *port = SimulatedHost::Port(1);
  SDMTarget *absent = SimulatedHost::Target(port, 3);
  ASSERT_NE(absent, nullptr);
  // Clearing bit 0 makes the target count as not present although the host lists it. It has to
  // happen before the list is built, since the build is what looks at the flag.
  absent->TargetFlags &= ~1u;
  list = nullptr;
  ASSERT_EQ(GetSCMRStatistics(port, &list), 0);
  auto e = Entries(list);
  // One entry for the port and one for each of the four targets, failed or not, so target n is at
  // index n + 1.
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0]->CongestionAlarmCount, 5u);
  const ScmrStatsEntry *read = e[1];
  EXPECT_EQ(read->Status, 0u);
  EXPECT_STREQ(read->DeviceType, "FCP Disk");
  // The record begins 101, 102, 103. The alarm and warning counts stay 0 instead of taking 101 and
  // 102, while the third value still lands in its own field, so the first two are dropped without
  // moving the others.
  EXPECT_EQ(read->CongestionAlarmCount, 0u);  // never a target's
  EXPECT_EQ(read->CongestionWarningCount, 0u);
  EXPECT_EQ(read->ClearedCongestionCount, 103u);
  EXPECT_EQ(read->LinkUncorrectableFECCount, 127u);
  // Both failed reads give status 262, and only the message tells the two fault codes apart. The
  // absent target has a status of its own, and its type stays the general "Device" rather than
  // "FCP Disk".
  const struct {
    size_t index;
    uint32_t status;
    const char *message, *type;
  } cases[] = {
      {2, 262, "FW mailbox failed", "FCP Disk"},
      {3, 262, "Link Failure", "FCP Disk"},
      {4, 116, "Target (50:0a:1d:00:01:01:00:03) not present. Skipping...", "Device"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(e[c.index]->Status, c.status) << c.index;
    EXPECT_STREQ(e[c.index]->StatusMessage, c.message) << c.index;
    EXPECT_STREQ(e[c.index]->DeviceType, c.type) << c.index;
    EXPECT_EQ(e[c.index]->ClearedCongestionCount, 0u) << c.index;
  }
  EXPECT_EQ(e[4]->LoopID, 3u);
  FreeScmrStatsList(list);
}

TEST_F(ScmStatistics, FailuresAndTheDisabledFeatureDoNotStopLaterBuilds) {
  SimulatedHost host("scm-stop", kHost);
  ScmrStatsEntry *list = nullptr;
  // A failed read of the port's counters is not a failed build: the call returns 0 and the failure
  // is in the entry's Status and message.
  ASSERT_EQ(GetSCMRStatistics(SimulatedHost::Port(3), &list), 0);
  EXPECT_EQ(list->Status, 262u);
  EXPECT_STREQ(list->StatusMessage, "Unable to retrieve SCMR statistics for initiator!");
  FreeScmrStatsList(list);
  // Cleared first so that the null check after the next call tells what that call did, not what an
  // earlier one left.
  list = nullptr;
  // Here the return value carries the refusal and no list is made, unlike the failed read above
  // and the disabled feature below, which both return 0 with an entry.
  EXPECT_EQ(GetSCMRStatistics(SimulatedHost::Port(4), &list), 66);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(GetSCMRStatistics(SimulatedHost::Port(2), &list), 0);
  ASSERT_NE(list, nullptr);
  // The disabled feature gives a single entry that still identifies its port: LoopID 128 and a WWN
  // whose last byte is the port's number, 2.
  EXPECT_EQ(list->pNext, nullptr);
  EXPECT_EQ(list->Status, 267u);
  EXPECT_EQ(list->LoopID, 128u);
  EXPECT_EQ(list->PortWWN[7], 2u);
  EXPECT_STREQ(list->StatusMessage, "HSCM feature is currently disabled with HBA 2 (ZX2700)!");
  FreeScmrStatsList(list);
  list = nullptr;
  // The same port as in the first test, read after a failed read, a refusal and a disabled port.
  // Status 0 shows that none of them left a state that spoils a later build.
  ASSERT_EQ(GetSCMRStatistics(SimulatedHost::Port(0), &list), 0);
  EXPECT_EQ(list->Status, 0u);
  FreeScmrStatsList(list);
  EXPECT_EQ(GetSCMRStatistics(nullptr, &list), 7);
}

TEST_F(ScmStatistics, ResetSendsTheCommandOfTheDriversCapabilities) {
  // The two attribute bits are independent. 0x00800000 has the ordinary statistics cleared and
  // 0x04000000 the SCMR counters; 0x04800000 is both together. With neither bit the call returns
  // 120 and both sets keep their 9.
  const struct {
    uint32_t attributes;
    int result;
    bool firstCleared, scmrCleared;
  } cases[] = {
      {0x04800000, 0, true, true},
      {0x04000000, 0, false, true},
      {0x00800000, 0, true, false},
      {0, 120, false, false},
  };
  for (const auto &c : cases) {
    // The seventh value of statistics is the link failure count. Both sets start at 9, so a 0
    // afterwards can only come from the reset.
    const std::string fleet = "[adapter A]\ndriver_attributes = " + std::to_string(c.attributes) +
                              "\nstatistics = 0,0,0,0,0,0,9\nscmr_statistics = 9\n";
    // A new host for each case, since counters cleared by one case would make the next one pass
    // without a reset.
    SimulatedHost host("scm-reset", fleet);
    SDMDevice *d = SimulatedHost::Port(0);
    EXPECT_EQ(SANCongMgmtResetStatistics(d), c.result) << c.attributes;
    HbaDeviceStatistics stats;
    // Read straight from the adapter library rather than through the list builders, so that the
    // check is on the host's counters themselves.
    ASSERT_EQ(SDGetStatistics(d->DeviceHandle, 0, &stats), 0u);
    uint64_t counters[SD_SCMR_STATS_COUNT];
    ASSERT_EQ(SDGetSCMStatistics(d->DeviceHandle, 0, counters), 0u);
    EXPECT_EQ(stats.LinkFailures, c.firstCleared ? 0u : 9u) << c.attributes;
    EXPECT_EQ(counters[0], c.scmrCleared ? 0u : 9u) << c.attributes;
  }
  EXPECT_EQ(SANCongMgmtResetStatistics(nullptr), 263);
}

TEST_F(ScmStatistics, FirstGenerationListAndTimeText) {
  // Only the 0x00800000 capability is set. The 4 and the 3 in the port's statistics are its link
  // failures and its congestion alarms; the target's 11 and 12 are its device errors and its I/O
  // count. The second target differs by its type key, which turns "FCP Disk" into "NVMe Disk".
  SimulatedHost host("scm-first",
                     "[adapter A]\ndriver_attributes = 0x00800000\n"
                     "statistics = 0,0,0,0,0,0,4,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3,0\n"
                     "[port A/0]\n[target A/0/0]\nstatistics = 0,11,12\n[target A/0/1]\ntype = nvme\n");
  ScmStatsEntry *list = nullptr;
  ASSERT_EQ(GetSCMStatistics(SimulatedHost::Port(0), &list), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->LoopID, 128u);
  EXPECT_EQ(list->LinkFailureCount, 4u);
  EXPECT_EQ(list->CongestionAlarmCount, 3u);
  ASSERT_NE(list->pNext, nullptr);
  EXPECT_EQ(list->pNext->DeviceErrorCount, 11u);
  EXPECT_EQ(list->pNext->IOCount, 12u);
  EXPECT_STREQ(list->pNext->DeviceType, "FCP Disk");
  ASSERT_NE(list->pNext->pNext, nullptr);
  EXPECT_STREQ(list->pNext->pNext->DeviceType, "NVMe Disk");
  FreeScmStatsList(list);
  // The hours where a 12-hour clock goes wrong: 0 and 12 are both written as 12 and differ in AM
  // and PM, and 13 starts again at 01.
  const struct {
    int hour;
    const char *text;
  } clocks[] = {{0, "12:30:00 AM"}, {1, "01:30:00 AM"}, {12, "12:30:00 PM"}, {13, "01:30:00 PM"}, {23, "11:30:00 PM"}};
  for (const auto &c : clocks) {
    char text[16];
    hbacore::ScmTimeText(c.hour, 30, 0, text);
    EXPECT_STREQ(text, c.text) << c.hour;
  }
}

TEST_F(ScmStatistics, ModuleWideListAppends) {
  ScmrStatsEntry a{}, b{};
  a.pNext = &b;  // cleared when it becomes the head
  // The list has to be empty here, so that the first entry added becomes its head.
  g_pSanCongMgmtV2 = nullptr;
  EXPECT_EQ(AddEntryToScmrStatisticsList(&a), 0);
  EXPECT_EQ(a.pNext, nullptr);
  EXPECT_EQ(AddEntryToScmrStatisticsList(&b), 0);
  // The list links the caller's own entries instead of copies, so an entry must outlive its place
  // in the list.
  EXPECT_EQ(a.pNext, &b);
  EXPECT_EQ(AddEntryToScmrStatisticsList(nullptr), -1);
  // a and b are local to this test, so the list must let go of them before they go out of scope.
  g_pSanCongMgmtV2 = nullptr;
}

}  // namespace
