#include "cnacfg/MfgBoardConfig.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "flash/FlashRegion.h"
#include "flash/MfgCommandSupport.h"
#include "flashcfg/ConvergedBoardConfig.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;
using namespace hbacore::mfg;

constexpr uint32_t kRefused = 1801;
constexpr uint32_t kSaveRefused = 360;

bool KindFamily(uint32_t hbaType, int32_t family) {
  switch (hbaType) {
    case kAreaKindK9T:
    case kAreaKindOrvia:
    case kAreaKindTamra:
    case kAreaKindVarek:
    case kAreaKindDovo: return CoreFamilyTraits(family)->areaKind == hbaType;
    default: return false;
  }
}

// A port of an all-adapters command: physical, of the family, carrying its
// adapter's flash update.
bool Selected(SDMDevice *d, uint32_t hbaType) {
  return !isVirtualPortHBA(d) && KindFamily(hbaType, CoreGetVCXType(d)) && CarriesFlashUpdate(d);
}

using BoardUpdate = uint32_t (*)(SDMDevice *, const char *);

uint32_t BoardPort(SDMDevice *d, const char *path, uint32_t hbaType, uint32_t family, BoardUpdate update) {
  if (!d) {
    pafxPrint("Adapter not found!");
    return kRefused;
  }
  if (isVirtualPortHBA(d) || hbaType != family || !KindFamily(family, CoreGetVCXType(d))) return kRefused;
  return update(d, path);
}

using PortCommand = uint32_t (*)(SDMDevice *, const char *, uint32_t);

uint32_t BoardAll(const char *path, uint32_t hbaType, uint32_t filter, uint32_t family, PortCommand command) {
  SDMDevice *d = FirstPortOrSay();
  if (!d) return 8;
  uint32_t result = kRefused;
  bool failed = false;
  for (; d; d = d->next) {
    if (hbaType != family || !Selected(d, family)) continue;
    if (!PassesFilter(d, filter)) {
      PADMLogMessage(CORE_MSG_DEBUG, "Skipping HBA 0x%04X 0x%04X", sdm::Get16(d->DeviceChipProperty, 4),
                     filter & 0xFFFF);
      continue;
    }
    result = command(d, path, family);
    if (result != 0) failed = true;
  }
  return failed ? kRefused : result;
}

uint32_t SavePort(SDMDevice *d, const char *path, uint32_t hbaType, uint32_t region) {
  if (!d) {
    pafxPrint("Adapter not found!");
    return kSaveRefused;
  }
  if (isVirtualPortHBA(d) || hbaType != 3 || !KindFamily(3, CoreGetVCXType(d))) return kSaveRefused;
  return SaveOrviaAdapterBrdCfgToDatFile(d, path, region);
}

uint32_t SaveAll(const char *baseName, uint32_t hbaType, PortCommand save) {
  SDMDevice *d = FirstPortOrSay();
  if (!d) return 8;
  uint32_t result = 8;
  bool failed = false;
  for (; d; d = d->next) {
    if (hbaType != 3 || !Selected(d, 3)) continue;
    std::string name = FileNamePart(DisplayModel(d)) + "_" + std::to_string(d->Instance) + "_" +
                       (baseName ? baseName : "");
    if (name.size() > 255) name.resize(255);
    result = save(d, name.c_str(), 3);
    if (result != 0) failed = true;
  }
  return failed ? kSaveRefused : result;
}

bool BinaryFamily(uint32_t hbaType, int32_t family) {
  return (hbaType == kAreaKindOrvia || hbaType == kAreaKindVarek || hbaType == kAreaKindDovo) &&
         CoreFamilyTraits(family)->areaKind == hbaType;
}

struct RegionTexts {
  uint32_t region;
  const char *progress;
  const char *failure;
  uint32_t status;
};
constexpr RegionTexts kNamedRegions[] = {
    {0xB1, "Updating reset sequence of HBA instance %u (%s)...", "Unable to update reset sequence of HBA %u (%s)", 1400},
    {0xA3, "Updating mini-dump templates of HBA instance %u (%s)...",
     "Unable to update mini-dump templates of HBA %u (%s)", 1500},
    {0xD2, "Updating PEP Soft ROM of HBA instance %u (%s)...", "Unable to update PEP Soft ROM of HBA %u (%s)", 212},
};

