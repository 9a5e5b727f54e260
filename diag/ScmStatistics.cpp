/*
 * Reads the congestion counters of an adapter port and its targets through driver calls into
 * linked lists, and can reset those counters. Both builders take the same path: StartPortEntry
 * checks the device and prepares the port's node, a driver call fills it, then the device's target
 * list is walked and a node is built for each target. A failed or skipped read still yields a
 * node, with the reason in Status and StatusMessage. The builders share the
 * g_bStopGetSanCongMgmtStat flag, which makes finished nodes be freed instead of linked. The
 * caller owns the list and releases it with the matching Free function, even after an error
 * result.
 */
#include "diag/ScmStatistics.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/ByteOrder.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/VersionPredicates.h"
#include "core/ZdCalls.h"
#include "diag/CongestionDisplays.h"
#include "flash/HscmFeature.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

int g_bStopGetSanCongMgmtStat = 0;
ScmStatsEntry *g_pSanCongMgmt = nullptr;
ScmrStatsEntry *g_pSanCongMgmtV2 = nullptr;

namespace {

constexpr uint8_t kFeatureCongestion = 6;
constexpr uint8_t kClearFirstGeneration = 1, kClearScmr = 2, kClearBoth = 3;
constexpr uint32_t kMailboxFailed = 0x2000006f;
constexpr uint16_t kAgentPresent = 0x2;
constexpr uint32_t kTargetReady = 0x1;
constexpr uint32_t kTargetNvme = 1u << 11;
// Size in bytes of the buffer for one 64-bit record; divided by 8 it gives an array of 64
// uint64_t, so the counts can be copied out without alignment concerns.
constexpr size_t kScmrRecordSize = 512;
// Port statistics: the link counters and the 64-bit congestion counts.
constexpr size_t kLinkCountersOffset = 24, kAlarmOffset = 88, kWarningOffset = 96;

const char *Model(const SDMDevice *d) { return sdm::Model(d); }

// Truncates to the field's size and always terminates. The text goes through "%s", so a percent
// sign inside it is not taken as a format.
void Copy(char *field, size_t size, const char *text) {
  snprintf(field, size, "%s", text);
}

uint64_t Get64(const uint8_t *p, size_t off) { return hbacore::Le64(p + off); }

// Both flags are required. When either is missing the builders make no driver call for the target
// and record it as absent instead.
bool Present(const SDMTarget *t) { return (t->TargetAgentFlags & kAgentPresent) && (t->TargetFlags & kTargetReady); }

SdScsiAddress TargetAddress(const SDMTarget *t) {
  SdScsiAddress a;
  // The port name fills just 8 bytes of the address, so the rest is zeroed before the structure is
  // handed to the driver.
  memset(&a, 0, sizeof a);
  a.AddressType = SD_ADDRESS_PORT_WWN;
  memcpy(a.Address, sdm::PortWwn(t), 8);
  return a;
}

template <typename Entry>
void Append(Entry **list, Entry *entry) {
  // The node becomes the new end of the list, so whatever it pointed to before is dropped; pass
  // single nodes, not chains.
  entry->pNext = nullptr;
  if (!*list) {
    *list = entry;
    return;
  }
  Entry *tail = *list;
  while (tail->pNext) tail = tail->pNext;
  tail->pNext = entry;
}

// Returns null for an empty list. The builders use that to skip the target walk when the port's
// node was not linked.
template <typename Entry>
Entry *Tail(Entry *list) {
  while (list && list->pNext) list = list->pNext;
  return list;
}

template <typename Entry>
void FreeList(Entry *list) {
  while (list) {
    // The link has to be read before the node is freed, since it is stored inside the node.
    Entry *next = list->pNext;
    CoreFree(list);
    list = next;
  }
}

template <typename Entry>
void FillPort(Entry *e, SDMDevice *d) {
  e->LoopID = kScmInitiatorLoopId;
  memcpy(e->PortId, sdm::PortId(d), 3);
  memcpy(e->NodeWWN, sdm::Wwnn(d), 8);
  memcpy(e->PortWWN, sdm::Wwpn(d), 8);
  Copy(e->DeviceType, sizeof e->DeviceType, "Port");
}

template <typename Entry>
void FillTarget(Entry *e, const SDMTarget *t) {
  e->LoopID = t->TargetLoopID;
  memcpy(e->PortId, sdm::TgtPortId(t), 3);
  memcpy(e->NodeWWN, sdm::NodeWwn(t), 8);
  memcpy(e->PortWWN, sdm::PortWwn(t), 8);
}

// Replaces the type and message that the builder had put in the entry, so an absent target shows
// as "Device" rather than as a kind of disk.
template <typename Entry>
void MarkAbsent(Entry *e, const SDMTarget *t) {
  const uint8_t *w = sdm::PortWwn(t);
  e->Status = kScmTargetAbsent;
  snprintf(e->StatusMessage, sizeof e->StatusMessage,
           "Target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) not present. Skipping...", w[0], w[1], w[2], w[3], w[4],
           w[5], w[6], w[7]);
  Copy(e->DeviceType, sizeof e->DeviceType, "Device");
}

// The entry that says the feature is disabled on the port.
template <typename Entry>
void MarkDisabled(Entry *e, SDMDevice *d) {
  FillPort(e, d);
  e->Status = kScmDisabled;
  snprintf(e->StatusMessage, sizeof e->StatusMessage, "HSCM feature is currently disabled with HBA %u (%s)!",
           d->Instance, Model(d));
}

// The first checks of a build: 0 to go on, else the result.
int StartBuild(const char *fn, SDMDevice *device, bool maintenanceTest) {
  // A failure of an earlier build in this process does not stop this one.
  g_bStopGetSanCongMgmtStat = 0;
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Enter...", fn);
  if (!device) {
    g_bStopGetSanCongMgmtStat = 1;
    hbacore::EngineMessage("No compatible HBA(s) found in current system !");
    return kScmNotSupported;
  }
  // GetSCMRStatistics asks for this test and GetSCMStatistics does not, so the first-generation
  // counters can still be read in maintenance mode.
  if (maintenanceTest && CoreIsAdapterPortInMaintenanceMode(device) == 1) {
    g_bStopGetSanCongMgmtStat = 1;
    hbacore::EngineMessage("Command not supported when adapter port in maintenance mode (HBA %d - %s)!", static_cast<int>(device->Instance),
         Model(device));
    return kScmMaintenanceMode;
  }
  return kScmOk;
}

// The first steps of a build: 0 with *port the port's entry to fill, or
// the result (with *port null) when the build ends here.
template <typename Entry>
int StartPortEntry(const char *fn, SDMDevice *device, bool maintenanceTest, Entry **list, Entry **port) {
  *port = nullptr;
  // Callers must test *port and not the result: a disabled feature ends the build with kScmOk and
  // a null *port, because the outcome is then reported by the node in the list.
  int start = StartBuild(fn, device, maintenanceTest);
  if (start != kScmOk) return start;
  auto *e = static_cast<Entry *>(CoreZMalloc(sizeof(Entry)));
  if (!e) {
    g_bStopGetSanCongMgmtStat = 1;
    hbacore::EngineMessage("Unable to allocate memory!");
    return kScmNoMemory;
  }
  // Allocation comes before this test because the disabled state is itself delivered as a node.
  // The stop flag is raised as well, which tells a polling caller that there is nothing further to
  // collect.
  if (CoreIsHSCMFeatureEnabled(device) == 0) {
    MarkDisabled(e, device);
    Append(list, e);
    g_bStopGetSanCongMgmtStat = 1;
    return kScmOk;
  }
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Fabric Connection Mode=0x%x", fn, CoreGetSanCongMgmtFabricConnectionMode(device));
  FillPort(e, device);
  // A starting value only: both builders overwrite Status after their driver call, with 0 or
  // kScmReadFailed. The text is replaced on failure but stays after a successful read, so judge
  // the entry by Status.
  e->Status = 261;
  Copy(e->StatusMessage, sizeof e->StatusMessage, "Congestion Management not available on connected fabric");
  *port = e;
  return kScmOk;
}

// Adds the port's entry, or drops it while stopped.
template <typename Entry>
void AddPortEntry(Entry **list, Entry *e) {
  // The flag was cleared when the build started, so a nonzero value here was set while the port
  // was being read. The node has no other owner and must be freed.
  if (g_bStopGetSanCongMgmtStat)
    CoreFree(e);
  else
    Append(list, e);
}

// Appends after the last node added (tail), so the walk stays linear.
template <typename Entry>
void AddTargetEntry(Entry **tail, Entry *e) {
  // The tail stays where it was, so the list remains well formed. The caller's loop is not ended
  // by this; later targets are still read and their nodes freed in turn while the flag is set.
  if (g_bStopGetSanCongMgmtStat) {
    CoreFree(e);
    return;
  }
  (*tail)->pNext = e;
  *tail = e;
}

void TimeText(char out[16]) {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  hbacore::ScmTimeText(t.tm_hour, t.tm_min, t.tm_sec, out);
}

}  // namespace

