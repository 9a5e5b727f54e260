// NVRAM updates across the adapters of the host.
#include "nvram/GlobalNvramUpdate.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/SupportedAdapters.h"
#include "flash/FlashRegion.h"
#include "nvram/HbaParams.h"
#include "nvram/NvramDataFile.h"
#include "nvram/NvramMessages.h"
#include "nvram/NvramOptions.h"
#include "nvram/RebootFlag.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;

const char kNoHba[] = "No compatible HBA(s) found in current system !";

// The compiler's refusal as the update reports it.
std::string CompileText(const SDMDevice *d, int32_t st, const char *file, bool global) {
  switch (st) {
    case 1: return FormatText(global ? "Unable to open Global NVRAM file (%s)!" : "Unable to open NVRAM file (%s)!", file);
    case 2: return FormatText("Unable to read file %s (Read error) !", file);
    case 5: {
      const std::string w = nvrammsg::Wwpn(d);
      return FormatText(global ? "Skipping Global NVRAM Update on HBA %u - %s.\nIncorrect Global NVRAM file for this "
                                 "HBA (WWPN %s)!"
                               : "Skipping HBA Parameters Update on HBA %u - %s.\nIncorrect NVRAM file for this HBA "
                                 "(WWPN %s)!",
                        d->Instance, nvrammsg::Model(d).c_str(), w.c_str());
    }
    case 6: return global ? "Global NVRAM file must be 512 bytes!" : "NVRAM file must be 256 or 512 bytes!";
    case 13: return FormatText("Selected file (%s) appears to be corrupted!", file);
    default: return FormatText("Selected file (%s) appears to have invalid data!", file);
  }
}

// The size of region 0x18 from the option-ROM layout: 0 with the size; 115
// no memory; 36 no layout or no such region.
int32_t GlobalRegionSize(SDMDevice *d, uint32_t &size) {
  std::vector<nvrammsg::LayoutEntry> layout;
  const int32_t st = nvrammsg::ReadLayout(d, layout);
  if (st != 0) return st;
  for (const nvrammsg::LayoutEntry &e : layout) {
    if (e.code != GLOBAL_NVRAM_REGION) continue;
    size = e.size;
    return size >= 1 ? 0 : 36;
  }
  return 36;
}

}  // namespace

