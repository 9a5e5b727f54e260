// The stand-alone engine's link status monitor: polls the link counters of
// a port and its targets, shows each poll, appends it to CSV files and
// answers the keys typed between polls. The R, C and T keys reset the
// adapter's counters, so later polls count from that reset.
#include <cstring>
#include <ctime>
#include <string>

#include "core/AdapterFamilies.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/LibraryStatus.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/VersionPredicates.h"
#include "diag/DiagLists.h"
#include "diag/HbaStatistics.h"
#include "diag/LinkStatus.h"
#include "diag/MonitorSupport.h"
#include "diag/XmlStatistics.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::kNoDevice;
using hbacore::kMaintenanceMode;
constexpr int kMaxPolls = 256;
constexpr size_t kFirmwareVersionOffset = 184;
const char kFcColumns[] =
    "Time,WWPN,Link Failure,Loss of Sync,Loss of Signal,Invalid CRC,Primity Sequence Protocol Error,Invalid Trans "
    "Word\n";

// The converged adapter's own counters: its FCoE function, on families 13
// and 15 only with firmware 5.2 or later.
bool UsesFcoeCounters(SDMDevice *device) {
  if (!isFCoECNA(device)) return false;
  if (!CoreFamilyHas(GetVCXType(device), kTraitFcoeCountersByFirmware)) return true;
  char raw[33] = {0};
  // The buffer is one byte longer than the copy and starts zeroed, so a version field that fills
  // all 32 bytes still ends in a terminator when CleanStr reads it.
  memcpy(raw, device->DeviceNodeProperty + kFirmwareVersionOffset, 32);
  char version[64] = {0};
  CleanStr(raw, version);
  return isFCoELinkStatsSupport(version) != 0;
}

void ClearModes() {
  g_bLinkStatusRefreshTotal = g_bLinkStatusRefreshCurrent = g_bLinkStatusResetCurrent = 0;
  g_bStopLinkStatus = 0;
}

// The number comes from the return value; the text buffer is just a place for the call to write. A
// negative return selects the fallback, while 0 is kept, so an AutoPoll of 0 does not turn into
// 10.
int Setting(const char *name, int fallback) {
  char value[260];
  int n = GetLinkStatusUserConfig(name, value);
  return n < 0 ? fallback : n;
}

// Shared ending of a completed run and of a missing adapter. It clears the key modes and empties
// the link status list, so the next run does not inherit them.
void Finish() {
  pafxPrint("");
  PrintDisableDiagDeviceList();
  hbacore::RestoreMonitorTerminal();
  ClearModes();
  DeleteAllDevicesInLinkStatusList();
}

}  // namespace

