#include "cnaflash/zdfu/ZdfuCombine.h"

#include <cstring>

#include "cnaflash/zdfu/ZdfuComponents.h"
#include "cnaflash/zdfu/ZdfuFrame.h"
#include "cnaflash/zdfu/ZdfuLayoutTable.h"
#include "cnaflash/zdfu/ZdfuPciHeaders.h"
#include "flash/FlashBytes.h"

namespace {

// Copies the entry's component to the same offset of the buffer.
bool Copy(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry, const char *name,
          size_t *offset, size_t *length) {
  if (!buffer || !image || !entry || !zdfuComponentBounds(entry, size, offset, length)) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: component lies outside the image", name);
    return false;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Enter (offset=0x%zx, length=0x%zx)", name, *offset, *length);
  memcpy(buffer + *offset, image + *offset, *length);
  return true;
}

// The flash layout locator behind the copied chain must be valid when the
// chain's end is found.
bool LocatorGood(const uint8_t *buffer, size_t size, size_t offset, size_t length) {
  const uint8_t *end = zdfuGetBootCodeEnd(buffer + offset, length);
  if (!end) return true;
  size_t left = size - static_cast<size_t>(end - buffer);
  return zdfuValidateFLTLocator(end, left) != 0;
}

int Plain(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry, const char *name) {
  size_t offset = 0, length = 0;
  if (!Copy(buffer, image, size, entry, name, &offset, &length)) return 0;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Finished!", name);
  return 1;
}

enum class Headers { kNone, kAll, kIscsi };

int BootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry, uint16_t deviceId,
             const ZdfuCombineTarget &target, const char *name, Headers headers, bool locator,
             bool finishedOnFailure = false) {
  size_t offset = 0, length = 0;
  if (!Copy(buffer, image, size, entry, name, &offset, &length)) return 0;
  char model[sizeof target.name];
  memcpy(model, target.name, sizeof model);
  model[sizeof model - 1] = '\0';
  uint32_t status = 0;
  if (headers == Headers::kAll)
    status = zdfuUpdateAllPciHeaders(buffer + offset, length, static_cast<uint16_t>(target.ssvid), target.ssid,
                                     deviceId, model);
  else if (headers == Headers::kIscsi)
    status = zdfuUpdateiSCSIPciHeaders(buffer + offset, length, static_cast<uint16_t>(target.ssvid), target.ssid,
                                       deviceId, model);
  if ((status & 0xFF) != 0) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Unable to update PCI headers (%u)", name, status);
    if (finishedOnFailure) zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Finished!", name);
    return 0;
  }
  if (locator && !LocatorGood(buffer, size, offset, length)) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Invalid flash layout table locator", name);
    return 0;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Finished!", name);
  return 1;
}

enum class Step { kFirmware, kK9TFcoe, kOrviaFcoe, kK9TNic, kOrviaNic, kPartition, kK9TIscsi, kOrviaIscsi, kPlain };
struct CombineCase {
  uint16_t code;
  Step step;
  uint16_t deviceId;
  int failure;
};

const CombineCase kK9T[] = {
    {0x07, Step::kK9TFcoe, 0x8021, -18},   {0x2E, Step::kK9TNic, 0, -15},      {0x4F, Step::kK9TIscsi, 0x8022, -21},
    {0x70, Step::kPlain, 0, -15},          {0x71, Step::kPlain, 0, -15},       {0x72, Step::kPlain, 0, -15},
    {0x73, Step::kPlain, 0, -15},          {0x74, Step::kFirmware, 0, -19},    {0x97, Step::kFirmware, 0, -19},
    {0x78, Step::kK9TNic, 0, -18},         {0x79, Step::kK9TNic, 0, -18},      {0x7A, Step::kPartition, 0, -18},
    {0x7B, Step::kPartition, 0, -18},      {0x7C, Step::kK9TIscsi, 0x8022, -18}, {0x7D, Step::kK9TIscsi, 0x8022, -18},
    {0x7E, Step::kK9TFcoe, 0x8021, -18},   {0x7F, Step::kK9TFcoe, 0x8021, -18},
};
const CombineCase kOrvia[] = {
    {0x01, Step::kFirmware, 0, -19},       {0x07, Step::kOrviaFcoe, 0x2031, -21}, {0x2E, Step::kOrviaNic, 0, -15},
    {0x4F, Step::kOrviaIscsi, 0x8032, -21}, {0x70, Step::kPlain, 0, -15},        {0x72, Step::kPlain, 0, -15},
    {0x73, Step::kPlain, 0, -15},          {0x97, Step::kFirmware, 0, -19},     {0xA2, Step::kOrviaFcoe, 0x8031, -18},
    {0xA4, Step::kFirmware, 0, -19},
};
const CombineCase kTamra[] = {
    {0x2E, Step::kOrviaNic, 0, -15},       {0x4F, Step::kOrviaIscsi, 0x8042, -21}, {0x70, Step::kPlain, 0, -15},
    {0x71, Step::kPlain, 0, -15},          {0x72, Step::kPlain, 0, -15},          {0x73, Step::kPlain, 0, -15},
    {0x97, Step::kFirmware, 0, -19},       {0xA2, Step::kOrviaFcoe, 0x8044, -18}, {0xA3, Step::kFirmware, 0, -18},
    {0xB1, Step::kFirmware, 0, -18},
};

