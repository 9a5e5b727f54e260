// The stand-alone engine's congestion statistics monitors of one port: the
// first-generation list, the port's own (initiator) entry and the target
// entries of the current list, each shown per pass and appended to a CSV
// file, with their text displays and CSV row writers.
#pragma once

#include <string>

#include "core/SdmDevice.h"
#include "diag/ScmStatistics.h"

extern "C" {

// The monitoring loops: AutoPoll passes (0 until the abort key; at most
// 256) SetRate seconds apart. 0 when the loop ran; 8 no port; 7 the adapter
// lacks the feature; 66 maintenance mode; 120 the driver lacks it; 267 the
// feature is disabled; 268 (targets) link down or no targets; 4 the
// first-generation log file could not be closed.
int SANCongMgmtStatistics(SDMDevice *port);
int SANCongMgmtV2Statistics(SDMDevice *port);
int SANCongMgmtV2TargetStatistics(SDMDevice *port);

void PrintSANCongestionStats(SDMDevice *port, ScmStatsEntry *list);
void PrintSANCongestionV2TargetStats(SDMDevice *port, ScmrStatsEntry *list, int driverFlag);
// Append one row per initiator (target) entry to the CSV file at path.
void ExportSANCongestionV2StatsToCSVFile(const char *path, ScmrStatsEntry *list, int driverFlag);
void ExportSANCongestionV2TargetStatsToCSVFile(const char *path, ScmrStatsEntry *list, int driverFlag);
void PrintCurSettingsForMotitorCongestion(void);

}  // extern "C"

namespace hbacore {

enum class ScmMonitorKind { FirstGeneration, Initiator, Targets };

// The export file of a monitor for a LogToFile value (empty for "N/A"):
// a name ending in "csv" is used as it is (the target monitor puts
// "hscm_initiator_" before its file name); a bare name lands in the data
// directory.
std::string ScmExportPath(ScmMonitorKind kind, const char *value);
// The column line of the initiator or target CSV file.
std::string ScmCsvHeader(bool targets);

}  // namespace hbacore
