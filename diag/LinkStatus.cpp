#include "diag/LinkStatus.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/FwPrivateStats.h"
#include "core/LibraryStatus.h"
#include "core/TextCopy.h"
#include "core/ZdCalls.h"
#include "diag/HbaStatistics.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"

extern "C" {
LinkStatusResult *g_pLinkStatusList = nullptr;
LinkStatusResult *g_pLinkStatusSavedList = nullptr;
int g_bStopLinkStatus = 0;
int g_linkStatusIteration = 0;
int g_bLinkStatusRefreshTotal = 0;
int g_bLinkStatusRefreshCurrent = 0;
int g_bLinkStatusResetCurrent = 0;
UserStatSetting UserLinkStatTable[kUserLinkStatRows] = {
    {"AutoPoll", "AP", "10"},
    {"SetRate", "SR", "5"},
    {"LogToFile", "LF", "N/A"},
};
}

namespace {

using hbacore::kNoDevice;
constexpr int kResetRefused = 51;
constexpr int kLoopIdPort = 128;
constexpr int kResultNotPresent = 50;
constexpr uint32_t kStatusDeviceRemoved = 0x2000006Fu;
constexpr char kNoHba[] = "No compatible HBA(s) found in current system !";

uint32_t Word(const HbaDeviceStatistics &s, size_t word) {
  return sdm::Get32(reinterpret_cast<const uint8_t *>(&s), 4 * word);
}

LinkStatusResult *NewEntry() { return static_cast<LinkStatusResult *>(CoreZMalloc(sizeof(LinkStatusResult))); }

void Append(LinkStatusResult **head, LinkStatusResult *entry) {
  entry->pNext = nullptr;
  LinkStatusResult **at = head;
  while (*at) at = &(*at)->pNext;
  *at = entry;
}

// Appends to the current list unless the monitor asked to stop.
void Keep(LinkStatusResult *entry) {
  if (g_bStopLinkStatus) {
    CoreFree(entry);
    return;
  }
  Append(&g_pLinkStatusList, entry);
}

void SetTimes(LinkStatusResult *e, const std::string &stamp) {
  hbacore::CopyText(e->acTimeStamp, sizeof e->acTimeStamp, stamp);
  hbacore::CopyText(e->acTime, sizeof e->acTime, stamp);
}

void SetText(char *field, size_t size, const std::string &text) { hbacore::CopyText(field, size, text); }

std::string WwnText(const uint8_t *w) {
  char text[32];
  snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6],
           w[7]);
  return text;
}

void SetSixCounters(LinkStatusResult *e, const HbaDeviceStatistics &s) {
  e->uiLinkFailureCount = Word(s, 6);
  e->uiLossOfSyncCount = Word(s, 7);
  e->uiLossOfSignalCount = Word(s, 8);
  e->uiPrimSeqProtErrCount = Word(s, 9);
  e->uiInvalidTxWordCount = Word(s, 10);
  e->uiInvalidCRCCount = Word(s, 11);
}

