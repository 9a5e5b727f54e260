#include "cnaflash/zdfu/ZdfuAdapterQueries.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cnaflash/zdfu/ZdfuDevice.h"
#include "cnaflash/zdfu/ZdfuImageCheck.h"
#include "cnaflash/zdfu/ZdfuImageQueries.h"
#include "cnaflash/zdfu/ZdfuVpdInfo.h"
#include "flash/FlashBytes.h"

namespace {

constexpr size_t kText = sizeof(ZdfuFlashVersions::MultiBootVersion);
const char kFlashVersions[] = "zdfuGetFlashVersions: ";

enum class Family { kNone, kK9T, kOrvia, kTamra };
Family FamilyOf(uint32_t deviceId) {
  if (zdfuIsK9TDevice(deviceId)) return Family::kK9T;
  if (zdfuIsOrviaDevice(deviceId)) return Family::kOrvia;
  if (zdfuIsTamraDevice(deviceId)) return Family::kTamra;
  return Family::kNone;
}

void LogText(const char *name, const char *text) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s=%s", kFlashVersions, name, text);
}

// One region of the version walk, read whole; freed with the step.
struct RegionRead {
  uint8_t *data = nullptr;
  uint32_t size = 0;
  ~RegionRead() { free(data); }
};

// Reads the region for one step; the messages name the step by its word
// (and the region when named is set).
uint32_t ReadStep(void *device, uint32_t deviceId, uint32_t region, const char *bufferWord, const char *readWord,
                  bool named, RegionRead *out) {
  uint32_t status = zdfuMakeFlashRegionBuffer(device, deviceId, region, &out->size, &out->data);
  if (status != 0) {
    if (named)
      zdfuLogMessage(ZDFU_LOG_ERROR, "%szdfuMakeFlashRegionBuffer(%s %x) failed with error %u", kFlashVersions,
                     bufferWord, region, status);
    else
      zdfuLogMessage(ZDFU_LOG_ERROR, "%szdfuMakeFlashRegionBuffer(%s) failed with error %u", kFlashVersions,
                     bufferWord, status);
    return status;
  }
  int index = zdfuLookupDevice(deviceId);
  status = gDeviceUpdateFunctions[index].ReadFlashRegion
               ? gDeviceUpdateFunctions[index].ReadFlashRegion(static_cast<SDMDevice *>(device), region, out->size,
                                                               out->data)
               : ZDFU_STATUS_UNSUPPORTED_DEVICE;
  if (status != 0) {
    if (named)
      zdfuLogMessage(ZDFU_LOG_ERROR, "%szdfuReadFlashRegion(%s %x) failed with error %u", kFlashVersions, readWord,
                     region, status);
    else
      zdfuLogMessage(ZDFU_LOG_ERROR, "%szdfuReadFlashRegion(%s) failed with error %u", kFlashVersions, readWord,
                     status);
  }
  return status;
}

int Decimal(const char *text, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count && text[i]; ++i)
    if (isdigit(static_cast<unsigned char>(text[i]))) value = value * 10 + (text[i] - '0');
  return value;
}

// The word behind "ersion" in the first 224 bytes of a region of at least
// 256 bytes.
void VersionWord(const RegionRead &r, char *text) {
  if (r.size < 256) return;
  for (size_t p = 0; p + 6 <= 224; ++p) {
    if (memcmp(r.data + p, "ersion", 6) != 0) continue;
    size_t at = p + 6;
    while (at < r.size && (r.data[at] == ' ' || r.data[at] == '\t')) ++at;
    size_t n = 0;
    while (n < kText - 1 && at + n < r.size && r.data[at + n] > ' ' && r.data[at + n] < 0x7F) {
      text[n] = static_cast<char>(r.data[at + n]);
      ++n;
    }
    text[n] = '\0';
    return;
  }
}

// Bytes 4, 5 and 6 of the region's last 32 bytes.
void TrailerVersion(const RegionRead &r, char *text) {
  if (r.size < 32) return;
  const uint8_t *t = r.data + r.size - 32;
  snprintf(text, kText, "%u.%u.%u", t[4], t[5], t[6]);
}

}  // namespace

