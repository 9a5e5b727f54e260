/*
 * Polls the congestion statistics of one adapter port and shows each pass as text or XML, with
 * optional output to a file. The three exported commands hand Monitor a different ScmMonitorKind;
 * it checks the port, opens the XML document, reads the settings and prepares the file before the
 * first Pass. For the two newer kinds a Pass fetches a list, appends it to the CSV file, shows it
 * and frees it. The column tables feed both the header line and the rows, which keeps them
 * aligned. The global stop flag ends an unlimited run and is cleared when the loop is over,
 * whereas a refused port returns before the loop's setup begins.
 */
#include "diag/ScmMonitor.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/AtomicFile.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/Discovery.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/VersionPredicates.h"
#include "diag/AdapterHostInfo.h"
#include "diag/HbaStatistics.h"
#include "diag/LinkStatus.h"
#include "diag/MonitorSupport.h"
#include "diag/XmlScmStats.h"
#include "flash/HscmFeature.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::ScmMonitorKind;

using hbacore::kNoDevice;
constexpr int kCloseFailed = 4;
constexpr uint8_t kFeatureCongestion = 6;
// A list can carry this in the Status of its first entry. The export then writes no rows, and the
// first-generation printer shows the entry's message instead of counters.
constexpr uint32_t kNotOnFabric = 261;
// Upper bound for a configured number of passes. A setting of 0 is not affected by it and means no
// limit.
constexpr int kMaxPolls = 256;
// This and the default interval replace a setting that comes back negative; 0 is kept as a real
// value for both.
constexpr int kDefaultPolls = 10;
constexpr int kDefaultInterval = 20;
constexpr char kTargetPrefix[] = "hscm_initiator_";
constexpr char kRule47[] = "-----------------------------------------------";
constexpr char kRule42[] = "------------------------------------------";

// Ties a CSV heading to the counter it shows through a pointer to member, so one loop can print
// any table. The member has to be a uint64_t.
struct Column {
  const char *header;
  uint64_t ScmrStatsEntry::*member;
};

// The initiator file's columns after Time and WWPN, in row order.
const Column kInitiatorColumns[] = {
    {"CongestionAlarmCnt", &ScmrStatsEntry::CongestionAlarmCount},
    {"CongestionWarningCnt", &ScmrStatsEntry::CongestionWarningCount},
    {"ClearedCnt", &ScmrStatsEntry::ClearedCongestionCount},
    {"ThrottledUpCnt", &ScmrStatsEntry::ThrottleUpCount},
    {"ThrottleDownCnt", &ScmrStatsEntry::ThrottleDownCount},
    {"BottomedOutCnt", &ScmrStatsEntry::BottomOutCount},
    {"ReturnedBusyCnt", &ScmrStatsEntry::ReturnedBusyCount},
    {"LinkFailureCnt", &ScmrStatsEntry::LinkFailureCount},
    {"LinkUnknownEventCnt", &ScmrStatsEntry::LinkUnknownEvent},
    {"LossOfSyncCnt", &ScmrStatsEntry::LossOfSyncCount},
    {"LossOfSignalCnt", &ScmrStatsEntry::LossOfSignalCount},
    {"LinkDeviceSpecificEventCnt", &ScmrStatsEntry::LinkDeviceSpecificEvent},
    {"PrimSeqProtocolErrCnt", &ScmrStatsEntry::PrimitiveSeqProtocolErrorCount},
    {"InvalidTransWordCnt", &ScmrStatsEntry::InvalidTransmissionWordCount},
    {"InvalidCRCCnt", &ScmrStatsEntry::InvalidCRCCount},
    {"DeliveryFailureUnknownCnt", &ScmrStatsEntry::DeliveryFailureUnknown},
    {"DeliveryTimeOutCnt", &ScmrStatsEntry::DeliveryTimeout},
    {"DeliveryUnableToRouteCnt", &ScmrStatsEntry::DeliveryUnableToRoute},
    {"DeliveryFailureDeviceSpecificCnt", &ScmrStatsEntry::DeliveryFailureDeviceSpecific},
    {"CongestionClearCnt", &ScmrStatsEntry::PeerCongestionClear},
    {"CongestionLostCreditCnt", &ScmrStatsEntry::PeerCongestionLostCredit},
    {"CongestionCreditStallCnt", &ScmrStatsEntry::PeerCongestionCreditStall},
    {"CongestionOversubscription", &ScmrStatsEntry::PeerCongestionOversubscription},
    {"CongestionDeviceSpecificCnt", &ScmrStatsEntry::PeerCongestionDeviceSpecific},
    {"LinkUncorrectableFECCnt", &ScmrStatsEntry::LinkUncorrectableFECCount},
};

