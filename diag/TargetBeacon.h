// Target beacon: flashing the activity light of the selected remote target
// ports by INQUIRY commands, cycle after cycle on the library's worker
// thread, with its settings table, the matching of the selected targets with
// a port's targets, and the beacon state displays.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>

#include "core/SdmDevice.h"

extern "C" {

// One row of the beacon settings.
struct UserTargetBeaconSetting {
  char name[20];
  char alias[3];
  char value[320];
};
enum { kUserTargetBeaconRows = 3 };
// FlashCount (FC) "1", SetRate (SR) "1", LogFile (LF) "N/A".
extern UserTargetBeaconSetting UserTargetBeaconTable[kUserTargetBeaconRows];

// The progress counter (0 to 11), the indicator (a backspace, '*' or a
// blank) and the flag of an unbounded run ended by Enter.
extern int LEDCounter;
extern char BeaconStatusIndicator[3];
extern int g_bFlashBeaconDone;

// The row of FlashCount/FC, SetRate/SR, LogFile/LF (any case), else -1.
int ValidateTargetBeaconParamName(const char *name);
// 0 accepted; 244 (the reason in text) for a FlashCount above 256, a
// SetRate outside 5-30 or another row.
int ValidateTargetBeaconParamValue(int row, uint32_t value, char *text, size_t size);
void AddUserDataForTargetBeacon(const char *name, const char *value);
// The row's value copied to out and read as a decimal number; -1 none.
int GetTargetBeaconUserConfig(const char *name, char *out);
void PrintUserDataForTargetBeacon(const void *unused);

// 0 matched; 8 no port; 119 no target list; 240 nothing matched.
int UpdateTargetBeaconControlFlag(SDMDevice *port);
// Runs StartQueryTargetBeacon on the worker thread and returns when it ends.
int CreateThreadForTargetBeacon(SDMDevice *port);
// The worker: the last INQUIRY status, 8 no port, 66 maintenance mode, 4 the
// log file could not be closed.
int StartQueryTargetBeacon(SDMDevice *port);
int FlashTargetLED(SDMDevice *port);
int SetTargetBeaconOn(SDMDevice *port);
int StartResetTargetBeacon(SDMDevice *port);
int QueryTargetBeaconStatus(uint32_t handle, SDMTarget *target);
int DisplayTargetBeaconingSpecificHBA(SDMDevice *port);

void PrintTargetBeaconHeader(void);
void PrintTargetBeaconResult(SDMDevice *port);
void PrintTargetInBeaconList(SDMDevice *port);
void UpdateBeaconLED(const void *unused);
void PrintTargetBeaconActiveResult(uint32_t status);
int ResetTargetBeaconInfo(void);

}  // extern "C"

namespace hbacore {
// The beacon log file's name for a LogFile value ("" for "N/A"): its first
// word, with "csv" appended after a '.' that is not followed by "csv", or
// ".csv" without a '.'.
std::string BeaconLogName(const char *value);
}  // namespace hbacore
