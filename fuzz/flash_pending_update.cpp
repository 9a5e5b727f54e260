// The record of an in-place flash update under way as the installation's tmp
// folder gives it back: a record of the current version decoded from the
// bytes encodes to exactly those bytes; one of an earlier version encodes to
// a current one that decodes to the same record; anything else is refused.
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
  Require(record.regions.size() <= hbacore::kPendingRegionsMax);
  for (const hbacore::PendingRegion &r : record.regions) {
    Require(!r.before.empty() || !r.after.empty());
    Require(r.before.empty() || r.after.empty() || r.before.size() == r.after.size());
  }
  const std::string current = hbacore::EncodePendingUpdate(record);
  if (record.version >= 3) {
    Require(current == std::string(reinterpret_cast<const char *>(data), size));
    return 0;
  }
  hbacore::PendingUpdate again;
  Require(hbacore::DecodePendingUpdate(reinterpret_cast<const uint8_t *>(current.data()), current.size(), &again));
  Require(again.version == 3 && hbacore::EncodePendingUpdate(again) == current);
  return 0;
}
