// Validity checks and the writer of NVRAM images.
#include "flash/NvramCheck.h"

#include <atomic>
#include <cstring>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/SdmDevice.h"
#include "flash/ActiveRegions.h"
#include "flash/FlashRegion.h"
#include "flash/ImageStatus.h"
#include "flash/ImageStatusFlip.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr char kSignature[4] = {'V', 'C', 'X', ' '};
constexpr uint8_t kNvramComponent = 0x02;  // NVRAM and VPD bit of the auxiliary image status
// Reads of the status headers after a flip before their own read-back
// (the flip's) stands for them.
constexpr int kHeaderReads = 3;

// A family that keeps each port's NVRAM in two copies.
bool TwoCopies(const SDMDevice *device) { return CoreDeviceFamilyHas(device, kTraitNvramCopies) != 0; }

int32_t Finish(int32_t status) {
  PADMLogMessage(CORE_MSG_DEBUG, "CoreUpdateNVRam: return with status=%d", status);
  return status;
}

}  // namespace

extern "C" {

int CoreIsValidNvramSignature(const SDMDevice *device, const uint8_t *image, uint32_t size) {
  if (!device || !image) return 0;
  if (size < NVRAM_CHECKED_BYTES) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvramSignature: image of %u bytes too short", size);
    return 0;
  }
  uint32_t sig;
  memcpy(&sig, image, sizeof sig);
  uint16_t version = static_cast<uint16_t>(image[4] | image[5] << 8);
  const uint8_t *p = image + 20, *n = image + 28;
  PADMLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvramSignature: Signature=0x%08x Version=0x%04x", sig, version);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvramSignature: WWNN=%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", n[0],
                 n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvramSignature: WWPN=%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", p[0],
                 p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  if (memcmp(image, kSignature, sizeof kSignature) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvramSignature: Invalid signature!");
    return 0;
  }
  return 1;
}

int CoreIsValidNvram(const SDMDevice *device, const uint8_t *image, uint32_t size) {
  if (!device || !image) return 0;
  if (!CoreIsValidNvramSignature(device, image, size)) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvram: Invalid signature!");
    return 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvram: NVRAM signature OK");
  if (CoreValidateChecksum32(image, size) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreIsValidNvram: NVRAM data checksum failure");
    return 0;
  }
  return 1;
}

int32_t CoreUpdateNVRam(SDMDevice *device, const uint8_t *image, uint32_t size, uint16_t activate) {
  if (!device) return -53;
  const int32_t family = CoreGetVCXType(device);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreUpdateNVRam: activate=%u chip family %d", activate, family);
  // Nothing reaches the adapter before the whole image proved valid.
  if (!CoreIsValidNvramSignature(device, image, size)) {
    PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateNVRam: NVRAM has invalid signature!");
    return Finish(-1);
  }
  if (!CoreIsValidNvram(device, image, size)) {
    PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateNVRam: NVRAM data checksum failure");
    return Finish(-1);
  }
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateNVRam: %s", hbacore::AdapterChangeLock::RefusalText());
    return Finish(-1);
  }
  if (CoreFamilyHas(family, kTraitNvramCopies)) {
    ActiveRegions regions;
    memset(&regions, 0, sizeof regions);
    int32_t st = CoreGetActiveRegions(device, &regions);
    if (st != 0) return Finish(st);
  }
  uint32_t st = 0;
  switch (hbacore::CommitNvramImage(device, image, size, &st)) {
    case hbacore::NvramCommit::kDone: break;
    case hbacore::NvramCommit::kWriteFailed:
      PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateNVRam: SDUpdateNVRam() return 0x%x (%s)", st, SDGetErrorString(st));
      return Finish(-1);
    case hbacore::NvramCommit::kStatusFailed:
      PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateNVRam: Failed to update aux image status region!");
      return Finish(-1);
    default: return Finish(-1);
  }
  if (!activate) return Finish(NVRAM_UPDATE_WRITTEN);
  st = SDReloadNvramAndInitFw(device->DeviceHandle, 0);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreUpdateNVRam: SDReloadNvramAndInitFw() return 0x%x (%s)", st,
                 SDGetErrorString(st));
  if (st == 0) return Finish(NVRAM_UPDATE_ACTIVATED);
  // The image is stored (and made current): a reload that did not come
  // leaves it to take effect at the next reset, as one the firmware defers.
  if (st != SD_STATUS_RESET_DISABLED)
    PADMLogMessage(CORE_MSG_ERROR, "CoreUpdateNVRam: NVRAM written; it takes effect at the next reset");
  return Finish(NVRAM_UPDATE_WRITTEN);
}

}  // extern "C"

