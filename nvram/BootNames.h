// Small checks shared by the boot device editors and displays: an unset
// (all-zero) eight-byte name, and whether a discovered target has a LUN (or
// NVMe namespace) of a given number.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

namespace bootnames {

inline bool IsZeroName(const uint8_t *name) {
  for (int i = 0; i < 8; ++i)
    if (name[i]) return false;
  return true;
}

inline bool TargetHasLun(const SDMTarget *t, uint32_t lun) {
  for (const SDMLun *l = t->LunList.head; l; l = l->next)
    if (l->LunID == lun) return true;
  return false;
}

}  // namespace bootnames
