// VPD images through the flash-update library's checks and field update.
#include <cstdint>
#include <vector>

#include "cnaflash/zdfu/ZdfuDevice.h"

// Runs the blank check, the end tag search and the field updates on one VPD image; a reported end
// tag must lie inside it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> buf(data, data + size);
  zdfuIsBlankVpd(buf.data(), size);
  uint32_t at = 0;
  if (zdfuVerifyVpdEndTag(buf.data(), &at, size) == 0 && at >= size) __builtin_trap();
  static const uint8_t kValue[] = "ZD8031-ABCDEFGH";
  // Length 15 is the whole text without its terminator, 6 just "ZD8031"; each starts from a fresh
  // copy.
  for (size_t length : {size_t(6), size_t(15)}) {
    std::vector<uint8_t> copy(buf);
    zdfuUpdateVpdField(copy.data(), copy.size(), "PN", kValue, length);
    zdfuUpdateVpdField(copy.data(), copy.size(), "RV", kValue, 1);
  }
  return 0;
}
