// Load-balancing tokens of an option text: read into a record, a free key
// looked up, and the read entries applied back to the text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "targets/FoRecords.h"
#include "targets/LbType.h"
#include "targets/OptionText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size >= kFoOptionTextSize) return 0;
  std::vector<char> text(kFoOptionTextSize, 0);
  memcpy(text.data(), data, size);
  std::vector<uint8_t> record(kLbHeaderSize + kLbEntrySize * 256, 0);
  uint32_t rc = zdfoapi_get_lbtype(0, record.data(), text.data(), 256);
  if (rc != 0x20000075 && rc != 0x20000078) __builtin_trap();
  uint32_t key = 0;
  zdfoapi_get_lbtype_key(size ? data[0] % 20 : 1, &key, text.data());
  if (key > 256) __builtin_trap();
  std::vector<fo_lb::Entry> entries;
  fo_lb::Read(text.data(), strlen(text.data()), kLbStoreEntries, entries);
  std::string t(text.data());
  std::string before = t;
  if (fo_lb::Apply(t, entries) != 0 && t != before) __builtin_trap();
  return 0;
}
