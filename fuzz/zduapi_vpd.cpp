// A VPD buffer as the adapter returns it, walked for its version keywords.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zduapi/src/zduapi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // An exact-size copy: a read past the end is caught.
  std::vector<uint8_t> buffer(data, data + size);
  g_multibootVersion[0] = '\0';
  PrintVPD(buffer.empty() ? nullptr : buffer.data(), static_cast<uint32_t>(buffer.size()));
  if (strnlen(g_multibootVersion, sizeof g_multibootVersion) >= sizeof g_multibootVersion) __builtin_trap();
  return 0;
}
