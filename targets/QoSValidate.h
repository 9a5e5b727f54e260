// Validation of a virtual port's QoS type and value against the QoS port
// lists.
#pragma once

#include <cstdint>

extern "C" {

// 0 when applied, and at once for type -1; 10 when the port or its list is
// not found. The QoS port lists are built from the master list, which
// nothing in this system fills, so every port other than type -1 gives 10.
int ValidateQoSTypeAndValue(const uint8_t *wwpn, int16_t type, int16_t value, int *taken);

}  // extern "C"
