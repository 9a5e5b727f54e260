// Device predicates of the flash-update library (chip family and adapter
// function by PCI device id), the checks and the field update of an adapter's
// PCI VPD image, and the update error code of a failed region.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// VPD statuses.
enum : uint32_t {
  ZDFU_STATUS_VPD_BAD = 13,        // tag or checksum field not found
  ZDFU_STATUS_VPD_MALFORMED = 15,  // tags missing or buffer too small
  ZDFU_STATUS_VPD_FIELD_NOT_UPDATED = 16,
};

int zdfuIsBrenlowDevice(uint32_t deviceId);
int zdfuIsK9TDevice(uint32_t deviceId);
int zdfuIsOrviaDevice(uint32_t deviceId);
int zdfuIsTamraDevice(uint32_t deviceId);
int zdfuIsNICDevice(uint32_t deviceId);
int zdfuIsFCOEDevice(uint32_t deviceId);
int zdfuIsISCSIDevice(uint32_t deviceId);
int zdfuIsRDMADevice(uint32_t deviceId);
int zdfuIsFCDevice(uint32_t deviceId);

// 1 when every byte is 0xFF, or every byte is 0x00.
int zdfuIsBlankVpd(const uint8_t *vpd, size_t length);
// 0 when the identifier-string tag 0x82 occurs in the buffer, else 13.
uint32_t zdfuVerifyVpdStartTag(const uint8_t *vpd, size_t length);
// 0 and the position of the first end tag 0x78 (position may be none), else 13.
uint32_t zdfuVerifyVpdEndTag(const uint8_t *vpd, uint32_t *position, size_t length);
// Replaces the data of the read-only keyword (of the same length only) and
// renews the "RV" checksum byte. 0; 15 tags missing or the areas do not lie
// inside the buffer; 16 nothing replaced; 13 replaced but no "RV" field.
uint32_t zdfuUpdateVpdField(uint8_t *vpd, size_t length, const char *keyword, const uint8_t *data,
                            size_t dataLength);

// The library status naming the component of a region whose update failed.
uint32_t zdfuGetUpdateErrorCode(uint32_t region, uint32_t deviceId);

}  // extern "C"
