#include "flash/MfgFlashCommands.h"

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
#include "flash/UpdateDispatcher.h"

namespace {

using hbacore::FormatText;
using namespace hbacore::mfg;

uint32_t AreaKindOf(int32_t family) { return CoreFamilyTraits(family)->areaKind; }

// The region's size; a failing lookup or an empty region prints its text
// and gives the lookup status (0 for an empty region) in *status.
bool RegionSize(SDMDevice *d, uint32_t region, uint32_t *size, uint32_t *status) {
  *size = 0;
  const uint32_t st = GetOptionROMRegionSize(d, region, size);
  if (st == 0 && *size > 0) return true;
  pafxPrint(FormatText("Unable to find valid flash region of HBA %u (%s)!", d->Instance, StoredModel(d).c_str()).c_str());
  *status = *size == 0 && (st == 0 || st == 36) ? 0 : st;
  return false;
}

uint32_t WriteRegion(SDMDevice *d, std::vector<uint8_t> &image, uint32_t region) {
  uint16_t reset = 0;
  const uint32_t st = AppUpdateOptionRomEx3(d, image.data(), region, static_cast<uint32_t>(image.size()), &reset);
  return st == kResetDisabled ? 201 : st;
}

// The shared refusals of the save and binary-write commands.
bool PortUsable(SDMDevice *d, uint32_t *status) {
  if (!d) {
    pafxPrint("No compatible HBA(s) found in current system !");
    *status = 8;
    return false;
  }
  if (isVirtualPortHBA(d)) {
    pafxPrint(FormatText("Option not supported with NPIV port (WWPN %s)!", WwpnText(d).c_str()).c_str());
    *status = 286;
    return false;
  }
  return true;
}

bool BinFileFamily(uint32_t hbaType, int32_t family) {
  switch (hbaType) {
    case kAreaKindK9T: return CoreFamilyHas(family, kTraitK9TFlashFunction) != 0;
    case kAreaKindOrvia:
    case kAreaKindVarek:
    case kAreaKindDovo: return AreaKindOf(family) == hbaType;
    default: return false;
  }
}

struct Component {
  uint32_t region;
  const char *text;
  uint32_t code;
};
constexpr Component kCrbInit{0x70, "Erasing CRBInit of HBA %u (%s)", 216};
constexpr Component kNicBoot{0x2E, "Erasing NIC boot code of HBA %u (%s)", 217};
constexpr Component kIscsiBoot{0x4F, "Erasing iSCSI boot code of HBA %u (%s)", 218};
constexpr Component kFcoeBoot{0xA2, "Erasing FCoE boot code of HBA %u (%s)", 219};

bool OrviaPort(SDMDevice *d, uint32_t hbaType) {
  return !isVirtualPortHBA(d) && hbaType == kAreaKindOrvia && AreaKindOf(CoreGetVCXType(d)) == kAreaKindOrvia;
}

uint32_t EraseComponent(const Component &c, SDMDevice *d, uint32_t hbaType, uint32_t unused) {
  if (!d) {
    pafxPrint("Adapter not found!");
    return c.code;
  }
  if (!OrviaPort(d, hbaType)) return c.code;
  pafxPrint(FormatText(c.text, d->Instance, StoredModel(d).c_str()).c_str());
  const uint32_t st = ZMFGEraseAdapterFlashRegion(d, c.region, unused);
  pafxPrint(st == 0 || st == 201 ? "Success" : "Unable to complete request!");
  return st;
}

uint32_t EraseComponentAll(const Component &c, uint32_t hbaType, uint32_t filter) {
  SDMDevice *d = FirstPortOrSay();
  if (!d) return 8;
  PortOutcomes outcomes(8);
  for (; d; d = d->next) {
    if (!OrviaPort(d, hbaType) || !PassesFilter(d, filter)) continue;
    outcomes.Add(EraseComponent(c, d, 3, filter));
  }
  return outcomes.Result(c.code);
}

// The families a multiboot member takes, by kind.
using MemberTest = bool (*)(uint32_t hbaType, int32_t family);
bool K9TMember(uint32_t t, int32_t f) { return t == kAreaKindK9T && AreaKindOf(f) == t; }
bool OrviaMember(uint32_t t, int32_t f) {
  return (t == kAreaKindOrvia || t == kAreaKindVarek || t == kAreaKindDovo) && AreaKindOf(f) == t;
}
bool TamraMember(uint32_t t, int32_t f) { return t == kAreaKindTamra && AreaKindOf(f) == t; }
bool FcMember(uint32_t t, int32_t f) { return t == kAreaKindFc && AreaKindOf(f) == t; }

uint32_t MemberPort(SDMDevice *d, const char *path, uint32_t hbaType, MemberTest test, uint32_t refused) {
  if (!d) {
    pafxPrint("Adapter not found!");
    return refused;
  }
  if (isVirtualPortHBA(d) || !test(hbaType, CoreGetVCXType(d))) return refused;
  uint16_t updated = 0;
  return updateOptionROMSingleHBA(d, path, &updated, 0, 1);
}

using MemberCommand = uint32_t (*)(SDMDevice *, const char *, uint32_t);

uint32_t MemberAll(const char *path, uint32_t hbaType, uint32_t filter, MemberTest test, MemberCommand member) {
  SDMDevice *d = FirstPortOrSay();
  if (!d) return 8;
  const uint32_t file = CheckInputFile(path);
  if (file != 0) return file;
  PortOutcomes outcomes;
  for (; d; d = d->next) {
    if (isVirtualPortHBA(d) || !test(hbaType, CoreGetVCXType(d)) || !PassesFilter(d, filter) ||
        !CarriesFlashUpdate(d))
      continue;
    outcomes.Add(member(d, path, hbaType));
  }
  return outcomes.Result(34);
}

}  // namespace

