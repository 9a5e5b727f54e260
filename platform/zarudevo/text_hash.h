// The hashes of texts the state keeps: the seed line's of the fleet text a
// state came from (64-bit FNV-1a over the text's bytes), and the digest the
// lock file keeps of the state text written last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace zarudevo {

constexpr uint64_t kTextHashStart = 1469598103934665603ULL;
constexpr uint64_t kTextHashPrime = 1099511628211ULL;

// The hash `h` (kTextHashStart for an empty text) continued over `n` bytes.
constexpr uint64_t textHash(const char *p, size_t n, uint64_t h = kTextHashStart) {
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * kTextHashPrime;
  return h;
}

// The digest of a state text: tells the text the library wrote from any
// other (a hand edit, a damaged or truncated copy), at a fraction of the cost
// of reading it. Four 64-bit lanes each take every fourth eight-byte word
// (added in multiplied, rotated, multiplied again); the rest of the bytes,
// the length and the lanes are then folded into one word, whose bits are
// mixed so that any changed byte moves about half of them. It is no
// defence against someone who can write the state directory (only root
// can): such a writer could as well write a state that parses.
inline uint64_t stateDigest(const char *p, size_t n) {
  constexpr uint64_t kA = 0x9E3779B97F4A7C15ULL, kB = 0xD6E8FEB86659FD93ULL, kC = 0xA0761D6478BD642FULL;
  const auto rotl = [](uint64_t v, int r) { return v << r | v >> (64 - r); };
  const auto word = [](const char *at) {
    uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
  };
  const auto round = [&](uint64_t lane, uint64_t w) { return rotl(lane + w * kB, 31) * kA; };
  uint64_t l0 = kA + kB, l1 = kB, l2 = 0, l3 = 0 - kA;
  const char *const e = p + n;
  for (; e - p >= 32; p += 32) {
    l0 = round(l0, word(p));
    l1 = round(l1, word(p + 8));
    l2 = round(l2, word(p + 16));
    l3 = round(l3, word(p + 24));
  }
  uint64_t h = rotl(l0, 1) + rotl(l1, 7) + rotl(l2, 12) + rotl(l3, 18);
  for (uint64_t lane : {l0, l1, l2, l3}) h = (h ^ round(0, lane)) * kA + kC;
  h += static_cast<uint64_t>(n);
  for (; e - p >= 8; p += 8) h = rotl(h ^ round(0, word(p)), 27) * kA + kC;
  for (; p < e; ++p) h = rotl(h ^ static_cast<unsigned char>(*p) * kC, 11) * kA;
  h ^= h >> 33;
  h *= kB;
  h ^= h >> 29;
  h *= kC;
  h ^= h >> 32;
  return h;
}

}  // namespace zarudevo
