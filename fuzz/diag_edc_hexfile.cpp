// The EDC firmware hex file: every line through the parser into records,
// each completed record checked.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/CoreConsole.h"
#include "diag/EdcFirmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  CoreSetPrintSink([](const char *) {});
  std::string text(reinterpret_cast<const char *>(data), size);
  uint8_t record[kEdcRecordSize];
  uint32_t length = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    at = end == std::string::npos ? text.size() : end + 1;
    int closed = 0;
    for (int again = 0; again < 2; ++again) {
      const int rc = parseline(line.c_str(), record, &length, &closed);
      if (length > kEdcRecordSize) __builtin_trap();
      if (rc != 0) length = 0;
      if (length == kEdcRecordSize) {
        if (ValidateSFPBuffer(record, kEdcRecordSize) != 0) __builtin_trap();
        length = 0;
      }
      if (!closed) break;
    }
  }
  return 0;
}
