// The flash dispatcher's model type: which update procedure an adapter's
// flash needs, from its chip family, the host type, the board and the driver.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// HBAModelType values.
enum {
  HBA_MODEL_REGION_UPDATE = 1,       // plain Fibre Channel families
  HBA_MODEL_BIOS_2300 = 2,           // standard BIOS update
  HBA_MODEL_BIOS_6300 = 3,
  HBA_MODEL_BIOS_2200 = 4,
  HBA_MODEL_NOT_ON_THIS_HOST = 5,    // update not supported on this host or board
  HBA_MODEL_UNKNOWN = 6,             // unknown adapter type
  HBA_MODEL_NOT_SUPPORTED = 7,       // no device, not in the support list, families 0 and 14
  HBA_MODEL_REGION_UPDATE_2322 = 8,
  HBA_MODEL_CONVERGED_EARLIEST = 9,
  HBA_MODEL_CONVERGED_FIRST = 10,
  HBA_MODEL_CONVERGED_SECOND = 11,
  HBA_MODEL_CONVERGED_THIRD = 12,
  HBA_MODEL_DUAL_BANK_FIRST = 13,
  HBA_MODEL_DUAL_BANK_SECOND = 14,
  HBA_MODEL_INBOX_DRIVER = 120,      // the hypervisor's inbox driver cannot update the flash
};

uint32_t doVCXCheckForOptionROM(SDMDevice *device);
// 19 for a NULL or unsupported adapter, else the port's flash-update status
// over all its adapter's ports.
uint32_t disableOptionROMCmdOnHBA(SDMDevice *device);

}  // extern "C"
