#include "diag/HbaStatistics.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "core/AtomicFile.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/TextCopy.h"
#include "core/ZdCalls.h"
#include "diag/DiagLists.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

extern "C" {
int32_t gStatisticsStatus = -1;
int g_bStopGetStat = 0;
UserStatSetting UserHBAStatTable[kUserHBAStatRows] = {
    {"AutoPoll", "AP", "10"},   {"SetRate", "SR", "10"}, {"LogToFile", "LF", "N/A"},
    {"LowAlarm", "LO", "5"},    {"HiAlarm", "HI", "100"}, {"DeviceFilter", "DF", "0"},
};
}

namespace {

using hbacore::kNoDevice;
constexpr int kResetRefused = 54;
using hbacore::kMaintenanceMode;
constexpr int kNoMemory = 115;
constexpr int kBadValue = 52;
constexpr int kRowAutoPoll = 0, kRowSetRate = 1, kRowLogToFile = 2, kRowDeviceFilter = 5;

time_t (*gClock)() = nullptr;
time_t Now() { return gClock ? gClock() : time(nullptr); }

// The device the shared entry's sample was taken from.
const SDMDevice *gSampleDevice = nullptr;

uint32_t Word(const SDMDevice *d, size_t word) { return sdm::Get32(d->DeviceStatistics, 4 * word); }

HBAStatisticsEntry *SharedEntry() {
  if (!gGetStatDataStatNewEntry) {
    gGetStatDataStatNewEntry = static_cast<HBAStatisticsEntry *>(CoreZMalloc(sizeof(HBAStatisticsEntry)));
    gSampleDevice = nullptr;
  }
  return gGetStatDataStatNewEntry;
}

void ClearDeviceCounters(SDMDevice *d) {
  memset(d->DeviceStatistics, 0, sizeof d->DeviceStatistics);
  d->LastIOCount = 0;
  d->LastMBCount = 0;
  d->LastPollTime = 0;
}

void ClearSample(HBAStatisticsEntry *e) {
  e->PortErrors = e->DeviceErrors = e->Resets = e->InterruptCount = e->IOCount = e->IOPS = e->BPS = 0;
}

using hbacore::StatisticsShow;

}  // namespace