// The entry of the port itself, with its counters from the adapter's
// statistics record (fcoe: the converged adapter's four counters). An
// unreadable record leaves the counters 0 and says so.
LinkStatusResult *PortEntry(SDMDevice *device, const std::string &stamp, bool fcoe) {
  LinkStatusResult *e = NewEntry();
  if (!e) return nullptr;
  e->iLoopID = kLoopIdPort;
  memcpy(e->acPortID, sdm::PortId(device), 3);
  memcpy(e->acNodeWWN, sdm::Wwnn(device), 8);
  memcpy(e->acPortWWN, sdm::Wwpn(device), 8);
  SetText(e->acLinkStatusMessage, sizeof e->acLinkStatusMessage, "Unknown");
  SetText(e->acDevType, sizeof e->acDevType, "Port");
  SetTimes(e, stamp);
  HbaDeviceStatistics s;
  memset(&s, 0, sizeof s);
  uint32_t rc = ZdCall(SDGetStatistics, device->DeviceHandle, 0u, &s);
  if (rc != 0) {
    e->iLinkStatus = -1;
    SetText(e->acLinkStatusMessage, sizeof e->acLinkStatusMessage, "Error: Failed to retrieve adapter statistics!");
    PADMLogMessage(CORE_MSG_DEBUG, "%s: SDGetStatistics failed with error %d (%s)!",
                   fcoe ? "GetFCoELinkStatus" : "GetLinkStatus", static_cast<int>(rc), ZdErrorText(rc));
    return e;
  }
  if (fcoe) {
    e->uiLinkFailureCount = Word(s, 6);
    e->uiLossOfSyncCount = Word(s, 7);
    e->uiPrimSeqProtErrCount = Word(s, 9);
    e->uiInvalidCRCCount = Word(s, 11);
    PADMLogMessage(CORE_MSG_DEBUG, "GetFCoELinkStatus: PrimitiveSeqProtocolErrorCount=%d",
                   static_cast<int>(e->uiPrimSeqProtErrCount));
  } else {
    SetSixCounters(e, s);
    PADMLogMessage(CORE_MSG_DEBUG,
                   "\tGettLinkStat: LnkFailCnt=%u, LossOfSyncCnt=%u, LossOfSiglCnt=%u, InvalidCRCCnt=%u, "
                   "PriSeqProtErrCnt=%u, InvalidTranWordCnt=%u",
                   e->uiLinkFailureCount, e->uiLossOfSyncCount, e->uiLossOfSignalCount, e->uiInvalidCRCCount,
                   e->uiPrimSeqProtErrCount, e->uiInvalidTxWordCount);
  }
  return e;
}

bool Present(const SDMTarget *t) {
  return (t->TargetAgentFlags & kSdmAgentConfigured) != 0 && (t->TargetFlags & kSdmTgtReady) != 0;
}

void TargetIdentity(LinkStatusResult *e, const SDMTarget *t) {
  e->iLoopID = t->TargetLoopID;
  memcpy(e->acPortID, sdm::TgtPortId(t), 3);
  memcpy(e->acNodeWWN, sdm::NodeWwn(t), 8);
  memcpy(e->acPortWWN, sdm::PortWwn(t), 8);
}

uint32_t QueryTarget(const SDMDevice *device, const SDMTarget *t, HbaDeviceStatistics *s) {
  SdScsiAddress address;
  memset(&address, 0, sizeof address);
  address.AddressType = SD_ADDRESS_PORT_WWN;
  memcpy(address.Address, sdm::PortWwn(t), 8);
  memset(s, 0, sizeof *s);
  return ZdCall(SDGetPortStatisticsFC, device->DeviceHandle, 0u, &address, s);
}