const RegionTexts *Named(uint32_t region) {
  for (const RegionTexts &t : kNamedRegions)
    if (t.region == region) return &t;
  return nullptr;
}

uint32_t FailureOf(uint32_t region) {
  const RegionTexts *t = Named(region);
  return t ? t->status : 1202;
}

}  // namespace

extern "C" {

uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t hbaType) {
  return BoardPort(device, path, hbaType, kAreaKindK9T, UpdateK9TAdapterBrdCfgFromDatFile);
}
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t hbaType) {
  return BoardPort(device, path, hbaType, kAreaKindOrvia, UpdateOrviaAdapterBrdCfgFromDatFile);
}
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t hbaType) {
  return BoardPort(device, path, hbaType, kAreaKindTamra, UpdateTamraAdapterBrdCfgFromDatFile);
}
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToAllK9THBAs(const char *path, uint32_t hbaType, uint32_t filter) {
  return BoardAll(path, hbaType, filter, kAreaKindK9T, ZMFGUpdateCNABoardConfigRegionFromFileToK9THBAPort);
}
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToAllOrviaHBAs(const char *path, uint32_t hbaType, uint32_t filter) {
  return BoardAll(path, hbaType, filter, kAreaKindOrvia, ZMFGUpdateCNABoardConfigRegionFromFileToOrviaHBAPort);
}
uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToAllTamraHBAs(const char *path, uint32_t hbaType, uint32_t filter) {
  return BoardAll(path, hbaType, filter, kAreaKindTamra, ZMFGUpdateCNABoardConfigRegionFromFileToTamraHBAPort);
}

uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t hbaType) {
  const uint32_t st = CheckInputFile(path);
  if (st != 0) return st;
  if (!device || isVirtualPortHBA(device)) {
    pafxPrint("Adapter not found!");
    return st;
  }
  switch (hbaType) {
    case 3: return ZMFGUpdateCNABoardConfigRegionFromFileToOrviaHBAPort(device, path, hbaType);
    case 6: return ZMFGUpdateCNABoardConfigRegionFromFileToTamraHBAPort(device, path, hbaType);
    case 2: return ZMFGUpdateCNABoardConfigRegionFromFileToK9THBAPort(device, path, hbaType);
    default: return 0;
  }
}

uint32_t ZMFGUpdateCNABoardConfigRegionFromFileToAllHBAs(const char *path, uint32_t hbaType, uint32_t filter) {
  if (!FirstPortOrSay()) return 8;
  const uint32_t st = CheckInputFile(path);
  if (st != 0) return st;
  switch (hbaType) {
    case 3: return ZMFGUpdateCNABoardConfigRegionFromFileToAllOrviaHBAs(path, hbaType, filter);
    case 6: return ZMFGUpdateCNABoardConfigRegionFromFileToAllTamraHBAs(path, hbaType, filter);
    case 2: return ZMFGUpdateCNABoardConfigRegionFromFileToAllK9THBAs(path, hbaType, filter);
    default: return 0;
  }
}

uint32_t ZMFGSaveCNABoardConfigToFile(SDMDevice *device, const char *path, uint32_t hbaType) {
  return SavePort(device, path, hbaType, 0x71);
}
uint32_t ZMFGSaveFCBoardConfigToFile(SDMDevice *device, const char *path, uint32_t hbaType) {
  return SavePort(device, path, hbaType, 0xBA);
}
uint32_t ZMFGSaveAllCNABoardConfigToFiles(const char *baseName, uint32_t hbaType) {
  return SaveAll(baseName, hbaType, ZMFGSaveCNABoardConfigToFile);
}
uint32_t ZMFGSaveAllFCBoardConfigToFiles(const char *baseName, uint32_t hbaType) {
  return SaveAll(baseName, hbaType, ZMFGSaveFCBoardConfigToFile);
}

