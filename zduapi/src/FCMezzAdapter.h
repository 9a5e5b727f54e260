// Whether a port's board is a mezzanine adapter (a blade server's board,
// recognised by its PCI subsystem ids).
#pragma once

#include <cstdint>

#include "zduapi/src/zduapi.h"

extern "C" {

// *answer 1 for a mezzanine board, else 0; status 0. A handle that names
// no port, or names a virtual port: ZDUAPI_ERROR_INVALID_PARAMETER.
ZDUAPI_STATUS FC_IsMezzAdapter(ZDUAPISDMDevice *port, uint8_t *answer);
ZDUAPI_STATUS ZDUAPI_IsMezzAdapter(ZDUAPISDMDevice *port, uint8_t *answer);

}  // extern "C"
