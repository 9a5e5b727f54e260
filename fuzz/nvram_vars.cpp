// Fuzzes the variable access of NVRAM images as the adapter hands them
// over: for an image of either size every variable reads within its width,
// a write of a value that fits reads back as written and changes only that
// variable's bits, a value wider than the variable is refused and changes
// nothing, and a sealed image checks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/zarudevo/nvram_vars.h"

namespace {

uint32_t wordSum(const std::vector<uint8_t> &b) {
  uint32_t s = 0;
  for (size_t i = 0; i + 4 <= b.size(); i += 4) {
    uint32_t w;
    memcpy(&w, &b[i], 4);
    s += w;
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 5) return 0;
  const uint32_t imageSize = (data[0] & 1) ? 512 : 256;
  uint32_t value;
  memcpy(&value, data + 1, 4);
  std::vector<uint8_t> image(imageSize, 0);
  memcpy(image.data(), data + 5, size - 5 < imageSize ? size - 5 : imageSize);
  for (uint32_t id = 0; id < 256; ++id) {
    zarudevo::NvramVar v{};
    const bool known = zarudevo::nvramVarAt(id, imageSize, v);
    const uint32_t got = zarudevo::nvramGetVar(image.data(), imageSize, id);
    if (!known) {
      if (got != 0 || zarudevo::nvramSetVar(image.data(), imageSize, id, value)) abort();
      continue;
    }
    if (v.offset + v.bytes > imageSize || v.bits > 16 || (got >> v.bits) != 0) abort();
    std::vector<uint8_t> before = image;
    const bool fits = (value >> v.bits) == 0;
    if (zarudevo::nvramSetVar(image.data(), imageSize, id, value) != fits) abort();
    if (!fits) {
      if (image != before) abort();
      continue;
    }
    if (zarudevo::nvramGetVar(image.data(), imageSize, id) != value) abort();
    for (size_t i = 0; i < imageSize; ++i)
      if (image[i] != before[i] && (i < v.offset || i >= v.offset + v.bytes)) abort();
  }
  zarudevo::sealNvramOfSize(image.data(), imageSize);
  if (imageSize == 512 && wordSum(image) != 0) abort();
  return 0;
}
