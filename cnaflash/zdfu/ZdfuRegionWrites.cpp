#include "cnaflash/zdfu/ZdfuRegionWrites.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cnaflash/zdfu/ZdfuComponents.h"
#include "cnaflash/zdfu/ZdfuDevice.h"
#include "cnaflash/zdfu/ZdfuImageCheck.h"
#include "cnaflash/zdfu/ZdfuLayoutTable.h"
#include "cnaflash/zdfu/ZdfuVpdInfo.h"
#include "flash/FlashBytes.h"

namespace {

uint32_t Write(void *device, int index, uint32_t region, uint32_t size, const uint8_t *data) {
  ZdfuWriteRegionFn write = index >= 0 ? gDeviceUpdateFunctions[index].WriteFlashRegion : nullptr;
  if (!write) return ZDFU_STATUS_UNSUPPORTED_DEVICE;
  return write(static_cast<SDMDevice *>(device), region, size, data);
}

bool FcRegion(uint32_t region, uint16_t chipRevision) {
  switch (region) {
    case 0x07: case 0x4F: case 0x70: case 0x72: case 0x73: case 0x81: return true;
    case 0x74: return chipRevision == 0x54;
    case 0x97: return chipRevision != 0x54;
    default: return false;
  }
}

uint32_t FcWrite(void *device, int index, uint16_t chipRevision, const uint8_t *data, uint32_t region,
                 uint32_t size) {
  if (!data || !FcRegion(region, chipRevision)) return 1;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "FCUpdateK9TOptionRom: Updating Region=%x Size=0x%x to HBA port...", region, size);
  return Write(device, index, region, size, data);
}

struct VpdKeyword {
  const char *keyword, *label, *newLog, *failLog, *missingLog;
};

}  // namespace

ZdfuLayout::~ZdfuLayout() { free(table); }
uint32_t ZdfuLayout::Count() const {
  if (!table || length < 8) return 0;
  uint32_t n = flashbytes::Le32(table + 4);
  uint32_t room = static_cast<uint32_t>((length - 8) / 8);
  return n < room ? n : room;
}
uint32_t ZdfuLayout::Code(uint32_t i) const { return flashbytes::Le32(table + 8 + 8 * i); }
uint32_t ZdfuLayout::Size(uint32_t i) const { return flashbytes::Le32(table + 12 + 8 * i); }

extern "C" {

uint32_t zdfuEthernetUpdateK9TOptionRom(void *device, int index, const uint8_t *data, uint32_t region,
                                        uint32_t size) {
  if (!data || (region != 0x2E && region != 0x7A && region != 0x7B)) return ZDFU_STATUS_MALFORMED_INPUT;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "EthernetUpdateK9TOptionRom: Updating Region=%x Size=0x%x...", region, size);
  return Write(device, index, region, size, data);
}

uint32_t zdfuFCUpdateK9TOptionRom(void *device, int index, uint16_t chipRevision, const uint8_t *data,
                                  uint32_t region, uint32_t size) {
  return FcWrite(device, index, chipRevision, data, region, size);
}

uint32_t zdfuFCUpdateOrviaOptionRom(void *device, int index, uint16_t chipRevision, const uint8_t *data,
                                    uint32_t region, uint32_t size) {
  return FcWrite(device, index, chipRevision, data, region, size);
}

void zdfuInitK9TFlashUpdateSequence(uint32_t *sequence, uint32_t *count, uint16_t chipRevision, int noVpd) {
  static const uint32_t kCodes[] = {0x07, 0x4F, 0x2E, 0x70, 0x72, 0x73};
  memcpy(sequence, kCodes, sizeof kCodes);
  sequence[6] = chipRevision == 0x54 ? 0x74 : (chipRevision == 0x58 || chipRevision > 0x5B) ? 0x97 : 0;
  *count = 7;
  if (!noVpd) sequence[(*count)++] = 0x81;
}

void zdfuInitOrviaFlashUpdateSequence(uint32_t *sequence, uint32_t *count, int noVpd) {
  static const uint32_t kCodes[] = {0x07, 0x2E, 0xA2, 0x4F, 0x70, 0x72, 0x73, 0xA4, 0x01, 0x97, 0x81, 0x14, 0x16};
  *count = noVpd ? 10 : 13;
  memcpy(sequence, kCodes, sizeof(uint32_t) * *count);
}