// The target file's columns after Time and WWPN, in row order.
const Column kTargetColumns[] = {
    {"ClearedCongestionCnt", &ScmrStatsEntry::ClearedCongestionCount},
    {"ThrottledUpCnt", &ScmrStatsEntry::ThrottleUpCount},
    {"ThrottleDownCnt", &ScmrStatsEntry::ThrottleDownCount},
    {"BottomedOutCnt", &ScmrStatsEntry::BottomOutCount},
    {"ReturnedBusyCnt", &ScmrStatsEntry::ReturnedBusyCount},
    {"LinkFailureCnt", &ScmrStatsEntry::LinkFailureCount},
    {"LinkUnknownEventCnt", &ScmrStatsEntry::LinkUnknownEvent},
    {"LossOfSyncCnt", &ScmrStatsEntry::LossOfSyncCount},
    {"LossOfSignalCnt", &ScmrStatsEntry::LossOfSignalCount},
    {"LinkDeviceSpecificEventCnt", &ScmrStatsEntry::LinkDeviceSpecificEvent},
    {"PrimSeqProtocolErrCnt", &ScmrStatsEntry::PrimitiveSeqProtocolErrorCount},
    {"InvalidTransWordCnt", &ScmrStatsEntry::InvalidTransmissionWordCount},
    {"InvalidCRCCnt", &ScmrStatsEntry::InvalidCRCCount},
    {"DeliveryFailureUnknownCnt", &ScmrStatsEntry::DeliveryFailureUnknown},
    {"DeliveryTimeOutCnt", &ScmrStatsEntry::DeliveryTimeout},
    {"DeliveryUnableToRouteCnt", &ScmrStatsEntry::DeliveryUnableToRoute},
    {"DeliveryFailureDeviceSpecificCnt", &ScmrStatsEntry::DeliveryFailureDeviceSpecific},
    {"PeerCongestionClearCnt", &ScmrStatsEntry::PeerCongestionClear},
    {"PeerCongestionLostCreditCnt", &ScmrStatsEntry::PeerCongestionLostCredit},
    {"PeerCongestionCreditStallCnt", &ScmrStatsEntry::PeerCongestionCreditStall},
    {"PeerCongestionOversubscription", &ScmrStatsEntry::PeerCongestionOversubscription},
    {"PeerCongestionDeviceSpecificCnt", &ScmrStatsEntry::PeerCongestionDeviceSpecific},
    {"PUNCnt", &ScmrStatsEntry::PUNCount},
    {"LinkUncorrectableFECCnt", &ScmrStatsEntry::LinkUncorrectableFECCount},
};

// The table's size is deduced from the array, so a new column needs no count to be updated. The
// line is complete with its newline and begins "Time","WWPN","CongestionAlarmCnt" for the
// initiator table.
template <size_t N>
std::string Header(const Column (&columns)[N]) {
  std::string line = "\"Time\",\"WWPN\"";
  for (const Column &c : columns) line += std::string(",\"") + c.header + "\"";
  return line + "\n";
}

using hbacore::FormatText;

