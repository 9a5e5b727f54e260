#include "cnaflash/zdfu/ZdfuFlashUpdate.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cnaflash/zdfu/ZdfuCombine.h"
#include "cnaflash/zdfu/ZdfuComponents.h"
#include "cnaflash/zdfu/ZdfuDevice.h"
#include "cnaflash/zdfu/ZdfuFrame.h"
#include "cnaflash/zdfu/ZdfuLayoutTable.h"
#include "cnaflash/zdfu/ZdfuPciHeaders.h"
#include "cnaflash/zdfu/ZdfuRegionWrites.h"
#include "flash/FlashBytes.h"

namespace {

enum class Family { kK9T, kOrvia, kTamra };
enum class Extra { kNone, kPreserve, kPreserveLogged, kCrbInit };

struct RegionRule {
  uint32_t code;
  bool withTable;  // the image layout table follows the component
  int progress;
  uint32_t failure;  // 0: the region's update error code
  Extra extra;
  uint32_t preserveFailure;
};

const RegionRule kK9TRules[] = {
    {0x07, true, 2, 23, Extra::kPreserve, 23}, {0x4F, true, 3, 22, Extra::kNone, 0},
    {0x2E, true, 4, 21, Extra::kNone, 0},      {0x70, false, 5, 20, Extra::kCrbInit, 0},
    {0x72, false, 6, 19, Extra::kNone, 0},     {0x73, false, 7, 11, Extra::kNone, 0},
    {0x74, false, 8, 24, Extra::kNone, 0},     {0x97, false, 8, 24, Extra::kNone, 0},
};
const RegionRule kOrviaRules[] = {
    {0xA2, true, 2, 23, Extra::kPreserve, 23},  {0x07, true, 11, 29, Extra::kPreserve, 29},
    {0x4F, true, 3, 22, Extra::kNone, 0},       {0x2E, true, 4, 21, Extra::kNone, 0},
    {0x70, false, 5, 20, Extra::kCrbInit, 0},   {0x72, false, 6, 19, Extra::kNone, 0},
    {0x73, false, 7, 11, Extra::kNone, 0},      {0x97, false, 8, 24, Extra::kNone, 0},
    {0xA4, false, 12, 31, Extra::kNone, 0},     {0x01, false, 13, 30, Extra::kNone, 0},
};
// Boot code whose BIOS defaults cannot be kept is not written.
const RegionRule kTamraRules[] = {
    {0x2E, true, 4, 0, Extra::kNone, 0},           {0xA2, true, 2, 0, Extra::kPreserveLogged, 23},
    {0x4F, true, 3, 0, Extra::kPreserveLogged, 23}, {0x70, false, 5, 0, Extra::kNone, 0},
    {0x72, false, 6, 0, Extra::kNone, 0},          {0x73, false, 7, 0, Extra::kNone, 0},
    {0x97, false, 8, 0, Extra::kNone, 0},          {0xA3, false, 16, 0, Extra::kNone, 0},
    {0xB1, false, 17, 0, Extra::kNone, 0},
};

struct Flow {
  Family family = Family::kK9T;
  const char *name = "";  // log prefix
  const RegionRule *rules = nullptr;
  size_t ruleCount = 0;
  // inputs
  void *device = nullptr;
  int index = -1;
  uint32_t deviceId = 0;
  uint16_t chipRevision = 0;
  ZdfuProgressFn progress = nullptr;
  // working storage
  uint8_t *combined = nullptr;
  size_t size = 0;
  uint8_t *scratch = nullptr;
  ZdfuLayout layout;
  uint16_t cardType = 0;
  ZdfuImageVersions versions;

  void Progress(int step) const {
    if (progress) progress(step);
  }
  void Log(int level, const char *format, ...) const __attribute__((format(printf, 3, 4))) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    zdfuLogMessage(level, "%s: %s", name, text);
  }
  uint32_t LayoutCount() const { return layout.Count(); }
  uint32_t LayoutCode(uint32_t i) const { return layout.Code(i); }
  uint32_t LayoutSize(uint32_t i) const { return layout.Size(i); }
  const DeviceUpdateFunctionEntry &Entry() const { return gDeviceUpdateFunctions[index]; }
  const RegionRule *Rule(uint32_t code) const {
    for (size_t i = 0; i < ruleCount; ++i)
      if (rules[i].code == code) return &rules[i];
    return nullptr;
  }
  uint32_t Failure(const RegionRule &r) const {
    return r.failure ? r.failure : zdfuGetUpdateErrorCode(r.code, deviceId);
  }
};

