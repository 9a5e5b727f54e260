// The values of a port's general information that its text report and its
// XML element share: version texts of the node property, speed texts, the
// NVMe host identity and the fabric names.
#pragma once

#include <cstdint>
#include <string>

#include "core/SdmDevice.h"

namespace hbacore {

// The node property's version fields, each texted only when its flag bit is
// set ("N/A" otherwise).
std::string FlashFirmwareVersionText(const SDMDevice *device);  // bit 0
std::string EfiVersionText(const SDMDevice *device);            // bit 1
// bit 2: the first two bytes, or all three.
std::string FCodeVersionText(const SDMDevice *device, bool twoBytes);
std::string FlashMpiVersionText(const SDMDevice *device);  // bit 5
std::string FlashPepVersionText(const SDMDevice *device);  // bit 6
// The running MPI firmware ("Not Running" for 255.255.x) and PEP versions.
std::string RunningMpiVersionText(const SDMDevice *device);
std::string RunningPepVersionText(const SDMDevice *device);

// A text field of the node property (at most size characters) cleaned of
// characters that do not belong in a version.
std::string CleanField(const char *field, size_t size);
// The option-ROM version text, cleaned.
std::string BiosText(const SDMDevice *device);
// The running firmware version text, cleaned.
std::string FirmwareText(const SDMDevice *device);

// The text of a PortSpeed code (the decimal speed written in hexadecimal
// digits: 0x16 is 16 Gbps). Auto (0x3), 128 and 256 Gbps only when asked.
const char *DataRateText(uint32_t code, bool extended);

// "1 2 10 4 8 16 32 64 " words of the set bits of the supported-speed byte,
// in bit order, then "Gbps".
std::string SupportedSpeedBits(uint8_t bits);

// The host NQN the record keeps and its 16-byte host identifier as 32
// lower-case hexadecimal digits.
std::string HostNqnText(const SDMDevice *device);
std::string HostIdText(const SDMDevice *device);

// Reads the principal (or adjacent) fabric name into the record's port
// property and returns it as text, or "Not connected" for eight zeros.
std::string PrincipalFabricText(SDMDevice *device);
std::string AdjacentFabricText(SDMDevice *device);

// The alias of the adapter (type 0) or of the port (type 1); empty for none.
std::string AliasText(SDMDevice *device, int type);

// The lockdown state of one kind (0 configuration, 1 firmware update, 2
// MPI): "Enabled", "Disabled" or why it cannot be told. With mpiState, a
// firmware update lockdown that cannot be told because the MPI firmware is
// not running says so.
const char *LockdownText(SDMDevice *device, int kind, bool mpiState);

}  // namespace hbacore
