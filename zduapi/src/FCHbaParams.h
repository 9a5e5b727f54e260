// Back ends of the HBA parameters, boot settings and boot mode.
#pragma once

#include <cstdint>

#include "zduapi/src/zduapi.h"

struct HBAParamsInfo;

extern "C" {

// 0; 12 NULL handle, no device list or no port with the handle's names; 13
// the worker failed; 150 (update and boot-settings write) maintenance mode.
ZDUAPI_STATUS FC_GetHBAParamsInfo(ZDUAPISDMDevice *port, HBAParamsInfo *record, void *reserved, uint32_t mode);
ZDUAPI_STATUS FC_UpdateHBAParameters(ZDUAPISDMDevice *port, HBAParamsInfo *record);
ZDUAPI_STATUS FC_GetBootDeviceInfo(ZDUAPISDMDevice *port, HBAParamsInfo *record, uint32_t mode);
ZDUAPI_STATUS FC_SetBootDeviceInfo(ZDUAPISDMDevice *port, HBAParamsInfo *record);
ZDUAPI_STATUS FC_PostVerifyHBAParameter(ZDUAPISDMDevice *port);
// The boot configuration mode byte itself.
uint8_t FC_GetBfsConfigMode(void);
// 0; 2 for a mode other than 1, 2 and 4 (nothing changed).
ZDUAPI_STATUS FC_SetBfsConfigMode(uint8_t mode);
// 0 with the answer (1: the port or another physical port of its adapter
// boots from the SAN); 2 no such port, a virtual port or no answer pointer.
ZDUAPI_STATUS FC_IsConfigureToBootFromSAN(ZDUAPISDMDevice *port, uint8_t *answer);
// 0 with the answer; 114 NULL handle; 2 no such port, a virtual port or no
// answer pointer.
ZDUAPI_STATUS FC_IsBiosAvailableWithAdapter(ZDUAPISDMDevice *port, uint8_t *answer);
ZDUAPI_STATUS FC_IsEfiAvailableWithAdapter(ZDUAPISDMDevice *port, uint8_t *answer);

}  // extern "C"
