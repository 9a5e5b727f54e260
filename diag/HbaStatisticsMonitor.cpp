// The stand-alone engine's statistics monitor: polls a port's counters,
// shows each sample, appends it to a CSV file and answers the keys typed
// between polls.
#include <cstring>
#include <ctime>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/LibraryStatus.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "diag/DiagLists.h"
#include "diag/HbaStatistics.h"
#include "diag/MonitorSupport.h"
#include "diag/XmlStatistics.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

using hbacore::kNoDevice;
using hbacore::kMaintenanceMode;

void ShowSample(SDMDevice *device, const HBAStatisticsEntry *entry, const std::string &file) {
  if (!file.empty()) ExportHBAStatisticsToCsvFile(entry, file.c_str());
  if (bXmlOutPut)
    XML_EmitHBAStatisticsResult(device, entry, 0, 0);
  else
    PrintHBAStatisticsResult(device, entry);
}

}  // namespace

extern "C" {

int StartQueryHBAStatistics(SDMDevice *device) {
  if (!device) {
    hbacore::MonitorShow(true, "Adapter not found!");
    hbacore::RestoreMonitorTerminal();
    g_bStopGetStat = 0;
    FreeHBAStatisticList();
    return kNoDevice;
  }
  if (hbacore::MonitorRefusesPort(device)) return kMaintenanceMode;
  time_t start = time(nullptr);
  if (bXmlOutPut) {
    if (!bAllInformation) XML_EmitMainHeader();
    XML_EmitHBAHeaderFooter(device, bAllInformation ? 0 : 1, 0);
  }
  int abortKey = GetAsciiAbortConfigKey(nullptr);
  PADMLogMessage(CORE_MSG_DEBUG, "StartQueryHBAStatistics: Ascii Abort Key=%d", abortKey);
  const std::string stamp = CoreGetTimestamp(3);
  char value[260] = {0};
  GetStatisticsUserConfig("LogToFile", value);
  std::string file;
  std::string base = hbacore::MonitorLogBase(value);
  if (!base.empty()) {
    file = hbacore::MonitorCsvName(base, device, stamp.c_str());
    AddUserDataForHBAStatistics("LogToFile", file.c_str(), kUserHBAStatRows);
    hbacore::StartCsvFile(file, device, "Time,HBA Port Errors,Device Errors,Reset,I/O Count,IOPS,BPS\n");
  }
  int polls = 0;
  int interval = 0;
  hbacore::MonitorPollSettings(&polls, &interval);
  const bool continuous = polls == 0;
  int done = 0;
  for (;;) {
    HBAStatisticsEntry *entry = GetHBAStatistics(device);
    ++done;
    ShowSample(device, entry, file);
    bool pollAtOnce = false;
    int key = hbacore::MonitorKey();
    if (key >= 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "StartQueryHBAStatistics: Key press=0x%x (%d)", key, key);
      hbacore::FlushMonitorInput();
      // The end of the input ends the run as the abort key does.
      if (key == abortKey || key == 0) {
        g_bStopGetStat = 1;
        break;
      }
      if (key == 'r' || key == 'R' || key == 'X') {
        ResetHBAStatistics(device);
        entry = ResetHBAStatisticsCounter(device);
        if (!continuous && done >= polls) break;
        ++done;
        ShowSample(device, entry, file);
      } else {
        pollAtOnce = true;
      }
    }
    if (g_bStopGetStat || (!continuous && done >= polls)) break;
    // Samples are taken an interval apart (a sample in the same second
    // would be the previous one again).
    if (!pollAtOnce) OSSSleep(static_cast<uint32_t>(interval));
  }
  hbacore::MonitorXmlEnd(false);
  pafxPrint("");
  PADMLogMessage(CORE_MSG_DEBUG, "StartQueryHBAStatistics: Finished %d iterations in %.0f second(s)...", done,
                 difftime(time(nullptr), start));
  hbacore::RestoreMonitorTerminal();
  g_bStopGetStat = 0;
  FreeHBAStatisticList();
  return 0;
}

int CreateThreadForHBAStatistics(SDMDevice *device) {
  hbacore::RunMonitorThread(StartQueryHBAStatistics, device, "CreateThreadForHBAStatistics");
  return gStatisticsStatus;
}

}  // extern "C"