extern "C" {

uint32_t ZMFGSaveAdapterFlashRegionToFile(SDMDevice *device, uint32_t region, const char *path) {
  uint32_t st = 0;
  if (!PortUsable(device, &st)) return st;
  if (!path) {
    pafxPrint("Invalid parameter input");
    return 1;
  }
  uint32_t size = 0;
  if (!RegionSize(device, region, &size, &st)) return st;
  std::vector<uint8_t> image(size);
  pafxPrint(FormatText("Saving current adapter (%s) flash to '%s'..., please wait", StoredModel(device).c_str(), path)
                .c_str());
  uint32_t got = 0;
  st = GetOptionROMRegionData(device, image.data(), size, region, &got);
  if (st == 0) st = static_cast<uint32_t>(DumpToFile(device, image.data(), size, path));
  pafxPrint(st != 0 ? "Unable to complete request!" : "Command completed successfully.");
  return st;
}

uint32_t ZMFGSaveAllAdaptersFlashRegionToFile(uint32_t region, const char *suffix) {
  SDMDevice *d = FirstPortOrSay();
  if (!d) return 8;
  if (!suffix) {
    pafxPrint("Invalid parameter input");
    return 1;
  }
  AdapterGroups groups;
  uint32_t last = 8;
  for (; d; d = d->next) {
    if (isVirtualPortHBA(d) || !groups.First(d)) continue;
    std::string name = FileNamePart(StoredModel(d)) + "_" + FileNamePart(SerialNumber(d)) + "_" + suffix;
    if (name.size() > 255) name.resize(255);
    last = ZMFGSaveAdapterFlashRegionToFile(d, region, name.c_str());
  }
  return last;
}

uint32_t ZMFGUpdateAdapterFlashRegionFromBinFile(SDMDevice *device, uint32_t region, const char *path) {
  uint32_t st = 0;
  if (!PortUsable(device, &st)) return st;
  if (!path) {
    pafxPrint("Invalid parameter input");
    return 1;
  }
  long fileSize = 0;
  if ((st = CheckInputFile(path, &fileSize)) != 0) return st;
  std::string content;
  if ((st = ReadInputFile(path, fileSize, content)) != 0) return st;
  // The region is read, overlaid with the file and written back with no
  // other process changing the adapter.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    pafxPrint(hbacore::AdapterChangeLock::RefusalText());
    return 34;
  }
  uint32_t size = 0;
  if (!RegionSize(device, region, &size, &st)) return st;
  if (content.size() > size) {
    pafxPrint(FormatText("Selected file (%s) is larger than flash region 0x%x of HBA %u (%s)!", path, region,
                         device->Instance, StoredModel(device).c_str())
                  .c_str());
    return 27;
  }
  pafxPrint(FormatText("Updating adapter (%s) flash from file '%s'..., please wait", StoredModel(device).c_str(), path)
                .c_str());
  std::vector<uint8_t> image(size);
  uint32_t got = 0;
  if ((st = GetOptionROMRegionData(device, image.data(), size, region, &got)) != 0) {
    pafxPrint("Unable to complete request!");
    return st;
  }
  memcpy(image.data(), content.data(), content.size());
  st = WriteRegion(device, image, region);
  if (st == 0) pafxPrint("Success.");
  else if (st == 201) pafxPrint("Success (Reboot required).");
  else pafxPrint(FormatText("Unable to update region 0x%x!", region).c_str());
  return st;
}

