/*
 * Polls one port's firmware private statistics and prints a line of lost credits after a
 * successful read. The loop runs on a worker thread that the last function starts, and its outcome
 * comes back through the shared gBBCreditStatus, not through the loop's return value. The abort
 * key, the end of the input, the poll count or the shared stop flag ends the loop. The statistics
 * record is allocated once and reused for the whole run.
 */
#include "diag/BBCreditMonitor.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/AtomicFile.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/FwPrivateStats.h"
#include "core/LibraryStatus.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "diag/AdapterHostInfo.h"
#include "diag/DiagLists.h"
#include "diag/HbaStatistics.h"
#include "diag/MonitorSupport.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"

int32_t gBBCreditStatus = -1;

namespace {

using hbacore::kNoDevice;
using hbacore::kMaintenanceMode;
constexpr int kNotSupported = 136;
constexpr int kNoMemory = 115;
constexpr int kNotClosed = 4;

// What every end of a run leaves behind.
void EndRun() {
  hbacore::RestoreMonitorTerminal();
  // The flag is shared with the other monitors: left set, it would end the next counted run after
  // its first read.
  g_bStopGetStat = 0;
  FreeHBAStatisticList();
}

}  // namespace

namespace hbacore {

std::string BBCreditLogName(const char *value) {
  const std::string base = MonitorLogBase(value);
  // An empty name means no logging, and the monitor then opens no file.
  if (base.empty()) return "";
  std::string word(value);
  word = word.substr(0, word.find_first_of(" \t\r\n")).substr(0, 259);
  // With base "run", the word "run.CSV" is kept as typed, while "run.txt" becomes "run.csv". The
  // size test comes first so that the tail compared starts inside the word.
  if (word.size() > base.size() && strcasecmp(word.c_str() + base.size(), ".csv") == 0) return word;
  return base + ".csv";
}

}  // namespace hbacore

