// Random module firmware image files through both validators, with and
// without an installed part number, and through the hex text dump of a
// saved image. The image is exactly the input, so any read past it is
// caught.
#include <cstdint>
#include <vector>

#include "diag/SfpData.h"
#include "diag/SfpModuleFirmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> image(data, data + size);
  const uint8_t *p = image.empty() ? nullptr : image.data();
  for (const char *installed : {static_cast<const char *>(nullptr), "KXLV318-240-E-ZP", "GVNB3217K6DRT-ZP"}) {
    SfpFirmwareImageCheck(p, size, installed, 1);
    FinisarFirmwareImageCheck(p, size, installed, 0);
  }
  if (size <= kSfpImageBytes) DoRawBinaryDump(p, static_cast<uint32_t>(size), "/dev/null");
  return 0;
}