// Reads exactly eight bytes, in stored order.
std::string Wwn(const uint8_t *w) {
  return FormatText("%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

// Appends the rows of one role to the file and closes it again, so the data of a pass is handed
// over before the next one starts. It writes no header; Monitor does that once per run. An empty
// path, an empty list or a file that cannot be opened ends it silently.
template <size_t N>
void ExportRows(const char *path, ScmrStatsEntry *list, bool targets, const Column (&columns)[N]) {
  if (!path || !*path || !list || list->Status == kNotOnFabric) return;
  FILE *f = hbacore::OpenOutputNoFollow(path, "a");
  if (!f) return;
  for (const ScmrStatsEntry *e = list; e; e = e->pNext) {
    // Skips the other role with one comparison. For targets = false an initiator entry gives true
    // == false and is kept, while a target entry gives false == false and is skipped; targets =
    // true reverses both.
    if ((e->LoopID == kScmInitiatorLoopId) == targets) continue;
    std::string row = std::string(e->TimeStamp) + "," + Wwn(e->PortWWN) + ",";
    // The row already ends in a comma after the WWPN, so the first counter is added without one.
    for (size_t i = 0; i < N; ++i)
      row += (i ? "," : "") + FormatText("%llu", static_cast<unsigned long long>(e->*columns[i].member));
    fprintf(f, "%s\n", row.c_str());
  }
  fclose(f);
}

// An error of a monitor: its own document in XML mode, or a status inside
// the monitor's document once that is open.
void Show(const std::string &text, bool inDocument = false) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, inDocument ? 0 : 1, inDocument ? 0 : 1);
  else
    pafxPrint(text.c_str());
}

// Compares without regard to case, so "a.CSV" counts as well; a name for which no extension is
// found does not.
bool HasCsvExtension(const std::string &name) {
  const char *ext = GetFileExtension(name.c_str(), nullptr);
  return ext && strcasecmp(ext, "csv") == 0;
}

std::string DataDirectory() {
  // Zeroed so that the result is an empty string if the call leaves the buffer alone.
  char dir[260] = {0};
  GetAppDataPath(dir, sizeof dir);
  return dir;
}

// The refusals before a loop: 0 to run, else the code (shown).
int Refusal(ScmMonitorKind kind, SDMDevice *port) {
  // The checks for maintenance mode and for the enabled feature apply to the two newer kinds only.
  // The checks run in order and the first that fails decides both the message and the code.
  const bool current = kind != ScmMonitorKind::FirstGeneration;
  if (current && CoreIsAdapterPortInMaintenanceMode(port) == 1) {
    Show(hbacore::MaintenanceModeText(port));
    return kScmMaintenanceMode;
  }
  if (!CheckFeatureSupport(port, kFeatureCongestion)) {
    Show(hbacore::InstanceModelText("Option is not supported with current HBA %u (%s)!", port));
    return kScmNotSupported;
  }
  // Support for either generation is enough, whichever kind of monitor was asked for.
  if (!CoreIsDriverWithSanCongMgmtV2Support(port) && !CoreIsDriverWithSanCongMgmtSupport(port)) {
    Show("Command aborted (Unsupported OS or driver)!");
    return kScmDriverUnsupported;
  }
  if (current && CoreIsHSCMFeatureEnabled(port) == 0) {
    Show(hbacore::InstanceModelText("HSCM feature is currently disabled with HBA %u (%s)!", port));
    return kScmDisabled;
  }
  // A target monitor needs something to report on, so the link must be up and the target list
  // filled. Both failures share one code and differ in their message.
  if (kind == ScmMonitorKind::Targets) {
    if (GetHBADevicePortStatus(port) != 1) {
      Show(hbacore::InstanceModelText("Command aborted. HBA %u (%s) link is currently down", port));
      return kScmrListEmpty;
    }
    if (!port->TargetList.head) {
      Show(hbacore::InstanceModelText("HBA %u (%s) has no connected storage devices", port));
      return kScmrListEmpty;
    }
  }
  return 0;
}

