// The feature configuration area (region 0xA6) of the Orvia and Tamra
// converged adapters rebuilt from a factory configuration data file, and its
// manufacturing commands (family code 3 Orvia, 6 Tamra; subsystem device id
// filter, 0xFFFF for all).
#pragma once

#include <cstdint>
#include <string>

#include "core/SdmDevice.h"

extern "C" {

// 0; 201 written, a reboot applies it; 1, 13 the data file; 8; 115; 121;
// 286; 1802 the write failed; the compile's status (11, 15, 35, ...); a
// region primitive's status. Nothing is written unless the compile passed.
uint32_t UpdateOrviaAdapterFeatureConfigAreaFromFile(SDMDevice *device, const char *path);
uint32_t UpdateTamraAdapterFeatureConfigAreaFromFile(SDMDevice *device, const char *path);

uint32_t ZMFGUpdateFeatureConfigAreaFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateFeatureConfigAreaFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t family);
// 1802 also for a missing device, a virtual port or another family code.
uint32_t ZMFGUpdateFeatureConfigAreaFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t family);
uint32_t ZMFGUpdateFeatureConfigAreaFromFileToAllOrviaHBAPort(const char *path, uint32_t family, uint32_t ssdid);
uint32_t ZMFGUpdateFeatureConfigAreaFromFileToAllTamraHBAPort(const char *path, uint32_t family, uint32_t ssdid);
// 8 also for another family code.
uint32_t ZMFGUpdateFeatureConfigAreaFromFileToAllHBAs(const char *path, uint32_t family, uint32_t ssdid);

}  // extern "C"

namespace cnamfg {
// The texts of a failed area compile, by status (the update operations of
// the feature, user-information and configuration areas).
std::string CompileFailureText(uint32_t status, const char *path, const SDMDevice *device, const std::string &model);
// Reads region, compiles the data file over a copy with compile, and writes
// the whole copy back (writeSize bytes, at most the region's size; 0 the
// whole region). Reports the outcome; the status as the update operations.
uint32_t UpdateAreaFromFile(SDMDevice *device, const char *path, uint32_t region, bool (*serves)(int32_t),
                            uint32_t writeSize, const char *updating, const char *what, uint32_t writeFailed,
                            uint32_t (*compile)(SDMDevice *, const char *, uint8_t *, uint32_t, uint32_t),
                            bool mismatchText);
}  // namespace cnamfg
