// The record of an NVMe boot configuration commit as the installation's tmp
// folder gives it back: a record decoded from the bytes encodes to exactly
// those bytes (one of an earlier build, which carries no digest, to bytes
// that decode to the same record), and anything else is refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "nvram/NVMeBootCommit.h"

namespace {
void Require(bool ok) {
  if (!ok) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (2u << 20)) return 0;
  hbacore::NVMeBootRecord record;
  if (!hbacore::DecodeNVMeBootRecord(data, size, &record)) return 0;
  Require(record.nvram || record.nvramBefore.empty());
  Require(record.region || record.regionBefore.empty());
  const std::string bytes = hbacore::EncodeNVMeBootRecord(record);
  if (size >= 8 && data[4] == 1 && data[5] == 0 && data[6] == 0 && data[7] == 0) {
    hbacore::NVMeBootRecord again;
    Require(hbacore::DecodeNVMeBootRecord(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), &again));
    Require(hbacore::EncodeNVMeBootRecord(again) == bytes);
    return 0;
  }
  Require(bytes == std::string(reinterpret_cast<const char *>(data), size));
  return 0;
}
