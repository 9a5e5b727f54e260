// The engine's short adapter information report, the PCI function and
// SerDes parameter displays of a port, and the small port readers (port
// state, connection mode, flash firmware version text, NVRAM minimum
// speed) other code asks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// Host name, the PCI locations of the adapter's physical ports, model, chip,
// description, alias, serial number, driver, flash component and image
// versions and the firmware update lockdown. The lockdown query's status;
// 0 for NULL.
uint32_t PrintHBAInformation(SDMDevice *device);
// The report (or in XML mode the HBAGeneralInfo element) of the port with
// this instance number; 8 when there is none.
uint32_t DisplayHBAGeneralInformation(uint32_t instance);

// The general information of every port but FCoE functions, of the port
// with this WWPN, or of the port with this instance number (text through
// the general information report, or its XML element). 0; 8 no port.
int DisplayAllHBAGeneralInfo(void);
int DisplayHBAGeneralInfoByDevWWPN(const uint8_t *wwpn);
int DisplayHBAGeneralInfoByDevNum(uint32_t instance);

// The PCI function number and a line end on standard output. 0; -1 NULL.
int DisplayAdapterPCIFunctionNumber(SDMDevice *device);
// The port header and its PCI property record. The read's status; 8.
int DisplayAdapterPCIFunction(SDMDevice *device);
// Every port of the list (virtual ports too): the last result; 8 none.
int DisplayAllAdaptersPCIFunction(void);

// The port's SerDes parameter text as one line. 0; 8 NULL; 700 the read
// failed; in XML mode the element's result.
uint32_t DisplayAdapterSerdesParams(SDMDevice *device);

// Byte 12 (port state) and byte 13 (connection mode) of a fresh port
// property; 3 and 2 when it cannot be read.
uint8_t GetAdapterPortState(SDMDevice *device);
uint8_t GetAdapterConnectionMode(SDMDevice *device);
// "%d.%02d.%02d" of the flash firmware version of a fresh node property, or
// "N/A", into out (size bytes, always terminated). 0; 8 NULL; 135 the read
// failed or no buffer.
uint32_t GetAdapterFlashFirmwareVersion(SDMDevice *device, char *out, size_t size);
// The NVRAM minimum-speed variable of the port's current NVRAM (read into
// the record's current image); 0 when it cannot be read or is not valid.
uint32_t GetAdapterMinSupportedSpeed(SDMDevice *device);

}  // extern "C"
