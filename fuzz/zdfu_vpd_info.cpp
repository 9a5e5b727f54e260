// VPD images through the flash-update library's parse into its VPD
// information record and its search for the embedded version keyword.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cnaflash/zdfu/ZdfuVpdInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> buf(data, data + size);
  static ZdfuVpdInfo info;
  if (zdfuGetVPDInfoFromBuf(buf.data(), size, &info) == 0) {
    if (info.count < 1 || info.count > ZDFU_VPD_MAX_ENTRIES) __builtin_trap();
    for (uint32_t i = 0; i < info.count; ++i)
      if (strnlen(info.entries[i].data, sizeof info.entries[i].data) == sizeof info.entries[i].data) __builtin_trap();
  }
  char keyword[3];
  zdfuFindEmbeddedFFVTag(buf.data(), size, keyword);
  return 0;
}
