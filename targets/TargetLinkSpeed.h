// Per-target link speed (iiDMA): reading and setting the data rate an
// adapter port runs to one remote target port, the rates each chip family
// accepts, and the engine's operations over selected targets, all targets of
// a port and all ports.
//
// A speed code is a u32 whose hexadecimal digits are the decimal digits of
// the rate in Gb/s (0x16 is 16 Gb/s).
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// The rate in Gb/s of a speed code (1, 2, 3, 4, 8, 10, 16, 32, 64), 0 for
// any other code.
uint32_t GetIIDMASpeedRate(uint32_t code);
// 1 when the port's chip family accepts the code (64 Gb/s also needs the
// port's 64 Gb/s capability on family 27), else 0.
int IsIIDMASpeedSupported(SDMDevice *device, uint32_t code);

// The adapter library's read of the target's code; 0x20000066 without a
// device or target.
uint32_t GetFCTargetIIDMA(SDMDevice *device, SDMTarget *target, uint32_t *code);
// The target's code with up to ten tries while the firmware is busy (a
// 5-second wait after each busy answer): 0; 230 no device or a failed read;
// 235 chip family below 10; 232 no target; 0x20000081 still busy.
uint32_t GetFCTargetLinkSpeed(SDMDevice *device, SDMTarget *target, uint32_t *speed);
// 0 set; 8 no device or target; 233 code refused for the chip (the adapter
// library is not called); 231 the adapter library refused.
uint32_t SetFCTargetIIDMA(SDMDevice *device, SDMTarget *target, uint32_t code);

// Engine operations (messages through the engine's sinks).
int DisplayAllFCTargetLinkSpeedsAllHBAs(void);
int SetFCTargetLinkSpeedSelectedTargets(SDMDevice *device);
int SetFCTargetLinkSpeedAllTargets(SDMDevice *device);
int SetFCTargetLinkSpeedAllTargetsAllHBAs(void);

}  // extern "C"

namespace hbacore {
// The chip-family table: whether chip family code vcx accepts the code;
// rate64 tells whether a family-27 port can run 64 Gb/s.
bool IIDMASpeedAcceptedByFamily(int32_t vcx, uint32_t code, bool rate64);
}  // namespace hbacore