extern "C" {

int StartGetLinkStatus(SDMDevice *device) {
  g_linkStatusIteration = 1;
  if (!device) {
    hbacore::MonitorShow(true, "Adapter not found!");
    Finish();
    return kNoDevice;
  }
  if (hbacore::MonitorRefusesPort(device)) return kMaintenanceMode;
  // Decided once per run, because the list a poll returns, its CSV writers and its printers must
  // all be of the same kind, FC or FCoE.
  const bool fcoe = UsesFcoeCounters(device);
  time_t start = time(nullptr);
  if (bXmlOutPut) {
    if (!bAllInformation) XML_EmitMainHeader();
    XML_EmitHBAHeaderFooter(device, bAllInformation ? 0 : 1, 0);
  } else {
    PrintUserDataForLinkStatus();
  }
  int polls = Setting("AutoPoll", 10);
  if (polls > kMaxPolls) polls = kMaxPolls;
  const int interval = Setting("SetRate", 5);
  const int abortKey = GetAsciiAbortConfigKey(nullptr);
  const std::string stamp = CoreGetTimestamp(3);
  char value[260] = {0};
  GetLinkStatusUserConfig("LogToFile", value);
  std::string portFile, targetFile;
  std::string base = hbacore::MonitorLogBase(value);
  // An empty base, as from the setting N/A, leaves both file names empty, and the loop then skips
  // the CSV output.
  if (!base.empty()) {
    portFile = hbacore::MonitorCsvName(base, device, stamp.c_str());
    AddUserDataForLinkStatus("LogToFile", portFile.c_str());
    hbacore::StartCsvFile(portFile, device,
                          fcoe ? "Time,WWPN,Link Failure,VirtLink Failure,Frame Check,Symbol Error\n" : kFcColumns);
    // The choice falls before the first poll: with no targets at this point the run writes no
    // target file, even if targets appear later.
    if (device->TargetList.count > 0) {
      targetFile = portFile + "_" + hbacore::FileNamePart(hbacore::StoredModel(device)) + "_" +
                   hbacore::FileNamePart(hbacore::MonitorSerial(device)) + "_targets_" + hbacore::FileNamePart(stamp) +
                   ".csv";
      hbacore::StartCsvFile(targetFile, device, kFcColumns);
    }
  }
  const bool continuous = polls == 0;
  for (int done = 1;; ++done) {
    LinkStatusResult *list = fcoe ? GetFCoELinkStatus(device) : GetLinkStatus(device);
    if (!portFile.empty()) {
      (fcoe ? ExportFcoeHBALinkStatusResultToCsvFile : ExportFcHBALinkStatusResultToCsvFile)(list, portFile.c_str());
      if (!targetFile.empty())
        (fcoe ? ExportFcoeTargetLinkStatusResultToCsvFile : ExportFcTargetLinkStatusResultToCsvFile)(
            list, targetFile.c_str());
    }
    if (bXmlOutPut)
      (fcoe ? XML_EmitFCoELinkStatusResult : XML_EmitLinkStatusResult)(device, list, 0, 0);
    else
      (fcoe ? PrintFCoELinkStatusResult : PrintLinkStatusResult)(device, list);
    bool stop = false, keyed = false;
    int key = hbacore::MonitorKey();
    if (key >= 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "ASCII Key No: %d\n", key);
      // Any key sets this, even one without a function. In a continuous run the next poll then
      // follows without the wait, while a counted run still sleeps.
      keyed = true;
      // Key 0 from MonitorKey means that the input has ended or cannot be polled. It stops the
      // run, since a continuous run would otherwise have no key left to end it.
      if (key == abortKey || key == 0) {
        g_bStopLinkStatus = 1;
        stop = true;
      } else if (key == 'r' || key == 'R' || key == 'X') {
        g_bLinkStatusResetCurrent = 1;
        g_bLinkStatusRefreshCurrent = g_bLinkStatusRefreshTotal = 0;
        ResetLinkStatus(device);
      } else if (key == 'c' || key == 'C') {
        g_bLinkStatusRefreshCurrent = 1;
        g_bLinkStatusRefreshTotal = 0;
        // A continuous run drops the reset mode when a refresh mode takes over; a counted run
        // leaves it as it was.
        if (continuous) g_bLinkStatusResetCurrent = 0;
        ResetLinkStatus(device);
      } else if (key == 't' || key == 'T') {
        g_bLinkStatusRefreshTotal = 1;
        g_bLinkStatusRefreshCurrent = 0;
        if (continuous) g_bLinkStatusResetCurrent = 0;
        ResetLinkStatus(device);
      }
      // Discards the rest of a burst of typing, so a held-down key does not cause another reset at
      // the following polls.
      hbacore::FlushMonitorInput();
    }
    // The counter starts at 1 and moves on after each poll, so three polls leave it at 4 and the
    // closing log line subtracts 1.
    ++g_linkStatusIteration;
    FreeLinkStatusResultList(list);
    if (stop) break;
    // With polls at 3 the loop ends in its third pass, ahead of the sleep, so no wait follows the
    // last poll.
    if (!continuous && done >= polls) {
      g_bStopLinkStatus = 1;
      break;
    }
    // Polls are an interval apart unless a key asked for one at once.
    if (!keyed || !continuous) OSSSleep(static_cast<uint32_t>(interval));
  }
  PADMLogMessage(CORE_MSG_DEBUG, "\n\nStartGetLinkStatus: Finished %d iterations in %.0f second(s)...",
                 g_linkStatusIteration - 1, difftime(time(nullptr), start));
  hbacore::MonitorXmlEnd(false);
  Finish();
  return 0;
}

int CreateThreadForLinkStatus(SDMDevice *device) {
  return hbacore::RunMonitorThread(StartGetLinkStatus, device, "CreateThreadForLinkStatus");
}

}  // extern "C"
