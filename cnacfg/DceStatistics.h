// DCE counters of a converged port: the descriptor tables of the counter
// block, the sortable name/value table built from a block, its text and XML
// displays (absolute, rate or baseline values), the monitor's settings and
// the keyboard-driven monitor itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "core/SdmDevice.h"

extern "C" {

// One code of a field shown as words: a value, or a bit mask whose low 8
// bits are tested. A table ends with code -1, whose texts a lookup yields
// when no code matches.
typedef struct FieldCodeEntry {
  int16_t Code;
  const char *Label;
  const char *XmlOpenTag;
  const char *XmlCloseTag;
} FieldCodeEntry;

// Field types of a descriptor row.
enum DceFieldType {
  DCE_FIELD_BITS = 91,
  DCE_FIELD_HEADER = 92,
  DCE_FIELD_U64 = 96,
  DCE_FIELD_U32 = 97,
  DCE_FIELD_U16 = 98,
  DCE_FIELD_RAW = 99,
  DCE_FIELD_ASCII = 100,
};
#define DCE_OFFSET_HEADER (-2)
#define DCE_OFFSET_END (-1)

// One field of a binary record; a table of rows ends with offset -1.
typedef struct DceStatTableEntry {
  int16_t Offset;
  const char *Label;
  const char *XmlOpenTag;
  const char *XmlCloseTag;
  const FieldCodeEntry *CodeTable;
  uint16_t Size;
  uint16_t Type;
} DceStatTableEntry;

#define DCE_STAT_TABLE_ROWS 82
#define DCE_STAT_BLOCK_SIZE 32768u
extern DceStatTableEntry DCE_64BitStatTable[DCE_STAT_TABLE_ROWS];
extern DceStatTableEntry DCE_32BitStatTable[DCE_STAT_TABLE_ROWS];

typedef struct SortedStatEntry {
  char Name[128];
  uint64_t Value;
} SortedStatEntry;
static_assert(sizeof(SortedStatEntry) == 136, "name and 64-bit value");
static_assert(offsetof(SortedStatEntry, Value) == 128, "value follows the name");
typedef struct SortedStat32Entry {
  char Name[128];
  uint32_t Value;
} SortedStat32Entry;
static_assert(sizeof(SortedStat32Entry) == 132, "name and 32-bit value");

// One monitor setting.
typedef struct DceStatConfigEntry {
  char Name[20];
  char Alias[3];
  char Value[260];
  uint8_t Reserved[60];
} DceStatConfigEntry;
#define DCE_STAT_SETTINGS 4
extern DceStatConfigEntry UserDceStatConfig[DCE_STAT_SETTINGS];

// Blocks, the sorted table and the display state (process-wide).
extern uint8_t *g_pCurrentStatBuffer;
extern uint8_t *g_pPreviousRateStatBuffer;
extern uint8_t *g_pBaseLineStatBuffer;
extern SortedStatEntry *g_pSorted64BitStatTable;
extern SortedStat32Entry *g_pSorted32BitStatTable;
extern uint16_t g_MaxStatEntryNum;
extern int g_IsUsing32BitStatField;
extern int g_CnaStatDisplayType;  // 0 absolute, 1 rate, 2 baseline
extern int g_CnaStatSortMode;     // 0 unsorted, 1/2 names up/down, 3/4 values up/down
extern int g_AlreadyPreservedBaseLine;
extern uint32_t g_IterationCount;
extern int g_bStopMonitoring;
extern int g_bPrintingCnaStatistics;
extern time_t startTime, baseTime, endTime;
extern double elapseTime;

// Clears length bytes of buffer and stops the monitor (with a device); the
// counters cannot be read on this host: 8 in every case.
uint32_t GetCnaStatisticsInfo(SDMDevice *device, uint8_t *buffer, uint32_t length);
// The data rows before the end row (offset below 0x8000).
uint16_t GetCnaStatMaxFieldNum(const DceStatTableEntry *table);
void LoadCnaStatTableStructure(const uint8_t *block, uint32_t length, const DceStatTableEntry *table);
void LoadCna32BitStatTableStructure(const uint8_t *block, uint32_t length, const DceStatTableEntry *table);
void SortCnaStatTable(void);
void SortCna32BitStatTable(void);
int CompareStatNameAscending(const void *a, const void *b);
int CompareStatNameDescending(const void *a, const void *b);
int CompareStatValueAscending(const void *a, const void *b);
int CompareStatValueDescending(const void *a, const void *b);
void PrintCnaSortedStatTable(void);
void PrintCna32BitSortedStatTable(void);
void PrintCnaStatisticsInfo(SDMDevice *device, const uint8_t *block, uint32_t length);
void PrintCnaStatisticsTiming(void);
int IsPrintingCnaStatistics(void);

// Settings: index 0-3 of a name or alias (case ignored), -1 unknown.
int ValidateCNAStatisticsParamName(const char *name);
// 0 accepted; 52 refused (message written into the caller's buffer) or no
// buffer or an unknown index.
int ValidateCNAStatisticsParamValue(int index, int value, char *message);
void AddUserDataForCNAStatistics(const char *name, const char *value);
int GetCNAStatisticsUserConfig(const char *name, char *value);
const char *TranslateStatsDisplayTypeToString(const char *text);
void PrintUserDataForCNAStatistics(void);

// Applies one key of the monitor to the display state.
void CnaStatHandleKey(int key);
// The monitor on the caller's thread; the status of the last reading.
uint32_t StartGetCnaStatisticsData(SDMDevice *device);
// Runs the monitor on a worker thread and waits until it has ended; the
// terminal is saved before and restored after.
int CreateThreadForCnaStatistics(SDMDevice *device);

}  // extern "C"

namespace hbacore {
// The reader the monitor and the API use for the counter block (tests
// script a sequence of blocks); nullptr puts GetCnaStatisticsInfo back.
typedef uint32_t (*CnaCounterReader)(SDMDevice *device, uint8_t *buffer, uint32_t length);
void SetCnaCounterReader(CnaCounterReader reader);
}  // namespace hbacore