void zdfuInitTamraFlashUpdateSequence(uint32_t *sequence, uint32_t *count) {
  static const uint32_t kCodes[] = {0x2E, 0xA2, 0x4F, 0x70, 0x72, 0x73, 0x97, 0xA3, 0xB1, 0x81};
  memcpy(sequence, kCodes, sizeof kCodes);
  *count = 10;
}

uint32_t zdfuValidateFlash(uint32_t deviceId, uint32_t ssid, uint32_t ssvid, uint32_t chipRevision, uint32_t size,
                           const uint8_t *image, ZdfuImageVersions *versions, uint16_t *cardTypeOut) {
  uint16_t revision = static_cast<uint16_t>(chipRevision);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateFlash: call zdfuValidateILTImageHeader");
  uint32_t status = zdfuValidateILTImageHeader(deviceId, ssid, ssvid, image, size);
  if (status != 0) return status;
  int cardType = zdfuILT_K9TCardTypeList_GetMyCardTypeFromCardList(image, size, deviceId, ssid, ssvid);
  if (cardType == -1) {
    zdfuLogMessage(ZDFU_LOG_DEBUG,
                   "zdfuValidateFlash: Unable to find card type that matches current adapter (ssdid=0x%x ssvid=0x%x)!",
                   ssid, ssvid);
    return ZDFU_STATUS_MISMATCH;
  }
  ZdfuImageVersions found;
  memset(&found, 0, sizeof found);
  uint8_t n = zdfuHowManyImagesForCardType(image, size, cardType, revision);
  uint8_t v = static_cast<uint8_t>(zdfuValidateImageComponents(deviceId, revision, image, size, cardType, &found));
  if (n != v) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateFlash: Failed to verify all images!");
    return ZDFU_STATUS_MALFORMED_INPUT;
  }
  uint32_t sequence[13];
  uint32_t count = 0;
  if (zdfuIsK9TDevice(deviceId))
    zdfuInitK9TFlashUpdateSequence(sequence, &count, revision, 1);
  else if (zdfuIsOrviaDevice(deviceId))
    zdfuInitOrviaFlashUpdateSequence(sequence, &count, 1);
  else if (zdfuIsTamraDevice(deviceId))
    zdfuInitTamraFlashUpdateSequence(sequence, &count);
  else
    status = ZDFU_STATUS_UNSUPPORTED_DEVICE;
  const ILT_Header_t *header = reinterpret_cast<const ILT_Header_t *>(image);
  uint16_t entries = status == 0 ? zdfuILT_Header_GetNumOfRegionEntries(header) : 0;
  if (status == 0 && entries == 0) status = ZDFU_STATUS_BAD_ILT_HEADER;
  if (status == 0) {
    uint32_t present = 0;
    for (uint32_t s = 0; s < count; ++s) {
      bool found_code = false;
      for (uint16_t i = 0; i + 1 < entries && !found_code; ++i) {
        const ILT_Region_t *r = zdfuILT_Region_GetRegionByIndex(header, size, i);
        found_code = r && r->regionType == sequence[s];
      }
      if (found_code)
        ++present;
      else
        zdfuLogMessage(ZDFU_LOG_WARNING,
                       "zdfuValidateFlashUpdateSequence() expected region %2.2x not found in flash ILT", sequence[s]);
    }
    if (present == 0) {
      zdfuLogMessage(ZDFU_LOG_WARNING,
                     "zdfuValidateFlashUpdateSequence() At least ONE expected region must be found in flash ILT");
      status = ZDFU_STATUS_REGION_NOT_IN_LAYOUT;
    }
  }
  if (status != 0) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuValidateFlash: zdfuValidateFlashUpdateSequence() return error %u", status);
    return status;
  }
  if (cardTypeOut) *cardTypeOut = static_cast<uint16_t>(cardType);
  if (versions) *versions = found;
  return 0;
}

