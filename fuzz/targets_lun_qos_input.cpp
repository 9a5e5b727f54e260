// LUN QoS arguments: the command-line and data-file forms and the value
// splitter, with the ranges an accepted command-line argument must hold.
#include <cstdint>
#include <cstring>
#include <string>

#include "targets/LunQoS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size < 1023 ? size : 1023);
  text = text.substr(0, strlen(text.c_str()));
  uint16_t low = 0, high = 0;
  uint8_t qos = 0;
  if (ParseQoSCommandLineInput(text.c_str(), &low, &high, &qos) == 0 && !text.empty() &&
      (low > 255 || high > 255 || qos < 1 || qos > 3))
    __builtin_trap();
  ParseQoSFileInput(text.c_str(), &low, &high, &qos);
  std::string copy = text;
  GetQoSLunValue(&copy[0]);
  return 0;
}