// The entry of one target: its counters, or why it has none.
void FillTarget(LinkStatusResult *e, const SDMDevice *device, const SDMTarget *t, bool fcoe) {
  e->iResultCode = -1;
  TargetIdentity(e, t);
  SetText(e->acDevType, sizeof e->acDevType,
          !fcoe && (t->TargetFlags & kSdmTgtNvme) ? "NVMe Disk" : "FCP Disk");
  const std::string wwpn = WwnText(sdm::PortWwn(t));
  if (!Present(t)) {
    e->iLinkStatus = -16;
    SetText(e->acLinkStatusDetail, sizeof e->acLinkStatusDetail, "Target (" + wwpn + ") not present. Skipping...");
    SetText(e->acDevType, sizeof e->acDevType, "Device");
    SetText(e->acLinkStatusMessage, sizeof e->acLinkStatusMessage, "Unknown/Device not present");
    e->iResultCode = kResultNotPresent;
    return;
  }
  HbaDeviceStatistics s;
  uint32_t rc = QueryTarget(device, t, &s);
  if (rc != 0) {
    e->iLinkStatus = -11;
    PADMLogMessage(CORE_MSG_DEBUG, "tGettLinkStat: Unable to query target (%s) for pre link test status (0x%x) (%s)",
                   wwpn.c_str(), rc, ZdErrorText(rc));
    char detail[256];
    bool removed = rc == kStatusDeviceRemoved;
    snprintf(detail, sizeof detail,
             removed ? "Device has been removed (0x%x) (%s)" : "Unable to query target for link status (0x%x) (%s)", rc,
             ZdErrorText(rc));
    SetText(e->acLinkStatusDetail, sizeof e->acLinkStatusDetail, detail);
    SetText(e->acLinkStatusMessage, sizeof e->acLinkStatusMessage,
            removed ? "Device has been removed" : "Get link stats failed");
    return;
  }
  for (size_t i = 0; i < 6; ++i) e->auPortStatWords[i] = Word(s, i);
  SetSixCounters(e, s);
  PADMLogMessage(CORE_MSG_DEBUG, "\tGetLinkStat: Adding link status of device %s ", wwpn.c_str());
  if (e->uiLinkFailureCount || e->uiLossOfSyncCount || e->uiLossOfSignalCount || e->uiInvalidCRCCount) {
    e->iLinkStatus = -12;
    SetText(e->acLinkStatusMessage, sizeof e->acLinkStatusMessage, "Error ");
    char detail[256];
    if (fcoe)
      snprintf(detail, sizeof detail,
               "\tLinkFailure: %u SyncLoss: %u SignalLoss: %u InvalidCRC: %u InvalidTransWordCnt: %u "
               "PriSeqProErrCnt: %u\n",
               e->uiLinkFailureCount, e->uiLossOfSyncCount, e->uiLossOfSignalCount, e->uiInvalidCRCCount,
               e->uiInvalidTxWordCount, e->uiPrimSeqProtErrCount);
    else
      snprintf(detail, sizeof detail,
               "LnkFailCnt=%u, LossOfSyncCnt=%u, LossOfSiglCnt=%u, InvalidCRCCnt=%u, PriSeqProtErrCnt=%u, "
               "InvalidTranWordCnt=%u",
               e->uiLinkFailureCount, e->uiLossOfSyncCount, e->uiLossOfSignalCount, e->uiInvalidCRCCount,
               e->uiPrimSeqProtErrCount, e->uiInvalidTxWordCount);
    SetText(e->acLinkStatusDetail, sizeof e->acLinkStatusDetail, detail);
    return;
  }
  e->iLinkStatus = 0;
  SetText(e->acLinkStatusMessage, sizeof e->acLinkStatusMessage, "Success");
  e->iResultCode = 0;
}

// One poll: the port entry, then every target of the port in list order,
// on a list of its own (the previous list stays with whoever holds it).
LinkStatusResult *BuildList(SDMDevice *device, bool fcoe) {
  g_pLinkStatusList = nullptr;
  const char *name = fcoe ? "GetFCoELinkStatus" : "GetLinkStatus";
  std::string stamp = fcoe ? hbacore::TwelveHourTime(time(nullptr)) : std::string(CoreGetTimestamp(1));
  if (fcoe && stamp.empty()) stamp = CoreGetTimestamp(1);
  if (!device) {
    LinkStatusResult *e = NewEntry();
    if (!e) return nullptr;
    if (!fcoe) {
      e->iLoopID = kLoopIdPort;
      SetText(e->acDevType, sizeof e->acDevType, "Port");
      SetTimes(e, stamp);
    } else if (bXmlOutPut) {
      XML_EmitStatusMessage(1, kNoHba, 0, 1, 1);
    } else {
      pafxPrint(kNoHba);
    }
    SetText(e->acLinkStatusDetail, sizeof e->acLinkStatusDetail, kNoHba);
    e->iResultCode = kNoDevice;
    Keep(e);
    return g_pLinkStatusList;
  }
  if (LinkStatusResult *port = PortEntry(device, stamp, fcoe)) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetLinkStatus: Adding initiator entry to link status list...");
    Keep(port);
  }
  for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
    LinkStatusResult *e = NewEntry();
    if (!e) {
      PADMLogMessage(CORE_MSG_ERROR, "%s: Unable to allocate memory for result statistical information",
                     fcoe ? name : "GetLinkStat");
      break;
    }
    SetTimes(e, stamp);
    FillTarget(e, device, t, fcoe);
    Keep(e);
  }
  g_bLinkStatusRefreshTotal = 0;
  g_bLinkStatusRefreshCurrent = 0;
  return g_pLinkStatusList;
}

