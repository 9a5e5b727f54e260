#include "diag/FcPing.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/SdmDevice.h"
#include "core/ZdCalls.h"
#include "diag/DiagSettings.h"
#include "diag/HbaStatistics.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr int kNoPort = 8;
constexpr int kNoTargets = 46;
using hbacore::kMaintenanceMode;
constexpr int kNotReachable = 118;
constexpr int kBadWwpn = 132;
constexpr int kFailed = 192;
constexpr uint32_t kStopped = 0x20000075u;
constexpr uint32_t kInquiryLength = 74;
constexpr uint32_t kSenseSize = 80;
constexpr int kDefaultCount = 100;

int Finish(int status) {
  CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsFCPing: return %d", status);
  return status;
}

}  // namespace

namespace hbacore {

bool TargetReady(const SDMTarget *t) { return (t->TargetAgentFlags & 0x2) && (t->TargetFlags & kSdmTgtReady); }

TargetChoice ChooseTarget(SDMDevice *port, const char *wwpnText, SDMTarget **target) {
  *target = nullptr;
  if (!port) return TargetChoice::NoPort;
  if (CoreIsAdapterPortInMaintenanceMode(port) == 1) return TargetChoice::Maintenance;
  if (!port->TargetList.head) return TargetChoice::NoTargets;
  if (!wwpnText) return TargetChoice::NoText;
  uint8_t wwpn[8];
  if (WWNatoi(wwpnText, wwpn) != 0) return TargetChoice::BadText;
  for (SDMTarget *t = port->TargetList.head; t; t = t->next) {
    if (t->LunList.head && memcmp(sdm::PortWwn(t), wwpn, 8) == 0) {
      *target = t;
      return TargetReady(t) ? TargetChoice::Found : TargetChoice::NotReady;
    }
  }
  return TargetChoice::NotReachable;
}

std::string ColonWwnText(const uint8_t *w) {
  char text[32];
  snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6],
           w[7]);
  return text;
}

int RefuseTarget(TargetChoice choice, SDMDevice *port, const SDMTarget *target, char *text, int textSize,
                 const TargetRefusals &r) {
  int status;
  switch (choice) {
    case TargetChoice::Found: return -1;
    case TargetChoice::Maintenance:
      CoreLogMessage(CORE_MSG_WARNING, "%s: returned %d (Adapter port in maintenance mode)", r.function,
                     kMaintenanceMode);
      WriteSummary(text, textSize, MaintenanceModeText(port));
      return kMaintenanceMode;
    case TargetChoice::NoPort:
      WriteSummary(text, textSize, "Unable to find matching adapter port.");
      status = r.noPort;
      break;
    case TargetChoice::NoTargets:
      WriteSummary(text, textSize, "Unable to find any target device.");
      status = r.noTargets;
      break;
    case TargetChoice::NoText:
      WriteSummary(text, textSize, "Invalid target WWPN!");
      status = r.badWwpn;
      break;
    case TargetChoice::BadText:
      WriteSummary(text, textSize, "Invalid World Wide Port Name!");
      status = r.badWwpn;
      break;
    case TargetChoice::NotReachable:
      WriteSummary(text, textSize, r.notReachableText);
      status = r.notReachable;
      break;
    default:
      WriteSummary(text, textSize, "Target " + ColonWwnText(sdm::PortWwn(target)) + " is offline" + r.offlineEnd);
      status = r.notReady;
      break;
  }
  CoreLogMessage(CORE_MSG_DEBUG, "%s: return %d", r.function, status);
  return status;
}

void WriteSummary(char *text, int textSize, const std::string &summary) {
  if (!text || textSize <= 0) return;
  memset(text, 0, static_cast<size_t>(textSize));
  snprintf(text, static_cast<size_t>(textSize), "%s", summary.c_str());
}

int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace hbacore

extern "C" {

int DiagnosticsFCPing(SDMDevice *port, const char *targetWwpn, int count, int stopOnError, int *elapsedMs,
                      char *text, int textSize) {
  CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsFCPing: Enter...");
  SDMTarget *target = nullptr;
  static const hbacore::TargetRefusals kRefusals = {
      "DiagnosticsFCPing", kNoPort, kNoTargets, kBadWwpn, kNotReachable, kNoTargets,
      "Unable to send Pass-Thru Inquiry on selected target device (LUN 0 not available).", "."};
  const hbacore::TargetChoice choice = hbacore::ChooseTarget(port, targetWwpn, &target);
  const int refused = hbacore::RefuseTarget(choice, port, target, text, textSize, kRefusals);
  if (refused >= 0) return refused;
  SdScsiAddress address;
  memset(&address, 0, sizeof address);
  address.AddressType = SD_ADDRESS_PORT_WWN;
  memcpy(address.Address, sdm::PortWwn(target), 8);
  const uint8_t cdb[10] = {0x12, 0, 0, 0, kInquiryLength, 0, 0, 0, 0, 0};
  uint8_t data[128], sense[kSenseSize];
  memset(data, 0, sizeof data);
  memset(sense, 0, sizeof sense);
  const int64_t start = hbacore::MonotonicMs();
  if (count < 0) count = kDefaultCount;
  uint32_t status = kStopped;
  int replies = 0;
  for (int sent = 0; sent < count; ++sent) {
    if (g_DiagState == 1) break;
    status = ZdCall(SDSendScsiPassThruFC, port->DeviceHandle, &address, cdb, 10u,
                    static_cast<const uint8_t *>(nullptr), 0u, data, kInquiryLength, sense, kSenseSize);
    if (status == 0) {
      ++replies;
    } else if (stopOnError) {
      break;
    }
  }
  const int64_t elapsed = hbacore::MonotonicMs() - start;
  if (status == 0 && text && textSize > 0) {
    if (elapsedMs) *elapsedMs = static_cast<int>(elapsed);
    char summary[64];
    snprintf(summary, sizeof summary, "%d replies in %ld ms", replies, static_cast<long>(elapsed));
    hbacore::WriteSummary(text, textSize, summary);
    return Finish(0);
  }
  if (status == 0) return Finish(0);
  if (status == SD_STATUS_CHECK_CONDITION)
    CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsFCPing: Sense Key:  0x%x, asc:  0x%x, ascq:  0x%x.", sense[2],
                   sense[12], sense[13]);
  CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsFCPing: Unable to send Pass-Thru Inquiry on target (%s) (0x%x) (%s)",
                 hbacore::ColonWwnText(sdm::PortWwn(target)).c_str(), status, ZdErrorText(status));
  hbacore::WriteSummary(text, textSize, "Failed");
  return Finish(kFailed);
}

}  // extern "C"