// Uses the monotonic clock, so setting the system time during a run does not distort the reported
// duration. The nanoseconds become a fraction: 2 s and 500000000 ns give 2.5.
double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One pass: 0 or the build's result.
int Pass(ScmMonitorKind kind, SDMDevice *port, const std::string &file) {
  // The first generation has its own list type, printer and release function and leaves before the
  // export. In XML mode it fetches the list but prints nothing here.
  if (kind == ScmMonitorKind::FirstGeneration) {
    ScmStatsEntry *list = nullptr;
    const int rc = GetSCMStatistics(port, &list);
    if (!bXmlOutPut) PrintSANCongestionStats(port, list);
    FreeScmStatsList(list);
    return rc;
  }
  ScmrStatsEntry *list = nullptr;
  const int rc = GetSCMRStatistics(port, &list);
  const bool targets = kind == ScmMonitorKind::Targets;
  // Both exports and both text printers accept a null list, so a failed fetch needs no separate
  // branch; rc still reports it.
  if (!file.empty()) {
    if (targets)
      ExportSANCongestionV2TargetStatsToCSVFile(file.c_str(), list, 0);
    else
      ExportSANCongestionV2StatsToCSVFile(file.c_str(), list, 0);
  }
  // XML uses one emitter for both newer kinds, whereas text output has a printer for each.
  if (bXmlOutPut)
    XML_EmitSANCongestionV2StatsResult(port, list, 0, 0);
  else if (targets)
    PrintSANCongestionV2TargetStats(port, list, 0);
  else
    PrintSANCongestionV2Stats(port, list, 0);
  FreeScmrStatsList(list);
  return rc;
}

