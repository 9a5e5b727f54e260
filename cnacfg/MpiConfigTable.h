// The DCBX/ETS settings record of one converged port, as the library hands
// it out.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct MpiConfigTableParams {
  uint32_t PortAccessNo;      // physical port index - 1
  uint32_t DCBXEnable;        // 0 / 1
  uint32_t SANPriorityCoS;    // 0-7
  uint32_t FCPriorityCoS;     // 0-7, user value only
  uint32_t PortPauseType;     // 0 disabled, 1 standard, 2 per priority
  uint32_t MaxFrameSize;      // 2500 after a read
  uint32_t Reserved1;
  uint32_t PriorityTxtMode;   // 0 bandwidth, 1 strict
  uint32_t SANBandwidthPerc;  // 0-100
  uint32_t SANUnusedBwToLAN;
  uint32_t LANUnusedBwToSAN;
  uint32_t Willing;
  uint8_t PriorityGroupBw[8];
  uint8_t iSCSIPriorityCoS;
  uint8_t Reserved2[55];
};
static_assert(sizeof(MpiConfigTableParams) == 112, "MPI configuration record");
static_assert(offsetof(MpiConfigTableParams, PriorityGroupBw) == 48, "priority group bandwidths");
static_assert(offsetof(MpiConfigTableParams, iSCSIPriorityCoS) == 56, "iSCSI class of service");

}  // extern "C"
