// Host FEC of each port, kept in the FC board configuration region, and the
// reset of the firmware's FEC error counters.
#pragma once

#include <cstdint>
#include <string>

#include "core/SdmDevice.h"
#include "flashcfg/FecBbcrInfo.h"

extern "C" {

// Fills FECPort1..4 of the ports selected by PortNumber from the current
// copy of the region. 0; 8 no device; 121 chip family below 24; 36 an empty
// region; 115 no memory; a region status; a status of the template walk.
uint32_t GetAdapterFECSupportInfo(SDMDevice *device, FecDataInfo *info);
// Applies FECPort1..4 of the selected ports: built from the current copy and
// stored into the other one (made current) on the dual-copy family. 0; 201
// written, the adapter not reset; 8; 121; 66 maintenance mode; 36 a region
// of another size than the family's; 115; a region read or template status;
// 311 the write or the switch of the current copy failed.
uint32_t ConfigureAdapterFECSupport(SDMDevice *device, FecDataInfo *info);
// Clears the port's FEC error counters in the firmware. 0; 8 no device; 55
// refused; 115 no memory.
uint32_t ResetFECCounters(SDMDevice *device);
// The engine's reset of one port, or with allPorts of every FEC port of its
// adapter. 0; 66; 310 firmware below 8; 7 not an FEC port; 312 a reset
// failed (any port, with allPorts).
uint32_t ResetAdapterFECErrorCounters(SDMDevice *device, int allPorts, int mainHeader, int hbaElement);
// Every FEC port of the host. 0; 312 when any reset failed.
uint32_t ResetAllAdaptersFECErrorCounters(int allPorts, int mainHeader, int hbaElement);

}  // extern "C"

namespace hbacore {
// The chip families with host FEC (24, 25, 27).
bool FecFamily(const SDMDevice *device);
// The port's firmware version text, control characters removed.
std::string FirmwareVersionText(const SDMDevice *device);
// The port's firmware (major version 8 and above) keeps FEC counters.
bool FirmwareWithFec(const SDMDevice *device);
}  // namespace hbacore
