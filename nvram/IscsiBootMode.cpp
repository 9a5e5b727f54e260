#include "nvram/IscsiBootMode.h"

#include <cstdlib>
#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/PortIdentity.h"
#include "flash/FlashRegion.h"

namespace {

constexpr uint32_t kIscsiParametersRegion = 0x65;
constexpr uint32_t kPortSection = 0x400;
constexpr uint32_t kIscsiFlags = 0x3B0;  // u16 in each port section; the high byte is the boot mode
constexpr uint32_t kNoSuchPort = 27;
constexpr uint32_t kAreaTooSmall = 36;
constexpr uint8_t kMaxMode = 4;

}  // namespace

extern "C" {

int32_t GetiSCSIBootConfigInfo(SDMDevice *device, uint8_t *mode) {
  if (!device) return 8;
  if (!CoreDeviceFamilyHas(device, kTraitIscsiBoot) || !isFCoECNA(device)) {
    PADMLogMessage(CORE_MSG_DEBUG, "Error unsupported HBA!");
    return 121;
  }
  uint32_t size = 0;
  uint32_t st = GetOptionROMRegionSize(device, kIscsiParametersRegion, &size);
  if (st != 0) return static_cast<int32_t>(st);
  uint8_t *region = static_cast<uint8_t *>(calloc(1, size));
  if (!region) return 115;
  uint32_t got = 0;
  st = GetOptionROMRegionData(device, region, size, kIscsiParametersRegion, &got);
  if (st != 0) {
    free(region);
    return static_cast<int32_t>(st);
  }
  const uint32_t port = GetPortIndex(device);
  // A port without a section of its own has no boot mode to report; a
  // region too small for the port's section cannot tell it either.
  const uint32_t at = kIscsiFlags + kPortSection * (port - 1);
  const uint32_t refused = port < 1 || port > 4 ? kNoSuchPort : at + 2 > got ? kAreaTooSmall : 0;
  if (refused) {
    free(region);
    PADMLogMessage(CORE_MSG_DEBUG, "GetiSCSIBootConfigInfo: no boot flags for port %u (region of %u bytes)", port, got);
    return static_cast<int32_t>(refused);
  }
  const uint16_t flags = static_cast<uint16_t>(region[at] | region[at + 1] << 8);
  free(region);
  uint8_t bootMode = static_cast<uint8_t>(flags >> 8);
  if (bootMode > kMaxMode) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetiSCSIBootConfigInfo: invalid iSCSI boot mode %u", bootMode);
    bootMode = kMaxMode;
  }
  if (mode) *mode = bootMode;
  return 0;
}

}  // extern "C"
