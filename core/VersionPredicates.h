// Version predicates (a version text against a minimum, token by token),
// feature checks by chip family, the supported-speed helpers and the fabric
// scanning switch.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

// Feature codes of CheckFeatureSupport and CheckAdapterSupportedFeature.
enum FeatureSupportId : uint8_t {
  kFeaturePersonalityChange = 0,
  kFeatureDPort = 1,
  kFeatureFcPing = 2,
  kFeatureRdp = 3,
  kFeatureFec = 4,
  kFeatureBbcr = 5,
  kFeatureCongestionMgmt = 6,
  kFeatureVirtualLane = 7,
  kFeatureIoThrottling = 8,
  kFeatureEncryption = 9,
};

extern "C" {

int isFirmwareWithFECSupport(const char *version);
int isFirmwareWithBBCRSupport(const char *version);
int isFirmwareWithDPortSupport(const char *version);
int isFirmwareWithTemperatureReadSupport(const char *version);
int isFCoELinkStatsSupport(const char *version);
int isFirmwareWithEdcUpdateSupport(const char *version);
int isLinuxDriverWithSupportedSpeed(const char *version);
int isEsxDriverWithSupportedSpeed(const char *version);
int isDriverWithSupportedSpeed(const SDMDevice *device);
int isLinuxDriverWithDPortSupport(const char *version);
int isLoopbackEnabledLinuxFCoEDriver(const char *version);
int isImprovedInboxPhase2DriverVersion(const char *version);
int countTokenDriverVersion(const char *version);
int IsLinuxVPortSupportsDriver(void);
int isSLESDrvWithStatsSupport(const char *version);
int isRHELDrvWithStatsSupport(const char *version);
int IsLinuxSysfsWithStatsSupportsDriver(void);
int isLinuxIOCTLModuleOnlyDriverVersion(const char *version);
uint32_t isWindowsLegacyDriver(const char *version);
int isWindowsFCoEDriverWithResetDisableSupport(const char *version, uint8_t flag);
int isWindowsServerFECImplDriverVersion(const char *version, int length);
int isLinuxSdmApiWithEdcUpdateSupport(const char *version);
int isSupportedLinuxSdmApi(void);
int isLinux24Kernel(void);
int isMaxBiDiSupportedKernel(void);
uint32_t isStorPortDriverSpecificHBA(void);
uint32_t GetHBADriverType(void);
int isSolarisZDADriverWithNPIV(void);

int CheckFeatureSupport(const SDMDevice *device, uint8_t feature);
int CheckAdapterSupportedFeature(uint8_t feature);
int GetSupportedDataRateSetting(const SDMDevice *device, uint8_t bit);
uint32_t GetAdapterMaxSupportedSpeed(const SDMDevice *device);

uint32_t PADMGetFabricScanningOption(void);
uint32_t PADMSetFabricScanningOption(uint32_t option);
uint32_t PADMForceFabricScanningOption(uint32_t enable);
uint32_t PADMGetVirtualDriverRunStatus(void);
extern uint32_t g_RunWithVirtualDriver;

}  // extern "C"