extern "C" {

uint32_t zdfuReadWholeRegion(void *device, uint32_t deviceId, uint32_t region, uint8_t **buffer, uint32_t *size) {
  uint32_t status = zdfuMakeFlashRegionBuffer(device, deviceId, region, size, buffer);
  if (status != 0) return status;
  int index = zdfuLookupDevice(deviceId);
  ZdfuReadRegionFn read = gDeviceUpdateFunctions[index].ReadFlashRegion;
  status = read ? read(static_cast<SDMDevice *>(device), region, *size, *buffer) : ZDFU_STATUS_UNSUPPORTED_DEVICE;
  if (status != 0) {
    free(*buffer);
    *buffer = nullptr;
    *size = 0;
  }
  return status;
}

uint32_t zdfuGetFlashVersions(void *device, uint32_t deviceId, uint32_t, ZdfuFlashVersions *v) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetFlashVersions");
  if (!v) return ZDFU_STATUS_MISSING_BUFFER;
  memset(v, 0, sizeof *v);
  if (zdfuLookupDevice(deviceId) < 0) return ZDFU_STATUS_UNSUPPORTED_DEVICE;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sDeviceID protocol supported", kFlashVersions);
  Family family = FamilyOf(deviceId);
  uint32_t status = 0;
  {  // VPD: the flash image version keyword.
    RegionRead r;
    if ((status = ReadStep(device, deviceId, 0x81, "VPD", "VPD", false, &r)) != 0) return status;
    ZdfuVpdInfo *info = static_cast<ZdfuVpdInfo *>(zdfuZMalloc(sizeof(ZdfuVpdInfo)));
    if (!info) return ZDFU_STATUS_OUT_OF_MEMORY;
    status = zdfuGetVPDInfoFromBuf(r.data, r.size, info);
    if (status != 0) {
      zdfuLogMessage(ZDFU_LOG_ERROR, "%szdfuGetVPDInfoFromBuf() failed with error %u", kFlashVersions, status);
      free(info);
      return status;
    }
    for (uint32_t i = 0; i < info->count; ++i) {
      const ZdfuVpdEntry &e = info->entries[i];
      if (strcmp(e.keyword, "RM") != 0 && strcmp(e.keyword, "V9") != 0) continue;
      int major = Decimal(e.data, 0, 2), minor = Decimal(e.data, 2, 2), subMinor = Decimal(e.data, 4, kText);
      snprintf(v->MultiBootVersion, kText, "%d.%.2d.%.2d", major, minor, subMinor);
      snprintf(v->MultiBootVersionF2, kText, "%d.%d.%d", major, minor, subMinor);
      LogText("MultiBootVersion", v->MultiBootVersion);
      break;
    }
    free(info);
  }
  if (family == Family::kNone) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%sDeviceID HW not supported", kFlashVersions);
    return ZDFU_STATUS_UNSUPPORTED_DEVICE;
  }
  {  // Firmware: version bytes in the region's header.
    RegionRead r;
    uint32_t region = family == Family::kK9T ? 0x74 : 0x97;
    status = zdfuMakeFlashRegionBuffer(device, deviceId, region, &r.size, &r.data);
    if (status == ZDFU_STATUS_REGION_NOT_IN_LAYOUT && region == 0x74) region = 0x97;
    free(r.data);
    r.data = nullptr;
    if ((status = ReadStep(device, deviceId, region, "FW", "FW", true, &r)) != 0) return status;
    if (r.size >= 8)
      snprintf(v->NICFirmwareVersion, kText, "%u.%u.%u", r.data[4], r.data[5], flashbytes::Le16(r.data + 6));
    else
      snprintf(v->NICFirmwareVersion, kText, "0.0.0");
    LogText("NICFirmwareVersion", v->NICFirmwareVersion);
  }
  if (family == Family::kOrvia) {
    RegionRead fcoe;
    if ((status = ReadStep(device, deviceId, 0xA4, "FW", "FW", true, &fcoe)) != 0) return status;
    VersionWord(fcoe, v->FCoEFirmwareVersion);
    LogText("FCoEFirmwareVersion", v->FCoEFirmwareVersion);
    RegionRead fc;
    if ((status = ReadStep(device, deviceId, 0x01, "FC FW", "FC FW", true, &fc)) != 0) return status;
    VersionWord(fc, v->FCFirmwareVersion);
    LogText("FCFirmwareVersion", v->FCFirmwareVersion);
  }
  // Boot codes: the version of each image of the region's chain.
  struct BootStep {
    const char *bufferWord, *readWord, *word;
    uint32_t region;
    uint32_t type;
    bool onlyOrvia;
  };
  uint32_t base = family == Family::kK9T ? 0x8020 : family == Family::kOrvia ? 0x8030 : 0x8040;
  const BootStep steps[] = {
      {"NIC BOOT", "NIC BOOT", "NIC BOOT", 0x2E, base, false},
      {"NIC BOOT", "FCoE BOOT", "FCoE BOOT", family == Family::kK9T ? 0x07u : 0xA2u, base + 1, false},
      {"FC BOOT", "FC BOOT", "FC BOOT", 0x07, 0x2031, true},
      {"iSCSI BOOT", "iSCSI BOOT", "iSCSI BOOT", 0x4F, base + 2, false},
  };
  for (size_t s = 0; s < sizeof steps / sizeof steps[0]; ++s) {
    const BootStep &step = steps[s];
    if (step.onlyOrvia && family != Family::kOrvia) continue;
    RegionRead r;
    if ((status = ReadStep(device, deviceId, step.region, step.bufferWord, step.readWord, true, &r)) != 0)
      return status;
    ZdfuImageVersions iv;
    memset(&iv, 0, sizeof iv);
    status = family == Family::kK9T ? zdfuGetK9TImageBootVersions(r.data, r.size, &iv, step.type)
                                    : zdfuGetOrviaImageBootVersions(r.data, r.size, &iv, step.type);
    if (status != 0) {
      zdfuLogMessage(ZDFU_LOG_ERROR, "%szdfuGetImageBootVersions(%s) failed with error %u", kFlashVersions, step.word,
                     status);
      return status;
    }
    switch (s) {
      case 0:
        zdfuFormatPxeVersion(v->NicBiosBoot, iv.NicBios);
        zdfuFormatBootVersion(v->NicFCodeBoot, iv.NicFcode);
        zdfuFormatPxeVersion(v->NicEFIBoot, iv.NicEfi);
        LogText("NicBiosBoot", v->NicBiosBoot);
        LogText("NicFCodeBoot", v->NicFCodeBoot);
        LogText("NicEFIBoot", v->NicEFIBoot);
        break;
      case 1:
        // The K9T reader keeps its FCoE boot versions in the FC slots.
        if (family == Family::kK9T) {
          iv.FcoeBios = iv.FcBios;
          iv.FcoeFcode = iv.FcFcode;
          iv.FcoeEfi = iv.FcEfi;
        }
        zdfuFormatBootVersion(v->FCoEBiosBoot, iv.FcoeBios);
        zdfuFormatBootVersion(v->FCoEFCodeBoot, iv.FcoeFcode);
        zdfuFormatBootVersion(v->FCoEEFIBoot, iv.FcoeEfi);
        LogText("FCoEBiosBoot", v->FCoEBiosBoot);
        LogText("FCoEFCodeBoot", v->FCoEFCodeBoot);
        LogText("FCoEEFIBoot", v->FCoEEFIBoot);
        break;
      case 2:
        if (iv.FcBios.major) zdfuFormatBootVersion(v->FCBiosBoot, iv.FcBios);
        zdfuFormatBootVersion(v->FCFCodeBoot, iv.FcFcode);
        zdfuFormatBootVersion(v->FCEFIBoot, iv.FcEfi);
        LogText("FCBiosBoot", v->FCBiosBoot);
        LogText("FCFCodeBoot", v->FCFCodeBoot);
        LogText("FCEFIBoot", v->FCEFIBoot);
        break;
      default:
        zdfuFormatBootVersion(v->iSCSIBiosBoot, iv.IscsiBios);
        zdfuFormatBootVersion(v->iSCSIFCodeBoot, iv.IscsiFcode);
        zdfuFormatBootVersion(v->iSCSIEFIBoot, iv.IscsiEfi);
        LogText("iSCSIBiosBoot", v->iSCSIBiosBoot);
        LogText("iSCSIFCodeBoot", v->iSCSIFCodeBoot);
        LogText("iSCSIEFIBoot", v->iSCSIEFIBoot);
        break;
    }
  }
  struct TrailerStep {
    const char *word, *name;
    uint32_t region;
    char *text;
  };
  const TrailerStep trailers[] = {{"PegTune", "PegTune", 0x73, v->PegTune},
                                  {"CRBINIT", "CRBInit", 0x70, v->CRBInit},
                                  {"BOOTLOADER", "BootLoader", 0x72, v->BootLoader}};
  for (const TrailerStep &t : trailers) {
    RegionRead r;
    if ((status = ReadStep(device, deviceId, t.region, t.word, t.word, true, &r)) != 0) return status;
    TrailerVersion(r, t.text);
    LogText(t.name, t.text);
  }
  return 0;
}

