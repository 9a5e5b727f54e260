// Board predicates over a device record (PCI device id, subsystem ids, chip
// family), model-name helpers and the flash-update status of a port.
#pragma once

#include <cstdint>

#include "core/AdapterList.h"
#include "core/SdmDevice.h"

extern "C" {

int32_t isBrenlowHBA(const SDMDevice *d);
int32_t isK9THBA(const SDMDevice *d);
int32_t isK9TAdapter(const AdapterNode *a);
int32_t isOrviaHBA(const SDMDevice *d);
int32_t isOrviaAdapter(const AdapterNode *a);
int32_t isOrviaCNA(const SDMDevice *d);
int32_t isTamraHBA(const SDMDevice *d);
int32_t isFCoECNA(const SDMDevice *d);
int32_t isOpenPowerPCSarnick(const SDMDevice *d);
int32_t isDovoHBA(const SDMDevice *d);
int32_t isVCX2431(const SDMDevice *d);
int32_t isPCIExpressHBA(const SDMDevice *d);

int32_t isHarkandAdapter(const SDMDevice *d);
int32_t isKedraVantryHBA(const SDMDevice *d);
int32_t isOskoBladeServerHBA(const SDMDevice *d);
int32_t isBelmoraMezzHBA(const SDMDevice *d);
int32_t isZXM4GAdapter(const SDMDevice *d);
int32_t isTolvaneHBA(const SDMDevice *d);
int32_t isRuvokHBA(const SDMDevice *d);
int32_t isHestrinHBA(const SDMDevice *d);
int32_t isZebrinHBA(const SDMDevice *d);
int32_t isOskoFenwarthHBA(const SDMDevice *d);
int32_t isHRN32GbHBA(const SDMDevice *d);
int32_t isTargetModeEP(const SDMDevice *d);
int32_t isBrocadeFeatureUnSupportedAdapters(const SDMDevice *d);
int32_t is16GN4FCOnlyHBA(const SDMDevice *d);
int32_t isMezz16GHBA(const SDMDevice *d);
int32_t isMezz32GHBA(const SDMDevice *d);
int32_t isVitesseEDCUpdateSupported(const SDMDevice *d);
int32_t isEDCUpdateSupported(const SDMDevice *d);
int32_t isSUNHBA(const SDMDevice *d);
int32_t isHRN8GMezzHBA(const SDMDevice *d);
int32_t isLumenflyAdapter(const SDMDevice *d);
int32_t isMezzHBA(const SDMDevice *d);

int32_t isVarek16GHBA(const SDMDevice *d);
int32_t isVarek32GHBA(const SDMDevice *d);
int32_t isVarekHBA(const SDMDevice *d);
int32_t isSarnick16GHBA(const SDMDevice *d);
int32_t isSarnick32GHBA(const SDMDevice *d);
int32_t isSarnickHBA(const SDMDevice *d);
int32_t isCNAWithLROptionEnable(const SDMDevice *d);
int32_t isAdapterLRType(const SDMDevice *d);
int32_t is64GbAdapter(const SDMDevice *d);
int32_t GetAdapterChipRevision(const SDMDevice *d);

int32_t hasSingleBIOSChip(const SDMDevice *d);
int32_t isSingleBIOSChipOEM(const SDMDevice *d);
int32_t updateModelStrForSingleBIOSHBA(SDMDevice *d);
int32_t UpdateHBAVersionForOEM(SDMDevice *d);
int32_t UpdateModelStringForBladeServer(char *text);

int32_t GetVCXModelName(uint16_t deviceId, char *buffer, uint32_t length);
int32_t GetHardwareType(const SDMDevice *d, char *buffer, uint32_t size);
int32_t GetAdapterType(const SDMDevice *d, char *buffer);

int32_t CheckAdapterFlashUpdateStatus(SDMDevice *d, int allPorts);
int32_t CheckPortUpdateOption(SDMDevice *d, int allPorts);

}  // extern "C"
