// The EDC chip's firmware versions and status through the library API.
#pragma once

#include <cstdint>

#include "zduapi/src/zduapi.h"

extern "C" {

// Versions A and B as "%02x.%02x" texts, each in a new 64-byte block (the
// caller frees both, also after a failure): 0; 8 no port; 434 not the EDC
// board; 286 virtual port; 150 maintenance mode; 439 a read failed.
ZDUAPI_STATUS FC_GetEDCChipsetVersion(ZDUAPISDMDevice *port, uint16_t address, char **versionA, uint32_t *sizeA,
                                      char **versionB, uint32_t *sizeB);
// The 3 status bytes (error count, two status bytes) in a new 68-byte
// block: 0; 8; 434; 286; 150; 435 the error count stays above 0; 440 a read
// failed.
ZDUAPI_STATUS FC_GetAdapterEDCChipsetStatus(ZDUAPISDMDevice *port, uint16_t address, uint8_t **status,
                                            uint32_t *size);

}  // extern "C"
