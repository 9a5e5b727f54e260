// The congestion-management statistics records of a port: one entry for
// the port itself (LoopID 128) and one per target, with 64-bit counters in
// the order the adapter library delivers them.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct ScmrStatsEntry {
  uint8_t NodeWWN[8];
  uint8_t PortWWN[8];
  uint32_t LoopID;  // 128: the port's own entry
  uint8_t PortId[3];
  char DeviceType[20];
  uint64_t CongestionAlarmCount;
  uint64_t CongestionWarningCount;
  uint64_t ClearedCongestionCount;
  uint64_t ThrottleDownCount;
  uint64_t ThrottleUpCount;
  uint64_t ReturnedBusyCount;
  uint64_t BottomOutCount;
  uint64_t LinkFailureCount;
  uint64_t LinkUnknownEvent;
  uint64_t LossOfSyncCount;
  uint64_t LossOfSignalCount;
  uint64_t PrimitiveSeqProtocolErrorCount;
  uint64_t InvalidTransmissionWordCount;
  uint64_t InvalidCRCCount;
  uint64_t LinkDeviceSpecificEvent;
  uint64_t DeliveryFailureUnknown;
  uint64_t DeliveryTimeout;
  uint64_t DeliveryUnableToRoute;
  uint64_t DeliveryFailureDeviceSpecific;
  uint64_t PeerCongestionClear;
  uint64_t PeerCongestionLostCredit;
  uint64_t PeerCongestionCreditStall;
  uint64_t PeerCongestionOversubscription;
  uint64_t PeerCongestionDeviceSpecific;
  uint64_t PUNClearCount;
  uint64_t PUNCount;
  uint64_t LinkUncorrectableFECCount;
  uint32_t Status;  // 0 read; 116 target not present; 261/262 read failed; 267 feature disabled
  char StatusMessage[256];
  char TimeStamp[32];
  ScmrStatsEntry *pNext;
};
static_assert(offsetof(ScmrStatsEntry, CongestionAlarmCount) % 8 == 0, "counters are 64-bit aligned");
static_assert(offsetof(ScmrStatsEntry, LinkUncorrectableFECCount) - offsetof(ScmrStatsEntry, CongestionAlarmCount) ==
                  26 * 8,
              "27 counters in delivery order");

}  // extern "C"
