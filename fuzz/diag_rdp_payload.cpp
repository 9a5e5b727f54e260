// A Read Diagnostic Parameters accept payload decoded into text, into a
// roomy buffer and into a small one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "diag/RdpDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > rdp::kPayloadSize) size = rdp::kPayloadSize;  // what the adapter returns at most
  // An exact-size copy: a read past the end is caught.
  std::vector<uint8_t> payload(data, data + size);
  const uint8_t *p = payload.empty() ? nullptr : payload.data();
  for (size_t capacity : {rdp::kTextCapacity, static_cast<size_t>(200)}) {
    std::vector<char> text(capacity, 'x');
    uint8_t cisco = 0;
    rdp::ParseRDPDataBuffer(p, static_cast<uint32_t>(size), &cisco, text.data(), capacity);
    if (memchr(text.data(), '\0', capacity) == nullptr || cisco > 1) __builtin_trap();
  }
  return 0;
}