// The running firmware version of the adapter, from callback slot 5 or the
// firmware region; false when neither answers.
bool AdapterFirmwareVersion(const Flow &f, uint32_t *major, uint32_t *minor, uint32_t *subMinor) {
  const DeviceUpdateFunctionEntry &e = f.Entry();
  if (e.GetRunningFirmwareVersion &&
      e.GetRunningFirmwareVersion(static_cast<SDMDevice *>(f.device), major, minor, subMinor) == 0)
    return true;
  uint32_t region = 0;
  if (zdfuIsOrviaDevice(f.deviceId) || zdfuIsTamraDevice(f.deviceId))
    region = 0x97;
  else if (zdfuIsK9TDevice(f.deviceId))
    region = f.chipRevision == 0x54 ? 0x74 : (f.chipRevision == 0x58 || f.chipRevision > 0x5B) ? 0x97 : 0;
  if (!region) return false;
  uint8_t *buffer = nullptr;
  uint32_t size = 0;
  uint32_t status = zdfuMakeFlashRegionBuffer(f.device, f.deviceId, region, &size, &buffer);
  bool good = false;
  if (status != 0) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuGetAdapterFWVersion: zdfuMakeFlashRegionBuffer(0x%x) failed with error %u",
                   region, status);
  } else if (size <= 7) {
    zdfuLogMessage(ZDFU_LOG_ERROR,
                   "zdfuGetAdapterFWVersion: zdfuMakeFlashRegionBuffer(0x%x) returned invalid buffer length=%u",
                   region, size);
  } else if ((status = e.ReadFlashRegion ? e.ReadFlashRegion(static_cast<SDMDevice *>(f.device), region, size, buffer)
                                         : ZDFU_STATUS_UNSUPPORTED_DEVICE) != 0) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetAdapterFWVersion: zdfuReadFlashRegion(0x%x) failed with error %u", region,
                   status);
  } else {
    *major = buffer[4];
    *minor = buffer[5];
    *subMinor = flashbytes::Le16(buffer + 6);
    good = true;
  }
  free(buffer);
  return good;
}

uint32_t WriteRegion(const Flow &f, const RegionRule &r, uint32_t layoutSize, const uint8_t *data) {
  if (f.family == Family::kK9T) {
    if (r.code == 0x2E) return zdfuEthernetUpdateK9TOptionRom(f.device, f.index, data, r.code, layoutSize);
    return zdfuFCUpdateK9TOptionRom(f.device, f.index, f.chipRevision, data, r.code, layoutSize);
  }
  ZdfuWriteRegionFn write = f.Entry().WriteFlashRegion;
  return write ? write(static_cast<SDMDevice *>(f.device), r.code, layoutSize, data) : ZDFU_STATUS_UNSUPPORTED_DEVICE;
}

