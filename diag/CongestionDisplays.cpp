/*
 * Prints a port's congestion state and its initiator's congestion counters as text lines. The
 * state display asks the adapter for fresh port properties, stores them in the device record and
 * decodes them from there; the counter display prints a list the caller has already gathered. What
 * the state display shows depends first on the fabric connection and then on whether the driver
 * has the second version of congestion management.
 */
#include "diag/CongestionDisplays.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/DriverCaps.h"
#include "core/PortIdentity.h"
#include "core/VersionPredicates.h"
#include "core/ZdCalls.h"
#include "diag/CongestionWords.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

constexpr int kNotSupported = 7;
constexpr uint8_t kFeatureCongestion = 6;
constexpr uint32_t kStatusDisabled = 267;
constexpr uint32_t kInitiatorLoopId = 128;
constexpr size_t kVirtualPortId = 250;  // node property

// The format attribute makes the compiler check the arguments against the format string, as it
// does for printf. A line longer than 255 characters is cut.
void Line(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Line(const char *format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  pafxPrint(text);
}

std::string Rule(size_t n) { return std::string(n, '-'); }

std::string Status(SDMDevice *d) {
  char text[33] = {0};
  // The limit of 32 is one less than the zeroed buffer, which leaves room for the terminator.
  GetAdapterStatus(d, text, 32);
  return text;
}

void NameLine(const char *label, const uint8_t *w) {
  Line("%s%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", label, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

const char *StateText(uint8_t state) { return state == 0 ? "Healthy" : state == 1 ? "Congested" : "Unknown"; }

}  // namespace

extern "C" {

// Returns 7 without a device or without the feature, and 0 otherwise, even when the state turns
// out to be unknown.
int DisplayPortCongestionState(SDMDevice *device, int show) {
  if (!device) return kNotSupported;
  if (!CheckFeatureSupport(device, kFeatureCongestion)) {
    char text[192];
    snprintf(text, sizeof text, "Option is not supported with current HBA %u (%s)!", device->Instance,
             sdm::Model(device));
    // In XML mode the refusal has to be an XML status message, as a bare text line would break the
    // document.
    if (bXmlOutPut)
      XML_EmitStatusMessage(1, text, 0, 1, 1);
    else
      pafxPrint(text);
    return kNotSupported;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayAdapterPortScmrStats: Driver with SCM support=%d",
                 static_cast<int>(CoreIsDriverWithSanCongMgmtSupport(device)));
  // Just the low byte of show counts, so 0x100 prints nothing. With 0 the call serves as a test
  // for support: the refusal above is still reported, but no state is shown.
  if ((show & 0xFF) == 0) return 0;
  pafxPrint(Rule(47).c_str());
  // A virtual port is shown by its own number from the node properties, a physical one by its port
  // index.
  if (isVirtualPortHBA(device))
    Line("HBA Instance: %u (%s vport %d)", device->Instance, sdm::Model(device),
         static_cast<int>(sdm::Get16(device->DeviceNodeProperty, kVirtualPortId)));
  else
    Line("HBA Instance: %u (%s port %d)", device->Instance, sdm::Model(device), static_cast<int>(GetPortIndex(device)));
  NameLine("Port Name: ", sdm::Wwpn(device));
  const uint8_t *id = sdm::PortId(device);
  Line("PortID: %02x:%02x:%02x", id[0], id[1], id[2]);
  Line("HBA Status: %s", Status(device).c_str());
  // This text stays when bit 0 of the connection flags is clear, as no state is read then.
  const char *state = "Unknown";
  uint32_t flags = CoreGetSanCongMgmtFabricConnectionMode(device);
  if (flags & 1) {
    HbaDevicePortProperty property;
    // The answer goes into a local structure and is copied only on success. After a failed call
    // the device keeps its earlier properties, and the state below is decoded from those.
    if (ZdCall(SDGetHbaDevicePortProperty, device->DeviceHandle, 0u, &property) == 0)
      memcpy(device->DevicePortProperty, &property, sizeof property);
    const hbacore::PortCongestion congestion = hbacore::CongestionOf(device);
    // Such a driver is shown by its last events and the seconds since then. This branch prints its
    // own closing rule and returns, so no current state line follows.
    if (!CoreIsDriverWithSanCongMgmtV2Support(device)) {
      const uint16_t events = congestion.events;
      // The index is the bit number: events 0x5 prints "Congestion" and "Link Integrity". A value
      // with none of the three low bits set, 0x8 for example, prints "None".
      static const char *const kEvents[] = {"Congestion", "Delivery", "Link Integrity"};
      bool any = false;
      for (int bit = 0; bit < 3; ++bit)
        if (events & (1u << bit)) {
          Line("Last Event: %s", kEvents[bit]);
          any = true;
        }
      if (!any) Line("Last Event: %s", "None");
      Line("Seconds Since Last Event: %u (sec)", congestion.secondsSinceEvent);
      pafxPrint(Rule(47).c_str());
      return 0;
    }
    PADMLogMessage(CORE_MSG_DEBUG, "DisplayAdapterPortScmrStats: Detected driver with SCMR support.");
    const uint8_t current = congestion.currentState;
    PADMLogMessage(CORE_MSG_DEBUG, "DisplayAdapterPortScmrStats: Current State=0x%x", current);
    state = StateText(current);
  } else {
    PADMLogMessage(CORE_MSG_DEBUG, "DisplayAdapterPortScmrStats: Unsupported Switch (Fabric Connection Flags=0x%x)",
                   flags);
  }
  Line("Congestion Current State: %s", state);
  pafxPrint(Rule(47).c_str());
  return 0;
}

void DisplayInitiatorCongestionStats(SDMDevice *device, const ScmrStatsEntry *list) {
  if (!device) return;
  GetHBADevicePortStatus(device);
  // Taken once, after the port status call and before the loop, so the entries of one display show
  // the same status.
  const std::string status = Status(device);
  if (!list) return;
  // The first entry can stand for the whole list: with status 267 its message is printed in place
  // of any counters.
  if (list->Status == kStatusDisabled) {
    pafxPrint(list->StatusMessage);
    return;
  }
  for (const ScmrStatsEntry *e = list; e; e = e->pNext) {
    // The list can also hold entries for other ports; those with loop ID 128 describe the
    // adapter's own port and are the ones shown here.
    if (e->LoopID != kInitiatorLoopId) continue;
    NameLine("HBA WWNN   : ", e->NodeWWN);
    NameLine("HBA WWPN   : ", e->PortWWN);
    Line("HBA PID    : %02x:%02x:%02x", e->PortId[0], e->PortId[1], e->PortId[2]);
    Line("HBA Status : %s", status.c_str());
    Line("Time       : %s", e->TimeStamp);
    // The tables fix both the labels and the order of the output, so a new counter needs just a
    // row here. Each value is widened to 64 bits whatever the size of its field.
    const struct {
      const char *label;
      uint64_t value;
    } mitigation[] = {
        {"Congestion Alarm Count", e->CongestionAlarmCount}, {"Congestion Warning Count", e->CongestionWarningCount},
        {"Cleared Congestion Count", e->ClearedCongestionCount}, {"Throttled Up Count", e->ThrottleUpCount},
        {"Throttled Down Count", e->ThrottleDownCount},      {"Bottom Out Count", e->BottomOutCount},
        {"Returned Busy Count", e->ReturnedBusyCount},
    },
      notifications[] = {
          {"Link Failure Count", e->LinkFailureCount},
          {"Link Unknown Event Count", e->LinkUnknownEvent},
          {"Loss Of Sync Count", e->LossOfSyncCount},
          {"Loss Of Signal Count", e->LossOfSignalCount},
          {"Link Device Specific Event Count", e->LinkDeviceSpecificEvent},
          {"Primitive Seq Protocol Error Count", e->PrimitiveSeqProtocolErrorCount},
          {"Invalid Transmission Word Count", e->InvalidTransmissionWordCount},
          {"Invalid CRC Count", e->InvalidCRCCount},
          {"Delivery Failure Unknown Count", e->DeliveryFailureUnknown},
          {"Delivery Timeout Count", e->DeliveryTimeout},
          {"Delivery Unable To Route Count", e->DeliveryUnableToRoute},
          {"Delivery Failure Device Specific Count", e->DeliveryFailureDeviceSpecific},
          {"Congestion Clear Count", e->PeerCongestionClear},
          {"Congestion Lost Credit Count", e->PeerCongestionLostCredit},
          {"Congestion Credit Stall Count", e->PeerCongestionCreditStall},
          {"Congestion Oversubscription Count", e->PeerCongestionOversubscription},
          {"Congestion Device Specific Count", e->PeerCongestionDeviceSpecific},
          {"Link Uncorrectable FEC Count", e->LinkUncorrectableFECCount},
      };
    pafxPrint(Rule(42).c_str());
    pafxPrint("Congestion Mitigation");
    pafxPrint(Rule(42).c_str());
    // The cast is needed because uint64_t is not unsigned long long on every platform, while %llu
    // expects exactly that type.
    for (const auto &c : mitigation) Line("%s: %llu", c.label, static_cast<unsigned long long>(c.value));
    pafxPrint(Rule(42).c_str());
    pafxPrint("Rx Fabric Performance Impact Notifications");
    pafxPrint(Rule(42).c_str());
    for (const auto &c : notifications) Line("%s: %llu", c.label, static_cast<unsigned long long>(c.value));
    pafxPrint(Rule(47).c_str());
  }
}

}  // extern "C"
