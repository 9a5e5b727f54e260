// The walk of the manufacturing commands over every port of the host: the
// data file checked once, then each physical port of the chosen chip
// families, passing the subsystem device id filter and carrying its
// adapter's flash, updated through the command's port form.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

namespace fwtable {

// 0 for a data file that opens and can be measured; 1 and 13 otherwise,
// printed as text ("Unable to open file '%s' for reading!", "Selected file
// (%s) appears to be corrupted!").
uint32_t CheckManufacturingFile(const char *path);

typedef bool (*ManufacturingPortTest)(SDMDevice *port, uint32_t areaKind);
typedef uint32_t (*ManufacturingPortUpdate)(SDMDevice *port, const char *path, uint32_t areaKind);

// 8 with "No compatible HBA(s) found in current system !" for an empty
// device list; 1 or 13 the file; failedStatus when a port update answered
// anything but 0 or 201; else the last port update's status (0 when no port
// was selected). A port the filter (0xFFFF: every port) passes over gets a
// debug line naming the caller.
uint32_t UpdateManufacturingPorts(const char *caller, const char *path, uint32_t areaKind, int ssdidFilter,
                                  ManufacturingPortTest eligible, ManufacturingPortUpdate update,
                                  uint32_t failedStatus);

}  // namespace fwtable