// Writes one layout entry of the region from the table entry: 0 written or
// passed over, else the region's failure status.
uint32_t UpdateRegion(Flow &f, const RegionRule &r, const ILT_Region_t *entry, uint32_t layoutSize) {
  f.Progress(r.progress);
  size_t offset = 0, length = 0;
  size_t tableLength = r.withTable ? zdfuILT_Header_GetTableLength(reinterpret_cast<const ILT_Header_t *>(f.combined))
                                   : 0;
  f.Log(ZDFU_LOG_DEBUG, "Region No=0x%02x Region Size=0x%x (%d)", r.code, layoutSize, layoutSize);
  // The component (and the table behind it) must fit the region, and a
  // region read back must fit the scratch buffer.
  bool fits = zdfuComponentBounds(entry, f.size, &offset, &length) && tableLength <= f.size &&
              length + tableLength <= layoutSize &&
              ((r.extra != Extra::kPreserve && r.extra != Extra::kPreserveLogged) || layoutSize <= ZDFU_SCRATCH_SIZE);
  if (!fits) {
    f.Log(ZDFU_LOG_ERROR, "Region 0x%x component does not fit the region (0x%zx+0x%zx > 0x%x)", r.code, length,
          tableLength, layoutSize);
    return f.Failure(r);
  }
  if (r.code == 0x70 && f.family == Family::kOrvia && f.Entry().DeviceId == 0x8032) {
    uint32_t major = 0, minor = 0, subMinor = 0;
    if (AdapterFirmwareVersion(f, &major, &minor, &subMinor)) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuFlashUpdateOrvia: zdfuGetAdapterFWVersion() returns %d.%d.%d", major, minor,
                     subMinor);
      if ((major == 5 && minor == 2) || (major == 5 && minor == 6 && subMinor == 2)) {
        zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuFlashUpdateOrvia: Region 0x%x skipped - not supported by this fw.", r.code);
        return 0;
      }
    }
  }
  uint8_t *buffer = static_cast<uint8_t *>(malloc(layoutSize ? layoutSize : 1));
  if (!buffer) return 0;
  memset(buffer, 0xFF, layoutSize);
  memcpy(buffer, f.combined + offset, length);
  if (tableLength) memcpy(buffer + length, f.combined, tableLength);
  f.Log(ZDFU_LOG_DEBUG, "Updating region code=0x%x size=%x (%zx)", r.code, layoutSize, length + tableLength);
  if (r.extra == Extra::kPreserve || r.extra == Extra::kPreserveLogged) {
    memset(f.scratch, 0, ZDFU_SCRATCH_SIZE);
    ZdfuReadRegionFn read = f.Entry().ReadFlashRegion;
    uint32_t readStatus =
        read ? read(static_cast<SDMDevice *>(f.device), r.code, layoutSize, f.scratch) : ZDFU_STATUS_UNSUPPORTED_DEVICE;
    if (readStatus != 0) {
      if (r.extra == Extra::kPreserve) {
        free(buffer);
        return 0;  // passed over
      }
      f.Log(ZDFU_LOG_DEBUG, "Region No=0x%02x zdfuReadFlashRegion() failed", r.code);
    } else if (zdfuPreserveVCXDefaults(f.scratch, layoutSize, buffer, length) != 0) {
      f.Log(ZDFU_LOG_DEBUG, "Region No=0x%02x zdfuPreserveVCXDefaults() failed", r.code);
      free(buffer);
      return r.preserveFailure;
    }
  }
  uint32_t status = WriteRegion(f, r, layoutSize, buffer);
  zdfuOSSSleep(2);
  free(buffer);
  if (status == 0) {
    f.Log(ZDFU_LOG_DEBUG, "Region 0x%x successfully updated.", r.code);
    return 0;
  }
  uint32_t id = f.Entry().DeviceId;
  if (r.extra == Extra::kCrbInit && (id == 0x8022 || (f.family == Family::kOrvia && id == 0x8032))) {
    f.Log(ZDFU_LOG_WARNING, "Update Region 0x%x CRBINIT Failed", r.code);
    return 0;
  }
  f.Log(ZDFU_LOG_DEBUG, "Region 0x%x write failed with error %u", r.code, status);
  return f.Failure(r);
}

// Writes the sequence's regions; the first failure ends the walk.
uint32_t RegionWalk(Flow &f, const uint32_t *sequence, uint32_t count) {
  const ILT_Header_t *header = reinterpret_cast<const ILT_Header_t *>(f.combined);
  uint16_t entries = zdfuILT_Header_GetNumOfRegionEntries(header);
  uint32_t layoutCount = f.LayoutCount();
  uint32_t s = 0;
  for (uint32_t q = 0; q < count; ++q) {
    uint32_t c = sequence[q];
    f.Log(ZDFU_LOG_DEBUG, "uCurRegion sequence %d=0x%x", q, c);
    for (uint16_t i = 0; i + 1 < entries && s == 0; ++i) {
      const ILT_Region_t *entry = zdfuILT_Region_GetRegionByIndex(header, f.size, i);
      if (!entry) continue;
      if (entry->regionType != c) {
        f.Log(ZDFU_LOG_DEBUG, "Skipping ILT region 0x%x", entry->regionType);
        continue;
      }
      if (entry->chipRevision != 0 && entry->chipRevision != f.chipRevision) {
        f.Log(ZDFU_LOG_DEBUG, "Skipping ILT region 0x%x - invalid chiprevision 0x%x, sb 0x%x )", c,
              entry->chipRevision, f.chipRevision);
        continue;
      }
      if (!zdfuCardTypeCompare(entry->swapModeCardType, f.cardType)) continue;
      f.Log(ZDFU_LOG_DEBUG, "Updating Region 0x%x...  ChipRevision 0x%x", c, entry->chipRevision);
      const RegionRule *rule = f.Rule(c);
      for (uint32_t j = 0; j < layoutCount && rule && s == 0; ++j)
        if (f.LayoutCode(j) == c) s = UpdateRegion(f, *rule, entry, f.LayoutSize(j));
    }
  }
  return s;
}