namespace hbacore {

std::string TwelveHourTime(time_t when) {
  struct tm local;
  if (!localtime_r(&when, &local)) return "";
  int hour = local.tm_hour;
  const char *half = hour >= 12 ? "PM" : "AM";
  if (hour > 12) hour -= 12;
  if (hour == 0) hour = 12;
  char text[16];
  snprintf(text, sizeof text, "%02d:%02d:%02d %s", hour, local.tm_min, local.tm_sec, half);
  return text;
}

bool SettingMatches(const UserStatSetting &row, const char *name) {
  return name && (strcasecmp(name, row.name) == 0 || strcasecmp(name, row.alias) == 0);
}

int SettingValue(const UserStatSetting *rows, int count, const char *name, char *buffer) {
  if (!name || !buffer) return -1;
  for (int i = 0; i < count; ++i) {
    if (!SettingMatches(rows[i], name)) continue;
    strcpy(buffer, rows[i].value);
    return atoi(buffer);
  }
  return -1;
}

void PrintSettings(const char *title, const UserStatSetting *rows, int count) {
  static const char kRule[] = "-----------------------------------";
  pafxPrint(kRule);
  pafxPrint(title);
  pafxPrint(kRule);
  for (int i = 0; i < count; ++i)
    pafxPrint((std::string(rows[i].name) + " (" + rows[i].alias + "): " + rows[i].value).c_str());
}

void StatisticsShow(bool error, const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(error ? 1 : 0, error ? text.c_str() : nullptr, 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

int StatisticsPortRefusal(SDMDevice *device) {
  if (!device) {
    StatisticsShow(true, "Adapter not found!");
    return kNoDevice;
  }
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    StatisticsShow(true, MaintenanceModeText(device));
    return kMaintenanceMode;
  }
  return 0;
}

std::string InstanceModelText(const char *format, const SDMDevice *device) {
  char text[192];
  snprintf(text, sizeof text, format, device->Instance, sdm::Model(device));
  return text;
}

std::string MaintenanceModeText(const SDMDevice *device) {
  char text[192];
  snprintf(text, sizeof text, "Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
           static_cast<int>(device->Instance), sdm::Model(device));
  return text;
}

FILE *OpenCsvForAppend(const char *path) {
  FILE *f = hbacore::OpenOutputNoFollow(path, "a");
  if (!f) pafxPrint((std::string("Unable to open log file (") + path + ")!").c_str());
  return f;
}

time_t StatisticsNow() { return Now(); }

namespace testhooks {
void SetStatisticsClock(time_t (*clock)()) { gClock = clock; }
}  // namespace testhooks

}  // namespace hbacore

extern "C" {

HBAStatisticsEntry *GetHBAStatistics(SDMDevice *device) {
  HBAStatisticsEntry *e = SharedEntry();
  if (!e) {
    PADMLogMessage(CORE_MSG_ERROR, "GetHBAStatistics: Unable to allocate memory for return result!");
    gStatisticsStatus = kNoMemory;
    return nullptr;
  }
  if (!device) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetStatData: Unable to locate specified adapter");
    gStatisticsStatus = kNoDevice;
    e->Status = kNoDevice;
    return e;
  }
  time_t now = Now();
  if (gSampleDevice == device && device->LastPollTime == static_cast<uint32_t>(now)) return e;
  e->Status = -1;
  std::string stamp = CoreGetTimestamp(1);
  HbaDeviceStatistics fresh;
  memset(&fresh, 0, sizeof fresh);
  uint32_t rc = ZdCall(SDGetStatistics, device->DeviceHandle, 0u, &fresh);
  gSampleDevice = device;
  hbacore::CopyText(e->TimeStamp, sizeof e->TimeStamp, stamp);
  if (rc != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetHBAStatistics: SDGetStatistics() return 0x%x(%s)", rc, ZdErrorText(rc));
    ClearSample(e);
    e->Status = kHbaStatReadFailed;
    gStatisticsStatus = kHbaStatReadFailed;
    return e;
  }
  memcpy(device->DeviceStatistics, &fresh, sizeof fresh);
  now = Now();
  uint32_t elapsed = static_cast<uint32_t>(now) - device->LastPollTime;
  e->IOPS = 0;
  e->BPS = 0;
  if (elapsed > 0) {
    uint32_t ios = Word(device, 2) - device->LastIOCount;
    uint32_t mbs = Word(device, 3) - device->LastMBCount;
    e->IOPS = static_cast<int64_t>(ios) / static_cast<int64_t>(elapsed);
    e->BPS = static_cast<int64_t>(static_cast<uint64_t>(mbs) * 1048576u / elapsed);
    PADMLogMessage(CORE_MSG_DEBUG, "GetHBAStatistics: MegaByteCount=%u, Last MegabyteCount=%u", Word(device, 3),
                   device->LastMBCount);
    device->LastIOCount = Word(device, 2);
    device->LastMBCount = Word(device, 3);
    device->LastPollTime = static_cast<uint32_t>(now);
    PADMLogMessage(CORE_MSG_DEBUG, "GetHBAStatistics: current time=%d, Last poll time=%u", static_cast<int>(now),
                   device->LastPollTime);
    PADMLogMessage(CORE_MSG_DEBUG, "GetHBAStatistics: MBPS=%u", static_cast<uint32_t>(e->BPS / 1048576));
  }
  e->PortErrors = Word(device, 0);
  e->DeviceErrors = Word(device, 1);
  e->IOCount = Word(device, 2);
  e->Resets = Word(device, 4);
  e->InterruptCount = Word(device, 5);
  e->Status = 0;
  gStatisticsStatus = 0;
  return e;
}

int ResetHBAStatistics(SDMDevice *device) {
  if (!device) return gStatisticsStatus = kNoDevice;
  ClearDeviceCounters(device);
  uint32_t rc = ZdCall(SDResetStatistics, device->DeviceHandle, 0u);
  int result = 0;
  if (rc != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "ResetHBAStatistics: SDResetStatistics() return 0x%x(%s)", rc, ZdErrorText(rc));
    result = kResetRefused;
  }
  return gStatisticsStatus = result;
}

HBAStatisticsEntry *ResetHBAStatisticsCounter(SDMDevice *device) {
  HBAStatisticsEntry *e = SharedEntry();
  if (!e) {
    PADMLogMessage(CORE_MSG_ERROR, "ResetHBAStatisticsCounter: Unable to allocate memory for return result!");
    return nullptr;
  }
  if (!device) {
    e->Status = kNoDevice;
    return e;
  }
  e->Status = 0;
  hbacore::CopyText(e->TimeStamp, sizeof e->TimeStamp, hbacore::TwelveHourTime(Now()));
  ClearDeviceCounters(device);
  ClearSample(e);
  gSampleDevice = device;
  return e;
}

