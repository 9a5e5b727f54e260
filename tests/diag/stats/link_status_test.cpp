// Link status lists: the port entry and one entry per target by its state,
// a fresh list per call, the converged adapter's counters, unreadable
// counters, the counter reset and the XML samples of both list kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diag/LinkStatus.h"
#include "diag/XmlStatistics.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

// Ports count across the adapters: A/0 is Port(0), A/1 is Port(1) and F is Port(2). Position
// matters in a statistics list: the last six of its twelve values are link failure, sync, signal,
// primitive sequence, transmit word and CRC. The nines of target 0 sit before them and must not
// show up in its counters, and the list of target 1 stops at the signal count, so the rest read as
// zero.
const char kHost[] = R"(
[adapter A]
[port A/0]
statistics = 0,0,0,0,0,0,1,2,3,4,5,6
[target A/0/0]
statistics = 9,9,9,9,9,9,0,0,0,7,8,0
[target A/0/1]
statistics = 0,0,0,0,0,0,0,0,1
[target A/0/2]
type = nvme
fault.SDGetPortStatisticsFC = 0x2000006F
[target A/0/3]
fault.SDGetPortStatisticsFC = 0x20000074
[target A/0/4]
[port A/1]
fault.SDGetStatistics = 0x20000074
[adapter F]
device = 0x8001
statistics = 0,0,0,0,0,0,1,2,3,4,5,6
)";

// One row per list entry. The status and the result code are separate values and need not agree: a
// target that is not ready has -16 and 50.
struct Expected {
  int status;
  const char *message;
  const char *type;
  int result;
  uint32_t counters[6];  // link failure, sync, signal, prim seq, tx word, CRC
};

void Check(const LinkStatusResult *e, const Expected &x, const char *what) {
  ASSERT_NE(e, nullptr) << what;
  EXPECT_EQ(e->iLinkStatus, x.status) << what;
  EXPECT_STREQ(e->acLinkStatusMessage, x.message) << what;
  EXPECT_STREQ(e->acDevType, x.type) << what;
  EXPECT_EQ(e->iResultCode, x.result) << what;
  // Must stay in the order of Expected::counters, so that "counter 5" in a failure message means
  // the CRC count.
  const uint32_t got[6] = {e->uiLinkFailureCount,    e->uiLossOfSyncCount,    e->uiLossOfSignalCount,
                           e->uiPrimSeqProtErrCount, e->uiInvalidTxWordCount, e->uiInvalidCRCCount};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], x.counters[i]) << what << " counter " << i;
}

struct LinkStatus : statstest::StatsTest {};