void FreeChain(LinkStatusResult *list) {
  while (list) {
    LinkStatusResult *next = list->pNext;
    PADMLogMessage(CORE_MSG_DEBUG, "FreeLinkStatusResultList: Freeing %02x:%02x:%02x...", list->acPortID[0],
                   list->acPortID[1], list->acPortID[2]);
    CoreFree(list);
    list = next;
  }
}

using hbacore::StatisticsShow;

bool IsPortEntry(const LinkStatusResult *e) { return strcasecmp(e->acDevType, "Port") == 0; }

void WriteFcRow(FILE *f, const LinkStatusResult *e) {
  fprintf(f, "%s,%s,%u,%u,%u,%u,%u,%u\n", e->acTime, WwnText(e->acPortWWN).c_str(), e->uiLinkFailureCount,
          e->uiLossOfSyncCount, e->uiLossOfSignalCount, e->uiInvalidCRCCount, e->uiPrimSeqProtErrCount,
          e->uiInvalidTxWordCount);
}

void WriteFcoePortRow(FILE *f, const LinkStatusResult *e) {
  fprintf(f, "%s,%s,%u,%u,%u,%u\n", e->acTime, WwnText(e->acPortWWN).c_str(), e->uiLinkFailureCount,
          e->uiLossOfSyncCount, e->uiPrimSeqProtErrCount, e->uiInvalidCRCCount);
}

// Appends the rows of the port entries (ports true) or of the others.
void Export(const LinkStatusResult *list, const char *path, bool ports, void (*row)(FILE *, const LinkStatusResult *)) {
  if (!list || !path) return;
  FILE *f = hbacore::OpenCsvForAppend(path);
  if (!f) return;
  for (const LinkStatusResult *e = list; e; e = e->pNext)
    if (IsPortEntry(e) == ports) row(f, e);
  fclose(f);
}

const char kLinkRule[] = "-------------------------------------------";
const char kFcColumns[3][96] = {
    "Port Name               Link     Sync     Signal   Invalid  Seq Proto   Invalid     ",
    "                        Failure  Loss     Loss     CRC      Error       Trans Word      ",
    "----------------------- -------- -------- -------- -------- ---------   -----------",
};

void PrintShortcuts() {
  pafxPrint("Link Status");
  pafxPrint(kLinkRule);
  pafxPrint("General keyboard shortcuts:\n      R     - Reset current\n      C     - Refresh current\n      T     - "
            "Refresh total\n      ENTER - Cancel the current task");
  pafxPrint(kLinkRule);
}

void PrintFcRow(const LinkStatusResult *e) {
  char line[160];
  snprintf(line, sizeof line, "%s %8u %8u %8u %8u %9u %13u\n", WwnText(e->acPortWWN).c_str(), e->uiLinkFailureCount,
           e->uiLossOfSyncCount, e->uiLossOfSignalCount, e->uiInvalidCRCCount, e->uiPrimSeqProtErrCount,
           e->uiInvalidTxWordCount);
  pafxDiagnosticsPrint(line);
}

}  // namespace

