#include "flash/ImageStatusFlip.h"

#include <cstring>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "flash/FlashRegion.h"
#include "flash/ImageStatus.h"
#include "flash/ImageStatusRegions.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

// With refresh asked, the adapter's record replaces the caller's.
int32_t Refresh(SDMDevice *device, ActiveRegions *regions, uint8_t refresh) {
  if (!refresh) return 0;
  ActiveRegions fresh;
  memset(&fresh, 0, sizeof fresh);
  int32_t st = CoreGetActiveRegions(device, &fresh);
  if (st == 0) memcpy(regions, &fresh, sizeof fresh);
  return st;
}

// The two regions of a header pair, each read whole.
struct Pair {
  imagestatus::Buffer primary, secondary;
};

int32_t ReadPair(const char *who, SDMDevice *device, uint32_t primaryCode, uint32_t secondaryCode, Pair &pair) {
  const uint32_t codes[2] = {primaryCode, secondaryCode};
  imagestatus::Buffer *buffers[2] = {&pair.primary, &pair.secondary};
  for (int i = 0; i < 2; ++i) {
    uint32_t st = 0;
    imagestatus::Read r = imagestatus::ReadRegion(device, codes[i], *buffers[i], &st);
    if (r == imagestatus::Read::kNoMemory) {
      PADMLogMessage(CORE_MSG_ERROR, "%s: Unable to allocate memory!", who);
      return -17;
    }
    if (r == imagestatus::Read::kUnreadable) {
      PADMLogMessage(CORE_MSG_ERROR, "%s: Flash Region 0x%x Error 0x%x (%s)", who, codes[i], st, SDGetErrorString(st));
      return -1;
    }
  }
  return 0;
}

// Writes one whole region and reads it back.
int32_t WriteAndCheck(const char *who, SDMDevice *device, uint32_t region, uint8_t *data) {
  uint16_t resetOption = 0;
  int32_t st = CoreUpdateOptionRomEx(device, data, region, imagestatus::kRegionSize, &resetOption);
  if (st == 0) st = CoreCheckOptionRomData(device, region, imagestatus::kRegionSize, data, imagestatus::kRegionSize);
  if (st != 0) PADMLogMessage(CORE_MSG_ERROR, "%s: Flash Region 0x%x update failed (%d)", who, region, st);
  return st;
}

void LogRecord(const char *who, const ActiveRegions &r) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s: active regions %u %u %u %u %u %u", who, r.ActiveGlobalRegions,
                 r.ActiveBoardConfig, r.ActiveVpdNvram, r.ActiveNpivConfig01, r.ActiveNpivConfig23,
                 r.ActiveNVMeParameters);
}

}  // namespace

extern "C" {

int32_t CoreUpdateImageStatus(SDMDevice *device, ActiveRegions *regions, uint8_t refresh) {
  static const char kWho[] = "CoreUpdateImageStatus";
  if (!device) return -53;
  uint32_t signature = 0;
  if (!imagestatus::MainSignature(CoreGetVCXType(device), &signature)) {
    PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateImageStatus: Command not supported with HBA %d (%s)", device->Instance,
                   sdm::Model(device));
    return -52;
  }
  if (!regions) return -1;
  // The headers are read and rewritten with no other process changing the adapter.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) return -1;
  int32_t st = Refresh(device, regions, refresh);
  if (st != 0) return st;
  LogRecord(kWho, *regions);
  const uint8_t target = regions->ActiveGlobalRegions == 1 ? 2 : 1;
  Pair pair;
  st = ReadPair(kWho, device, imagestatus::kMainPrimary, imagestatus::kMainSecondary, pair);
  if (st != 0) return st;
  if (!imagestatus::FlipMainHeaders(pair.primary.get(), pair.secondary.get(), signature, target)) {
    PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateImageStatus: Checksum error!");
    return -1;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "CoreUpdateImageStatus: making image set %u active", target);
  // The set that becomes active is written first.
  uint8_t *on = target == 1 ? pair.primary.get() : pair.secondary.get();
  uint8_t *off = target == 1 ? pair.secondary.get() : pair.primary.get();
  const uint32_t onCode = target == 1 ? imagestatus::kMainPrimary : imagestatus::kMainSecondary;
  const uint32_t offCode = target == 1 ? imagestatus::kMainSecondary : imagestatus::kMainPrimary;
  st = WriteAndCheck(kWho, device, onCode, on);
  if (st == 0) st = WriteAndCheck(kWho, device, offCode, off);
  return st;
}

int32_t CoreUpdateAuxImageStatus(SDMDevice *device, ActiveRegions *regions, uint8_t refresh,
                                 uint8_t componentRequest) {
  static const char kWho[] = "CoreUpdateAuxImageStatus";
  if (!device) return -53;
  if (CoreGetVCXType(device) != 27) {
    PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateAuxImageStatus: Command not supported with HBA %d (%s)",
                   device->Instance, sdm::Model(device));
    return -52;
  }
  if (!regions) return -1;
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) return -1;
  int32_t st = Refresh(device, regions, refresh);
  if (st != 0) return st;
  LogRecord(kWho, *regions);
  Pair pair;
  st = ReadPair(kWho, device, imagestatus::kAuxPrimary, imagestatus::kAuxSecondary, pair);
  if (st != 0) return st;
  bool builtInSecondary = false;
  const uint8_t toolId = static_cast<uint8_t>(CoreGetToolId());
  switch (imagestatus::FlipAuxHeaders(pair.primary.get(), pair.secondary.get(), componentRequest, toolId,
                                      &builtInSecondary)) {
    case 0: break;
    case 1:
      PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateAuxImageStatus: Primary aux image status checksum error!");
      return -1;
    default:
      PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateAuxImageStatus: Secondary aux image status checksum error!");
      return -1;
  }
  // The new header always goes to the primary region, the previous one to
  // the secondary region, whichever buffer each was built in.
  uint8_t *fresh = builtInSecondary ? pair.secondary.get() : pair.primary.get();
  uint8_t *previous = builtInSecondary ? pair.primary.get() : pair.secondary.get();
  st = WriteAndCheck(kWho, device, imagestatus::kAuxPrimary, fresh);
  if (st == 0) st = WriteAndCheck(kWho, device, imagestatus::kAuxSecondary, previous);
  return st;
}

}  // extern "C"
