// Little- and big-endian reads and writes on byte buffers. Images, flash
// regions, NVRAM, frames and the adapter library's records are byte streams
// of any alignment, so every multi-byte field is assembled byte by byte, the
// same on any host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hbacore {

inline uint16_t Le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Le64(const uint8_t *p) {
  return static_cast<uint64_t>(Le32(p)) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}

inline uint32_t Be32(const uint8_t *p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline uint64_t Be64(const uint8_t *p) { return (static_cast<uint64_t>(Be32(p)) << 32) | Be32(p + 4); }

// The first four bytes as a little-endian value; fewer when the buffer holds
// fewer (the missing high bytes read as 0).
inline uint32_t Le32Upto(const uint8_t *p, size_t available) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < available; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

// A field of `width` bytes (0 to 8) as a little- or big-endian value.
inline uint64_t LeN(const uint8_t *p, size_t width) {
  uint64_t v = 0;
  for (size_t i = width; i-- > 0;) v = v << 8 | p[i];
  return v;
}
inline uint64_t BeN(const uint8_t *p, size_t width) {
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v = v << 8 | p[i];
  return v;
}

inline void PutLe16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void PutBe32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

}  // namespace hbacore
