#include "cnaflash/MultibootFirmware.h"

#include <cstring>
#include <vector>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/RunBuffer.h"
#include "flash/FlashRegion.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr uint32_t kSignature = 0x56424D5A;
constexpr uint32_t kFirmwareRegion = 0x01;
constexpr uint32_t kBlockOffset = 0x3FFC0;
constexpr uint32_t kBlockSize = 64;

}  // namespace

extern "C" {

int isCorrectFirmwareMBImage(const uint8_t *block) {
  if (!block) return 27;
  uint32_t word = static_cast<uint32_t>(block[0]) | static_cast<uint32_t>(block[1]) << 8 |
                  static_cast<uint32_t>(block[2]) << 16 | static_cast<uint32_t>(block[3]) << 24;
  return word == kSignature ? 1 : 0;
}

int getMBImageVersionInFirmwareFromAdapter(SDMDevice *device, SFlashImageVersion *versions) {
  if (!device || !versions) return 8;
  if (isVirtualPortHBA(device)) return 286;
  const int32_t family = CoreGetVCXType(device);
  if (!CoreFamilyHas(family, kTraitMbiInFirmwareBlock)) return 0;
  uint8_t block[kBlockSize] = {0};
  // The block lies at its offset in the firmware region. A firmware region
  // that starts the flash (the first of the layout), or one the layout does
  // not give with room for the block, is read at that flash offset, the
  // block alone; a firmware region elsewhere in the flash is read whole.
  std::vector<hbacore::RegionEntry> layout;
  bool elsewhere = false;
  if (hbacore::ReadRegionLayout(device, layout) == hbacore::LayoutRead::kOk)
    for (size_t i = 0; i < layout.size(); ++i)
      if (layout[i].code == kFirmwareRegion) {
        elsewhere = i > 0 && layout[i].size >= kBlockOffset + kBlockSize;
        break;
      }
  uint32_t size = CoreFamilyHas(family, kTraitFirmwareRegion512K) ? 0x80000 : 0x40000;
  if (elsewhere && GetOptionROMRegionSize(device, kFirmwareRegion, &size) == 0 && size >= kBlockOffset + kBlockSize) {
    // The read fills the whole buffer (a short read is refused), so it is
    // not cleared first, and the buffer is kept for the next adapter of the
    // run.
    uint8_t *region = RunBuffer(RunBufferId::RegionRead, size);
    uint32_t got = 0;
    if (!region || GetOptionROMRegionData(device, region, size, kFirmwareRegion, &got) != 0 || got != size) return 36;
    memcpy(block, region + kBlockOffset, kBlockSize);
  } else if (GetOptionROMFlashData(device, block, kBlockSize, kBlockOffset) != SD_STATUS_OK) {
    PADMLogMessage(CORE_MSG_DEBUG, "getMBImageVersionInFirmwareFromAdapter: unable to read flash at 0x%x",
                   kBlockOffset);
    return 36;
  }
  if (isCorrectFirmwareMBImage(block) == 1)
    memcpy(versions->MultibootExisting, block + 4, 3);
  else
    memset(versions->MultibootExisting, 0, 3);
  return 0;
}

}  // extern "C"
