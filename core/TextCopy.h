// Bounded copies of texts into fixed-size fields (cut at size - 1, always
// terminated), without a formatting call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace hbacore {

inline void CopyText(char *dst, size_t size, const std::string &text) {
  if (!dst || size == 0) return;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(dst, text.data(), n);
  dst[n] = '\0';
}

// The same for a C text (null: ""): what snprintf(dst, size, "%s", text)
// writes, without the formatting call.
inline void CopyText(char *dst, size_t size, const char *text) {
  if (!dst || size == 0) return;
  size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) memcpy(dst, text, n);
  dst[n] = '\0';
}

// The `count` bytes at `bytes` as two hex digits each (upper case when
// `upper`), `separator` between bytes unless it is '\0', cut at size - 1 and
// always terminated: what snprintf with "%02x" per byte writes.
inline void HexText(char *dst, size_t size, const uint8_t *bytes, size_t count, bool upper, char separator) {
  if (!dst || size == 0) return;
  const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  size_t at = 0;
  for (size_t i = 0; i < count && at + 1 < size; i++) {
    if (i > 0 && separator != '\0') dst[at++] = separator;
    const char pair[2] = {digits[bytes[i] >> 4], digits[bytes[i] & 0x0F]};
    for (char c : pair)
      if (at + 1 < size) dst[at++] = c;
  }
  dst[at] = '\0';
}

}  // namespace hbacore