// Renews the VPD version keywords; 0 or 39.
uint32_t VpdStep(Flow &f) {
  uint32_t vpdStatus = 0;
  bool anyVpd = false;
  for (uint32_t j = 0; j < f.LayoutCount(); ++j) {
    uint32_t code = f.LayoutCode(j);
    int progress = code == 0x81 ? 9 : (f.family == Family::kOrvia && code == 0x14) ? 14
                                  : (f.family == Family::kOrvia && code == 0x16)   ? 15
                                                                                   : 0;
    if (!progress) continue;
    anyVpd = true;
    f.Log(ZDFU_LOG_DEBUG, "Region No=0x%02x Region Size=0x%x (%d)", code, f.LayoutSize(j), f.LayoutSize(j));
    f.Progress(progress);
    uint32_t status = zdfuUpdateAndRestoreVpdRegion(f.device, f.index, f.deviceId, &f.versions, code, f.LayoutSize(j));
    if (status != 0) {
      f.Log(ZDFU_LOG_DEBUG, "Unable to UpdateAndRestoreK9TVPD (error=%d)", status);
      vpdStatus = ZDFU_STATUS_VPD_UPDATE_FAILED;
    } else if (f.family == Family::kTamra) {
      f.Log(ZDFU_LOG_DEBUG, "Region 0x%x successfully updated.", code);
    }
    if (f.family == Family::kK9T) break;  // the first VPD region only
  }
  if (!anyVpd && f.family == Family::kK9T) f.Log(ZDFU_LOG_DEBUG, "VPD Region not found");
  return vpdStatus;
}

