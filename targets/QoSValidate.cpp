#include "targets/QoSValidate.h"

namespace {

constexpr int kPortListNotFound = 10;

}  // namespace

extern "C" {

int ValidateQoSTypeAndValue(const uint8_t *wwpn, int16_t type, int16_t, int *) {
  if (type == -1) return 0;
  // No list of the master list holds the port (the master list is empty).
  (void)wwpn;
  return kPortListNotFound;
}

}  // extern "C"
