// What the per-target link speed, link statistics and congestion namespaces
// share: the identification lines of their texts, the target's position in
// its port's list, the remote-port statistics read and the congestion
// checks of a target's port.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/runtime/CmdStatus.h"
#include "plugin/target/TargetResult.h"
#include "zduapi/src/zduapi.h"

namespace targetcmd {

constexpr uint32_t kDriverScm = 1u << 23;
constexpr uint32_t kDriverScmV2 = 1u << 26;
constexpr uint32_t kDriverVirtualLanes = 1u << 30;
constexpr uint32_t kDriverIoThrottling = 1u << 31;

constexpr CmdStatus kStatusListClearError = 39;
constexpr CmdStatus kStatusSpeedNotSupported = 44;
constexpr CmdStatus kStatusDriverNotSupported = 45;
extern const char kStrDriverNotSupported[];
extern const char kStrHSCMReadError[];

// Size of the statistics record of one remote port.
constexpr size_t kTargetStatsSize = 184;

// "Node Name", "Port Name", "Port Id" and "Target Number" of the target.
void IdentityLines(InfoText &out, const SDMTarget *target);

// The target's position in its port's target list, counting from 0 (what
// the library selects a target by).
int TargetPosition(const CoreProtocolEntry *entry, const SDMTarget *target);

uint32_t DriverAttributes(const ZDUAPISDMDevice &device);

// Words of a target's congestion state bytes: "Healthy", "Congested" or
// "Unknown"; the virtual lane (only the family that has them) and the I/O
// throttling (only the congestion families), a state of none by the
// driver's support.
const char *CongestionStateWord(uint8_t state);
const char *VirtualLaneWord(const ZDUAPISDMDevice &device, uint8_t state);
const char *IoThrottlingWord(const ZDUAPISDMDevice &device, uint8_t state);

// The statistics record of the target as its port sees it, asked by the
// target's port name: the library's status; *opened false (nothing asked)
// when the library output file could not be opened.
uint32_t ReadTargetStatistics(const char *className, const char *fn, const CoreProtocolEntry *entry,
                              const SDMTarget *target, uint8_t (&result)[kTargetStatsSize], bool *opened);
uint32_t StatisticsWord(const uint8_t (&result)[kTargetStatsSize], size_t offset);

// The checks of the congestion verbs in order: one of the three adapter
// families (35), a driver with one of requiredBits (45), not a virtual port
// (51), the feature's state readable (19 no library output file, 13) and
// enabled (52). 0 when the verb may go on.
CmdStatus CheckCongestionTarget(const char *className, const char *fn, ZDUAPISDMDevice *device,
                                uint32_t requiredBits);

}  // namespace targetcmd
