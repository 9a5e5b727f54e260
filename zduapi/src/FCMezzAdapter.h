// Mezzanine board test of a port: the back end and its API function.
#pragma once

#include <cstdint>

#include "zduapi/src/zduapi.h"

extern "C" {

// Answers 1 when the port's board is a mezzanine board (by its PCI subsystem
// ids), else 0; status 2 for a handle without a live physical port.
ZDUAPI_STATUS FC_IsMezzAdapter(ZDUAPISDMDevice *port, uint8_t *answer);
ZDUAPI_STATUS ZDUAPI_IsMezzAdapter(ZDUAPISDMDevice *port, uint8_t *answer);

}  // extern "C"