extern "C" {

LinkStatusResult *GetLinkStatus(SDMDevice *device) { return BuildList(device, false); }

LinkStatusResult *GetFCoELinkStatus(SDMDevice *device) { return BuildList(device, true); }

void FreeLinkStatusResultList(LinkStatusResult *list) {
  FreeChain(list);
  if (g_pLinkStatusList == list) g_pLinkStatusList = nullptr;
}

void FreeLinkStatusResultSavedList(LinkStatusResult *list) {
  FreeChain(list);
  if (g_pLinkStatusSavedList == list) g_pLinkStatusSavedList = nullptr;
}

int AddLinkStatusToLinkStatusList(LinkStatusResult *entry) {
  if (!entry) return -1;
  Append(&g_pLinkStatusList, entry);
  return 0;
}

int AddLinkStatusToLinkStatusSavedList(LinkStatusResult *entry) {
  if (!entry) return -1;
  Append(&g_pLinkStatusSavedList, entry);
  return 0;
}

LinkStatusResult *FindDeviceInLinkStatusList(const LinkStatusResult *entry) {
  if (!entry) return nullptr;
  for (LinkStatusResult *e = g_pLinkStatusList; e; e = e->pNext)
    if (memcmp(e->acPortID, entry->acPortID, 3) == 0 && memcmp(e->acNodeWWN, entry->acNodeWWN, 8) == 0 &&
        memcmp(e->acPortWWN, entry->acPortWWN, 8) == 0)
      return e;
  return nullptr;
}

void DeleteAllDevicesInLinkStatusList(void) {
  FreeChain(g_pLinkStatusList);
  g_pLinkStatusList = nullptr;
}

int ResetLinkStatus(SDMDevice *device) {
  if (!device) return kNoDevice;
  memset(device->DeviceStatistics, 0, sizeof device->DeviceStatistics);
  device->LastIOCount = 0;
  device->LastMBCount = 0;
  device->LastPollTime = 0;
  uint32_t rc = ZdCall(SDResetStatistics, device->DeviceHandle, 0u);
  PADMLogMessage(CORE_MSG_DEBUG, "ResetLinkStatus: SDResetStatistics() return 0x%x(%s)", rc, ZdErrorText(rc));
  return rc == 0 ? 0 : kResetRefused;
}

LinkStatusResult *ResetCurrentLinkStatus(SDMDevice *device) {
  LinkStatusResult *result = NewEntry();
  if (!result) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetLinkStatus: Unable to allocate memory for return result!");
    return nullptr;
  }
  result->iResultCode = kResultNotPresent;
  if (!device) return result;
  g_pLinkStatusList = nullptr;
  if (LinkStatusResult *port = NewEntry()) {
    port->iLoopID = device->DevicePortProperty[13];
    memcpy(port->acPortID, sdm::PortId(device), 3);
    memcpy(port->acNodeWWN, sdm::Wwnn(device), 8);
    memcpy(port->acPortWWN, sdm::Wwpn(device), 8);
    SetText(port->acLinkStatusMessage, sizeof port->acLinkStatusMessage, "Unknown");
    SetText(port->acDevType, sizeof port->acDevType, "Port");
    Keep(port);
  }
  for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
    HbaDeviceStatistics s;
    if (!Present(t) || QueryTarget(device, t, &s) != 0) continue;
    LinkStatusResult *e = NewEntry();
    if (!e) break;
    e->iResultCode = -1;
    TargetIdentity(e, t);
    SetText(e->acDevType, sizeof e->acDevType, "Disk");
    Keep(e);
  }
  return result;
}

int ResetLinkStatusCounters(SDMDevice *device) {
  if (int refused = hbacore::StatisticsPortRefusal(device)) return refused;
  if (ResetFwPrivStatsCounters(device, SD_PRIV_RESET_LINK) != 0) {
    StatisticsShow(true, hbacore::InstanceModelText("Unable to reset fw counters of HBA %u (%s)!", device));
    return kResetRefused;
  }
  StatisticsShow(false, hbacore::InstanceModelText("FW counters of HBA %u (%s) reset successfully", device));
  return 0;
}

