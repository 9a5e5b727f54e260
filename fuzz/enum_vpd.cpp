// Random VPD images through the keyword lookup. The image is exactly the
// input, so any read past it is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/VpdRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  std::vector<uint8_t> image(data, data + size);
  const uint8_t *p = image.empty() ? data : image.data();
  for (const char *kw : {"SN", "V9", "RV", "YA", "CC"}) {
    char out[32];
    memset(out, 0, sizeof out);
    hbacore::VpdLookup(p, size, kw, out, sizeof out);
    if (strnlen(out, sizeof out) >= sizeof out) abort();
  }
  verifyVpdStartTag(p, static_cast<uint32_t>(size));
  verifyVpdEndTag(p, static_cast<uint32_t>(size));
  return 0;
}