uint32_t zdfuGetHBAOptionROMInfos(void *device, int index, uint8_t *buffer, uint32_t bufferSize, uint32_t region) {
  const DeviceUpdateFunctionEntry *e = index >= 0 ? &gDeviceUpdateFunctions[index] : nullptr;
  ZdfuLayout layout;
  uint32_t status = e && e->GetFlashLayoutTable
                        ? e->GetFlashLayoutTable(static_cast<SDMDevice *>(device), &layout.table, &layout.length)
                        : ZDFU_STATUS_UNSUPPORTED_DEVICE;
  if (status != 0 || !layout.table || layout.length == 0) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "getHBAOptionROMInfos: zdfuGetFlashLayoutTable() failed");
    return 1;
  }
  uint32_t count = layout.Count();
  if (count == 0) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "getHBAOptionROMInfos: No OptionROM Regions!");
    return ZDFU_STATUS_REGION_EMPTY_LAYOUT;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "getHBAOptionROMInfos: Number of Region Count: %d.", count);
  bool found = false;
  for (uint32_t i = 0; i < count; ++i) {
    if (layout.Code(i) != region) {
      if (!found)
        zdfuLogMessage(ZDFU_LOG_DEBUG, "getHBAOptionROMInfos: Index=%d Region=0x%x Size=0x%x (%d)", i, layout.Code(i),
                       layout.Size(i), layout.Size(i));
      continue;
    }
    if (!found)
      zdfuLogMessage(ZDFU_LOG_DEBUG, "getHBAOptionROMInfos: Found Region=0x%x Size=0x%x (%d)", region, layout.Size(i),
                     layout.Size(i));
    found = true;
    // The buffer must hold the whole region.
    if (!buffer || layout.Size(i) > bufferSize || !e->ReadFlashRegion ||
        e->ReadFlashRegion(static_cast<SDMDevice *>(device), region, layout.Size(i), buffer) != 0) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "getHBAOptionROMInfos: Unable to get Region Data!");
      return 1;
    }
    zdfuLogMessage(ZDFU_LOG_DEBUG, "getHBAOptionROMInfos: Retrieve data completed successfully.");
  }
  return found ? 0u : static_cast<uint32_t>(ZDFU_STATUS_REGION_NOT_IN_LAYOUT);
}