void AddUserDataForLinkStatus(const char *name, const char *value) {
  if (!name || !value) return;
  for (UserStatSetting &row : UserLinkStatTable)
    if (hbacore::SettingMatches(row, name)) hbacore::CopyText(row.value, sizeof row.value, value);
}

int GetLinkStatusUserConfig(const char *name, char *buffer) {
  return hbacore::SettingValue(UserLinkStatTable, kUserLinkStatRows, name, buffer);
}

void PrintUserDataForLinkStatus(void) {
  hbacore::PrintSettings("Link Status Settings", UserLinkStatTable, kUserLinkStatRows);
}

void PrintLinkStatHeader(void) {
  PrintShortcuts();
  for (const char *line : kFcColumns) pafxPrint(line);
}

void PrintLinkStatusResult(SDMDevice *device, const LinkStatusResult *list) {
  if (!list) return;
  PrintHBAHeader(device);
  PrintLinkStatHeader();
  for (const LinkStatusResult *e = list; e; e = e->pNext) PrintFcRow(e);
}

void PrintFCoELinkStatHeader(void) {
  PrintShortcuts();
  pafxPrint("Port Name               Link     VirtLink  Symbol   Frame");
  pafxPrint("                        Failure  Failure   Error    Check");
  pafxPrint("----------------------- -------- --------- -------- --------");
}

void PrintFCoELinkStatusResult(SDMDevice *device, const LinkStatusResult *list) {
  PrintHBAHeader(device);
  PrintFCoELinkStatHeader();
  bool targetsBegun = false;
  for (const LinkStatusResult *e = list; e; e = e->pNext) {
    char line[160];
    if (IsPortEntry(e)) {
      snprintf(line, sizeof line, "%s %8u %8u %9u %9u\n", WwnText(e->acPortWWN).c_str(), e->uiLinkFailureCount,
               e->uiLossOfSyncCount, e->uiInvalidCRCCount, e->uiPrimSeqProtErrCount);
      pafxDiagnosticsPrint(line);
      continue;
    }
    if (!targetsBegun) {
      pafxPrint(kFcColumns[2]);
      for (const char *column : kFcColumns) pafxPrint(column);
      targetsBegun = true;
    }
    snprintf(line, sizeof line, "%s %8u %8u %9u %8u %10u %10u\n", WwnText(e->acPortWWN).c_str(),
             e->uiLinkFailureCount, e->uiLossOfSyncCount, e->uiLossOfSignalCount, e->uiInvalidCRCCount,
             e->uiPrimSeqProtErrCount, e->uiInvalidTxWordCount);
    pafxDiagnosticsPrint(line);
  }
}

void ExportFcHBALinkStatusResultToCsvFile(const LinkStatusResult *list, const char *path) {
  Export(list, path, true, WriteFcRow);
}

void ExportFcTargetLinkStatusResultToCsvFile(const LinkStatusResult *list, const char *path) {
  Export(list, path, false, WriteFcRow);
}

void ExportFcoeHBALinkStatusResultToCsvFile(const LinkStatusResult *list, const char *path) {
  Export(list, path, true, WriteFcoePortRow);
}

void ExportFcoeTargetLinkStatusResultToCsvFile(const LinkStatusResult *list, const char *path) {
  Export(list, path, false, WriteFcRow);
}

void SaveLinkStatusToLogFile(const LinkStatusResult *list, FILE *file) {
  if (!file) return;
  fputs("Time,fc-WWPN,fc-Link Failure Counts,fc-Loss of Sync,fc-Loss of Signal,fc-Invalid CRC,fc-PrimSeqProtocol "
        "Error,fc-Invalid Trans Word,\n",
        file);
  for (const LinkStatusResult *e = list; e; e = e->pNext) WriteFcRow(file, e);
}

}  // extern "C"
