// The engine's display of a Read Diagnostic Parameters payload, as received
// from the adapter or read from a saved file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CoreConsole.h"
#include "diag/RdpEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  CoreSetPrintSink([](const char *) {});
  // An exact-size copy: a read past the end is caught.
  std::vector<uint8_t> payload(data, data + size);
  uint8_t vendor = 0;
  if (ParseRDPDataBuffer(payload.empty() ? nullptr : payload.data(), static_cast<uint32_t>(size), &vendor) != 0 &&
      !payload.empty())
    __builtin_trap();
  if (vendor > 1) __builtin_trap();
  return 0;
}