extern "C" {

int32_t DoGlobalNVRAMUpdateAll(const char *dataFile) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    nvrammsg::Result(8, kNoHba);
    return 8;
  }
  const char *file = dataFile ? dataFile : "";
  int32_t failure = 0;
  uint32_t written = 0;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (isVirtualPortHBA(d) || isFCOeHBA(d) || !CoreDeviceFamilyHas(d, kTraitGlobalNvram)) continue;
    const std::string model = nvrammsg::Model(d);
    const int32_t flash = CheckAdapterFlashUpdateStatus(d, 1);
    if (flash == 5 || flash == 6 || flash == 7 || flash == 19) {
      nvrammsg::Result(20, FormatText("Flash update/save option is unsupported with this HBA %u (%s)!", d->Instance,
                                      model.c_str()));
      return 20;
    }
    if (flash == 2 || flash == 4) {
      nvrammsg::Line(FormatText("Skipping Global NVRAM update on HBA %u - %s.", d->Instance, model.c_str()));
      failure = 16;
      continue;
    }
    if (!isAdapterSupported(d, nullptr)) {
      nvrammsg::Line(FormatText("HBA Parameters update is not supported with selected HBA %u!", d->Instance));
      failure = 7;
      continue;
    }
    uint8_t block[GLOBAL_NVRAM_BLOCK_SIZE] = {0};
    int32_t st = updateGlobalNvramBuffer(d, file, nvrammsg::Serial(d).c_str(), block, sizeof block, 0, 0);
    if (st != 0) {
      nvrammsg::Line(CompileText(d, st, file, true));
      failure = st;
      continue;
    }
    nvrammsg::Line(FormatText("Updating Global Nvram on HBA %u - %8s. Please wait...", d->Instance, model.c_str()));
    const std::string failedText = FormatText("Failed to update Global Nvram of selected HBA %u!", d->Instance);
    uint32_t size = 0;
    st = GlobalRegionSize(d, size);
    if (st == 115) {
      nvrammsg::Result(st, "Unable to allocate memory!");
      return st;
    }
    // A region shorter than the block would be written past its end.
    if (st != 0 || size < GLOBAL_NVRAM_BLOCK_SIZE) {
      nvrammsg::Result(36, failedText);
      return 36;
    }
    std::vector<uint8_t> region;
    try {
      region.assign(size, 0);
    } catch (const std::bad_alloc &) {
      nvrammsg::Result(115, "Unable to allocate memory!");
      return 115;
    }
    // The region's rest is kept as the adapter holds it under the lock.
    hbacore::AdapterChangeLock lock(d);
    if (!lock.held()) {
      nvrammsg::Line(hbacore::AdapterChangeLock::RefusalText());
      failure = HBA_PARAM_WRITE_FAILED;
      continue;
    }
    uint32_t io = SDGetOptionRomEx(d->DeviceHandle, 0, region.data(), size, GLOBAL_NVRAM_REGION);
    if (io != 0) {
      nvrammsg::Line(failedText);
      failure = static_cast<int32_t>(io);
      continue;
    }
    memcpy(region.data(), block, sizeof block);
    io = SDUpdateOptionRomEx2(d->DeviceHandle, 0, region.data(), size, GLOBAL_NVRAM_REGION);
    // A write that does not read back as written is a failed one (one
    // answered with the reset disabled may show only after the reset).
    if (io == 0 && CoreCheckOptionRomData(d, GLOBAL_NVRAM_REGION, size, region.data(), size) != 0)
      io = SD_STATUS_GENERAL_FAILURE;
    if (io != 0 && io != SD_STATUS_RESET_DISABLED) {
      nvrammsg::Line(failedText);
      failure = static_cast<int32_t>(io);
      continue;
    }
    ++written;
    SetNoRebootRequired(0);
    nvrammsg::Line(FormatText(
        "Global NVRAM update complete. Changes have been saved to HBA %u and a reboot is required.", d->Instance));
  }
  // Every failure counts, even after other ports were written.
  const int32_t result = failure ? failure : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "DoGlobalNVRAMUpdateAll: %u port(s) written, result %d", written,
                 static_cast<int>(result));
  if (bXmlOutPut) nvrammsg::Result(result, result ? "Failed to update Global Nvram of all HBAs!" : "");
  return result;
}

int32_t DoRawNVRAMUpdateAll(const char *dataFile) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    nvrammsg::Result(8, kNoHba);
    return 8;
  }
  const char *file = dataFile ? dataFile : "";
  int32_t failure = 0;
  for (SDMDevice *d = list->head; d; d = d->next) {
    // A skipped port neither fails nor clears an earlier failure.
    if (CoreIsAdapterPortInMaintenanceMode(d) || isVirtualPortHBA(d) || isFCOeHBA(d)) continue;
    if (!isAdapterSupported(d, nullptr)) {
      nvrammsg::Line(FormatText("HBA Parameters update is not supported with selected HBA %u!", d->Instance));
      failure = 7;
      continue;
    }
    const uint32_t size = CoreDeviceFamily(d)->nvramSize;
    uint8_t image[SD_NVRAM_SIZE] = {0};
    int32_t st = updateNvramBuffer(d, file, nvrammsg::Serial(d).c_str(), image, size, 0, 0);
    if (st != 0) {
      nvrammsg::Line(CompileText(d, st, file, false));
      failure = st;
      continue;
    }
    nvrammsg::Line(FormatText("Updating HBA Parameters on HBA %u - %8s. Please wait...", d->Instance,
                              nvrammsg::Model(d).c_str()));
    hbacore::AdapterChangeLock lock(d);
    if (!lock.held()) {
      nvrammsg::Line(hbacore::AdapterChangeLock::RefusalText());
      failure = HBA_PARAM_WRITE_FAILED;
      continue;
    }
    st = updateNVRam(d, image, size, 0, 1);
    if (st != 0) {
      nvrammsg::Line(FormatText("Failed to update HBA parameters of selected HBA %u!", d->Instance));
      failure = st;
      continue;
    }
    nvrammsg::Line(nvrammsg::Complete(d));
  }
  if (bXmlOutPut) nvrammsg::Result(failure, failure ? "Unable to update all HBA ports!" : "");
  return failure;
}

}  // extern "C"