uint32_t zdfuUpdateK9TVpdRegion(void *device, int index, uint32_t deviceId, const ZdfuImageVersions *v,
                                uint32_t region, uint32_t vpdSize, uint8_t *copy) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: Enter, iRegionNo=0x%X", region);
  if (region != 0x14 && region != 0x16 && region != 0x81) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: Detected invalid region number, iRegionNo=0x%X", region);
    return ZDFU_STATUS_VPD_REGION_REFUSED;
  }
  if (!v) return ZDFU_STATUS_MISSING_BUFFER;
  uint8_t *vpd = static_cast<uint8_t *>(zdfuZMalloc(vpdSize));
  if (!vpd) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion:: Unable to allocate memory for VPD!");
    return ZDFU_STATUS_OUT_OF_MEMORY;
  }
  uint32_t status = zdfuGetHBAOptionROMInfos(device, index, vpd, vpdSize, region);
  do {
    if (status != 0) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: getHBAOptionROMInfos failed, returns %d", status);
      break;
    }
    if (zdfuIsBlankVpd(vpd, vpdSize)) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: Detected a blank VPD!");
      status = ZDFU_STATUS_VPD_BLANK;
      break;
    }
    if (zdfuVerifyVpdStartTag(vpd, vpdSize) != 0) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: No start tag found");
      status = ZDFU_STATUS_VPD_BAD;
      break;
    }
    if (zdfuVerifyVpdEndTag(vpd, nullptr, vpdSize) != 0) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: No end tag found");
      status = ZDFU_STATUS_VPD_BAD;
      break;
    }
    char text[32];
    const VpdKeyword fields[] = {
        {"V1", "FC EFI", "UpdateK9TVpdRegion: New FCoE EFI Version=%s",
         "UpdateK9TVpdRegion: Failed to update FC EFI Version, status=%d",
         "UpdateK9TVpdRegion: FC EFI Version field does not exist and not updated"},
        {"V3", "firmware", "UpdateK9TVpdRegion: New FCoE Firmware Version=%s",
         "UpdateK9TVpdRegion: Failed to update FC Firmware Version, status=%d",
         "UpdateK9TVpdRegion: FCoE Firmware Version field does not exist and not updated"},
        {"V4", "FC BIOS", "UpdateK9TVpdRegion: New FC BIOS Version=%s",
         "UpdateK9TVpdRegion: Failed to update FC BIOS Version, status=%d",
         "UpdateK9TVpdRegion: FC BIOS Version field does not exist and not updated"},
        {"V5", "FC FCode", "UpdateK9TVpdRegion: New FC FCODE Version=%s",
         "UpdateK9TVpdRegion: Failed to update FC FCODE Version, status=%d",
         "UpdateK9TVpdRegion: FC FCode Version field does not exist and not updated"},
    };
    for (const VpdKeyword &f : fields) {
      if (f.keyword[1] == '1') snprintf(text, sizeof text, "%02d.%02d", v->FcEfi.major, v->FcEfi.minor);
      if (f.keyword[1] == '3') {
        const ZdfuComponentVersion &c = v->RiscFirmware;
        snprintf(text, sizeof text, c.major > 99 ? "%03d.%03d.%03d" : "%02d.%02d.%02d", c.major, c.minor, c.subMinor);
      }
      if (f.keyword[1] == '4') snprintf(text, sizeof text, "%02d.%02d", v->FcBios.major, v->FcBios.minor);
      if (f.keyword[1] == '5') snprintf(text, sizeof text, "%02d.%02d", v->FcFcode.major, v->FcFcode.minor);
      zdfuLogMessage(ZDFU_LOG_DEBUG, f.newLog, text);
      uint32_t answer = zdfuUpdateVpdField(vpd, vpdSize, f.keyword, reinterpret_cast<const uint8_t *>(text),
                                           strlen(text));
      if (answer == ZDFU_STATUS_VPD_FIELD_NOT_UPDATED) {
        zdfuLogMessage(ZDFU_LOG_DEBUG, "%s", f.missingLog);
      } else if (answer != 0) {
        zdfuLogMessage(ZDFU_LOG_DEBUG, f.failLog, answer);
        status = answer;
        break;
      }
    }
    if (status != 0) break;
    const ZdfuComponentVersion &image = v->Image;
    snprintf(text, sizeof text, "%02d%02d%02d", image.major, image.minor, image.subMinor);
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: New Flash Image Version=%s", text);
    const uint8_t *data = reinterpret_cast<const uint8_t *>(text);
    uint32_t answer = zdfuUpdateVpdField(vpd, vpdSize, "RM", data, strlen(text));
    if (answer != 0 && (zdfuIsOrviaDevice(deviceId) || zdfuIsTamraDevice(deviceId)))
      answer = zdfuUpdateVpdField(vpd, vpdSize, "V9", data, strlen(text));
    if (answer != 0) {
      char keyword[3];
      if (zdfuFindEmbeddedFFVTag(vpd, vpdSize, keyword) != 0) {
        zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: No Flash Image Version tag found (both checked)");
        zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: UpdateVpdField failed, returns %d",
                       ZDFU_STATUS_VPD_MALFORMED);
        status = ZDFU_STATUS_VPD_MALFORMED;
        break;
      }
      snprintf(text, sizeof text, "FFV%02d.%02d.%02d", image.major, image.minor, image.subMinor);
      zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: Use alternage Flash Image Version tag %s=%s", keyword, text);
      answer = zdfuUpdateVpdField(vpd, vpdSize, keyword, data, strlen(text));
      if (answer != 0) {
        zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: Failed to update Flash Image Version, status=%d", answer);
        status = answer;
        break;
      }
    }
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: Updating Region=0x%X to HBA...", region);
    status = Write(device, index, region, vpdSize, vpd);
    if (status != 0) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: Unable to flash VPD (0x%X).\n", region);
      break;
    }
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: VPD update completes successfully!");
    if (copy) {
      memcpy(copy, vpd, vpdSize);
      zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: VPD data was saved for restore!");
    }
  } while (false);
  free(vpd);
  return status;
}

uint32_t zdfuUpdateAndRestoreVpdRegion(void *device, int index, uint32_t deviceId, const ZdfuImageVersions *v,
                                       uint32_t region, uint32_t vpdSize) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateAndRestoreK9TVPD: Enter");
  uint8_t *copy = static_cast<uint8_t *>(zdfuZMalloc(vpdSize));
  if (!copy) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateAndRestoreK9TVPD:: Unable to allocate memory for VPD!");
    return ZDFU_STATUS_OUT_OF_MEMORY;
  }
  uint32_t status = zdfuUpdateK9TVpdRegion(device, index, deviceId, v, region, vpdSize, copy);
  if (status == 0)
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateAndRestoreK9TVPD: K9T VPD updated successfully");
  else
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateK9TVpdRegion: Unable to update PD (0x%X).\n", region);
  free(copy);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateAndRestoreK9TVPD: Exit, status=%d", status);
  return status;
}

uint32_t zdfuUpdateAndRestoreK9TVPD(void *device, int index, uint32_t deviceId, const ZdfuImageVersions *v,
                                    uint32_t vpdSize) {
  return zdfuUpdateAndRestoreVpdRegion(device, index, deviceId, v, 0x81, vpdSize);
}

}  // extern "C"