uint32_t zdfuGetPortBootInfo(void *device, uint32_t deviceId, uint32_t port, ZdfuPortBootInfo *info) {
  if (!info) return ZDFU_STATUS_MISSING_BUFFER;
  memset(info, 0, sizeof *info);
  if (zdfuLookupDevice(deviceId) < 0) return ZDFU_STATUS_UNSUPPORTED_DEVICE;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetPortBootInfo: DeviceID protocol supported");
  Family family = FamilyOf(deviceId);
  if (family == Family::kNone) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetPortBootInfo: DeviceID HW not supported");
    return ZDFU_STATUS_UNSUPPORTED_DEVICE;
  }
  uint8_t *data = nullptr;
  uint32_t size = 0;
  uint32_t status = zdfuReadWholeRegion(device, deviceId, 0x65, &data, &size);
  if (status != 0) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuGetPortBootInfo: zdfuReadFlashRegion(ISCSI_PARAMETERS) failed with error %u",
                   status);
  } else if (port > 3) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuGetPortBootInfo() -  physicalPort value out of range 0..3");
    info->ISCSIFlags = 0xFF00;
    info->BootMode = 0xFF;
  } else {
    size_t at = 944 + 1024 * static_cast<size_t>(port);
    // A region too short for the port's parameters leaves the flags 0.
    if (at + 2 <= size) info->ISCSIFlags = flashbytes::Le16(data + at);
    info->BootMode = static_cast<uint8_t>(info->ISCSIFlags >> 8);
  }
  free(data);
  if (status == 0 && info->BootMode > 4) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuGetPortBootInfo() - invalid mode - pBootInfo->ISCSIFlags = 0x%4.4x",
                   info->ISCSIFlags);
    info->BootMode = 4;
  }
  if (family != Family::kK9T) return status;
  uint32_t region = port == 0 ? 0x15 : 0x17;
  status = zdfuReadWholeRegion(device, deviceId, region, &data, &size);
  if (status != 0) {
    zdfuLogMessage(ZDFU_LOG_ERROR,
                   "zdfuGetPortBootInfo: zdfuReadFlashRegion(SDM_OPT_ROM_REGION_K9T_FCOE_NVRAM_%u) failed with error %u",
                   port, status);
    return status;
  }
  if (size > 257) {
    uint16_t block = flashbytes::Le16(data + 256);
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetPortBootInfo: Port%u, hostParamBlock=%4.4X", port, block);
    if (block & 0x8) info->FCoEBoot = 1;
  }
  free(data);
  return 0;
}

}  // extern "C"
