// Small NVRAM-backed options of a port: the D-Port switch, the SAN
// congestion management switch, the EDC settings of the global NVRAM
// region and the NVRAM minimum link speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/SdmDevice.h"

extern "C" {

// The EDC firmware configured in flash and running, one byte per image.
struct AdapterEDCSettings {
  uint8_t FlashEDC1;
  uint8_t FlashEDC2;
  uint8_t RunningEDC1;
  uint8_t RunningEDC2;
};
static_assert(sizeof(AdapterEDCSettings) == 4, "EDC settings record");
static_assert(offsetof(AdapterEDCSettings, RunningEDC1) == 2, "running EDC pair");

enum {
  NVRAM_OPT_NOT_SUPPORTED = 7,
  NVRAM_OPT_NO_DEVICE = 8,
  NVRAM_OPT_OLD_FIRMWARE = 18,
  NVRAM_OPT_NO_BUFFER = 27,
  NVRAM_OPT_MEZZANINE = 49,
  NVRAM_OPT_INVALID_VALUE = 60,
  NVRAM_OPT_MAINTENANCE = 66,
  NVRAM_OPT_READ_FAILED = 81,
  NVRAM_OPT_WRITE_FAILED = 82,
  NVRAM_OPT_NO_MEMORY = 115,
  NVRAM_OPT_REBOOT = 201,
  NVRAM_OPT_VIRTUAL_PORT = 286,
  NVRAM_OPT_BAD_GLOBAL_SIGNATURE = 443,
};

enum : uint32_t {
  GLOBAL_NVRAM_REGION = 0x18,
  GLOBAL_NVRAM_SIGNATURE = 0x20584356u,  // "VCX "
};

// 27 no buffer; 1 when the region starts with the global NVRAM signature,
// else 0 (also for a region shorter than the signature).
int32_t isValidGlobalNVRAMSignature(const uint8_t *region, uint32_t size);
// 0 with the four members from byte 8 of region 0x18; 8; 286; the layout's
// or the read's status; 115; 443 bad signature or a region too short for
// the status byte. Never writes.
int32_t GetAdapterEDCSettings(SDMDevice *device, AdapterEDCSettings *settings);

// The status summary of the configured (flash) and running EDC pairs, each
// read as one 16-bit little-endian value (0x0001 EDC1, 0x0100 EDC2, 0x0101
// both): 0, 444, 445 or 446, with the summary text.
int32_t EdcStatusSummary(uint16_t flash, uint16_t running, const char **text);
// The engine's display of a port's EDC settings: 7, 8, 115, 286, 443 or
// another read failure, else the summary's status.
int32_t DisplayAdapterEDCSettings(SDMDevice *device, int xmlHeader, int xmlFooter);
// The XML form of a port's EDC settings: the configured and running
// settings and the summary inside the port's HBA element; the summary's
// status. The header and footer flags open and close the document (with
// the footer, the status block).
int32_t XML_DisplayEDCSettings(SDMDevice *device, const AdapterEDCSettings *settings, int xmlHeader, int xmlFooter);
// Every port not in maintenance mode, not virtual and not an FCoE function
// is counted and those with the switchable EDC are displayed: the last
// display's result, 8 when none has it (or there is no port), 442 when a
// read failed.
int32_t DisplayAllAdapterEDCSettings(void);
// The engine's display of the D-Port switch of the port or of every port
// of its adapter: 0; 7; 8; 18; 49; 81 the port's NVRAM read failed.
int32_t DisplayAdapterDPortCfgInfo(SDMDevice *device, uint8_t allPorts);

// Sets the D-Port variable to value (0 or 1) on the port or, with allPorts,
// on every port of its adapter, each port's image read again and committed
// under the adapter's change lock: 0; 7; 8 no device; 18; 49; 60 (before
// the NVRAM is read); 66; 81; 82 (also when another process changes the
// adapter).
int32_t ConfigureAdapterDPortSettings(SDMDevice *device, uint8_t value, uint8_t allPorts);
// Sets the congestion management switch (1 enable, 0 disable; stored
// inverted): 0; 201 stored, reboot required; 7; 8 no device; 60; 66; 81; 82.
int32_t ConfigureAdapterSANCongMgmtOption(SDMDevice *device, uint8_t value, uint8_t allPorts);

// Byte 56 of the current NVRAM on chip family 25, else 0; -1 no device.
int32_t GetAdapterNvramMinLinkSpeed(SDMDevice *device, uint8_t *speed);
int32_t IsFixedDataRate(SDMDevice *device);

}  // extern "C"

namespace hbacore {
// The ports of the local device list on the adapter of `device` (same
// serial number, case ignored), in list order.
std::vector<SDMDevice *> PortsOfAdapter(SDMDevice *device);
// The D-Port refusal of a chip family or firmware, with its message: 7, 18,
// or 0 when the port has the option.
int32_t DPortSupportRefusal(SDMDevice *device);
}  // namespace hbacore
