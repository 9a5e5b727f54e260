// The hash a state's seed line keeps of the fleet text it came from: 64-bit
// FNV-1a over the text's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarudevo {

constexpr uint64_t kTextHashStart = 1469598103934665603ULL;
constexpr uint64_t kTextHashPrime = 1099511628211ULL;

// The hash `h` (kTextHashStart for an empty text) continued over `n` bytes.
constexpr uint64_t textHash(const char *p, size_t n, uint64_t h = kTextHashStart) {
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * kTextHashPrime;
  return h;
}

}  // namespace zarudevo
