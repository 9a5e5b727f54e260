// A CT response from the fabric decoded as a trace-route accept (its path
// built and released) and as a name server name list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "diag/CtPing.h"
#include "diag/NameServerQueries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // An exact-size copy: a read past the end is caught.
  std::vector<uint8_t> rsp(data, data + size);
  const uint8_t *p = rsp.empty() ? nullptr : rsp.data();
  (void)hbacore::CtResponseCode(p, size);
  (void)hbacore::CtReasonCode(p, size);
  for (uint32_t maximum : {1u, 50u}) {
    const int n = hbacore::FtrPathEntryCount(p, size, maximum);
    if (n > 0 && (static_cast<uint32_t>(n) > maximum || 48 + 36 * static_cast<size_t>(n) > size)) __builtin_trap();
    TraceRoutePath *path = nullptr;
    if (hbacore::DecodeFtrPath(p, size, maximum, &path) == 0) {
      uint32_t hops = 0;
      for (const TraceRouteHop *h = path->head; h; h = h->next) ++hops;
      if (hops != path->Number_Path_Entries || static_cast<int>(hops) != n) __builtin_trap();
    }
    FreeTraceRoutePath(path);
  }
  uint8_t names[64][8];
  const size_t count = hbacore::DecodeNameList(p, size, names, 64);
  if (count > 64 || (count > 0 && 16 + 16 * count > size)) __builtin_trap();
  return 0;
}
