// The FC board configuration region: copy choice, read and rewrite.
#include "nvram/BoardConfigRegionIO.h"

#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "flash/FlashRegion.h"
#include "flash/ImageStatusFlip.h"

namespace hbacore {

namespace {
const uint32_t kResetDisabled = 0x20000100;
const uint32_t kSizeMismatch = 0x20000074;
const uint8_t kAuxBoardConfigComponent = 0x01;
}  // namespace

BoardConfigCopies ChooseBoardConfigCopies(SDMDevice *device, bool change, UnknownCopy unknown) {
  BoardConfigCopies c;
  if (CoreGetVCXType(device) < 27) return c;
  if (CoreGetActiveRegions(device, &c.regions) != 0) {
    memset(&c.regions, 0, sizeof c.regions);
    return c;
  }
  const uint8_t active = c.regions.ActiveBoardConfig;
  bool primaryCurrent = active == 1;
  if (change && unknown == UnknownCopy::kPrimary) primaryCurrent = active != 2;
  c.read = primaryCurrent ? kBoardConfigRegion : kBoardConfigAltRegion;
  c.write = change ? (primaryCurrent ? kBoardConfigAltRegion : kBoardConfigRegion) : c.read;
  return c;
}

uint32_t ReadBoardConfigRegion(SDMDevice *device, uint32_t region, uint32_t expected, uint8_t **buffer,
                               uint32_t *size) {
  *buffer = nullptr;
  uint32_t st = GetOptionROMRegionSize(device, region, size);
  if (st) return st;
  if (*size == 0 || (expected && *size != expected)) {
    PADMLogMessage(CORE_MSG_ERROR, "Board configuration region 0x%X has %u bytes, not %u", region, *size, expected);
    return 36;
  }
  uint8_t *b = static_cast<uint8_t *>(CoreZMalloc(*size));
  if (!b) return 115;
  uint32_t got = 0;
  st = GetOptionROMRegionData(device, b, *size, region, &got);
  if (st) {
    CoreFree(b);
    return st;
  }
  *buffer = b;
  return 0;
}

uint32_t WriteBoardConfigCopy(SDMDevice *device, BoardConfigCopies &copies, uint8_t *buffer, uint32_t size,
                              const char *caller) {
  const bool other = copies.write != copies.read;
  if (other) {
    // The other copy must have the size of the one read.
    uint32_t otherSize = 0;
    if (GetOptionROMRegionSize(device, copies.write, &otherSize) != 0 || otherSize != size) {
      PADMLogMessage(CORE_MSG_ERROR, "%s: region 0x%X does not match region 0x%X", caller, copies.write, copies.read);
      return kSizeMismatch;
    }
  }
  const uint32_t st = AppUpdateOptionRomEx2(device, buffer, copies.write, size, 1);
  if (st != 0 && st != kResetDisabled) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: write of region 0x%X failed (0x%X)", caller, copies.write, st);
    return st;
  }
  if (CoreGetVCXType(device) >= 27) {
    // A copy rewritten in place (the current copy unknown) is current already.
    if (!other) return 0;
    const int32_t aux = CoreUpdateAuxImageStatus(device, &copies.regions, 1, kAuxBoardConfigComponent);
    if (aux != 0) PADMLogMessage(CORE_MSG_ERROR, "%s: Unable to update aux image status!", caller);
    return static_cast<uint32_t>(aux);
  }
  return st == kResetDisabled ? 201 : 0;
}

}  // namespace hbacore