int StartResetHBAStatistics(SDMDevice *device) {
  if (int refused = hbacore::StatisticsPortRefusal(device)) return refused;
  int result = ResetHBAStatistics(device);
  if (result == 0)
    StatisticsShow(false, hbacore::InstanceModelText("Reset statistics complete on HBA %u (%s)", device));
  else
    StatisticsShow(true, hbacore::InstanceModelText("Unable to reset statistics of HBA %u (%s)", device));
  return result;
}

int ValidateHBAStatisticsParamName(const char *name) {
  if (!name) return -1;
  for (int row : {kRowAutoPoll, kRowSetRate, kRowLogToFile, kRowDeviceFilter})
    if (hbacore::SettingMatches(UserHBAStatTable[row], name)) return row;
  return -1;
}

int ValidateHBAStatisticsParamValue(int row, uint32_t value, char *message, size_t size) {
  const char *reason = nullptr;
  switch (row) {
    case kRowAutoPoll:
      if (value <= 256) return 0;
      reason = "Polling iteration value must be from 0 to 256. (0 = non-stop polling)!";
      break;
    case kRowSetRate:
      if (value == 1 || (value >= 5 && value <= 300)) return 0;
      reason = "Polling time interval must be 1 or between 5 and 300 seconds!";
      break;
    case kRowLogToFile:
      return 0;
    case kRowDeviceFilter:
      if (value <= 1) return 0;
      reason = "Device filter option must be 0 or 1!";
      break;
    default:
      return kBadValue;
  }
  if (message && size) snprintf(message, size, "%s", reason);
  return kBadValue;
}

void AddUserDataForHBAStatistics(const char *name, const char *value, int rows) {
  if (!name || !value) return;
  for (int i = 0; i < rows && i < kUserHBAStatRows; ++i)
    if (hbacore::SettingMatches(UserHBAStatTable[i], name))
      hbacore::CopyText(UserHBAStatTable[i].value, sizeof UserHBAStatTable[i].value, value);
}

int GetStatisticsUserConfig(const char *name, char *buffer) {
  return hbacore::SettingValue(UserHBAStatTable, 5, name, buffer);
}

void PrintUserDataForHBAStatistics(void) { hbacore::PrintSettings("Statistics Settings", UserHBAStatTable, 3); }

void ResetDefaultUserStatSettings(void) {
  static const char *const kDefaults[kUserHBAStatRows] = {"10", "10", "N/A", "10", "120", "0"};
  for (int i = 0; i < kUserHBAStatRows; ++i)
    AddUserDataForHBAStatistics(UserHBAStatTable[i].name, kDefaults[i], kUserHBAStatRows);
}

void PrintHBAStatisticsHeader(void) {
  static const char kRule[] = "-----------------------------------------";
  pafxPrint("Monitoring");
  pafxPrint(kRule);
  pafxPrint("General keyboard shortcuts:\n      R     - Clear all counters next iteration in this session \n"
            "      ENTER - Stop");
  pafxPrint(kRule);
  pafxPrint("HBA Port Errors Device Errors Reset I/O Count  IOPS  BPS        Time");
  pafxPrint("--- ----------- ------------- ----- ---------- ----- ---------- -----------");
}

void PrintHBAStatisticsResult(SDMDevice *device, const HBAStatisticsEntry *entry) {
  if (!device) return;
  PrintHBAHeader(device);
  PrintHBAStatisticsHeader();
  if (!entry) return;
  char line[256];
  snprintf(line, sizeof line, "%3d %11ld %13ld %5ld %10ld %5ld %10ld %11s\n", static_cast<int>(device->Instance),
           static_cast<long>(entry->PortErrors), static_cast<long>(entry->DeviceErrors),
           static_cast<long>(entry->Resets), static_cast<long>(entry->IOCount), static_cast<long>(entry->IOPS),
           static_cast<long>(entry->BPS), entry->TimeStamp);
  pafxDiagnosticsPrint(line);
}

void SaveHBAStatisticsToLogFile(const HBAStatisticsEntry *entry, FILE *file) {
  if (!entry || !file) return;
  fprintf(file, "%s,%ld,%ld,%ld,%ld,%ld,%ld\n", entry->TimeStamp, static_cast<long>(entry->PortErrors),
          static_cast<long>(entry->DeviceErrors), static_cast<long>(entry->Resets), static_cast<long>(entry->IOCount),
          static_cast<long>(entry->IOPS), static_cast<long>(entry->BPS));
}

void ExportHBAStatisticsToCsvFile(const HBAStatisticsEntry *entry, const char *path) {
  if (!entry || !path) return;
  FILE *f = hbacore::OpenCsvForAppend(path);
  if (!f) return;
  SaveHBAStatisticsToLogFile(entry, f);
  fclose(f);
}

}  // extern "C"