uint32_t ZMFGUpdateAllAdaptersFlashRegionFromBinFile(uint32_t region, const char *path, uint32_t hbaType) {
  SDMDevice *d = FirstPortOrSay();
  if (!d) return 8;
  AdapterGroups groups;
  uint32_t last = 8;
  for (; d; d = d->next) {
    if (isVirtualPortHBA(d)) continue;
    const bool first = groups.First(d);
    if (first && BinFileFamily(hbaType, CoreGetVCXType(d))) last = ZMFGUpdateAdapterFlashRegionFromBinFile(d, region, path);
  }
  return last;
}

uint32_t ZMFGEraseAdapterFlashRegion(SDMDevice *device, uint32_t region, uint32_t) {
  if (!device) return 8;
  if (isVirtualPortHBA(device)) {
    PADMLogMessage(CORE_MSG_DEBUG, "ZMFGEraseAdapterFlashRegion: not supported with a virtual port");
    return 286;
  }
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) return 220;
  uint32_t size = 0;
  if (GetOptionROMRegionSize(device, region, &size) != 0 || size == 0) return 38;
  std::vector<uint8_t> image(size);
  uint32_t got = 0;
  if (GetOptionROMRegionData(device, image.data(), size, region, &got) != 0) return 36;
  std::fill(image.begin(), image.end(), 0xFF);
  const uint32_t st = WriteRegion(device, image, region);
  return st == 0 || st == 201 ? st : 220;
}

uint32_t ZMFGFlashRegionEraseHBAPort(SDMDevice *device, uint32_t region) {
  if (!device) {
    pafxPrint("Adapter not found!");
    return 8;
  }
  if (isVirtualPortHBA(device)) {
    pafxPrint(FormatText("Option is unsupported with NPIV port (%s)", WwpnText(device).c_str()).c_str());
    return 8;
  }
  pafxDiagnosticsPrint(FormatText("Erasing region 0x%x of HBA %u (%s)...", region, device->Instance,
                                  StoredModel(device).c_str())
                           .c_str());
  const uint32_t st = ZMFGEraseAdapterFlashRegion(device, region, 0);
  if (st == 0 || st == 201) {
    pafxPrint("Success");
    return st;
  }
  pafxPrint("Failed");
  return 220;
}

uint32_t ZMFGEraseFlashRegionAllHBAs(uint32_t region, uint32_t filter) {
  SDMDevice *d = FirstPortOrSay();
  if (!d) return 8;
  PortOutcomes outcomes(8);
  for (; d; d = d->next) {
    if (isVirtualPortHBA(d) || !PassesFilter(d, filter)) continue;
    outcomes.Add(ZMFGFlashRegionEraseHBAPort(d, region));
  }
  return outcomes.Result(218);
}

