// Bounded copy of a composed text into a fixed-size field (cut at size - 1,
// always terminated).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace hbacore {

inline void CopyText(char *dst, size_t size, const std::string &text) {
  if (!dst || size == 0) return;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(dst, text.data(), n);
  dst[n] = '\0';
}

}  // namespace hbacore