// Runs one monitor from the checks to the cleanup. The return value tells of a missing port, a
// refusal or a log that failed to close; the result of the last pass goes into the XML status
// instead.
int Monitor(ScmMonitorKind kind, SDMDevice *port) {
  const char *fn = kind == ScmMonitorKind::FirstGeneration ? "SANCongMgmtStatistics"
                   : kind == ScmMonitorKind::Initiator     ? "SANCongMgmtV2Statistics"
                                                           : "SANCongMgmtV2TargetStatistics";
  const bool current = kind != ScmMonitorKind::FirstGeneration;
  int result = 0;
  int passes = 0;
  double start = MonotonicSeconds();
  if (!port) {
    Show("Adapter not found!");
    if (!bXmlOutPut) pafxPrint("");
    result = kNoDevice;
  } else if (const int refused = Refusal(kind, port)) {
    return refused;
  } else {
    // Opens the output that the end of the function closes again. With bAllInformation set, the
    // main header is left out here and the closing status is left out below, so the report can sit
    // inside a larger document.
    if (!bXmlOutPut) {
      PrintCurSettingsForMotitorCongestion();
    } else if (current) {
      if (!bAllInformation) XML_EmitMainHeader();
      XML_EmitHBAHeaderFooter(port, 0, 0);
      pafxPrint("\t\t<CongestionStatistics>");
    } else if (bAllInformation) {
      XML_EmitHBAHeaderFooter(port, 0, 0);
    } else {
      XML_EmitMainHeader();
      XML_EmitHBAHeaderFooter(port, 1, 0);
    }
    char value[260] = {0};
    // Negative becomes 10, and anything above 256 becomes 256, so 1000 runs 256 passes. 0 passes
    // through both tests and later means running until stopped.
    int polls = GetStatisticsUserConfig("AP", value);
    if (polls < 0) polls = kDefaultPolls;
    if (polls > kMaxPolls) polls = kMaxPolls;
    int interval = GetStatisticsUserConfig("SR", value);
    if (interval < 0) interval = kDefaultInterval;
    const int abortKey = GetAsciiAbortConfigKey(nullptr);
    // Reuses value, so it must stay directly before ScmExportPath, which turns the setting into a
    // path or into an empty string for no file.
    GetStatisticsUserConfig("LogToFile", value);
    std::string file = hbacore::ScmExportPath(kind, value);
    FILE *log = nullptr;
    if (!file.empty()) {
      if (current) {
        // Opened just to add the header and closed at once, because the export reopens the file on
        // each pass. Append mode keeps earlier runs, so each run adds its own header line below
        // their rows.
        FILE *f = hbacore::OpenOutputNoFollow(file.c_str(), "a");
        if (f) {
          fputs(hbacore::ScmCsvHeader(kind == ScmMonitorKind::Targets).c_str(), f);
          fclose(f);
        }
        if (!f) {
          Show(FormatText("Unable to open log file (%s)!", file.c_str()), true);
          // An empty name turns the export off for every pass; the monitor itself goes on.
          file.clear();
        }
      } else {
        // The older kind overwrites its log and keeps it open until the end. It receives the
        // adapter and host information, not the counters of the passes.
        log = hbacore::OpenOutputNoFollow(file.c_str(), "w+");
        if (log)
          DisplayAdapterHostInfo(port, log);
        else
          Show(FormatText("Unable to open log file (%s)!", file.c_str()), true);
      }
    }
    int last = 0;
    for (;;) {
      // The pass comes before any test for stopping, so even a run that is ended at once shows one
      // set of statistics.
      last = Pass(kind, port, current ? file : std::string());
      ++passes;
      const int key = hbacore::MonitorKey();
      bool sleep = true;
      // A negative value means that no key is waiting.
      if (key >= 0) {
        PADMLogMessage(CORE_MSG_DEBUG, "ASCII Key No: %d\n", key);
        // The end of the input ends the loop as the abort key does.
        if (key == abortKey || key == 0) {
          g_bStopGetSanCongMgmtStat = 1;
          break;
        }
        // Drops the input still waiting, so one burst of typing does not trigger several passes. A
        // key other than the abort key skips the wait and starts the next pass immediately.
        hbacore::FlushMonitorInput();
        sleep = false;
      }
      // Tested before the wait, so no time is lost after the final pass: 10 polls at interval 20
      // make nine waits, 180 in all.
      if (polls > 0 && passes >= polls) break;
      if (sleep) OSSSleep(static_cast<uint32_t>(interval));
      // The stop flag counts here just for an unlimited run. Testing it after the wait lets a stop
      // requested during the wait take effect before another pass.
      if (polls == 0 && g_bStopGetSanCongMgmtStat) break;
    }
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Finished %d iterations in %.0f second(s)...", fn, passes,
                   MonotonicSeconds() - start);
    // Closes in reverse order what was opened before the loop, and the status reports the last
    // pass alone: an earlier failure followed by a good pass ends as success.
    if (bXmlOutPut) {
      if (current) pafxPrint("\t\t</CongestionStatistics>");
      if (!bAllInformation) {
        XML_EmitHBAHeaderFooter(nullptr, 0, current ? 0 : 1);
        XML_EmitStatusMessage(last != 0 ? 1 : 0, nullptr, 0, 0, 1);
      }
    }
    pafxPrint("");
    // Buffered text may first reach the file in fclose, so a write error can show up here; that is
    // why its result is checked.
    if (log && fclose(log) != 0) {
      Show(FormatText("The log file (%s) was not successfully closed!", file.c_str()), false);
      result = kCloseFailed;
    }
  }
  // Also runs when no port was given. Clearing the stop flag matters for the next run, which could
  // otherwise end after its first pass.
  DeleteAllDevicesInLinkStatusList();
  hbacore::RestoreMonitorTerminal();
  g_bStopGetSanCongMgmtStat = 0;
  return result;
}

// Two forms for two widths: the newer entries hold 64-bit counters, while most of the
// first-generation ones are printed as 32-bit.
void Counter(const char *label, unsigned long long value) { pafxPrint(FormatText("%s: %llu", label, value).c_str()); }
void Counter32(const char *label, uint32_t value) { pafxPrint(FormatText("%s: %u", label, value).c_str()); }

}  // namespace

