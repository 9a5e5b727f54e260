// The FCoE general information of a converged adapter port and the port's
// KeenSAN fabric feature state as engine XML.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// A firmware version: major, minor, sub-minor.
struct FCoEFirmwareVersion {
  uint16_t Major;
  uint16_t Minor;
  uint16_t SubMinor;
};

// 0; 8 for no device (a status 1 document part).
int XML_EmitPrintFCoEGenInfo(SDMDevice *device, int vlanId, int addressingMode, const uint8_t *macAddress,
                             const FCoEFirmwareVersion *mpiVersion, const FCoEFirmwareVersion *edcVersion, int main,
                             int hba);
// The state's low byte: 1 enabled, else disabled. Always 0.
int XML_EmitGetKeenSANFCStatus(SDMDevice *device, int state, int main, int hba);

}  // extern "C"
