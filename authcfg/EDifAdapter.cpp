// Boards that encrypt Fibre Channel data in flight, told by their PCI
// subsystem ids.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "authcfg/EDifConfig.h"
#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "core/SdmDevice.h"

namespace {

struct Board {
  uint16_t ssvid;
  uint16_t ssdid;
};

const Board kBoards[] = {
    {0x1D7A, 0x2E8}, {0x1D7A, 0x2E9}, {0x1D7A, 0x2EA}, {0x1D7A, 0x2EB}, {0x1D7A, 0x2EC}, {0x1D7A, 0x2ED},
    {0x1D7A, 0x2EF}, {0x1D7A, 0x2F1}, {0x1D7A, 0x308}, {0x1014, 0x6C5}, {0x1014, 0x6C6},
};

// Offsets of the ids in the chip property of a device record.
constexpr size_t kDeviceIdOffset = 2;
constexpr size_t kSubVendorIdOffset = 4;
constexpr size_t kSubSystemIdOffset = 6;

uint16_t chip16(const SDMDevice *d, size_t off) {
  uint16_t v;
  memcpy(&v, d->DeviceChipProperty + off, sizeof v);
  return v;
}

}  // namespace

extern "C" {

int CoreIsEncryptionBoard(uint16_t ssvid, uint16_t ssdid) {
  for (const Board &b : kBoards)
    if (b.ssvid == ssvid && b.ssdid == ssdid) return 1;
  return 0;
}

int CoreIsAdapterWithEncryption(const SDMDevice *device) {
  if (!device) return 0;
  uint16_t ssvid = chip16(device, kSubVendorIdOffset);
  uint16_t ssdid = chip16(device, kSubSystemIdOffset);
  CoreLogMessage(CORE_MSG_DEBUG, "CoreIsAdapterWithEncryption: SSVID/SSDID=0x%04x/0x%04x DeviceVCX=0x%04x", ssvid,
                 ssdid, chip16(device, kDeviceIdOffset));
  return CoreIsEncryptionBoard(ssvid, ssdid);
}

}  // extern "C"

namespace {

// The feature predicates of core/ ask whether an adapter encrypts.
const bool kEncryptionHooked = (CoreSetEncryptionQuery(CoreIsAdapterWithEncryption), true);

}  // namespace
