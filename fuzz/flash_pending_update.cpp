// The record of an in-place flash update under way as the installation's tmp
// folder gives it back: a record decoded from the bytes encodes to exactly
// those bytes, and anything else is refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "flash/PendingUpdate.h"

namespace {
void Require(bool ok) {
  if (!ok) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  hbacore::PendingUpdate record;
  if (!hbacore::DecodePendingUpdate(data, size, &record)) return 0;
  const bool noSwitch = record.runningSet == 0 && record.writtenSet == 0;
  Require(noSwitch || record.runningSet == 1 || record.runningSet == 2);
  Require(noSwitch || record.writtenSet == 1 || record.writtenSet == 2);
  Require((record.memoCode == 0) == record.memo.empty());
  Require(hbacore::EncodePendingUpdate(record) == std::string(reinterpret_cast<const char *>(data), size));
  return 0;
}
