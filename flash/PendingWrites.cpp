// The regions each recorded update writes: a record that names another is
// no record of that update. The flows keep (and so record) only regions of
// these lists, so that the two cannot drift apart.
#include <algorithm>
#include <vector>

#include "cnaflash/CnaMultibootUpdate.h"
#include "cnaflash/K9TImageSteps.h"
#include "cnaflash/LaterFamilyUpdate.h"
#include "flash/FlashMemoBlock.h"
#include "flash/ImageStatusRegions.h"
#include "flash/PendingUpdate.h"
#include "flash/VarekSequences.h"

namespace hbacore {

namespace {

constexpr uint32_t kWholeImage = 0xFF;
// The region update of a whole image: the boot code (with or without the
// firmware), the firmware and the EDC firmware.
const uint32_t kRegionUpdateWhole[] = {0x01, 0x05, 0x07, 0x12};
constexpr uint32_t kOptionRom = 0x00;
constexpr size_t kSlots = 16;

std::vector<uint32_t> Codes(const uint32_t *sequence, size_t count) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < count; ++i)
    if (sequence[i] != 0 && std::find(out.begin(), out.end(), sequence[i]) == out.end()) out.push_back(sequence[i]);
  return out;
}

// The regions of the first dual-bank family that both the set running and
// the set written use: those its update writes in place.
std::vector<uint32_t> SharedRegions(uint8_t running, uint8_t written) {
  uint32_t sequence[kSlots] = {0};
  InitVarekFlashUpdateSequence(sequence, kSlots, 0);
  std::vector<uint32_t> out;
  for (uint32_t code : Codes(sequence, kSlots)) {
    const uint32_t mine = GetActualRegionToUpdate(code, nullptr, written);
    if (mine == GetActualRegionToUpdate(code, nullptr, running)) out.push_back(mine);
  }
  return out;
}

}  // namespace

std::vector<uint32_t> PendingUpdateWrites(const PendingUpdate &record, uint16_t chipRevision) {
  uint32_t sequence[kSlots] = {0};
  std::vector<uint32_t> out;
  switch (record.kind) {
    case PendingKind::kNone: break;
    case PendingKind::kRegionUpdate:
      if (record.scope == kWholeImage) return std::vector<uint32_t>(std::begin(kRegionUpdateWhole), std::end(kRegionUpdateWhole));
      return {record.scope};
    case PendingKind::kEarliest:
      InitCNAFlashUpdateSequence(sequence);
      return Codes(sequence, kSlots);
    case PendingKind::kK9T:
      InitK9TFlashUpdateSequence(sequence, kSlots, chipRevision);
      return Codes(sequence, kSlots);
    case PendingKind::kOrvia:
      InitOrviaPFlashUpdateSequence(sequence, kSlots, chipRevision);
      out = Codes(sequence, kSlots);
      out.push_back(FLASH_MEMO_REGION_ORVIA);
      return out;
    case PendingKind::kTamra:
      InitTamraFlashUpdateSequence(sequence, kSlots, chipRevision);
      return Codes(sequence, kSlots);
    case PendingKind::kDualBank:
      out = SharedRegions(record.runningSet ? record.runningSet : 1, record.writtenSet ? record.writtenSet : 1);
      out.insert(out.end(), {imagestatus::kMainPrimary, imagestatus::kMainSecondary, FLASH_MEMO_REGION});
      return out;
    case PendingKind::kDovoSwitch:
      return {imagestatus::kMainPrimary, imagestatus::kMainSecondary, imagestatus::kAuxPrimary,
              imagestatus::kAuxSecondary};
    case PendingKind::kOptionRom: return {kOptionRom};
  }
  return out;
}

}  // namespace hbacore
