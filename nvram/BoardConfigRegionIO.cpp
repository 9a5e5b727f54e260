// The FC board configuration region: copy choice, read and rewrite.
#include "nvram/BoardConfigRegionIO.h"

#include <cstring>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "flash/FlashRegion.h"
#include "flash/ImageStatusFlip.h"

namespace hbacore {

namespace {
const uint32_t kResetDisabled = 0x20000100;
// A copy of another size, or one that does not read back as written.
const uint32_t kNotStored = 0x20000074;
const uint8_t kAuxBoardConfigComponent = 0x01;

// What a fresh read of a copy finds.
enum class Holds { kThese, kOther, kUnreadable };

// Whether the copy holds exactly these bytes now; a read that fails is tried
// again before the copy counts as unreadable.
Holds CopyHolds(SDMDevice *device, uint32_t region, const uint8_t *bytes, uint32_t size) {
  std::vector<uint8_t> now(size, 0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint32_t got = 0;
    if (GetOptionROMRegionData(device, now.data(), size, region, &got) != 0) continue;
    return memcmp(now.data(), bytes, size) == 0 ? Holds::kThese : Holds::kOther;
  }
  return Holds::kUnreadable;
}

bool ReadsBack(SDMDevice *device, uint32_t region, const uint8_t *written, uint32_t size) {
  return CopyHolds(device, region, written, size) == Holds::kThese;
}

// Writes the buffer to the copy to write (reset disabled) and, once it reads
// back as written, makes the other copy of a dual-copy adapter current. A
// copy rewritten in place that reads back otherwise gets `before` again.
// 0 done; 201 done, the adapter not reset (below chip family 27); otherwise
// the failing write's status, 0x20000074 when the other copy's size differs
// or the copy does not read back as written, or the auxiliary update's
// negative status.
uint32_t WriteCopy(SDMDevice *device, BoardConfigCopies &copies, uint8_t *buffer, std::vector<uint8_t> &before,
                   uint32_t size, const char *caller) {
  const bool other = copies.write != copies.read;
  if (other) {
    // The other copy must have the size of the one read.
    uint32_t otherSize = 0;
    if (GetOptionROMRegionSize(device, copies.write, &otherSize) != 0 || otherSize != size) {
      PADMLogMessage(CORE_MSG_ERROR, "%s: region 0x%X does not match region 0x%X", caller, copies.write, copies.read);
      return kNotStored;
    }
  }
  const uint32_t st = AppUpdateOptionRomEx2(device, buffer, copies.write, size, 1);
  if (st != 0 && st != kResetDisabled) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: write of region 0x%X failed (0x%X)", caller, copies.write, st);
    return st;
  }
  // An adapter may answer a write done that it did not store (or not
  // whole): only what reads back counts, and only such a copy is made
  // current.
  if (!ReadsBack(device, copies.write, buffer, size)) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: region 0x%X does not read back as written", caller, copies.write);
    if (other) return kNotStored;
    const uint32_t back = AppUpdateOptionRomEx2(device, before.data(), copies.write, size, 1);
    const bool restored =
        (back == 0 || back == kResetDisabled) && ReadsBack(device, copies.write, before.data(), size);
    PADMLogMessage(CORE_MSG_ERROR, "%s: region 0x%X %s", caller, copies.write,
                   restored ? "holds its old contents again" : "could not be given its old contents again");
    if (restored) return kNotStored;
    // The copy rewritten in place is the one in effect: the answer is what
    // a fresh read finds there. The change is in effect when it holds the
    // new contents after all; otherwise it fails.
    if (CopyHolds(device, copies.write, buffer, size) != Holds::kThese) return kNotStored;
    PADMLogMessage(CORE_MSG_ERROR, "%s: region 0x%X holds the new contents: the change is in effect", caller,
                   copies.write);
  }
  if (CoreDeviceFamilyHas(device, kTraitAuxImageStatus)) {
    // A copy rewritten in place (the current copy unknown) is current already.
    if (!other) return 0;
    const int32_t aux = CoreUpdateAuxImageStatus(device, &copies.regions, 1, kAuxBoardConfigComponent);
    if (aux != 0) PADMLogMessage(CORE_MSG_ERROR, "%s: Unable to update aux image status!", caller);
    return static_cast<uint32_t>(aux);
  }
  return st == kResetDisabled ? 201 : 0;
}

}  // namespace

BoardConfigCopies ChooseBoardConfigCopies(SDMDevice *device, bool change, UnknownCopy unknown) {
  BoardConfigCopies c;
  if (!CoreDeviceFamilyHas(device, kTraitAuxImageStatus)) return c;
  if (CoreGetActiveRegions(device, &c.regions) != 0) {
    memset(&c.regions, 0, sizeof c.regions);
    return c;
  }
  // The copy the image status headers make current: reading by a driver's
  // answer that predates a switch would show the copy that is not current
  // (the one the next change or update writes), and a change would rewrite
  // the copy in effect and then make the old one current.
  const uint8_t active = hbacore::CurrentBoardConfigCopy(device, c.regions);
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

uint32_t ChangeBoardConfigRegion(SDMDevice *device, UnknownCopy unknown, uint32_t expected, uint32_t failure,
                                 const BoardConfigEdit &edit, const char *caller) {
  // From the choice of the copies (which one is current) to the switch of
  // the current copy, no other process changes this adapter.
  AdapterChangeLock lock(device);
  if (!lock.held()) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: %s", caller, hbacore::AdapterChangeLock::RefusalText());
    return failure;
  }
  BoardConfigCopies copies = ChooseBoardConfigCopies(device, true, unknown);
  uint8_t *buffer = nullptr;
  uint32_t size = 0;
  uint32_t st = ReadBoardConfigRegion(device, copies.read, expected, &buffer, &size);
  if (st) return st;
  std::vector<uint8_t> before(buffer, buffer + size);
  st = edit(buffer, size, copies.read);
  if (st == 0) {
    st = WriteCopy(device, copies, buffer, before, size, caller);
    if (st != 0 && st != 201) st = failure;
  }
  CoreFree(buffer);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: region 0x%X to 0x%X returns %u", caller, copies.read, copies.write, st);
  return st;
}

}  // namespace hbacore
