// Manufacturing NVRAM programming from a data file: one port or all ports of
// a chip family. Plain Fibre Channel ports take the user road; the converged
// families (K9T, Orvia, Tamra) have their NVRAM compiled against the port's
// NVRAM flash region, keeping the board's own data.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

// Family codes of the manufacturing commands.
enum MfgNvramFamily : uint32_t {
  MFG_FAMILY_K9T = 2,
  MFG_FAMILY_ORVIA = 3,
  MFG_FAMILY_FC = 5,
  MFG_FAMILY_TAMRA = 6,
  MFG_FAMILY_FC25 = 7,
  MFG_FAMILY_FC27 = 9,
};
// NVRAM type 1 is the FCoE NVRAM of a converged port; others the FC NVRAM.
constexpr uint32_t kMfgNvramFcoe = 1;

extern "C" {
// The NVRAM flash region of a converged port by family code, PCI function
// and NVRAM type; 0 for a family without one.
uint32_t ZMFGNvramRegionOf(uint32_t family, uint16_t pciFunction, uint32_t nvramType);

uint32_t ZMFGUpdateNVRAMFromFileToK9THBAPort(SDMDevice *device, const char *dataFile, uint32_t nvramType,
                                             uint32_t mode);
uint32_t ZMFGUpdateNVRAMFromFileToAllK9THBAs(const char *dataFile, uint32_t nvramType, uint32_t mode,
                                             uint32_t subsystemDeviceId);
uint32_t ZMFGUpdateNVRAMFromFileToOrviaHBAPort(SDMDevice *device, const char *dataFile, uint32_t nvramType,
                                               uint32_t family);
uint32_t ZMFGUpdateNVRAMFromFileToTamraHBAPort(SDMDevice *device, const char *dataFile, uint32_t nvramType,
                                               uint32_t family);
uint32_t ZMFGUpdateNVRAMFromFileToFCHBAPort(SDMDevice *device, const char *dataFile, uint32_t nvramType,
                                            uint32_t family);
uint32_t ZMFGUpdateNVRAMFromFileToHBAPort(SDMDevice *device, const char *dataFile, uint32_t nvramType,
                                          uint32_t family);
uint32_t ZMFGUpdateNVRAMFromFileToAllOrviaHBAs(const char *dataFile, uint32_t nvramType, uint32_t family,
                                               uint32_t subsystemDeviceId);
uint32_t ZMFGUpdateNVRAMFromFileToAllTamraHBAs(const char *dataFile, uint32_t nvramType, uint32_t family,
                                               uint32_t subsystemDeviceId);
uint32_t ZMFGUpdateNVRAMFromFileToAllFCHBAs(const char *dataFile, uint32_t nvramType, uint32_t family,
                                            uint32_t subsystemDeviceId);
uint32_t ZMFGUpdateNVRAMFromFileToAllHBAs(const char *dataFile, uint32_t nvramType, uint32_t family,
                                          uint32_t subsystemDeviceId);
}  // extern "C"
