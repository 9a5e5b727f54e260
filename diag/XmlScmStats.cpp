/*
 * Walks a list of congestion statistics and writes one XML block per entry, in list order. The
 * loop id of an entry decides whether it becomes an Initiator or a Target block, and each kind has
 * its own table of counters. A shared template writes both, so the tables alone fix which counters
 * appear and in what order.
 */
#include "diag/XmlScmStats.h"

#include "core/LibraryStatus.h"
#include "diag/ScmrStats.h"
#include "output/XmlFrame.h"

namespace {

using hbacore::NameText;
using hbacore::OutputLine;

using hbacore::kNoDevice;
// The loop id that marks an entry as Initiator; any other value makes it a Target.
constexpr uint32_t kPortEntry = 128;

// Ties an XML element name to the statistics field it prints. A pointer to member lets one table
// serve every entry.
struct Counter {
  const char *name;
  uint64_t ScmrStatsEntry::*member;
};

// Only this table has the alarm and warning counts; the link, delivery and peer counters are in
// the target table alone.
const Counter kInitiatorCounters[] = {
    {"CongestionAlarmCount", &ScmrStatsEntry::CongestionAlarmCount},
    {"CongestionWarningCount", &ScmrStatsEntry::CongestionWarningCount},
    {"ClearedCongestionCount", &ScmrStatsEntry::ClearedCongestionCount},
    {"ThrottleUpCount", &ScmrStatsEntry::ThrottleUpCount},
    {"ThrottleDownCount", &ScmrStatsEntry::ThrottleDownCount},
    {"BottomOutCount", &ScmrStatsEntry::BottomOutCount},
    {"ReturnedBusyCount", &ScmrStatsEntry::ReturnedBusyCount},
};

// The names are output text and need not match the fields: SyncLoss, for instance, prints
// LossOfSyncCount. Changing a name changes the XML its readers see.
const Counter kTargetCounters[] = {
    {"ClearedCongestionCount", &ScmrStatsEntry::ClearedCongestionCount},
    {"ThrottleUpCount", &ScmrStatsEntry::ThrottleUpCount},
    {"ThrottleDownCount", &ScmrStatsEntry::ThrottleDownCount},
    {"BottomOutCount", &ScmrStatsEntry::BottomOutCount},
    {"ReturnedBusyCount", &ScmrStatsEntry::ReturnedBusyCount},
    {"LinkFailure", &ScmrStatsEntry::LinkFailureCount},
    {"SyncLoss", &ScmrStatsEntry::LossOfSyncCount},
    {"SignalLoss", &ScmrStatsEntry::LossOfSignalCount},
    {"InvalidCRC", &ScmrStatsEntry::InvalidCRCCount},
    {"DeliveryFailureUnknownCount", &ScmrStatsEntry::DeliveryFailureUnknown},
    {"DeliveryTimeoutCount", &ScmrStatsEntry::DeliveryTimeout},
    {"DeliveryUnableToRouteCount", &ScmrStatsEntry::DeliveryUnableToRoute},
    {"DeliveryDeviceFailureSpecificCount", &ScmrStatsEntry::DeliveryFailureDeviceSpecific},
    {"PeerCongestionClearCount", &ScmrStatsEntry::PeerCongestionClear},
    {"PeerCongestionLostCreditCount", &ScmrStatsEntry::PeerCongestionLostCredit},
    {"PeerCongestionCreditStallCount", &ScmrStatsEntry::PeerCongestionCreditStall},
    {"PeerCongestionOversubcriptionCount", &ScmrStatsEntry::PeerCongestionOversubscription},
    {"PeerCongestionDeviceSpecificCount", &ScmrStatsEntry::PeerCongestionDeviceSpecific},
    {"PUNCount", &ScmrStatsEntry::PUNCount},
    {"PUNClearCount", &ScmrStatsEntry::PUNClearCount},
};

// The table length N is deduced from the array, so a row added to a table is printed without any
// count to update.
template <size_t N>
void Block(const ScmrStatsEntry &e, const char *element, const char *nameIndent, const Counter (&counters)[N]) {
  OutputLine().text("\t\t\t<%s>", element).print();
  // Only this line takes its indent from the caller: three tabs for an Initiator, four for a
  // Target. The other lines are indented alike in both.
  OutputLine().text("%s<PortName>%s</PortName>", nameIndent, NameText(e.PortWWN, 8).c_str()).print();
  OutputLine().text("\t\t\t\t<TimeStamp>").value(e.TimeStamp).text("</TimeStamp>").print();
  for (const Counter &c : counters)
    OutputLine().text("\t\t\t\t<%s>%lld</%s>", c.name, static_cast<long long>(e.*c.member), c.name).print();
  OutputLine().text("\t\t\t</%s>", element).print();
}

}  // namespace

extern "C" {

int XML_EmitSANCongestionV2StatsResult(const SDMDevice *device, const ScmrStatsEntry *list, int main, int hba) {
  if (!device) return kNoDevice;
  // The format-1 frame hands over to format 2 by itself; the lines are the
  // same in both formats.
  hbacore::XmlResultFrame frame(false, device, main, hba);
  // An empty list writes no blocks, only what the frame itself emits, and still returns 0.
  for (const ScmrStatsEntry *e = list; e; e = e->pNext) {
    if (e->LoopID == kPortEntry)
      Block(*e, "Initiator", "\t\t\t", kInitiatorCounters);
    else
      Block(*e, "Target", "\t\t\t\t", kTargetCounters);
  }
  return 0;
}

}  // extern "C"
