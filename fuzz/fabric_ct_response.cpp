// A CT response as the adapter returns it, decoded as an interconnect element
// list (its entries sorted the way the principal switch query sorts them), a
// domain id answer and a port name answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/FabricNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // An exact-size copy: a read past the end is caught.
  std::vector<uint8_t> rsp(data, data + size);
  const uint8_t *p = rsp.empty() ? nullptr : rsp.data();
  uint32_t len = static_cast<uint32_t>(rsp.size());

  (void)CoreCtResponseCode(p, len);
  (void)CoreCtReasonCode(p, len);
  int32_t count = CoreCtDecodeGielCount(p, len);
  if (count >= 0) {
    if (static_cast<size_t>(count) * sizeof(CoreInterconnectElementEntry) + kCtGielEntriesOffset > size) __builtin_trap();
    qsort(rsp.data() + kCtGielEntriesOffset, static_cast<size_t>(count), sizeof(CoreInterconnectElementEntry),
          CoreCompareIEPortName);
    for (int32_t i = 1; i < count; ++i) {
      const uint8_t *a = rsp.data() + kCtGielEntriesOffset + (i - 1) * sizeof(CoreInterconnectElementEntry);
      if (CoreCompareIEPortName(a, a + sizeof(CoreInterconnectElementEntry)) > 0) __builtin_trap();
    }
  }
  uint8_t domain = 0;
  if (CoreCtDecodeGdid(p, len, &domain) && len < kCtGdidResponseSize) __builtin_trap();
  uint8_t name[8];
  if (CoreCtDecodePortName(p, len, name) && len < 24) __builtin_trap();
  return 0;
}
