/*
 * Carries a port's own data from its current NVRAM image into a new one and computes an image's
 * checksum. ZMFGPreserveNvramData copies the names as variables, then chooses raw byte ranges by
 * chip generation through the smaller preserve functions. These copies do not recompute the
 * checksum, so ComputeNVRAMDataChecksum has to run after the last change to the image.
 */
#include "nvram/MfgNvramPreserve.h"

#include <cstring>

#include "core/ChipFamily.h"
#include "nvram/HbaParams.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// Both bounds are included: 64 to 69 copies six bytes.
void CopyRange(uint8_t *to, const uint8_t *from, uint32_t first, uint32_t last) {
  memcpy(to + first, from + first, last - first + 1);
}

void CopyVariable(SDMDevice *device, uint8_t *newImage, const uint8_t *currentImage, uint32_t id) {
  SDSetVariableValue(device->DeviceHandle, newImage, id,
                     SDGetVariableValue(device->DeviceHandle, currentImage, id));
}

}  // namespace

extern "C" {

int ZMFGPreserveMACAddressNVRAMData(uint8_t *newImage, const uint8_t *currentImage) {
  CopyRange(newImage, currentImage, 64, 69);
  CopyRange(newImage, currentImage, 352, 357);
  return 0;
}

int ZMFGPreserveAltWWNNVRAMData(uint8_t *newImage, const uint8_t *currentImage) {
  CopyRange(newImage, currentImage, 384, 399);
  // The low five bits stay new and the top three come from the current image: 0xFF with 0x40 gives
  // 0x5F.
  newImage[257] = static_cast<uint8_t>((newImage[257] & 0x1F) | (currentImage[257] & 0xE0));
  newImage[259] = static_cast<uint8_t>((newImage[259] & ~0x03) | (currentImage[259] & 0x02));
  return 0;
}

int ZMFGPreserveFirmwareNVRAMData(int32_t generation, uint8_t *newImage, const uint8_t *currentImage) {
  CopyRange(newImage, currentImage, 128, 255);
  CopyRange(newImage, currentImage, 488, 502);
  // Callers pass CoreGetVCX4GbType's result as generation; only 2 adds this range.
  if (generation == 2) CopyRange(newImage, currentImage, 476, 479);
  return 0;
}

int ZMFGPreserveNvramData(SDMDevice *device, uint8_t *newImage, const uint8_t *currentImage) {
  for (uint32_t i = 0; i < 8; ++i) CopyVariable(device, newImage, currentImage, NVRAMVarPortName0 + i);
  CopyVariable(device, newImage, currentImage, NVRAMVarNodeNameFlag);
  // With the flag at 0 in the current image, the new image keeps its own node name bytes.
  if (SDGetVariableValue(device->DeviceHandle, currentImage, NVRAMVarNodeNameFlag) != 0)
    for (uint32_t i = 0; i < 8; ++i) CopyVariable(device, newImage, currentImage, NVRAMVarNodeName0 + i);
  const int32_t gen4 = CoreGetVCX4GbType(device);
  if (gen4 > 0) ZMFGPreserveFirmwareNVRAMData(gen4, newImage, currentImage);
  const bool gen16 = CoreGetVCX16GbType(device) > 0 || CoreGetVCX91xxType(device) > 0;
  if (gen4 > 0 || CoreGetVCX8GbType(device) > 0 || gen16) ZMFGPreserveAltWWNNVRAMData(newImage, currentImage);
  if (gen16) ZMFGPreserveMACAddressNVRAMData(newImage, currentImage);
  return 0;
}

int ZMFGIsNvramENodeMACAddressZero(const uint8_t *image) {
  for (uint32_t i = 0; i < 6; ++i)
    if (image[kNvramENodeMacOffset + i]) return 0;
  return 1;
}

int ZMFGUpdateNvramENodeMACAddressFromBoardCfgMACAdress(uint8_t *image, const uint8_t *mac) {
  memcpy(image + kNvramENodeMacOffset, mac, 6);
  return 0;
}

// At 256 bytes, the last byte makes the byte sum zero modulo 256: a sum of 0xF0 stores 0x10. A
// null image or an unsupported size changes nothing.
uint32_t ComputeNVRAMDataChecksum(uint8_t *image, uint32_t size) {
  if (!image) return 0;
  if (size < 256) return 0x20000072;
  if (size == 256) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < 255; ++i) sum = static_cast<uint8_t>(sum + image[i]);
    image[255] = static_cast<uint8_t>(0u - sum);
    return image[255];
  }
  if (size == 512) return ComputeChecksum32(image, size, size - 4, 1);  // the NVRAM word sum, as validated
  return 0;
}

}  // extern "C"