uint32_t ZMFGEraseCRBInitHBAPort(SDMDevice *device, uint32_t hbaType, uint32_t unused) {
  return EraseComponent(kCrbInit, device, hbaType, unused);
}
uint32_t ZMFGEraseNicBootCodeHBAPort(SDMDevice *device, uint32_t hbaType, uint32_t unused) {
  return EraseComponent(kNicBoot, device, hbaType, unused);
}
uint32_t ZMFGEraseISCSIBootCodeHBAPort(SDMDevice *device, uint32_t hbaType, uint32_t unused) {
  return EraseComponent(kIscsiBoot, device, hbaType, unused);
}
uint32_t ZMFGEraseFCoEBootCodeHBAPort(SDMDevice *device, uint32_t hbaType, uint32_t unused) {
  return EraseComponent(kFcoeBoot, device, hbaType, unused);
}
uint32_t ZMFGEraseCRBInitAllHBAs(uint32_t hbaType, uint32_t filter) { return EraseComponentAll(kCrbInit, hbaType, filter); }
uint32_t ZMFGEraseNicBootCodeAllHBAs(uint32_t hbaType, uint32_t filter) {
  return EraseComponentAll(kNicBoot, hbaType, filter);
}
uint32_t ZMFGEraseISCSIBootCodeAllHBAs(uint32_t hbaType, uint32_t filter) {
  return EraseComponentAll(kIscsiBoot, hbaType, filter);
}
uint32_t ZMFGEraseFCoEBootCodeAllHBAs(uint32_t hbaType, uint32_t filter) {
  return EraseComponentAll(kFcoeBoot, hbaType, filter);
}

uint32_t ZMFGUpdateFlashFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t hbaType) {
  return MemberPort(device, path, hbaType, K9TMember, 360);
}
uint32_t ZMFGUpdateFlashFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t hbaType) {
  return MemberPort(device, path, hbaType, OrviaMember, 34);
}
uint32_t ZMFGUpdateFlashFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t hbaType) {
  return MemberPort(device, path, hbaType, TamraMember, 360);
}
uint32_t ZMFGUpdateFlashFromFileToFCHBAPort(SDMDevice *device, const char *path, uint32_t hbaType) {
  return MemberPort(device, path, hbaType, FcMember, 360);
}

uint32_t ZMFGUpdateFlashFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t hbaType) {
  if (!device) {
    pafxPrint("Adapter not found!");
    return 19;
  }
  if (isVirtualPortHBA(device)) return 19;
  switch (hbaType) {
    case 2: return ZMFGUpdateFlashFromFileToK9THBAPort(device, path, hbaType);
    case 3:
    case 7:
    case 9: return ZMFGUpdateFlashFromFileToOrviaHBAPort(device, path, hbaType);
    case 5: return ZMFGUpdateFlashFromFileToFCHBAPort(device, path, hbaType);
    case 6: return ZMFGUpdateFlashFromFileToTamraHBAPort(device, path, hbaType);
    default: return 19;
  }
}

uint32_t ZMFGUpdateFlashFromFileToAllK9THBAs(const char *path, uint32_t hbaType, uint32_t filter) {
  return MemberAll(path, hbaType, filter, K9TMember, ZMFGUpdateFlashFromFileToK9THBAPort);
}
uint32_t ZMFGUpdateFlashFromFileToAllOrviaHBAs(const char *path, uint32_t hbaType, uint32_t filter) {
  return MemberAll(path, hbaType, filter, OrviaMember, ZMFGUpdateFlashFromFileToOrviaHBAPort);
}
uint32_t ZMFGUpdateFlashFromFileToAllTamraHBAs(const char *path, uint32_t hbaType, uint32_t filter) {
  return MemberAll(path, hbaType, filter, TamraMember, ZMFGUpdateFlashFromFileToTamraHBAPort);
}
uint32_t ZMFGUpdateFlashFromFileToAllFCHBAs(const char *path, uint32_t hbaType, uint32_t filter) {
  return MemberAll(path, hbaType, filter, FcMember, ZMFGUpdateFlashFromFileToFCHBAPort);
}

uint32_t ZMFGUpdateFlashFromFileToAllHBAs(const char *path, uint32_t hbaType, uint32_t filter) {
  if (!FirstPortOrSay()) return 8;
  const uint32_t st = CheckInputFile(path);
  if (st != 0) return st;
  switch (hbaType) {
    case 2: return ZMFGUpdateFlashFromFileToAllK9THBAs(path, hbaType, filter);
    case 3:
    case 7:
    case 9: return ZMFGUpdateFlashFromFileToAllOrviaHBAs(path, hbaType, filter);
    case 5: return ZMFGUpdateFlashFromFileToAllFCHBAs(path, hbaType, filter);
    case 6: return ZMFGUpdateFlashFromFileToAllTamraHBAs(path, hbaType, filter);
    default: return 0;
  }
}

}  // extern "C"