namespace hbacore {

namespace {
// A one-copy write since ForgetNvramNotRestored() left the port's NVRAM
// other than it was, its image before not written back whole.
std::atomic<bool> gNotRestored{false};

// The copies NvramCopies found within a change, for the commit of that
// change: the same hold of the adapter's lock, no region written since (the
// image status headers change only by this process's writes then). The
// commit takes them once and forgets them.
struct SeenCopies {
  const SDMDevice *device = nullptr;
  uint64_t hold = 0, writes = 0;
  uint8_t spare = 0;
  bool pending = false;
};
thread_local SeenCopies tSeen;

bool SeenInThisChange(SDMDevice *device, uint8_t *spare, bool *pending) {
  const SeenCopies seen = tSeen;
  tSeen = SeenCopies{};
  if (!seen.device || seen.device != device || seen.hold != AdapterChangeLock::HoldOf(device) ||
      seen.writes != FlashRegionWrites())
    return false;
  *spare = seen.spare;
  *pending = seen.pending;
  return true;
}
}  // namespace

uint32_t StoreNvramImage(SDMDevice *device, const uint8_t *image, uint32_t size, bool *differs) {
  *differs = false;
  const uint32_t handle = device->DeviceHandle;
  if (size > SD_NVRAM_SIZE) return SDUpdateNVRam(handle, 1, 3, image, size);
  uint8_t back[SD_NVRAM_SIZE];
  if (TwoCopies(device)) {
    // Two copies: the write goes to the copy not in use, which the caller
    // then marks current; a write that did not arrive whole leaves the copy
    // in use whole, and is never made current.
    uint32_t st = SDUpdateNVRam(handle, 1, 3, image, size);
    if (st != 0) return st;
    st = SDGetNVRam(handle, 0, SD_NVRAM_NEXT, back, sizeof back);
    if (st == 0 && memcmp(back, image, size) == 0) return 0;
    *differs = true;
    if (st != 0)
      PADMLogMessage(CORE_MSG_ERROR, "NVRAM copy not read back after the write (0x%x - %s)", st, SDGetErrorString(st));
    else
      PADMLogMessage(CORE_MSG_ERROR, "NVRAM copy read back differs from the image written");
    return SD_STATUS_GENERAL_FAILURE;
  }
  // One copy: what the port holds now is written back when the new image
  // does not arrive whole; a write that could not be undone is not begun.
  uint8_t before[SD_NVRAM_SIZE];
  uint32_t st = SDGetNVRam(handle, 0, 1, before, size);
  if (st != 0) st = SDGetNVRam(handle, 0, 1, before, size);  // read again once
  if (st != 0) {
    PADMLogMessage(CORE_MSG_ERROR, "NVRAM not read before the write (0x%x - %s): nothing written", st,
                   SDGetErrorString(st));
    return st;
  }
  st = SDUpdateNVRam(handle, 1, 3, image, size);
  if (st != 0) {
    // A write refused leaves the image as it was; one that failed part-way
    // may not have.
    if (SDGetNVRam(handle, 0, 1, back, size) == 0 && memcmp(back, before, size) == 0) return st;
    *differs = true;
  } else {
    st = SDGetNVRam(handle, 0, 1, back, size);
    if (st == 0 && memcmp(back, image, size) == 0) return 0;
    *differs = true;
    if (st != 0)
      PADMLogMessage(CORE_MSG_ERROR, "NVRAM not read back after the write (0x%x - %s)", st, SDGetErrorString(st));
    else
      PADMLogMessage(CORE_MSG_ERROR, "NVRAM read back differs from the image written");
  }
  // The image before written back, and read back: when it is not there
  // whole the port holds a broken or the new image, which is said.
  st = SDUpdateNVRam(handle, 1, 3, before, size);
  if (st == 0) st = SDGetNVRam(handle, 0, 1, back, size);
  const bool restored = st == 0 && memcmp(back, before, size) == 0;
  PADMLogMessage(CORE_MSG_ERROR, "Previous NVRAM image %s (0x%x - %s)",
                 restored ? "written back" : "could not be written back", st, SDGetErrorString(st));
  if (!restored) gNotRestored = true;
  return SD_STATUS_GENERAL_FAILURE;
}

bool NvramNotRestored() { return gNotRestored.load(); }

void ForgetNvramNotRestored() { gNotRestored = false; }

bool NvramCopies(SDMDevice *device, uint8_t *spare, bool *pending) {
  *spare = 0;
  *pending = false;
  if (!TwoCopies(device)) return false;
  ActiveRegions regions;
  memset(&regions, 0, sizeof regions);
  AdapterFlashActiveRegions headers;
  memset(&headers, 0, sizeof headers);
  const int32_t known = CoreGetActiveRegions(device, &regions);
  const int32_t read = known == 0 ? CoreGetAdapterFlashActiveRegions(device, &headers) : known;
  if (read != 0) {
    PADMLogMessage(CORE_MSG_ERROR, "NVRAM copies: the copy in use is not known (%d)", static_cast<int>(read));
    return false;
  }
  *spare = regions.ActiveVpdNvram == 2 ? 1 : 2;
  *pending = headers.ActiveVpdNvram == *spare;
  if (const uint64_t hold = AdapterChangeLock::HoldOf(device))
    tSeen = SeenCopies{device, hold, FlashRegionWrites(), *spare, *pending};
  if (*pending)
    PADMLogMessage(CORE_MSG_DEBUG, "NVRAM copies: copy %u is named current, the firmware has not loaded it yet",
                   *spare);
  return true;
}

NvramCommit CommitNvramImage(SDMDevice *device, const uint8_t *image, uint32_t size, uint32_t *status) {
  uint32_t scratch = 0;
  if (!status) status = &scratch;
  *status = 0;
  AdapterChangeLock lock(device);
  if (!lock.held()) {
    PADMLogMessage(CORE_MSG_ERROR, "NVRAM commit: %s", hbacore::AdapterChangeLock::RefusalText());
    return NvramCommit::kBusy;
  }
  const bool two = TwoCopies(device);
  // Two copies: the write goes to the copy the driver does not use; the copy
  // the driver calls current changes only when the firmware reloads, so
  // what the commit checks is that the status headers name the copy
  // written. They may name it already (a commit whose reload did not come):
  // a flip would then make the other copy current again.
  uint8_t spare = 0;
  bool named = false;
  if (two && !SeenInThisChange(device, &spare, &named) && !NvramCopies(device, &spare, &named))
    return NvramCommit::kStatusFailed;
  tSeen = SeenCopies{};
  bool differs = false;
  *status = StoreNvramImage(device, image, size, &differs);
  if (*status != 0) return differs ? NvramCommit::kNotWhole : NvramCommit::kWriteFailed;
  if (!two) return NvramCommit::kDone;
  // The copy written, read back whole, becomes current: the last step.
  if (!named) {
    ActiveRegions regions;
    memset(&regions, 0, sizeof regions);
    const int32_t flipped = CoreUpdateAuxImageStatus(device, &regions, 1, kNvramComponent);
    if (flipped != 0) {
      PADMLogMessage(CORE_MSG_ERROR, "NVRAM commit: auxiliary image status not updated (%d)",
                     static_cast<int>(flipped));
      return NvramCommit::kStatusFailed;
    }
  }
  // Read back what the flip wrote: the headers name the copy written. A
  // read that fails is tried again; the answer is what the headers put in
  // effect, never the read's failure: the flip answers 0 only for headers
  // it read back as written (and with no flip they named the copy written
  // before the write), so headers that stay unreadable here still make the
  // copy written current.
  AdapterFlashActiveRegions after;
  int32_t st = 0;
  for (int attempt = 0; attempt < kHeaderReads; ++attempt) {
    memset(&after, 0, sizeof after);
    st = CoreGetAdapterFlashActiveRegions(device, &after);
    if (st == 0) break;
    PADMLogMessage(CORE_MSG_ERROR, "NVRAM commit: the image status not read back (%d), attempt %d of %d",
                   static_cast<int>(st), attempt + 1, kHeaderReads);
  }
  if (st != 0) {
    PADMLogMessage(CORE_MSG_ERROR, "NVRAM commit: the image status written and read back names copy %u; it is current",
                   spare);
    return NvramCommit::kDone;
  }
  if (after.ActiveVpdNvram != spare) {
    PADMLogMessage(CORE_MSG_ERROR, "NVRAM commit: the image status does not name the copy written (copy %u)",
                   after.ActiveVpdNvram);
    return NvramCommit::kStatusFailed;
  }
  return NvramCommit::kDone;
}

}  // namespace hbacore