uint32_t RunFlow(Family family, void *device, int index, uint32_t deviceId, uint32_t ssid, uint32_t ssvid,
                 uint16_t chipRevision, const char *name, uint32_t size, const uint8_t *image,
                 ZdfuProgressFn progress) {
  static const char *const kNames[] = {"zdfuFlashUpdateK9T", "zdfuFlashUpdateOrvia", "zdfuFlashUpdateTamra"};
  Flow f;
  f.family = family;
  f.name = kNames[static_cast<int>(family)];
  f.device = device;
  f.index = index;
  f.deviceId = deviceId;
  f.chipRevision = chipRevision;
  f.progress = progress;
  memset(&f.versions, 0, sizeof f.versions);
  if (family == Family::kK9T) f.rules = kK9TRules, f.ruleCount = sizeof kK9TRules / sizeof kK9TRules[0];
  if (family == Family::kOrvia) f.rules = kOrviaRules, f.ruleCount = sizeof kOrviaRules / sizeof kOrviaRules[0];
  if (family == Family::kTamra) f.rules = kTamraRules, f.ruleCount = sizeof kTamraRules / sizeof kTamraRules[0];
  f.Log(ZDFU_LOG_DEBUG, "Enter...");
  if (index < 0 || !image) return ZDFU_STATUS_MISSING_ARGUMENT;
  uint32_t sequence[13];
  uint32_t count = 0;
  if (family == Family::kK9T) zdfuInitK9TFlashUpdateSequence(sequence, &count, chipRevision, 0);
  if (family == Family::kOrvia) zdfuInitOrviaFlashUpdateSequence(sequence, &count, 0);
  if (family == Family::kTamra) zdfuInitTamraFlashUpdateSequence(sequence, &count);
  ZdfuCombineTarget target;
  memset(&target, 0, sizeof target);
  target.ssvid = ssvid;
  target.ssid = ssid;
  target.region = 0xFF;
  target.deviceId = static_cast<uint16_t>(deviceId);
  target.chipRevision = chipRevision;
  if (name) snprintf(target.name, 257, "%s", name);

  f.size = size;
  f.combined = static_cast<uint8_t *>(malloc(size ? size : 1));
  f.scratch = static_cast<uint8_t *>(zdfuZMalloc(ZDFU_SCRATCH_SIZE));
  struct Cleanup {
    Flow &f;
    ~Cleanup() {
      free(f.combined);
      free(f.scratch);
    }
  } cleanup{f};
  if (!f.combined || !f.scratch) {
    f.Log(family == Family::kTamra ? ZDFU_LOG_ERROR : ZDFU_LOG_DEBUG, "ERROR_MEMORY_ALLOC_FAILURE");
    return ZDFU_STATUS_OUT_OF_MEMORY;
  }
  const DeviceUpdateFunctionEntry &e = gDeviceUpdateFunctions[index];
  uint32_t layoutStatus =
      e.GetFlashLayoutTable ? e.GetFlashLayoutTable(static_cast<SDMDevice *>(device), &f.layout.table, &f.layout.length) : 1;
  if (layoutStatus != 0 || !f.layout.table || f.layout.length == 0) {
    if (family != Family::kTamra)
      f.Log(ZDFU_LOG_DEBUG, "zdfuGetFlashLayoutTable() failed");
    else if (layoutStatus != 0)
      f.Log(ZDFU_LOG_ERROR, "FAIL - zdfuGetFlashLayoutTable() failed");
    else
      f.Log(ZDFU_LOG_ERROR, "FAIL - zdfuGetFlashLayoutTable() failed with empty response");
    return ZDFU_STATUS_MISSING_ARGUMENT;
  }
  uint32_t result = 0;
  if (f.LayoutCount() == 0) {
    f.Log(family == Family::kTamra ? ZDFU_LOG_ERROR : ZDFU_LOG_DEBUG, "No valid region");
    if (family == Family::kTamra) return ZDFU_STATUS_MISSING_ARGUMENT;
    result = ZDFU_STATUS_REGION_EMPTY_LAYOUT;
  } else {
    f.Log(ZDFU_LOG_DEBUG, "Region Count=%d", f.LayoutCount());
    for (uint32_t j = 0; j < f.LayoutCount(); ++j)
      f.Log(family == Family::kTamra ? ZDFU_LOG_ERROR : ZDFU_LOG_DEBUG, "Region No=0x%02x Size=0x%x (%d)",
            f.LayoutCode(j), f.LayoutSize(j), f.LayoutSize(j));
    f.Progress(1);
    result = zdfuValidateFlash(deviceId, ssid, ssvid, chipRevision, size, image, &f.versions, &f.cardType);
    f.Log(ZDFU_LOG_DEBUG, "zdfuValidateFlash returns %d", result);
    if (result == 0) {
      uint8_t n = zdfuHowManyImagesForCardType(image, size, f.cardType, chipRevision);
      int combined = 0;
      if (family == Family::kK9T)
        combined = zdfuCombineK9TImageComponentsInBuffer(f.combined, image, size, n, f.cardType, target);
      if (family == Family::kOrvia)
        combined = zdfuCombineOrviaImageComponentsInBuffer(f.combined, image, size, n, f.cardType, target);
      if (family == Family::kTamra)
        combined = zdfuCombineTamraImageComponentsInBuffer(f.combined, image, size, n, f.cardType, target);
      if (static_cast<uint16_t>(combined) != static_cast<uint16_t>(n)) {
        f.Log(ZDFU_LOG_DEBUG, "Failed to modify all images!");
        result = ZDFU_STATUS_COMBINE_MISMATCH;
      }
    }
    if (result == 0) {
      result = RegionWalk(f, sequence, count);
      zdfuOSSSleep(1);
      if (family == Family::kTamra) zdfuOSSSleep(1);
      if (result == 0) result = VpdStep(f);
    }
  }
  f.Progress(10);
  f.Log(ZDFU_LOG_DEBUG, "exit response=%d", result);
  return result;
}

int Lookup(uint32_t deviceId) {
  int index = zdfuLookupDevice(deviceId);
  if (index < 0) zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuUpdateFirmwareImage2: deviceID %4.4x not found in ZDFU", deviceId);
  return index;
}

}  // namespace

