// Validity checks of an NVRAM image read from or written to an adapter.
#include "flash/NvramCheck.h"

#include <cstring>

#include "core/CoreLog.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr char kSignature[4] = {'V', 'C', 'X', ' '};

}  // namespace

extern "C" {

int CoreIsValidNvramSignature(const SDMDevice *device, const uint8_t *image, uint32_t) {
  if (!device || !image) return 0;
  uint32_t sig;
  memcpy(&sig, image, sizeof sig);
  uint16_t version = static_cast<uint16_t>(image[4] | image[5] << 8);
  const uint8_t *p = image + 20, *n = image + 28;
  CoreLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvramSignature: Signature=0x%08x Version=0x%04x", sig, version);
  CoreLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvramSignature: WWNN=%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", n[0],
                 n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  CoreLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvramSignature: WWPN=%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", p[0],
                 p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  if (memcmp(image, kSignature, sizeof kSignature) != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvramSignature: Invalid signature!");
    return 0;
  }
  return 1;
}

int CoreIsValidNvram(const SDMDevice *device, const uint8_t *image, uint32_t size) {
  if (!device || !image) return 0;
  if (!CoreIsValidNvramSignature(device, image, size)) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvram: Invalid signature!");
    return 0;
  }
  CoreLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvram: NVRAM signature OK");
  if (VerifyChecksum32(image, size, 0) != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvram: NVRAM data checksum failure");
    return 0;
  }
  return 1;
}

}  // extern "C"
