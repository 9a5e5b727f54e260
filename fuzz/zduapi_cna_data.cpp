// Converged-port data as the adapter returns it: the general data and the
// firmware region version list decoded into the FCoE information record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zduapi/src/FCCnaBoardData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // An exact-size copy: a read past the end is caught.
  std::vector<uint8_t> buffer(data, data + size);
  const uint8_t *p = buffer.empty() ? nullptr : buffer.data();
  FCoEGeneralInfo info = {};
  hbacore::DecodeCnaGeneralData(p, buffer.size(), &info);
  hbacore::DecodeCnaRegionVersions(p, buffer.size(), &info);
  for (int i = 0; i < 3; ++i)
    if (info.NicMpiFwVersion[i] > 0xFF || info.EdcPhyFwVersion[i] > 0xFF) __builtin_trap();
  return 0;
}