namespace hbacore {

// Turns the LogToFile setting into a path. A name ending in csv stays where it was given, apart
// from the prefix for targets. Otherwise "stats" becomes "stats.csv" for the first generation and
// goes to the data directory for the initiator. For targets both "stats" and "stats.txt" go there
// behind the prefix, and just the undotted one gains an extension.
std::string ScmExportPath(ScmMonitorKind kind, const char *value) {
  // Keeps the text up to the first blank, tab or line end. A value that starts with one of these
  // gives an empty name and so no file.
  const std::string base = value ? std::string(value).substr(0, std::string(value).find_first_of(" \t\r\n")) : "";
  const std::string name = base.substr(0, 259);
  // "N/A" in any case is the setting's way of saying that no file is wanted.
  if (name.empty() || strcasecmp(name.c_str(), "N/A") == 0) return "";
  // Looks for a dot anywhere in the value, including its directory part, not just in the last
  // component.
  const bool dotted = name.find('.') != std::string::npos;
  if (HasCsvExtension(name)) {
    if (kind != ScmMonitorKind::Targets) return name;
    // The prefix goes before the file's own name, in the directory given.
    const size_t slash = name.rfind('/');
    // "/tmp/a.csv" has its last slash at 4, so at is 5 and the result is
    // "/tmp/hscm_initiator_a.csv". Without a slash the prefix goes to the very front.
    const size_t at = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(0, at) + kTargetPrefix + name.substr(at);
  }
  switch (kind) {
    case ScmMonitorKind::FirstGeneration:
      return name + (dotted ? "csv" : ".csv");
    case ScmMonitorKind::Initiator:
      return dotted ? name + "csv" : DataDirectory() + "/" + name + ".csv";
    case ScmMonitorKind::Targets:
      return DataDirectory() + "/" + kTargetPrefix + name + (dotted ? "" : ".csv");
  }
  return "";
}

// Takes the same tables as the two export functions below, so a file's header and rows agree as
// long as both are asked for the same role.
std::string ScmCsvHeader(bool targets) { return targets ? Header(kTargetColumns) : Header(kInitiatorColumns); }

}  // namespace hbacore