namespace hbacore {
void ScmTimeText(int hour, int minute, int second, char out[16]) {
  const char *half = hour >= 12 ? "PM" : "AM";
  // Hours 0 and 12 both leave remainder 0 and are shown as 12. For example 0:05:09 gives "12:05:09
  // AM", 12:00:00 gives "12:00:00 PM" and 13:05:09 gives "01:05:09 PM".
  int shown = hour % 12 == 0 ? 12 : hour % 12;
  snprintf(out, 16, "%02d:%02d:%02d %s", shown, minute, second, half);
}
}  // namespace hbacore

extern "C" {

// Fills the port's node from SDGetSCMStatistics and each present target's node from
// SDGetPortSCMStatisticsFC. One unreadable target does not end the walk; running out of memory
// does, and the nodes linked so far then stay in *list for the caller to free.
int GetSCMRStatistics(SDMDevice *device, ScmrStatsEntry **list) {
  const char *fn = "GetSCMRStatistics";
  ScmrStatsEntry *port = nullptr;
  int start = StartPortEntry(fn, device, true, list, &port);
  if (!port) return start;
  Copy(port->TimeStamp, sizeof port->TimeStamp, CoreGetTimestamp(2));
  // Left uninitialised and reused for the targets, so its contents count only directly after a
  // call that returned SD_STATUS_OK.
  uint64_t record[kScmrRecordSize / 8];
  uint32_t rc = ZdCall(SDGetSCMStatistics, device->DeviceHandle, 0u, record);
  if (rc == SD_STATUS_OK) {
    port->Status = 0;
    // Copies the counts as one block, which relies on the entry's 64-bit counters standing
    // together from CongestionAlarmCount on, in the order of the driver's record. Reordering or
    // inserting fields there would shift the values silently.
    memcpy(&port->CongestionAlarmCount, record, SD_SCMR_STATS_COUNT * 8);
  } else {
    port->Status = kScmReadFailed;
    Copy(port->StatusMessage, sizeof port->StatusMessage, "Unable to retrieve SCMR statistics for initiator!");
    CoreLogMessage(CORE_MSG_ERROR, "%s: SDGetSCMStatistics() return 0x%x (%s)", fn, rc, ZdErrorText(rc));
  }
  AddPortEntry(list, port);
  // Taken after the port's node was added, so targets follow both that node and entries the caller
  // already had. If the list is still empty, tail is null, the loop does not run and the result is
  // kScmrListEmpty.
  ScmrStatsEntry *tail = Tail(*list);
  for (SDMTarget *t = device->TargetList.head; t && tail; t = t->next) {
    auto *e = static_cast<ScmrStatsEntry *>(CoreZMalloc(sizeof(ScmrStatsEntry)));
    if (!e) {
      CoreLogMessage(CORE_MSG_ERROR, "GetSCMRStatistics: Unable to allocate memory for return result!");
      g_bStopGetSanCongMgmtStat = 1;
      return kScmNoMemory;
    }
    FillTarget(e, t);
    // Status is not set here and is written later only for a failed read or an absent target, so a
    // successful read relies on the zeroed allocation. The preset text also remains after success;
    // Status tells the outcome.
    Copy(e->StatusMessage, sizeof e->StatusMessage, "Failed");
    Copy(e->DeviceType, sizeof e->DeviceType, "FCP Disk");
    Copy(e->TimeStamp, sizeof e->TimeStamp, CoreGetTimestamp(2));
    if (Present(t)) {
      SdScsiAddress address = TargetAddress(t);
      rc = ZdCall(SDGetPortSCMStatisticsFC, device->DeviceHandle, 0u, &address, record);
      if (rc == SD_STATUS_OK) {
        // The port's own alarm and warning counts are not a target's.
        memcpy(&e->ClearedCongestionCount, record + 2, (SD_SCMR_STATS_COUNT - 2) * 8);
      } else {
        e->Status = kScmReadFailed;
        // The mailbox status gets its own text; other driver errors are shown as a link failure,
        // and the exact code goes to the log.
        Copy(e->StatusMessage, sizeof e->StatusMessage, rc == kMailboxFailed ? "FW mailbox failed" : "Link Failure");
        const uint8_t *w = e->PortWWN;
        CoreLogMessage(CORE_MSG_ERROR,
                       "%s: SDGetPortSCMStatisticsFC(%02x%02x%02x%02x%02x%02x%02x%02x) return 0x%x (%s)", fn, w[0],
                       w[1], w[2], w[3], w[4], w[5], w[6], w[7], rc, ZdErrorText(rc));
      }
    } else {
      MarkAbsent(e, t);
    }
    AddTargetEntry(&tail, e);
  }
  return *list ? kScmOk : kScmrListEmpty;
}

void FreeScmrStatsList(ScmrStatsEntry *list) { FreeList(list); }

// Works like GetSCMRStatistics but unpacks the driver's records field by field at fixed byte
// offsets, because the entry's layout differs from theirs.
int GetSCMStatistics(SDMDevice *device, ScmStatsEntry **list) {
  const char *fn = "GetSCMStatistics";
  ScmStatsEntry *port = nullptr;
  int start = StartPortEntry(fn, device, false, list, &port);
  if (!port) return start;
  TimeText(port->TimeText);
  HbaDeviceStatistics stats;
  uint32_t rc = ZdCall(SDGetStatistics, device->DeviceHandle, 0u, &stats);
  if (rc == SD_STATUS_OK) {
    const uint8_t *s = reinterpret_cast<const uint8_t *>(&stats);
    uint32_t *link = &port->LinkFailureCount;
    // Walks six consecutive uint32_t fields, from LinkFailureCount to InvalidCRCCount, reading
    // offsets 24, 28 and so on up to 44. The order of these fields in ScmStatsEntry must therefore
    // match the statistics structure.
    for (size_t i = 0; i < 6; ++i) link[i] = sdm::Get32(s, kLinkCountersOffset + 4 * i);
    port->CongestionAlarmCount = Get64(s, kAlarmOffset);
    port->CongestionWarningCount = Get64(s, kWarningOffset);
    port->Status = 0;
  } else {
    port->Status = kScmReadFailed;
    Copy(port->StatusMessage, sizeof port->StatusMessage, "Unable to retrieve SCM statistics for initiator!");
    CoreLogMessage(CORE_MSG_ERROR, "%s: SDGetStatistics() return 0x%x (%s)", fn, rc, ZdErrorText(rc));
  }
  AddPortEntry(list, port);
  ScmStatsEntry *tail = Tail(*list);
  for (SDMTarget *t = device->TargetList.head; t && tail; t = t->next) {
    auto *e = static_cast<ScmStatsEntry *>(CoreZMalloc(sizeof(ScmStatsEntry)));
    if (!e) {
      CoreLogMessage(CORE_MSG_ERROR, "GetSCMStatistics: Unable to allocate memory for return result!");
      g_bStopGetSanCongMgmtStat = 1;
      return kScmNoMemory;
    }
    FillTarget(e, t);
    Copy(e->StatusMessage, sizeof e->StatusMessage, "Failed");
    // The type comes from the target's flags before the read, so a target whose read fails keeps
    // its kind of disk, while an absent one is renamed by MarkAbsent.
    Copy(e->DeviceType, sizeof e->DeviceType, (t->TargetFlags & kTargetNvme) ? "NVMe Disk" : "FCP Disk");
    TimeText(e->TimeText);
    if (Present(t)) {
      SdScsiAddress address = TargetAddress(t);
      uint8_t record[SD_SCM_TARGET_STATS_SIZE] = {0};
      rc = ZdCall(SDGetPortSCMStatsFC, device->DeviceHandle, 0u, &address, record);
      if (rc == SD_STATUS_OK) {
        uint32_t *counters = &e->DeviceErrorCount;
        // Fills the 20 fields from DeviceErrorCount to PeerCongestionDeviceSpecific from offsets 4
        // to 80. For example i = 5 reads offset 24 into LinkFailureCount. Adding a field inside
        // that run would misplace those after it.
        for (size_t i = 0; i < 20; ++i) counters[i] = sdm::Get32(record, 4 + 4 * i);
        // These two lie apart from the run above, both in the record and in the entry, where the
        // 64-bit alarm and warning counts come between; hence the separate reads.
        e->LinkUnknownEvent = sdm::Get32(record, 104);
        e->LinkDeviceSpecificEvent = sdm::Get32(record, 108);
      } else {
        e->Status = kScmReadFailed;
        // The same driver status that the 64-bit builder reports as a mailbox failure is worded
        // here as a removed device, with the code in the text.
        if (rc == kMailboxFailed)
          snprintf(e->StatusMessage, sizeof e->StatusMessage, "Device has been removed (0x%x) (%s)", rc,
                   ZdErrorText(rc));
        else
          Copy(e->StatusMessage, sizeof e->StatusMessage, "Link Failure");
        CoreLogMessage(CORE_MSG_ERROR, "%s: SDGetPortSCMStatsFC() return 0x%x (%s)", fn, rc, ZdErrorText(rc));
      }
    } else {
      MarkAbsent(e, t);
    }
    AddTargetEntry(&tail, e);
  }
  // As a return value kScmReadFailed means that the list is empty; a failed driver read appears in
  // an entry's Status while the function returns kScmOk.
  return *list ? kScmOk : kScmReadFailed;
}

void FreeScmStatsList(ScmStatsEntry *list) { FreeList(list); }

// The checks run from the adapter's state to the driver's abilities, and the first that fails
// decides the result, so no request is sent unless all of them pass. A null device gives
// kScmResetFailed, not the kScmNotSupported of the builders.
int SANCongMgmtResetStatistics(SDMDevice *device) {
  const char *fn = "SANCongMgmtResetStatistics";
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Enter...", fn);
  int result = kScmResetFailed;
  if (!device) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: returns %d", fn, result);
    return result;
  }
  if (CoreIsAdapterPortInMaintenanceMode(device) == 1) {
    hbacore::EngineMessage("Command not supported when adapter port in maintenance mode (HBA %d - %s)!", static_cast<int>(device->Instance),
         Model(device));
    return kScmMaintenanceMode;
  }
  if (!CheckFeatureSupport(device, kFeatureCongestion)) {
    hbacore::EngineMessage("Option is not supported with current HBA %u (%s)!", device->Instance, Model(device));
    return kScmNotSupported;
  }
  if (CoreIsHSCMFeatureEnabled(device) == 0) {
    hbacore::EngineMessage("HSCM feature is currently disabled with HBA %u (%s)!", device->Instance, Model(device));
    return kScmDisabled;
  }
  // Mode 0 is only logged; the reset goes ahead regardless.
  if (CoreGetSanCongMgmtFabricConnectionMode(device) == 0)
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Fabric connection mode 0", fn);
  const bool v2 = CoreIsDriverWithSanCongMgmtV2Support(device) != 0;
  const bool v1 = CoreIsDriverWithSanCongMgmtSupport(device) != 0;
  if (!v1 && !v2) {
    hbacore::EngineMessage("Command aborted (Unsupported OS or driver)!");
    result = kScmDriverUnsupported;
    CoreLogMessage(CORE_MSG_DEBUG, "%s: returns %d", fn, result);
    return result;
  }
  // One request covers whatever the driver supports: both generations give 3, the 64-bit one alone
  // 2, the first generation alone 1. The test above has already ruled out neither.
  const uint8_t command = v1 && v2 ? kClearBoth : v2 ? kClearScmr : kClearFirstGeneration;
  auto *request = static_cast<uint8_t *>(CoreZMalloc(SD_SCM_MGMT_SIZE));
  if (!request) {
    hbacore::EngineMessage("Unable to allocate memory!");
    return kScmNoMemory;
  }
  request[0] = command;
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Set control option=0x%x", fn, command);
  uint32_t rc = ZdCall(SDSendSCMMgmt, device->DeviceHandle, 0u, request);
  CoreLogMessage(CORE_MSG_DEBUG, "%s: SDSendSCMMgmt() return 0x%x (%s)", fn, rc, ZdErrorText(rc));
  // The request can go at once because only rc is needed from here on.
  CoreFree(request);
  if (rc == SD_STATUS_OK) {
    if (bXmlOutPut) {
      XML_EmitStatusMessage(0, nullptr, 0, 1, 1);
    } else {
      char text[192];
      snprintf(text, sizeof text, "HSCM Statistics of HBA %u (%s) have been reset.", device->Instance, Model(device));
      pafxPrint(text);
    }
    result = kScmOk;
  } else {
    // The result still holds kScmResetFailed from the start, so this branch needs no assignment.
    hbacore::EngineMessage("Unable to reset statistics of HBA %u (%s)!", device->Instance, Model(device));
  }
  CoreLogMessage(CORE_MSG_DEBUG, "%s: returns %d", fn, result);
  return result;
}

// The node is linked, not copied, so it must stay allocated while it is in the list. Each call
// walks to the end of the list.
int AddEntryToScmStatisticsList(ScmStatsEntry *entry) {
  if (!entry) return -1;
  Append(&g_pSanCongMgmt, entry);
  return 0;
}

int AddEntryToScmrStatisticsList(ScmrStatsEntry *entry) {
  if (!entry) return -1;
  Append(&g_pSanCongMgmtV2, entry);
  return 0;
}

// The driver flag is accepted but has no effect on the display.
void PrintSANCongestionV2Stats(SDMDevice *device, ScmrStatsEntry *list, int) {
  if (device) DisplayInitiatorCongestionStats(device, list);
}

void DisplayAdapterPortScmrStats(SDMDevice *device, int show) {
  CoreLogMessage(CORE_MSG_DEBUG, "DisplayAdapterPortScmrStats: Enter...");
  if (device) DisplayPortCongestionState(device, show);
}

}  // extern "C"