uint32_t ZMFGUpdateFromBinaryFileToHBAPort(SDMDevice *device, const char *path, uint32_t region, uint32_t hbaType) {
  uint32_t status = 0;
  std::string content;
  bool haveContent = false;
  if (path) {
    long size = 0;
    if ((status = CheckInputFile(path, &size)) != 0) return status;
    if ((status = ReadInputFile(path, size, content)) != 0) return status;
    haveContent = true;
  } else {
    status = kSaveRefused;
  }
  if (!device) {
    pafxPrint("Adapter not found!");
    return status;
  }
  if (isVirtualPortHBA(device) || !BinaryFamily(hbaType, CoreGetVCXType(device))) return status;
  const std::string model = StoredModel(device);
  // The file is laid over the region as it is now, and no other process
  // changes the adapter until it is written.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    pafxPrint(hbacore::AdapterChangeLock::RefusalText());
    return FailureOf(region);
  }
  std::vector<hbacore::RegionEntry> layout;
  if (hbacore::ReadRegionLayout(device, layout) != hbacore::LayoutRead::kOk) {
    pafxPrint(FormatText("Unable to read adapter flash layout table of HBA %u (%s)!", device->Instance, model.c_str())
                  .c_str());
    return 36;
  }
  uint32_t regionSize = 0;
  for (const hbacore::RegionEntry &e : layout)
    if (e.code == region) {
      regionSize = e.size;
      break;
    }
  if (regionSize == 0) return status;
  std::vector<uint8_t> image(regionSize, 0);
  uint32_t got = 0;
  const uint32_t read = GetOptionROMRegionData(device, image.data(), regionSize, region, &got);
  if (read != 0) {
    pafxPrint(FormatText("Unable to retrieve current flash region of HBA instance %u (%s). Error = 0x%x (%s)",
                         device->Instance, model.c_str(), read, SDGetErrorString(read))
                  .c_str());
    return 1202;
  }
  if (!haveContent) {
    pafxPrint("Invalid buffer read from input file!");
    return 17;
  }
  if (content.size() > regionSize) {
    pafxPrint(FormatText("Selected file (%s) is larger than flash region 0x%x of HBA %u (%s)!", path, region,
                         device->Instance, model.c_str())
                  .c_str());
    return 27;
  }
  memcpy(image.data(), content.data(), content.size());
  const RegionTexts *named = Named(region);
  if (!bXmlOutPut)
    pafxPrint((named ? FormatText(named->progress, device->Instance, model.c_str())
                     : FormatText("Updating flash region 0x%x of HBA instance %u (%s)...", region, device->Instance,
                                  model.c_str()))
                  .c_str());
  const uint32_t st = AppUpdateOptionRomEx2(device, image.data(), region, regionSize, 0);
  if (st == 0 || st == kResetDisabled) {
    pafxPrint("Success");
    return st == 0 ? 0 : 201;
  }
  pafxPrint((named ? FormatText(named->failure, device->Instance, model.c_str())
                   : FormatText("Unable to update flash region 0x%x of HBA %u (%s)", region, device->Instance,
                                model.c_str()))
                .c_str());
  return FailureOf(region);
}

uint32_t ZMFGUpdateFromBinaryFileToAllHBAs(const char *path, uint32_t region, uint32_t hbaType) {
  SDMDevice *d = FirstPortOrSay();
  if (!d) return 8;
  const uint32_t checked = CheckInputFile(path);
  if (checked != 0) return checked;
  uint32_t last = 0;
  bool failed = false;
  for (; d; d = d->next) {
    if (!Selected(d, hbaType) || !BinaryFamily(hbaType, CoreGetVCXType(d))) continue;
    last = ZMFGUpdateFromBinaryFileToHBAPort(d, path, region, hbaType);
    if (last != 0 && last != 201) failed = true;
  }
  return failed ? FailureOf(region) : last;
}

}  // extern "C"