extern "C" {

int SANCongMgmtStatistics(SDMDevice *port) { return Monitor(ScmMonitorKind::FirstGeneration, port); }

int SANCongMgmtV2Statistics(SDMDevice *port) { return Monitor(ScmMonitorKind::Initiator, port); }

int SANCongMgmtV2TargetStatistics(SDMDevice *port) { return Monitor(ScmMonitorKind::Targets, port); }

// The unnamed last argument has no effect. This table has the congestion alarm and warning
// columns, which the target table lacks.
void ExportSANCongestionV2StatsToCSVFile(const char *path, ScmrStatsEntry *list, int) {
  ExportRows(path, list, false, kInitiatorColumns);
}

void ExportSANCongestionV2TargetStatsToCSVFile(const char *path, ScmrStatsEntry *list, int) {
  ExportRows(path, list, true, kTargetColumns);
}

void PrintCurSettingsForMotitorCongestion(void) {
  hbacore::PrintSettings("HSCM Statistics Monitoring Settings", UserHBAStatTable, 3);
  pafxPrint("-----------------------------------");
}

// The adapter is not used. When the first entry says that the feature is disabled, its message
// replaces the whole report.
void PrintSANCongestionV2TargetStats(SDMDevice *, ScmrStatsEntry *list, int) {
  if (!list) return;
  if (list->Status == kScmDisabled) {
    pafxPrint(list->StatusMessage);
    return;
  }
  for (const ScmrStatsEntry *e = list; e; e = e->pNext) {
    // The list mixes both roles; the initiator's own entry is left out of this report.
    if (e->LoopID == kScmInitiatorLoopId) continue;
    pafxPrint(("Target WWPN: " + Wwn(e->PortWWN)).c_str());
    pafxPrint(("Target WWNN: " + Wwn(e->NodeWWN)).c_str());
    pafxPrint(FormatText("Target PID : %02x:%02x:%02x", e->PortId[0], e->PortId[1], e->PortId[2]).c_str());
    pafxPrint(FormatText("Time       : %s", e->TimeStamp).c_str());
    pafxPrint(kRule47);
    pafxPrint("Congestion Mitigation");
    pafxPrint(kRule42);
    Counter("Cleared Congestion Count", e->ClearedCongestionCount);
    Counter("Throttled Up Count", e->ThrottleUpCount);
    Counter("Throttled Down Count", e->ThrottleDownCount);
    Counter("Bottom Out Count", e->BottomOutCount);
    Counter("Returned Busy Count", e->ReturnedBusyCount);
    pafxPrint(kRule42);
    pafxPrint("Rx Fabric Performance Impact Notifications");
    pafxPrint(kRule42);
    Counter("Link Failure Count", e->LinkFailureCount);
    Counter("Link Unknown Event Count", e->LinkUnknownEvent);
    Counter("Loss Of Sync Count", e->LossOfSyncCount);
    Counter("Loss Of Signal Count", e->LossOfSignalCount);
    Counter("Link Device Specific Event Count", e->LinkDeviceSpecificEvent);
    Counter("Primitive Seq Protocol Error Count", e->PrimitiveSeqProtocolErrorCount);
    Counter("Invalid Transmission Word Count", e->InvalidTransmissionWordCount);
    Counter("Invalid CRC Count", e->InvalidCRCCount);
    // These five values are the peer congestion counters, printed under labels without the word
    // "Peer".
    Counter("Congestion Clear Count", e->PeerCongestionClear);
    Counter("Congestion Lost Credit Count", e->PeerCongestionLostCredit);
    Counter("Congestion Credit Stall Count", e->PeerCongestionCreditStall);
    Counter("Congestion Oversubscription Count", e->PeerCongestionOversubscription);
    Counter("Congestion Device Specific Count", e->PeerCongestionDeviceSpecific);
    Counter("Link Uncorrectable FEC Count", e->LinkUncorrectableFECCount);
    Counter("PUN Count", e->PUNCount);
    pafxPrint(kRule47);
  }
}

void PrintSANCongestionStats(SDMDevice *port, ScmStatsEntry *list) {
  if (!list) return;
  // Comes before the status test, so the adapter's own part is shown even when the port is not on
  // a fabric and just a message follows.
  DisplayAdapterPortScmrStats(port, 1);
  if (list->Status == kNotOnFabric) {
    pafxPrint(list->StatusMessage);
    return;
  }
  for (const ScmStatsEntry *e = list; e; e = e->pNext) {
    // Unlike the target printer, this one shows both roles and decides for each entry which
    // heading and which counters it gets.
    const bool initiator = e->LoopID == kScmInitiatorLoopId;
    pafxPrint(((initiator ? "Initiator: " : "Device: ") + Wwn(e->PortWWN)).c_str());
    pafxPrint(FormatText("Time: %s", e->TimeText).c_str());
    pafxPrint(kRule47);
    Counter32("Primitive Seq Protocol Error Count", e->PrimitiveSeqProtocolErrorCount);
    Counter32("Invalid CRC Count", e->InvalidCRCCount);
    Counter32("Invalid Transmission Word Count", e->InvalidTransmissionWordCount);
    Counter32("Link Failure Count", e->LinkFailureCount);
    Counter32("Loss Of Signal Count", e->LossOfSignalCount);
    Counter32("Loss Of Sync Count", e->LossOfSyncCount);
    // After six common counters the roles part: the initiator shows alarms and warnings, other
    // devices show link events, delivery failures and peer congestion. Alarms and warnings go
    // through the 64-bit form.
    if (initiator) {
      Counter("Congestion Alarm Count", e->CongestionAlarmCount);
      Counter("Congestion Warning Count", e->CongestionWarningCount);
    } else {
      Counter32("Link Unknown Event", e->LinkUnknownEvent);
      Counter32("Link Device Specific Event", e->LinkDeviceSpecificEvent);
      Counter32("Delivery Failure Unknown Count", e->DeliveryFailureUnknown);
      Counter32("Delivery Timeout Count", e->DeliveryTimeout);
      Counter32("Delivery Unable To Route Count", e->DeliveryUnableToRoute);
      Counter32("Delivery Failure Device Specific Count", e->DeliveryFailureDeviceSpecific);
      Counter32("Peer Congestion Clear Count", e->PeerCongestionClear);
      Counter32("Peer Congestion Lost Credit Count", e->PeerCongestionLostCredit);
      Counter32("Peer Congestion Credit Stall Count", e->PeerCongestionCreditStall);
      Counter32("Peer Congestion Oversubscription Count", e->PeerCongestionOversubscription);
      Counter32("Peer Congestion Device Specific Count", e->PeerCongestionDeviceSpecific);
    }
    pafxPrint(kRule47);
  }
}

}  // extern "C"
