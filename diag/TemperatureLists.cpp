/*
 * Reads board temperatures through the adapter library, has them judged against the two thresholds
 * in UserHBAStatTable, and displays or exports the results. ReadAdapterTemperature adds one
 * reading per call to the shared list gBoardTemperatureList, while ReadTemperatureAllAdapters
 * builds a separate list that its caller owns. Both fill an entry in the same order: presets,
 * identity, reading, time stamp. The display, export and free functions walk whichever list they
 * are given.
 */
#include "diag/TemperatureLists.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/TextCopy.h"
#include "core/ZdCalls.h"
#include "diag/DiagLists.h"
#include "diag/HbaStatistics.h"
#include "output/EngineServices.h"

BoardTemperatureEntry *gBoardTemperatureList = nullptr;
int32_t gTemperatureStatus = -1;

namespace {

constexpr uint32_t kBoardTempSize = 64;
// Row numbers in UserHBAStatTable, used both to fetch the thresholds and to validate them, so they
// must follow that table's order.
constexpr int kRowLowAlarm = 3;
constexpr int kRowHiAlarm = 4;

// The wider chip test of the list readers and the on-chip read.
bool ListChipWithRead(const SDMDevice *device) {
  return CoreDeviceFamilyHas(device, kTraitTemperatureList) ||
         (CoreDeviceFamilyHas(device, kTraitTemperatureOnRuvok) && isRuvokHBA(device));
}

// The setting is parsed from its text at each reading, so a changed threshold counts from the next
// reading on.
int Threshold(int row, const char *reader) {
  const int value = atoi(UserHBAStatTable[row].value);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: %s=%d", reader, UserHBAStatTable[row].name, value);
  return value;
}

// One reading with the thresholds: the temperature words, status and code.
void Read(SDMDevice *device, const char *reader, int16_t *degrees, int16_t *fraction, uint16_t *status,
          uint16_t *code) {
  const int low = Threshold(kRowLowAlarm, reader);
  const int high = Threshold(kRowHiAlarm, reader);
  uint8_t buffer[kBoardTempSize] = {0};
  const uint32_t rc = ZdCall(SDGetBoardTemp, device->DeviceHandle, 0u, buffer, kBoardTempSize);
  // A good answer holds the degrees in its first two bytes and the fraction in the next two,
  // copied in host byte order. After a failure both outputs stay as the caller set them, and the
  // error code is passed on to be judged.
  if (rc == 0) {
    memcpy(degrees, buffer, 2);
    memcpy(fraction, buffer + 2, 2);
  } else {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: SDGetBoardTemp() return 0x%x (%s)", reader, rc, ZdErrorText(rc));
  }
  hbacore::JudgeTemperatureAnswer(rc, *degrees, low, high, status, code);
}

// A new entry with the presets and both thresholds.
BoardTemperatureEntry *NewEntry() {
  // pNext is not set here: Append and the list walks depend on CoreZMalloc handing back zeroed
  // memory.
  auto *e = static_cast<BoardTemperatureEntry *>(CoreZMalloc(sizeof(BoardTemperatureEntry)));
  if (!e) return nullptr;
  e->ResultCode = kTempResultNotRead;
  e->TemperatureStatus = kTempStatusUnreadable;
  e->LowAlarm = static_cast<int16_t>(atoi(UserHBAStatTable[kRowLowAlarm].value));
  e->HiAlarm = static_cast<int16_t>(atoi(UserHBAStatTable[kRowHiAlarm].value));
  return e;
}

// The port's model, adapter serial number and port name.
void Identify(BoardTemperatureEntry *e, SDMDevice *device) {
  // strnlen stops at 32, so a model text that fills its field without a terminator is still copied
  // within bounds.
  hbacore::CopyText(e->Model, sizeof e->Model, std::string(sdm::Model(device), strnlen(sdm::Model(device), 32)));
  char serial[64] = {0};
  GetAdapterSerialNo(device, serial);
  hbacore::CopyText(e->SerialNumber, sizeof e->SerialNumber, serial);
  memcpy(e->PortWWN, sdm::Wwpn(device), 8);
}

// Reads the entry's port when its chip has the read; the port's poll time
// becomes now.
void FillEntry(BoardTemperatureEntry *e, SDMDevice *device, const char *reader) {
  // On a chip without the read the entry keeps its not-read presets, but LastPollTime moves on all
  // the same.
  if (ListChipWithRead(device)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Reading temperature of adapter %d %s", reader, device->Instance, e->Model);
    Read(device, reader, &e->Temperature, &e->TemperatureFraction, &e->TemperatureStatus, &e->ResultCode);
  }
  const time_t now = time(nullptr);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Current Time: %d", reader, static_cast<int>(now));
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Previous Time: %d", reader, static_cast<int>(device->LastPollTime));
  device->LastPollTime = static_cast<uint32_t>(now);
}

void Append(BoardTemperatureEntry **head, BoardTemperatureEntry *e) {
  // The walk steps over the link fields themselves, so an empty list, where *head is null, needs
  // no case of its own.
  BoardTemperatureEntry **tail = head;
  while (*tail) tail = &(*tail)->pNext;
  *tail = e;
}

}  // namespace