TEST_F(LinkStatus, EntriesByTargetStateOnAFreshListPerCall) {
  clitest::SimulatedHost host("link-status-targets", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  ASSERT_NE(d, nullptr);
  // The last target is there but not ready.
  clitest::SimulatedHost::Target(d, 4)->TargetFlags &= ~kSdmTgtReady;
  // The port comes first, then the targets by number. Target 0 counts 7 and 8 in primitive
  // sequence and transmit word and is still a Success, while a single loss of signal on target 1
  // gives -12. Targets 2 and 3 both fail their query with -11, and the fault code picks the
  // message: 0x2000006F is a removed device, 0x20000074 a failed read.
  const Expected expected[] = {
      {0, "Unknown", "Port", 0, {1, 2, 3, 4, 5, 6}},
      {0, "Success", "FCP Disk", 0, {0, 0, 0, 7, 8, 0}},
      {-12, "Error ", "FCP Disk", -1, {0, 0, 1, 0, 0, 0}},
      {-11, "Device has been removed", "NVMe Disk", -1, {0, 0, 0, 0, 0, 0}},
      {-11, "Get link stats failed", "FCP Disk", -1, {0, 0, 0, 0, 0, 0}},
      {-16, "Unknown/Device not present", "Device", 50, {0, 0, 0, 0, 0, 0}},
  };
  // Both lists are alive together and are walked only after the second call, so that call must
  // leave the first list intact.
  LinkStatusResult *first = GetLinkStatus(d);
  LinkStatusResult *second = GetLinkStatus(d);
  ASSERT_NE(first, second);
  for (LinkStatusResult *list : {first, second}) {
    const LinkStatusResult *e = list;
    for (const Expected &x : expected) {
      Check(e, x, x.message);
      // A fatal assertion inside Check returns from Check only, so a list that is too short has to
      // be caught here before e->pNext is read.
      if (!e) break;
      e = e->pNext;
    }
    // The walk must end exactly after the six expected entries.
    EXPECT_EQ(e, nullptr);
  }
  EXPECT_EQ(first->iLoopID, 128);
  EXPECT_EQ(first->pNext->auPortStatWords[0], 9u);
  // The detail text puts CRC before primitive sequence and transmit word, unlike the counters
  // array.
  EXPECT_STREQ(first->pNext->pNext->acLinkStatusDetail,
               "LnkFailCnt=0, LossOfSyncCnt=0, LossOfSiglCnt=1, InvalidCRCCnt=0, PriSeqProtErrCnt=0, "
               "InvalidTranWordCnt=0");
  EXPECT_EQ(std::string(first->pNext->pNext->pNext->acLinkStatusDetail).rfind("Device has been removed (0x2000006f)", 0),
            0u);
  // Reading the second list after this call shows that the two share no entries. Each list has to
  // be freed by its caller.
  FreeLinkStatusResultList(first);
  EXPECT_EQ(second->pNext->uiInvalidTxWordCount, 8u);
  FreeLinkStatusResultList(second);
  EXPECT_EQ(g_pLinkStatusList, nullptr);
}

TEST_F(LinkStatus, UnreadableAdapterAndNoDevice) {
  clitest::SimulatedHost host("link-status-unreadable", kHost);
  // Port(1) is A/1, whose SDGetStatistics fails. The failure shows in iLinkStatus (-1) and in the
  // message while iResultCode stays 0, so a caller that looks at the result code alone would miss
  // it.
  LinkStatusResult *list = GetLinkStatus(clitest::SimulatedHost::Port(1));
  Check(list, {-1, "Error: Failed to retrieve adapter statistics!", "Port", 0, {0, 0, 0, 0, 0, 0}}, "adapter");
  EXPECT_EQ(list->pNext, nullptr);
  FreeLinkStatusResultList(list);
  // Without a device both builders still return one entry, which carries the error and has to be
  // freed like any other list.
  for (auto build : {GetLinkStatus, GetFCoELinkStatus}) {
    list = build(nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->iResultCode, 8);
    EXPECT_STREQ(list->acLinkStatusDetail, "No compatible HBA(s) found in current system !");
    EXPECT_EQ(list->pNext, nullptr);
    FreeLinkStatusResultList(list);
  }
}

// This adapter has the same values 1 to 6 as port A/0, but signal loss and transmit word stay 0 in
// its entry. The XML gives the others different names: sync 2 is written as VirtLinkFailure, CRC 6
// as SymbolError and primitive sequence 4 as FrameCheck.
TEST_F(LinkStatus, ConvergedAdapterCountersAndTheirXml) {
  clitest::SimulatedHost host("link-status-fcoe", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(2);
  ASSERT_NE(d, nullptr);
  LinkStatusResult *list = GetFCoELinkStatus(d);
  Check(list, {0, "Unknown", "Port", 0, {1, 2, 0, 4, 0, 6}}, "fcoe port");
  // A fixed time lets the XML be compared whole.
  strcpy(list->acTimeStamp, "01:02:03 PM");
  // Drops the output so far, so that the next Take holds the XML alone.
  Take();
  EXPECT_EQ(XML_EmitFCoELinkStatusResult(d, list, 0, 0), 0);
  EXPECT_EQ(Document(Take()),
            "\t\t<LinkStatus PortName=\"Port(21:00:00:1d:7a:02:00:00)\"\n\t\tLinkFailure=\"1\"\n"
            "\t\tVirtLinkFailure=\"2\"\n\t\tSymbolError=\"6\"\n\t\tFrameCheck=\"4\"\n"
            "\t\tTimeStamp=\"01:02:03 PM\"/>\n");
  FreeLinkStatusResultList(list);
}

// The emitter writes what the entries hold and does not query the device: port A/0 counts one link
// failure in the host, yet the XML shows the 4294967295 set here. The entries are on the stack, so
// the list is never passed to the free function.
TEST_F(LinkStatus, XmlOfPortAndTargetEntries) {
  clitest::SimulatedHost host("link-status-xml", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  LinkStatusResult port, target;
  memset(&port, 0, sizeof port);
  memset(&target, 0, sizeof target);
  strcpy(port.acDevType, "Port");
  strcpy(target.acDevType, "FCP Disk");
  port.uiLinkFailureCount = 4294967295u;
  target.uiLossOfSignalCount = 3;
  strcpy(port.acTimeStamp, "10:00:00");
  strcpy(target.acTimeStamp, "10:00:00");
  // Only the first byte is set, so the target prints as 50:00:00:00:00:00:00:00 and the port's
  // name stays all zeros.
  target.acPortWWN[0] = 0x50;
  port.pNext = &target;
  EXPECT_EQ(XML_EmitLinkStatusResult(d, &port, 0, 0), 0);
  EXPECT_EQ(Document(Take()),
            "\t\t<LinkStatus PortName=\"Port(00:00:00:00:00:00:00:00)\"\n\t\tLinkFailure=\"4294967295\"\n"
            "\t\tSyncLoss=\"0\"\n\t\tSignalLoss=\"0\"\n\t\tInvalidCRC=\"0\"\n\t\tTimeStamp=\"10:00:00\"/>\n"
            "\t\t<LinkStatus PortName=\"FCP Disk(50:00:00:00:00:00:00:00)\"\n\t\tLinkFailure=\"0\"\n"
            "\t\tSyncLoss=\"0\"\n\t\tSignalLoss=\"3\"\n\t\tInvalidCRC=\"0\"\n\t\tTimeStamp=\"10:00:00\"/>\n");
  EXPECT_EQ(XML_EmitLinkStatusResult(nullptr, &port, 1, 1), 8);
}

TEST_F(LinkStatus, ThroughTheApiAndTheZeroedListAfterAReset) {
  clitest::SimulatedHost host("link-status-api", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  ZDUAPISDMDevice handle = statstest::HandleOf(d);
  LinkStatusResult *list = ZDUAPI_GetLinkStatus(&handle);
  Check(list, {0, "Unknown", "Port", 0, {1, 2, 3, 4, 5, 6}}, "api port entry");
  // A list obtained through the API is freed through the API, which leaves the global list pointer
  // null as well.
  ZDUAPI_FreeLinkStatusResultList(list);
  EXPECT_EQ(g_pLinkStatusList, nullptr);

  // After a reset: the port and the targets whose query works, all zero.
  LinkStatusResult *result = ResetCurrentLinkStatus(d);
  ASSERT_NE(result, nullptr);
  // The returned entry only reports the outcome. The zeroed entries are in g_pLinkStatusList,
  // which is why the test ends with two different release calls.
  EXPECT_EQ(result->iResultCode, 50);
  std::string kinds;
  // Adds a "!" to an entry with a signal or link failure count left. Targets 2 and 3 drop out
  // because their query fails, so targets 0, 1 and 4 make up the three Disk entries.
  for (const LinkStatusResult *e = g_pLinkStatusList; e; e = e->pNext)
    kinds += std::string(e->acDevType) + (e->uiLossOfSignalCount || e->uiLinkFailureCount ? "!" : "") + ",";
  EXPECT_EQ(kinds, "Port,Disk,Disk,Disk,");
  DeleteAllDevicesInLinkStatusList();
  FreeLinkStatusResultList(result);
}

// The port counts 1 to 6 before the reset; a list built afterwards must read zero in all six.
TEST_F(LinkStatus, ResetClearsTheLinkCounters) {
  clitest::SimulatedHost host("link-status-reset", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  EXPECT_EQ(ResetLinkStatusCounters(d), 0);
  EXPECT_EQ(ResetLinkStatusCounters(nullptr), 8);
  LinkStatusResult *list = GetLinkStatus(d);
  Check(list, {0, "Unknown", "Port", 0, {0, 0, 0, 0, 0, 0}}, "after reset");
  FreeLinkStatusResultList(list);
}

}  // namespace
