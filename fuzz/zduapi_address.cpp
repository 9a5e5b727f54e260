// IP address texts through the parser with each of its three types.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "zduapi/src/zduapi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  for (int type : {0, 4, 6}) {
    uint8_t out[16];
    int protocol = -1;
    int rc = cnaIPaddStrToUintWithProtType(text.c_str(), out, type, &protocol);
    if (rc == 0 && protocol != 1 && protocol != 2) __builtin_trap();
    if (rc != 0 && protocol != 0) __builtin_trap();
    if (strlen(cnaIPaddLastError()) > 255) __builtin_trap();
  }
  return 0;
}