namespace hbacore {

const char *TemperatureStatusText(uint16_t status) {
  switch (status) {
    case kTempStatusGood: return "Good";
    case kTempStatusBelowMin: return "Error (Below Min Threshold Value)";
    case kTempStatusAboveMax: return "Error (Exceeded Max Threshold Value)";
    case kTempStatusMailboxUnsupported: return "Error (Fw mailbox unsupported)";
    case kTempStatusMailboxFailed: return "Error (Fw mailbox failed)";
    case kTempStatusBufferTooSmall: return "Error (Buffer too small)";
    case kTempStatusUnreadable: return "Error (Unable to read temperature)";
    default: return "Error (Unknown)";
  }
}

}  // namespace hbacore

extern "C" {

// Fills the caller's record and returns that same pointer in every case. On a chip without the
// read only the time stamp is written, so the other fields and gStatisticsStatus keep their old
// values. LastPollTime is logged but not advanced, unlike in FillEntry.
BoardTemperatureInfo *GetAdapterOnChipThermalTemperature(SDMDevice *device, BoardTemperatureInfo *record) {
  if (!device || !record) return record;
  if (ListChipWithRead(device)) {
    record->ResultCode = kTempResultNotRead;
    record->TemperatureStatus = kTempStatusUnreadable;
    memcpy(record->PortWWN, sdm::Wwpn(device), 8);
    Read(device, "GetAdapterOnChipThermalTemperature", &record->Temperature, &record->TemperatureFraction,
         &record->TemperatureStatus, &record->ResultCode);
    gStatisticsStatus = record->ResultCode;
  }
  const time_t now = time(nullptr);
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterOnChipThermalTemperature: Current time=%d", static_cast<int>(now));
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterOnChipThermalTemperature: Last poll time=%u", device->LastPollTime);
  hbacore::CopyText(record->TimeStamp, sizeof record->TimeStamp, hbacore::TwelveHourTime(now));
  return record;
}

// The heading is written even for a null record, and the return value adds up the characters of
// both lines. A file passed in stays open for its owner. The words 45 and 5 print as 45.5.
int SaveAdapterOnChipThermalTemperatureToFile(const BoardTemperatureInfo *record, FILE *file) {
  if (!file) file = stdout;
  int n = fprintf(file, "WWPN,Temperature,Time\n");
  if (record) {
    const uint8_t *w = record->PortWWN;
    n += fprintf(file, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x,%d.%d,%.*s\n", w[0], w[1], w[2], w[3], w[4], w[5],
                 w[6], w[7], record->Temperature, record->TemperatureFraction,
                 static_cast<int>(sizeof record->TimeStamp), record->TimeStamp);
  }
  return n;
}

// Returns the head of the shared list, so the caller sees earlier readings too and does not own
// the new entry alone. gTemperatureStatus becomes 0 even when the allocation or the reading fails;
// the entry's ResultCode tells how the reading went.
BoardTemperatureEntry *ReadAdapterTemperature(SDMDevice *device) {
  if (!device) return nullptr;
  BoardTemperatureEntry *e = NewEntry();
  if (e) {
    Identify(e, device);
    FillEntry(e, device, "ReadAdapterTemperature");
    hbacore::CopyText(e->TimeStamp, sizeof e->TimeStamp, CoreGetTimestamp(1));
    if (g_bStopGetStat)
      CoreFree(e);
    else
      Append(&gBoardTemperatureList, e);
  }
  gTemperatureStatus = 0;
  PADMLogMessage(CORE_MSG_DEBUG, "ReadAdapterTemperature: Return...");
  return gBoardTemperatureList;
}

BoardTemperatureEntry *ReadTemperatureAllAdapters(void) {
  // Allocated before the walk and filled from the first device, so with no device the result is
  // still one entry, holding just presets and thresholds.
  BoardTemperatureEntry *head = NewEntry();
  if (!head) return nullptr;
  bool first = true;
  char previous[64] = {0};
  SDMDeviceList *devices = GetMyDeviceList();
  for (SDMDevice *d = devices ? devices->head : nullptr; d; d = d->next) {
    char serial[64] = {0};
    GetAdapterSerialNo(d, serial);
    // Only the serial number just before is compared, so the ports of an adapter must be
    // neighbours in the list: A, A, B gives two entries, while A, B, A gives three.
    if (!first && strcmp(serial, previous) == 0) continue;  // each adapter once, by its first port
    memcpy(previous, serial, sizeof previous);
    BoardTemperatureEntry *e = first ? head : NewEntry();
    // previous already holds this serial number, so after a failed allocation the adapter's
    // following ports are skipped as well.
    if (!e) continue;  // passed over
    Identify(e, d);
    FillEntry(e, d, "ReadTemperatureAllAdapters");
    hbacore::CopyText(e->TimeStamp, sizeof e->TimeStamp, hbacore::TwelveHourTime(time(nullptr)));
    // The first entry is the head already and stays even when a stop is requested; later ones are
    // dropped in that case.
    if (!first) {
      if (g_bStopGetStat)
        CoreFree(e);
      else
        Append(&head, e);
    }
    first = false;
  }
  gTemperatureStatus = 0;
  PADMLogMessage(CORE_MSG_DEBUG, "ReadTemperatureAllAdapters: Return...");
  return head;
}

void FreeBoardTemperatureList(BoardTemperatureEntry *list) {
  while (list) {
    BoardTemperatureEntry *next = list->pNext;
    PADMLogMessage(CORE_MSG_DEBUG, "FreeBoardTemperatureList: Freeing %.32s\n", list->SerialNumber);
    CoreFree(list);
    list = next;
  }
  // Without this the shared head would still point at freed entries, and the next
  // ReadAdapterTemperature would walk them.
  gBoardTemperatureList = nullptr;
}

void DisplayMonitoringHBATemperatureResults(const BoardTemperatureEntry *list) {
  if (!list) return;
  static const char kRule[] = "-----------------------------------------";
  pafxPrint("HBA Board Thermal Temperature");
  pafxPrint(kRule);
  pafxPrint("General keyboard shortcuts:\n      <Enter>    - Cancel the current task");
  pafxPrint(kRule);
  pafxPrint("Time        HBA Model Serial Number Temp(C) Threshold(C) Status");
  pafxPrint("----------- --------- ------------- ------- ------------ -------------------");
  for (const BoardTemperatureEntry *e = list; e; e = e->pNext) {
    char line[160];
    // The precisions stop reading after 16 or 32 characters even if a field has no terminator. The
    // widths only pad, so a longer text pushes the columns after it to the right.
    snprintf(line, sizeof line, "%11.16s %9.32s %13.32s %7d %12d %19s", e->TimeStamp, e->Model, e->SerialNumber,
             e->Temperature, e->HiAlarm, hbacore::TemperatureStatusText(e->TemperatureStatus));
    pafxPrint(line);
  }
}

void ExportAllHbaTemperatureToCsvFile(const BoardTemperatureEntry *list, const char *path) {
  if (!list || !path) return;
  FILE *f = hbacore::OpenCsvForAppend(path);
  if (!f) return;
  // Rows are added behind what the file already holds; they carry whole degrees and the upper
  // threshold, without the fraction or the lower one.
  for (const BoardTemperatureEntry *e = list; e; e = e->pNext)
    fprintf(f, "%.16s,%.32s,%.32s,%d,%d,%s\n", e->TimeStamp, e->Model, e->SerialNumber, e->Temperature, e->HiAlarm,
            hbacore::TemperatureStatusText(e->TemperatureStatus));
  fclose(f);
}

int ValidateGetTemperatureParamName(const char *name) {
  if (!name) return -1;
  for (int row = 0; row <= kRowHiAlarm; ++row)
    if (hbacore::SettingMatches(UserHBAStatTable[row], name)) return row;
  return -1;
}

// index is a row number from ValidateGetTemperatureParamName. value is unsigned, so a negative
// number converted by the caller becomes huge and fails the upper bounds. For row 3, 5 is accepted
// and 6 refused; an index outside 0 to 4 returns the error code without writing a message.
int ValidateGetTemperatureParamValue(int index, uint32_t value, char *message, size_t size) {
  const char *reason = nullptr;
  switch (index) {
    case 0:
      if (value <= 256) return 0;
      reason = "Polling iteration value must be from 0 to 256. (0 = non-stop polling)!";
      break;
    case 1:
      if (value >= 5 && value <= 300) return 0;
      reason = "Polling time interval must be 0 or between 5 and 300 seconds!";
      break;
    case 2:
      return 0;
    case kRowLowAlarm:
      if (value <= 5) return 0;
      reason = "Minimum Threshold must be in the range 0-5!";
      break;
    case kRowHiAlarm:
      if (value >= 1 && value <= 100) return 0;
      reason = "Maximum Threshold must be in the range 1-100!";
      break;
    default:
      return kTempResultBadSetting;
  }
  if (message && size) snprintf(message, size, "%s", reason);
  return kTempResultBadSetting;
}

void PrintUserDataForThermalTempSettings(void) {
  // The count of 5 covers rows 0 to 4, the same rows the name check searches.
  hbacore::PrintSettings("Monitor HBA Temperature", UserHBAStatTable, kRowHiAlarm + 1);
}

}  // extern "C"
