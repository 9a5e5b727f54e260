// The congestion-management statistics of a port and its targets: the
// current (SCMR, 64-bit) list with its release and the counter reset, the
// first-generation (SCM, 32-bit) list, the module-wide lists and the
// display forwarders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"
#include "diag/ScmrStats.h"

extern "C" {

// One node of the first-generation list (LoopID 128: the port itself).
struct ScmStatsEntry {
  uint8_t NodeWWN[8];
  uint8_t PortWWN[8];
  uint32_t LoopID;
  uint8_t PortId[3];
  char DeviceType[20];
  uint32_t DeviceErrorCount;
  uint32_t IOCount;
  uint32_t MegabyteCount;
  uint32_t LipResetCount;
  uint32_t InterruptCount;
  uint32_t LinkFailureCount;
  uint32_t LossOfSyncCount;
  uint32_t LossOfSignalCount;
  uint32_t PrimitiveSeqProtocolErrorCount;
  uint32_t InvalidTransmissionWordCount;
  uint32_t InvalidCRCCount;
  uint32_t DeliveryFailureUnknown;
  uint32_t DeliveryTimeout;
  uint32_t DeliveryUnableToRoute;
  uint32_t DeliveryFailureDeviceSpecific;
  uint32_t PeerCongestionClear;
  uint32_t PeerCongestionLostCredit;
  uint32_t PeerCongestionCreditStall;
  uint32_t PeerCongestionOversubscription;
  uint32_t PeerCongestionDeviceSpecific;
  uint64_t CongestionAlarmCount;
  uint64_t CongestionWarningCount;
  uint32_t LinkUnknownEvent;
  uint32_t LinkDeviceSpecificEvent;
  uint32_t Status;
  char StatusMessage[256];
  char TimeText[16];
  ScmStatsEntry *pNext;
};

// Results of the builders and the reset.
enum : int {
  kScmOk = 0,
  kScmNotSupported = 7,
  kScmMaintenanceMode = 66,
  kScmNoMemory = 115,
  kScmDriverUnsupported = 120,
  kScmTargetAbsent = 116,
  kScmReadFailed = 262,
  kScmResetFailed = 263,
  kScmDisabled = 267,
  kScmrListEmpty = 268,
};

constexpr uint32_t kScmInitiatorLoopId = 128;

// Stops the builders from adding entries while set (monitors set it to end
// and clear it when they return; each build clears it when it starts).
extern int g_bStopGetSanCongMgmtStat;
extern ScmStatsEntry *g_pSanCongMgmt;
extern ScmrStatsEntry *g_pSanCongMgmtV2;

// Appends the port's entry and one per target to *list (which may already
// hold entries): 0 when *list is not empty afterwards, 268 when nothing
// could be added, 7 no port, 66 maintenance mode, 115 out of memory.
int GetSCMRStatistics(SDMDevice *device, ScmrStatsEntry **list);
void FreeScmrStatsList(ScmrStatsEntry *list);
// Clears the adapter's counters: 0, 7, 66, 115, 120, 263 or 267.
int SANCongMgmtResetStatistics(SDMDevice *device);
// As GetSCMRStatistics with the first-generation counters (262 where that
// answers 268, no maintenance-mode test).
int GetSCMStatistics(SDMDevice *device, ScmStatsEntry **list);
void FreeScmStatsList(ScmStatsEntry *list);
// Append one node to the module-wide lists: 0, or -1 for no node.
int AddEntryToScmStatisticsList(ScmStatsEntry *entry);
int AddEntryToScmrStatisticsList(ScmrStatsEntry *entry);
void PrintSANCongestionV2Stats(SDMDevice *device, ScmrStatsEntry *list, int driverFlag);
void DisplayAdapterPortScmrStats(SDMDevice *device, int show);

}  // extern "C"

namespace hbacore {
// The first-generation time text of a clock: "hh:mm:ss AM" or "PM", hours
// 0 and 12 shown as 12.
void ScmTimeText(int hour, int minute, int second, char out[16]);
}  // namespace hbacore