int RunStep(const CombineCase &c, uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, size_t size,
            const ZdfuCombineTarget &target) {
  switch (c.step) {
    case Step::kFirmware: return zdfuUpdateK9TFirmware(buffer, image, size, entry);
    case Step::kK9TFcoe: return zdfuUpdateK9TFCoEBootCode(buffer, image, size, entry, c.deviceId, target);
    case Step::kOrviaFcoe: return zdfuUpdateOrviaFCoEBootCode(buffer, image, size, entry, c.deviceId, target);
    case Step::kK9TNic: return zdfuUpdateK9TNICBootCode(buffer, image, size, entry);
    case Step::kOrviaNic: return zdfuUpdateOrviaNICBootCode(buffer, image, size, entry);
    case Step::kPartition: return zdfuUpdateK9TNICPartition(buffer, image, size, entry);
    case Step::kK9TIscsi: return zdfuUpdateK9TiSCSIBootCode(buffer, image, size, entry, c.deviceId, target);
    case Step::kOrviaIscsi: return zdfuUpdateOrviaiSCSIBootCode(buffer, image, size, entry, c.deviceId, target);
    case Step::kPlain: break;
  }
  switch (c.code) {
    case 0x70: return zdfuUpdateK9TCRBInitRegion(buffer, image, size, entry);
    case 0x71: return zdfuUpdateK9TBoardConfigRegion(buffer, image, size, entry);
    case 0x72: return zdfuUpdateK9TBootLoaderRegion(buffer, image, size, entry);
    default: return zdfuUpdateK9TPegTuneRegion(buffer, image, size, entry);
  }
}

template <size_t N>
int Combine(const CombineCase (&table)[N], const char *name, uint8_t *buffer, const ILT_Region_t *entry,
            const uint8_t *image, size_t size, const ZdfuCombineTarget &target) {
  if (!entry) return 0;
  for (const CombineCase &c : table) {
    if (c.code != entry->regionType) continue;
    return RunStep(c, buffer, entry, image, size, target) ? 0 : c.failure;
  }
  zdfuLogMessage(ZDFU_LOG_WARNING, "%s: Unrecognized Image Region Type 0x%x", name, entry->regionType);
  return 0;
}

typedef int (*CombineFn)(uint8_t *, const ILT_Region_t *, const uint8_t *, size_t, ZdfuCombineTarget);

int InBuffer(CombineFn combine, uint8_t *buffer, const uint8_t *image, size_t size, int cardType,
             const ZdfuCombineTarget &target) {
  if (!buffer || !image) return -1;
  const ILT_Header_t *header = reinterpret_cast<const ILT_Header_t *>(image);
  if (size < sizeof(ILT_Header_t)) return -1;
  uint16_t entries = zdfuILT_Header_GetNumOfRegionEntries(header);
  int counter = 0;
  for (uint16_t i = 0; i + 1 < entries; ++i) {
    const ILT_Region_t *entry = zdfuILT_Region_GetRegionByIndex(header, size, i);
    if (!entry) {
      counter = -1;
      continue;
    }
    if (entry->chipRevision != 0 && entry->chipRevision != target.chipRevision) continue;
    if (!zdfuCardTypeCompare(entry->swapModeCardType, static_cast<uint16_t>(cardType))) continue;
    int result = combine(buffer, entry, image, size, target);
    if ((result & 0xFF) != 0) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "CombineK9TImageComponentsInBuffer: Combine failed with %d", result);
      return result & 0xFF;
    }
    ++counter;
  }
  if (!zdfuUdpateTimeStamp(buffer, size, image, size)) return -1;
  return counter;
}

}  // namespace

