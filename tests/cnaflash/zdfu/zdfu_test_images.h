// Region entries of the flash-update library's test images.
#pragma once

#include <cstring>

#include "tests/fixtures/flash_images.h"

namespace zdfutest {

inline const uint8_t *Version812() {
  static const uint8_t v[3] = {8, 1, 2};
  return v;
}

// A region entry of version 8.1.2 with the component and chip revision.
inline hbatest::flash::IltRegionSpec Region(uint16_t type, const hbatest::flash::Bytes &payload,
                                            uint16_t chipRevision = 0) {
  hbatest::flash::IltRegionSpec r;
  r.regionType = type;
  r.payload = payload;
  r.chipRevision = chipRevision;
  memcpy(r.version, Version812(), 3);
  return r;
}

}  // namespace zdfutest