extern "C" {

uint32_t zdfuFlashUpdateK9T(void *device, int index, uint32_t deviceId, uint32_t ssid, uint32_t ssvid,
                            uint16_t chipRevision, const char *name, uint32_t size, const uint8_t *image,
                            ZdfuProgressFn progress) {
  return RunFlow(Family::kK9T, device, index, deviceId, ssid, ssvid, chipRevision, name, size, image, progress);
}

uint32_t zdfuFlashUpdateOrvia(void *device, int index, uint32_t deviceId, uint32_t ssid, uint32_t ssvid,
                              uint16_t chipRevision, const char *name, uint32_t size, const uint8_t *image,
                              ZdfuProgressFn progress) {
  return RunFlow(Family::kOrvia, device, index, deviceId, ssid, ssvid, chipRevision, name, size, image, progress);
}

uint32_t zdfuFlashUpdateTamra(void *device, int index, uint32_t deviceId, uint32_t ssid, uint32_t ssvid,
                              uint16_t chipRevision, const char *name, uint32_t size, const uint8_t *image,
                              ZdfuProgressFn progress) {
  return RunFlow(Family::kTamra, device, index, deviceId, ssid, ssvid, chipRevision, name, size, image, progress);
}

uint32_t zdfuUpdateFirmwareImage2(void *device, uint32_t deviceId, uint16_t chipRevision, uint32_t ssid,
                                  uint32_t ssvid, const char *name, uint32_t size, const uint8_t *image,
                                  ZdfuProgressFn progress) {
  int index = Lookup(deviceId);
  if (index < 0) return ZDFU_STATUS_UNSUPPORTED_DEVICE;
  uint32_t refused = 0;
  if (zdfuIsBrenlowDevice(deviceId))
    refused = 0;
  else if (zdfuIsK9TDevice(deviceId))
    refused = chipRevision == 0x50 || chipRevision == 0x54 || chipRevision == 0x58 || chipRevision > 0x5B ? 0 : 3;
  else if (zdfuIsOrviaDevice(deviceId))
    refused = chipRevision == 1 || chipRevision == 2 ? 0 : 3;
  else if (zdfuIsTamraDevice(deviceId))
    refused = chipRevision != 0 ? 0 : 3;
  else
    refused = ZDFU_STATUS_UNSUPPORTED_DEVICE;
  if (refused) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuValidateChipRevision( %4.4x, %u ) fails with error %u", deviceId, chipRevision,
                   refused);
    return refused;
  }
  uint32_t status = zdfuValidateILTChipVersion(chipRevision, image, size);
  if (status != 0) return status;
  if (zdfuIsK9TDevice(deviceId))
    return zdfuFlashUpdateK9T(device, index, deviceId, ssid, ssvid, chipRevision, name, size, image, progress);
  if (zdfuIsOrviaDevice(deviceId))
    return zdfuFlashUpdateOrvia(device, index, deviceId, ssid, ssvid, chipRevision, name, size, image, progress);
  if (zdfuIsTamraDevice(deviceId))
    return zdfuFlashUpdateTamra(device, index, deviceId, ssid, ssvid, chipRevision, name, size, image, progress);
  return ZDFU_STATUS_UNSUPPORTED_DEVICE;
}

uint32_t zdfuUpdateFirmwareImage(void *device, uint32_t deviceId, uint16_t chipRevision, uint32_t ssid,
                                 uint32_t ssvid, const char *name, uint32_t size, const uint8_t *image) {
  return zdfuUpdateFirmwareImage2(device, deviceId, chipRevision, ssid, ssvid, name, size, image, nullptr);
}

uint32_t zdfuValidateFirmwareImage(uint32_t deviceId, uint32_t ssid, uint32_t ssvid, uint32_t chipRevision,
                                   uint32_t size, const uint8_t *image) {
  if (!image) return ZDFU_STATUS_MISSING_ARGUMENT;
  zdfuLookupDevice(deviceId);
  if (!zdfuIsBrenlowDevice(deviceId) && !zdfuIsK9TDevice(deviceId) && !zdfuIsOrviaDevice(deviceId) &&
      !zdfuIsTamraDevice(deviceId))
    return ZDFU_STATUS_UNSUPPORTED_DEVICE;
  ZdfuImageVersions versions;
  memset(&versions, 0, sizeof versions);
  return zdfuValidateFlash(deviceId, ssid, ssvid, chipRevision, size, image, &versions, nullptr);
}

}  // extern "C"