extern "C" {

bool zdfuComponentBounds(const ILT_Region_t *entry, size_t size, size_t *offset, size_t *length) {
  *offset = zdfuHLPR_GetDoubleWord(entry->offsetLow, entry->offsetHigh);
  *length = zdfuHLPR_GetDoubleWord(entry->sizeLow, entry->sizeHigh);
  return flashbytes::InBounds(size, *offset, *length);
}

int zdfuUpdateK9TFirmware(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry) {
  return Plain(buffer, image, size, entry, "UpdateCNAFirmware");
}
int zdfuUpdateGeneric(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry) {
  return zdfuUpdateK9TFirmware(buffer, image, size, entry);
}
int zdfuUpdateK9TFCoEBootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry,
                              uint16_t deviceId, ZdfuCombineTarget target) {
  return BootCode(buffer, image, size, entry, deviceId, target, "UpdateK9TFCoEBootCode", Headers::kAll, true);
}
int zdfuUpdateOrviaFCoEBootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry,
                                uint16_t deviceId, ZdfuCombineTarget target) {
  return BootCode(buffer, image, size, entry, deviceId, target, "UpdateK9TFCoEBootCode", Headers::kAll, false);
}
int zdfuUpdateK9TNICBootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry) {
  return BootCode(buffer, image, size, entry, 0, ZdfuCombineTarget(), "UpdateK9TNICBootCode", Headers::kNone, true);
}
int zdfuUpdateOrviaNICBootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry) {
  return Plain(buffer, image, size, entry, "UpdateK9TNICBootCode");
}
int zdfuUpdateK9TNICPartition(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry) {
  size_t offset = 0, length = 0;
  if (!Copy(buffer, image, size, entry, "UpdateK9TNICPartition", &offset, &length)) return 0;
  zdfuGetBootCodeEnd(buffer + offset, length);  // looked for, nothing checked there
  zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TNICPartition: Finished!");
  return 1;
}
int zdfuUpdateK9TiSCSIBootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry,
                               uint16_t deviceId, ZdfuCombineTarget target) {
  return BootCode(buffer, image, size, entry, deviceId, target, "UpdateK9TiSCSIBootCode", Headers::kIscsi, true);
}
int zdfuUpdateOrviaiSCSIBootCode(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry,
                                 uint16_t deviceId, ZdfuCombineTarget target) {
  return BootCode(buffer, image, size, entry, deviceId, target, "UpdateK9TiSCSIBootCode", Headers::kIscsi, false,
                  true);
}
int zdfuUpdateK9TCRBInitRegion(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry) {
  return Plain(buffer, image, size, entry, "UpdateCNACRBInitRegion");
}
int zdfuUpdateK9TPegTuneRegion(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry) {
  return Plain(buffer, image, size, entry, "UpdateCNAPegTuneRegion");
}
int zdfuUpdateK9TBoardConfigRegion(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry) {
  return Plain(buffer, image, size, entry, "UpdateK9TBoardConfigRegion");
}
int zdfuUpdateK9TBootLoaderRegion(uint8_t *buffer, const uint8_t *image, size_t size, const ILT_Region_t *entry) {
  return Plain(buffer, image, size, entry, "UpdateCNABootLoaderRegion");
}

int zdfuCombineK9TImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, size_t size,
                        ZdfuCombineTarget target) {
  return Combine(kK9T, "CombineK9TImage", buffer, entry, image, size, target);
}
int zdfuCombineOrviaImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, size_t size,
                          ZdfuCombineTarget target) {
  return Combine(kOrvia, "CombineOrviaImage", buffer, entry, image, size, target);
}
int zdfuCombineTamraImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, size_t size,
                          ZdfuCombineTarget target) {
  return Combine(kTamra, "CombineTamraImage", buffer, entry, image, size, target);
}

int zdfuCombineK9TImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, size_t size, int, int cardType,
                                          ZdfuCombineTarget target) {
  return InBuffer(zdfuCombineK9TImage, buffer, image, size, cardType, target);
}
int zdfuCombineOrviaImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, size_t size, int, int cardType,
                                            ZdfuCombineTarget target) {
  return InBuffer(zdfuCombineOrviaImage, buffer, image, size, cardType, target);
}
int zdfuCombineTamraImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, size_t size, int, int cardType,
                                            ZdfuCombineTarget target) {
  return InBuffer(zdfuCombineTamraImage, buffer, image, size, cardType, target);
}

}  // extern "C"
