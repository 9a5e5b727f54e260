#include "cnaflash/zdfu/ZdfuDevice.h"

#include <cstring>

#include "cnaflash/zdfu/ZdfuFrame.h"
#include "core/AdapterFamilies.h"
#include "flash/FlashBytes.h"

namespace {

constexpr uint8_t kVpdStartTag = 0x82;
constexpr uint8_t kVpdEndTag = 0x78;

struct RegionCode {
  uint32_t region;
  uint32_t code;
};
const RegionCode kUpdateErrorCodes[] = {
    {0x01, 30}, {0x07, 23}, {0x14, 33}, {0x16, 33}, {0x2E, 21}, {0x4F, 22}, {0x70, 20}, {0x72, 19}, {0x73, 11},
    {0x74, 24}, {0x81, 33}, {0x97, 24}, {0xA2, 23}, {0xA3, 34}, {0xA4, 31}, {0xB1, 35},
};

}  // namespace

extern "C" {

int zdfuIsBrenlowDevice(uint32_t id) { return CoreAdapterFamilyHas(id, kFactZdfuBrenlow); }
int zdfuIsK9TDevice(uint32_t id) { return CoreAdapterFamilyHas(id, kFactZdfuK9T); }
int zdfuIsOrviaDevice(uint32_t id) { return CoreAdapterFamilyHas(id, kFactZdfuOrvia); }
int zdfuIsTamraDevice(uint32_t id) { return CoreAdapterFamilyHas(id, kFactZdfuTamra); }
int zdfuIsNICDevice(uint32_t id) { return (id & 0xF) == 0; }
int zdfuIsFCOEDevice(uint32_t id) { return (id & 0xF) == 1; }
int zdfuIsISCSIDevice(uint32_t id) { return (id & 0xF) == 2; }
int zdfuIsRDMADevice(uint32_t id) { return (id & 0xF) == 3; }
int zdfuIsFCDevice(uint32_t id) { return CoreAdapterFamilyHas(id, kFactZdfuFc); }

int zdfuIsBlankVpd(const uint8_t *vpd, size_t length) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "IsBlankVpd: Enter");
  int blank = 0;
  if (vpd && length && (vpd[0] == 0xFF || vpd[0] == 0x00)) {
    blank = 1;
    for (size_t i = 1; i < length && blank; ++i) blank = vpd[i] == vpd[0];
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "IsBlankVpd: Exit, bVpdIsBlank=%d", blank);
  return blank;
}

uint32_t zdfuVerifyVpdStartTag(const uint8_t *vpd, size_t length) {
  if (vpd && memchr(vpd, kVpdStartTag, length)) return ZDFU_STATUS_SUCCESS;
  return ZDFU_STATUS_VPD_BAD;
}

uint32_t zdfuVerifyVpdEndTag(const uint8_t *vpd, uint32_t *position, size_t length) {
  const void *at = vpd && length ? memchr(vpd, kVpdEndTag, length) : nullptr;
  if (!at) return ZDFU_STATUS_VPD_BAD;
  if (position) *position = static_cast<uint32_t>(static_cast<const uint8_t *>(at) - vpd);
  return ZDFU_STATUS_SUCCESS;
}

uint32_t zdfuUpdateVpdField(uint8_t *vpd, size_t length, const char *keyword, const uint8_t *data,
                            size_t dataLength) {
  const char *key = keyword ? keyword : "";
  // The data is logged as text only as far as it goes.
  zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: Enter opcode=%s, Field data=%.*s", key,
                 static_cast<int>(data ? strnlen(reinterpret_cast<const char *>(data), dataLength) : 0),
                 data ? reinterpret_cast<const char *>(data) : "");
  if (!keyword || strlen(keyword) < 2 || (!data && dataLength)) return ZDFU_STATUS_VPD_MALFORMED;
  if (zdfuVerifyVpdStartTag(vpd, length) != 0) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: No start tag found");
    return ZDFU_STATUS_VPD_MALFORMED;
  }
  if (zdfuVerifyVpdEndTag(vpd, nullptr, length) != 0) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: No end tag found");
    return ZDFU_STATUS_VPD_MALFORMED;
  }
  // Identifier string: tag, length word, text; then the read-only tag and
  // its length word; the read-only area follows.
  size_t areaStart = 0, areaEnd = 0;
  bool fits = length > 2;
  if (fits) {
    size_t idLength = flashbytes::Le16(vpd + 1);
    areaStart = idLength + 6;
    fits = areaStart <= length;
    if (fits) {
      areaEnd = areaStart + flashbytes::Le16(vpd + idLength + 4);
      fits = areaEnd < length;
    }
  }
  if (!fits) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: VPD Buffer too small");
    return ZDFU_STATUS_VPD_MALFORMED;
  }
  bool updated = false;
  size_t checksumAt = 0;
  bool haveChecksum = false;
  for (size_t at = areaStart; at + 3 < areaEnd;) {
    const char *tag = reinterpret_cast<const char *>(vpd + at);
    size_t fieldLength = vpd[at + 2];
    if (memcmp(tag, keyword, 2) == 0) {
      if (fieldLength == dataLength) {
        if (at + 3 + fieldLength > length) {
          zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: tag [%s] VPD Buffer too small", key);
          return ZDFU_STATUS_VPD_MALFORMED;
        }
        if (dataLength) memcpy(vpd + at + 3, data, dataLength);
        updated = true;
      } else {
        zdfuLogMessage(ZDFU_LOG_DEBUG,
                       "UpdateVpdField: tag [%s] FOUND but not updated as field size may not change "
                       "(without fixing code)",
                       key);
      }
    }
    if (memcmp(tag, "RV", 2) == 0) {
      checksumAt = at + 3;
      haveChecksum = true;
      zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: tag [%s] found tag RV", key);
    } else if (memcmp(tag, keyword, 2) != 0) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: tag [%s] Skipping tag [%2.2s] vpdFieldLen=0x%x", key, tag,
                     static_cast<unsigned>(fieldLength));
    }
    at += 3 + fieldLength;
  }
  if (!updated) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: Unable to find and update VPD data!");
    return ZDFU_STATUS_VPD_FIELD_NOT_UPDATED;
  }
  if (!haveChecksum) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: Unable to find and update VPD checksum!");
    return ZDFU_STATUS_VPD_BAD;
  }
  uint8_t sum = 0;
  for (size_t i = 0; i < checksumAt; ++i) sum = static_cast<uint8_t>(sum + vpd[i]);
  uint8_t checksum = static_cast<uint8_t>(0u - sum);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: Computing checksum..., ichecksum=0x%x",
                 static_cast<unsigned>(checksumAt));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: Checksum before compute=%x", vpd[checksumAt]);
  vpd[checksumAt] = checksum;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: Checksum after compute=%x", vpd[checksumAt]);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateVpdField: Exit, status=%d", 0);
  return ZDFU_STATUS_SUCCESS;
}

uint32_t zdfuGetUpdateErrorCode(uint32_t region, uint32_t) {
  for (const RegionCode &r : kUpdateErrorCodes)
    if (r.region == region) return r.code;
  return 1;
}

}  // extern "C"
