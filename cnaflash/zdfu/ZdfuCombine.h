// The flash-update library's combined buffer of a family update: each
// component of the image copied to its own offset (boot codes stamped for the
// adapter), then the image layout table with a fresh time stamp.
//
// Every step and combine takes the image's size right after the image; the
// combined buffer is as large as the image. A component that does not lie
// inside the image is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flash/ImageLayoutTable.h"

extern "C" {

// The adapter the combined buffer is built for (zero-filled by the flow).
struct ZdfuCombineTarget {
  uint32_t ssvid;
  uint32_t ssid;
  uint32_t reserved1;
  uint32_t region;  // 0xFF: the whole image
  uint32_t reserved2;
  uint16_t deviceId;
  uint16_t chipRevision;
  uint32_t reserved3;
  char name[1280];  // the image name, also the model text of stamped headers
};
static_assert(sizeof(ZdfuCombineTarget) == 1308, "combine target");
static_assert(offsetof(ZdfuCombineTarget, deviceId) == 20, "combine target: device id");
static_assert(offsetof(ZdfuCombineTarget, name) == 28, "combine target: name");

// Component copy steps: 1 done, 0 failed.
int zdfuUpdateK9TFirmware(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry);
int zdfuUpdateGeneric(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry);
int zdfuUpdateK9TFCoEBootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry,
                              uint16_t deviceId, ZdfuCombineTarget target);
int zdfuUpdateOrviaFCoEBootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry,
                                uint16_t deviceId, ZdfuCombineTarget target);
int zdfuUpdateK9TNICBootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry);
int zdfuUpdateOrviaNICBootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry);
int zdfuUpdateK9TNICPartition(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry);
int zdfuUpdateK9TiSCSIBootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry,
                               uint16_t deviceId, ZdfuCombineTarget target);
int zdfuUpdateOrviaiSCSIBootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry,
                                 uint16_t deviceId, ZdfuCombineTarget target);
int zdfuUpdateK9TCRBInitRegion(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry);
int zdfuUpdateK9TPegTuneRegion(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry);
int zdfuUpdateK9TBoardConfigRegion(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry);
int zdfuUpdateK9TBootLoaderRegion(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry);

// One component by its region code: 0 done (also for a code the family does
// not know), or the family's negative failure code.
int zdfuCombineK9TImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, size_t size,
                        ZdfuCombineTarget target);
int zdfuCombineOrviaImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, size_t size,
                          ZdfuCombineTarget target);
int zdfuCombineTamraImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, size_t size,
                          ZdfuCombineTarget target);

// Every entry of the card type and the target's chip revision (or revision
// 0): the number combined, or the low byte of the first failing combine.
int zdfuCombineK9TImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, size_t size, int images,
                                          int cardType, ZdfuCombineTarget target);
int zdfuCombineOrviaImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, size_t size, int images,
                                            int cardType, ZdfuCombineTarget target);
int zdfuCombineTamraImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, size_t size, int images,
                                            int cardType, ZdfuCombineTarget target);

// The component's offset and length of an entry, when it lies inside size
// bytes; false otherwise.
bool zdfuComponentBounds(const ILT_Region_t *entry, size_t size, size_t *offset, size_t *length);

}  // extern "C"