extern "C" {

void PrintUserDataForBBCredit(void) { hbacore::PrintSettings("HBA BBC Recovery", UserHBAStatTable, 2); }

void PrintHBABBCRHeader(void) {
  const std::string rule(41, '-');
  pafxPrint("HBA BBC Recovery");
  pafxPrint(rule.c_str());
  pafxPrint("General keyboard shortcuts:\n        ENTER - Cancel the current task");
  pafxPrint(rule.c_str());
  pafxPrint("HBA Port Transmitted  Received     Time");
  pafxPrint("No  No   Credit Lost  Credit Lost");
  pafxPrint("--- ---- ------------ ------------ -----------");
}

void PrintHBABBCreditStats(SDMDevice *device, uint32_t portIndex, const uint8_t *record) {
  if (!device) return;
  // The time shown is the device's last poll time, not the moment of printing.
  const std::string when = hbacore::TwelveHourTime(static_cast<time_t>(device->LastPollTime));
  PrintHBAHeader(device);
  PrintHBABBCRHeader();
  if (!record) return;
  char line[128];
  snprintf(line, sizeof line, "%3d %4d %12d %12d %11s\n", static_cast<int>(device->Instance),
           static_cast<int>(portIndex), static_cast<int>(sdm::Get32(record, kFwPrivStatXmitCrLostAt)),
           static_cast<int>(sdm::Get32(record, kFwPrivStatRcvdBufCrLostAt)), when.c_str());
  pafxDiagnosticsPrint(line);
}

int StartAdapterGetBBCRStats(SDMDevice *device) {
  if (!device) {
    hbacore::MonitorShow(true, "Adapter not found!");
    pafxPrint("");
    EndRun();
    return kNoDevice;
  }
  if (hbacore::MonitorRefusesPort(device)) return kMaintenanceMode;
  // A family may have the feature only from chip revision 1 on; such a board at revision 0 is
  // refused like one without the feature.
  if (!CoreDeviceFamilyHas(device, kTraitBbcr) ||
      (CoreDeviceFamilyHas(device, kTraitBbcrFromRevision1) && sdm::ChipRevision(device) == 0)) {
    hbacore::MonitorShow(true, "This feature is not supported with selected HBA!");
    hbacore::RestoreMonitorTerminal();
    return kNotSupported;
  }
  // The run's XML is one document: opened here, closed at the end of the run.
  if (bXmlOutPut) {
    if (!bAllInformation) XML_EmitMainHeader();
    XML_EmitHBAHeaderFooter(device, bAllInformation ? 0 : 1, 0);
  }
  const uint32_t portIndex = GetPortIndex(device);
  const int abortKey = GetAsciiAbortConfigKey(nullptr);
  PADMLogMessage(CORE_MSG_DEBUG, "StartAdapterGetBBCRStats: Ascii Abort Key=%d", abortKey);
  uint8_t *record = static_cast<uint8_t *>(CoreZMalloc(kFwPrivStatsSize));
  if (!record) {
    PADMLogMessage(CORE_MSG_DEBUG, "StartAdapterGetBBCRStats: Unable to allocate memory!");
    hbacore::RestoreMonitorTerminal();
    gBBCreditStatus = kNoMemory;
    return kNoMemory;
  }
  char value[260] = {0};
  GetStatisticsUserConfig("LogToFile", value);
  const std::string path = hbacore::BBCreditLogName(value);
  FILE *file = nullptr;
  if (!path.empty()) {
    file = hbacore::OpenOutputNoFollow(path.c_str(), "w");
    // A log file that cannot be opened does not stop the run: polling goes on with a null file,
    // and the close at the end is skipped.
    if (!file) {
      pafxPrint(("Unable to open log file (" + path + ")!").c_str());
      gBBCreditStatus = 1;
    } else {
      DisplayAdapterHostInfo(device, file);
    }
  }
  const time_t start = time(nullptr);
  int polls = 0;
  int interval = 0;
  hbacore::MonitorPollSettings(&polls, &interval);
  const bool continuous = polls == 0;
  int result = 0;
  int done = 0;
  for (;;) {
    // Overwritten on each pass, so the function returns the last read's result even when earlier
    // reads went differently.
    result = static_cast<int>(GetAdapterFwPrivateStatsData(device, record, kFwPrivStatsSize));
    ++done;
    if (result == 0) {
      gBBCreditStatus = 0;
      if (!bXmlOutPut) PrintHBABBCreditStats(device, portIndex, record);
    }
    const int key = hbacore::MonitorKey();
    if (key >= 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "StartAdapterGetBBCRStats: Key press=0x%x (%d)", key, key);
      hbacore::FlushMonitorInput();
    }
    // The end of the input ends the run as the abort key does.
    const bool abort = key == abortKey || key == 0;
    // Without a poll count, a key other than the abort key ends the run only if the stop flag is
    // set as well. A counted run looks at the flag on every pass, key or no key.
    if (continuous) {
      if (abort) {
        g_bStopGetStat = 1;
        break;
      }
      if (key >= 0 && g_bStopGetStat) break;
    } else if (abort || g_bStopGetStat || done >= polls) {
      break;
    }
    // A key press skips the pause, and a counted run does not pause after its first read. With 3
    // polls the order is read, read, sleep, read.
    if (key < 0 && (continuous || done > 1)) OSSSleep(static_cast<uint32_t>(interval));
  }
  hbacore::MonitorXmlEnd(result != 0);
  PADMLogMessage(CORE_MSG_DEBUG, "StartAdapterGetBBCRStats: Finished %d iterations in %.0f second(s)...", done,
                 difftime(time(nullptr), start));
  CoreFree(record);
  pafxPrint("");
  // Closing flushes what is still buffered, so a failure here can mean lost text; it replaces the
  // read's result with 4.
  if (file && fclose(file) != 0) {
    pafxPrint(("The log file (" + path + ") was not successfully closed!").c_str());
    result = kNotClosed;
  }
  EndRun();
  return result;
}

int CreateGetBBCreditStatsThread(SDMDevice *device) {
  hbacore::RunMonitorThread(StartAdapterGetBBCRStats, device, "CreateGetBBCreditStatsThread");
  return gBBCreditStatus;
}

}  // extern "C"
