// QoS data lines: the field parser and the helpers that read the same line,
// with the invariants of their answers.
#include <cstdint>
#include <cstring>
#include <string>

#include "targets/QoSPreferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // A line as the data file reader hands it over: at most 1023 characters.
  std::string text(reinterpret_cast<const char *>(data), size < 1023 ? size : 1023);
  text = text.substr(0, strlen(text.c_str()));
  char line[1024];
  memcpy(line, text.c_str(), text.size() + 1);
  int16_t low = 0, high = 0;
  uint8_t value = 0;
  int pos = parseQoSDataType(line, &low, &high, &value);
  size_t len = strlen(line);
  // The line keeps at most 255 characters, and a position lies inside it.
  if (len > 255 || pos < -1 || (pos >= 0 && static_cast<size_t>(pos) > len)) __builtin_trap();
  char out[1024] = {0};
  int at = pos < 0 ? 0 : pos;
  getQoSValue(line);
  GetQoSIndexOf(line, '=', at);
  getQoSDataCharSize(line, at);
  getQoSDataNumSize(line, at);
  getQoSDataChar(line, static_cast<int>(value), out);
  if (out[1023] != 0) __builtin_trap();
  skipWhiteSpaceQoS(line);
  return 0;
}
