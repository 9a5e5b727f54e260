#include "flash/ImageStatusFlip.h"

#include <cstddef>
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

// One region of a flip: what is written there, and the buffer it was read
// into with its header as read (only the 16 header bytes of a buffer change).
struct Step {
  uint32_t code;
  uint8_t *data;
  uint8_t *own;
  uint8_t before[IMAGE_STATUS_HEADER_SIZE];
};

void Keep(Step &step, uint32_t code, uint8_t *data, uint8_t *own, const uint8_t *before) {
  step.code = code;
  step.data = data;
  step.own = own;
  memcpy(step.before, before, sizeof step.before);
}

// Writes the activating header's region, then the other one. When a write
// or its read-back fails, every region whose write was tried gets what it
// held back (the activating one first), so that the state before stays in
// effect and the failure is answered. When that cannot be done either, the
// answer is what the headers now put in effect: 0 when they make the flip's
// state current (inEffect), else the failure.
template <typename InEffect>
int32_t WritePair(const char *who, SDMDevice *device, Step (&steps)[2], InEffect inEffect) {
  int32_t failure = 0;
  int tried = 0;
  for (; tried < 2 && failure == 0; ++tried) failure = WriteAndCheck(who, device, steps[tried].code, steps[tried].data);
  if (failure == 0) return 0;
  bool restored = true;
  for (int i = 0; i < tried; ++i) {
    memcpy(steps[i].own, steps[i].before, sizeof steps[i].before);
    const int32_t st = WriteAndCheck(who, device, steps[i].code, steps[i].own);
    PADMLogMessage(CORE_MSG_ERROR, "%s: Flash Region 0x%x %s", who, steps[i].code,
                   st == 0 ? "holds its previous header again" : "could not be given its previous header");
    restored = restored && st == 0;
  }
  if (restored) return failure;
  if (inEffect()) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: the new image status is in effect", who);
    return 0;
  }
  return failure;
}

// The copy the headers now make current of the component of an auxiliary
// flip (bitmap bits 0-4); 0 when they cannot be read or for another bit.
uint8_t ComponentCopyInEffect(SDMDevice *device, int bit) {
  AdapterFlashActiveRegions f;
  memset(&f, 0, sizeof f);
  if (CoreGetAdapterFlashActiveRegions(device, &f) != 0) return 0;
  const uint8_t copies[] = {f.ActiveBoardConfig, f.ActiveVpdNvram, f.ActiveNpivConfig01, f.ActiveNpivConfig23,
                            f.ActiveNVMeParameters};
  return bit >= 0 && bit < 5 ? copies[bit] : 0;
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
  // The set that becomes active is written first.
  uint8_t *on = target == 1 ? pair.primary.get() : pair.secondary.get();
  uint8_t *off = target == 1 ? pair.secondary.get() : pair.primary.get();
  const uint32_t onCode = target == 1 ? imagestatus::kMainPrimary : imagestatus::kMainSecondary;
  const uint32_t offCode = target == 1 ? imagestatus::kMainSecondary : imagestatus::kMainPrimary;
  Step steps[2];
  Keep(steps[0], onCode, on, on, on);
  Keep(steps[1], offCode, off, off, off);
  if (!imagestatus::FlipMainHeaders(pair.primary.get(), pair.secondary.get(), signature, target)) {
    PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateImageStatus: Checksum error!");
    return -1;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "CoreUpdateImageStatus: making image set %u active", target);
  return WritePair(kWho, device, steps, [&] {
    AdapterFlashActiveRegions f;
    memset(&f, 0, sizeof f);
    return CoreGetAdapterFlashActiveRegions(device, &f) == 0 && f.ActiveGlobalRegions == target;
  });
}

int32_t CoreUpdateAuxImageStatus(SDMDevice *device, ActiveRegions *regions, uint8_t refresh,
                                 uint8_t componentRequest) {
  static const char kWho[] = "CoreUpdateAuxImageStatus";
  if (!device) return -53;
  if (!CoreDeviceFamilyHas(device, kTraitAuxImageStatus)) {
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
  // Each region's header as read, for the buffer it was read into.
  uint8_t heldPrimary[IMAGE_STATUS_HEADER_SIZE], heldSecondary[IMAGE_STATUS_HEADER_SIZE];
  memcpy(heldPrimary, pair.primary.get(), sizeof heldPrimary);
  memcpy(heldSecondary, pair.secondary.get(), sizeof heldSecondary);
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
  Step steps[2];
  Keep(steps[0], imagestatus::kAuxPrimary, fresh, pair.primary.get(), heldPrimary);
  Keep(steps[1], imagestatus::kAuxSecondary, previous, pair.secondary.get(), heldSecondary);
  int bit = 0;
  while (bit < 8 && !((componentRequest >> bit) & 1)) ++bit;
  if (bit == 8) bit = 0;
  // The component's copy by the new header's bitmap.
  const uint8_t copy = (fresh[offsetof(ImageStatusHeader, ComponentBitMap)] >> bit) & 1 ? 2 : 1;
  return WritePair(kWho, device, steps, [&] { return bit < 5 && ComponentCopyInEffect(device, bit) == copy; });
}

}  // extern "C"
