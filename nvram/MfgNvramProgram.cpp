#include "nvram/MfgNvramProgram.h"

#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "flash/FlashRegion.h"
#include "flashcfg/BoardConfigMac.h"
#include "flashcfg/TableReport.h"
#include "nvram/MfgNvramPreserve.h"
#include "nvram/NvramDataFile.h"
#include "nvram/NvramFileUpdate.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::FormatText;

constexpr uint32_t kFailed = 82;
constexpr uint32_t kLayoutUnreadable = 36;
constexpr uint32_t kNvramImageSize = 512;
constexpr uint32_t kResetDisabled = 0x20000100;
constexpr uint32_t kK9TMode = 2;
constexpr size_t kChipSubVendorId = 4;
constexpr size_t kChipSubsystemId = 6;
constexpr char kNoHba[] = "No compatible HBA(s) found in current system !";

void Print(const std::string &text) { pafxPrint((text + "\n").c_str()); }

bool IsPrimaryFunction(uint16_t f) { return f == 0 || f == 2 || f == 6; }

// One converged family's programming.
struct Converged {
  uint32_t family;
  bool (*accepts)(int32_t vcx);
  uint32_t (*enodeMac)(SDMDevice *, uint8_t *);
  uint32_t refused;        // status of a port the family does not take
  bool clearsFcMac;        // FC NVRAM: the ENode MAC bytes are cleared
  bool sizeOrCorrupted;    // status 13 reads as a size failure
  bool fcProgressLine;     // the progress line also for FC NVRAM
};

// The manufacturing families are the area kinds of the family rows.
constexpr bool SameNumber(MfgNvramFamily f, AdapterAreaKind k) { return static_cast<int>(f) == static_cast<int>(k); }
static_assert(SameNumber(MFG_FAMILY_K9T, kAreaKindK9T) && SameNumber(MFG_FAMILY_ORVIA, kAreaKindOrvia) &&
                  SameNumber(MFG_FAMILY_FC, kAreaKindFc) && SameNumber(MFG_FAMILY_TAMRA, kAreaKindTamra) &&
                  SameNumber(MFG_FAMILY_FC25, kAreaKindVarek) && SameNumber(MFG_FAMILY_FC27, kAreaKindDovo),
              "the manufacturing families number as the area kinds");

bool K9TType(int32_t v) { return CoreFamilyTraits(v)->areaKind == kAreaKindK9T; }
bool OrviaType(int32_t v) { return CoreFamilyTraits(v)->areaKind == kAreaKindOrvia; }
bool TamraType(int32_t v) { return CoreFamilyTraits(v)->areaKind == kAreaKindTamra; }

const Converged kK9T = {MFG_FAMILY_K9T, K9TType, GetK9TENodeMacAddrFromBrdCfg, kFailed, false, true, false};
const Converged kOrvia = {MFG_FAMILY_ORVIA, OrviaType, GetOrviaENodeMacAddrFromBrdCfg, 8, true, false, true};
const Converged kTamra = {MFG_FAMILY_TAMRA, TamraType, GetOrviaENodeMacAddrFromBrdCfg, 8, true, false, true};

std::string CompileFailureText(const Converged &c, int32_t st, const char *path) {
  switch (st) {
    case 1: return FormatText("Unable to open NVRAM file (%s)!", path);
    case 2: return FormatText("Unable to read file %s (Read error) !", path);
    case 6: return "NVRAM file must be 256 or 512 bytes!";
    case 13:
      return c.sizeOrCorrupted ? std::string("NVRAM file must be 256 or 512 bytes!")
                               : FormatText("Selected file (%s) appears to be corrupted!", path);
    default: return FormatText("Selected file (%s) appears to have invalid data!", path);
  }
}

// The region's size from the adapter's layout: 0; 36 layout unreadable or
// the region not in it. An entry of size 0 holds one NVRAM image.
uint32_t RegionSize(SDMDevice *device, uint32_t region, const std::string &model, uint32_t *size) {
  std::vector<hbacore::RegionEntry> layout;
  const hbacore::LayoutRead read = hbacore::ReadRegionLayout(device, layout);
  if (read == hbacore::LayoutRead::kNoMemory) return 115;
  for (const hbacore::RegionEntry &e : layout) {
    if (read == hbacore::LayoutRead::kOk && e.code == region) {
      *size = e.size ? e.size : kNvramImageSize;
      return 0;
    }
  }
  Print(FormatText("Unable to get option rom flash layout of HBA %u (%s)!", device->Instance, model.c_str()));
  return kLayoutUnreadable;
}

uint32_t ProgramConvergedPort(const Converged &c, SDMDevice *device, const char *path, uint32_t nvramType,
                              uint32_t familyOrMode) {
  if (!device) {
    Print("Adapter not found!");
    return c.refused;
  }
  const bool takes = c.family == MFG_FAMILY_K9T ? familyOrMode == kK9TMode : familyOrMode == c.family;
  if (isVirtualPortHBA(device) || !takes || !c.accepts(CoreGetVCXType(device))) return c.refused;
  const std::string model = fwtable::Model(device);
  const unsigned instance = device->Instance;
  const std::string failedText = FormatText("Failed to update HBA parameters of selected HBA %u!", instance);

  CorePciProperty pci = {};
  const bool pciRead = CoreGetAdapterPCIProperty(device, &pci) == 0;
  const uint16_t function = pciRead ? pci.PciFunction : 0;  // the first row when unknown
  const bool fcoe = nvramType == kMfgNvramFcoe;
  const uint32_t region = ZMFGNvramRegionOf(c.family, function, nvramType);
  uint32_t size = 0;
  uint32_t st = RegionSize(device, region, model, &size);
  if (st != 0) return st;
  if (size < kNvramImageSize) {  // the image and the ranges it keeps do not fit
    Print(failedText);
    return kFailed;
  }
  std::vector<uint8_t> current(size, 0), next(size, 0);
  // One change of the adapter from the read of the region to its write.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    Print(hbacore::AdapterChangeLock::RefusalText());
    return kFailed;
  }
  st = SDGetOptionRomEx(device->DeviceHandle, 0, current.data(), size, region);
  if (st != 0) {
    Print(failedText);
    return kFailed;
  }
  bool ok = pciRead;  // a failed PCI read stays a failure whatever follows
  if (fcoe) {
    if (ZMFGIsNvramENodeMACAddressZero(current.data())) {
      uint8_t mac[6] = {0};
      const uint32_t macStatus = c.enodeMac(device, mac);
      if (macStatus == 0)
        ZMFGUpdateNvramENodeMACAddressFromBoardCfgMACAdress(current.data(), mac);
      else
        ok = false;
    }
  } else if (c.clearsFcMac) {
    for (uint32_t i = 0; i < 6; ++i) current[kNvramENodeMacOffset + i] = 0;
  }
  if (!ok) {
    Print(failedText);
    return kFailed;
  }
  const int32_t compiled = ZMFGUpdateNvramBuffer(device, path, next.data(), current.data(), kNvramImageSize, 1);
  if (compiled != 0) {
    Print(CompileFailureText(c, compiled, path));
    return static_cast<uint32_t>(compiled);
  }
  ZMFGPreserveNvramData(device, next.data(), current.data());
  ComputeChecksum32(next.data(), size, size - 4, 1);
  ComputeNVRAMDataChecksum(next.data(), size);
  if (!bXmlOutPut && (fcoe || c.fcProgressLine))
    Print(FormatText("Updating %s NVRAM Data on HBA %u (%s)...", fcoe ? "FCoE" : "FC", instance, model.c_str()));
  st = SDUpdateOptionRomEx2(device->DeviceHandle, 0, next.data(), size, region);
  // A write that does not read back as written is a failed one (one
  // answered with the reset disabled may show only after the reset).
  if (st == 0 && CoreCheckOptionRomData(device, region, size, next.data(), size) != 0)
    st = SD_STATUS_GENERAL_FAILURE;
  if (st != 0 && st != kResetDisabled) {
    Print(failedText);
    return kFailed;
  }
  Print("Success");
  return 0;
}

bool PassesFilter(const SDMDevice *d, uint32_t subsystemDeviceId) {
  if (subsystemDeviceId == 0xFFFF) return true;
  const uint16_t ssdid = sdm::Get16(d->DeviceChipProperty, kChipSubsystemId);
  if (ssdid == subsystemDeviceId) return true;
  CoreLogMessage(CORE_MSG_DEBUG, "ZMFGUpdateNVRAMFromFile: skipped port of subsystem vendor 0x%04x (filter 0x%04x)",
                 sdm::Get16(d->DeviceChipProperty, kChipSubVendorId), subsystemDeviceId);
  return false;
}

// The file check of the all-ports forms: 0, 1 or 13 (printed).
uint32_t CheckFile(const char *path) {
  long size = 0;
  const int st = path ? getFileSize(path, &size) : 1;
  if (st == 1) {
    Print(FormatText("Unable to open file '%s' for reading!", path ? path : ""));
    return 1;
  }
  if (st == 13) {
    Print(FormatText("Selected file (%s) appears to be corrupted!", path));
    return 13;
  }
  return 0;
}

bool FcPortAccepted(const SDMDevice *d, uint32_t family, uint32_t nvramType) {
  if (nvramType != 0) return false;
  return (family == MFG_FAMILY_FC || family == MFG_FAMILY_FC25 || family == MFG_FAMILY_FC27) &&
         CoreDeviceFamily(d)->areaKind == family;
}

// Runs program on every port that takes part: 82 when any failed, else the
// last status (start when none ran).
template <typename Takes, typename Program>
uint32_t EachPort(uint32_t start, Takes takes, Program program) {
  uint32_t result = start;
  bool failed = false;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (isVirtualPortHBA(d) || !takes(d)) continue;
    result = program(d);
    if (result != 0) failed = true;
  }
  return failed ? kFailed : result;
}

// The start of the all-ports forms: false with *status set when there are
// no ports (noPorts) or the file does not check.
bool Start(const char *path, uint32_t noPorts, uint32_t *status) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    Print(kNoHba);
    *status = noPorts;
    return false;
  }
  *status = CheckFile(path);
  return *status == 0;
}

uint32_t AllConverged(const Converged &c, const char *path, uint32_t nvramType, uint32_t family,
                      uint32_t subsystemDeviceId, uint32_t noPortsStatus) {
  uint32_t file = 0;
  if (!Start(path, noPortsStatus, &file)) return file;
  return EachPort(
      file,
      [&](SDMDevice *d) {
        const bool takes = c.family == MFG_FAMILY_K9T ? family == kK9TMode : family == c.family;
        return takes && c.accepts(CoreGetVCXType(d)) && PassesFilter(d, subsystemDeviceId);
      },
      [&](SDMDevice *d) { return ProgramConvergedPort(c, d, path, nvramType, family); });
}

}  // namespace

extern "C" {

uint32_t ZMFGNvramRegionOf(uint32_t family, uint16_t pciFunction, uint32_t nvramType) {
  const bool fcoe = nvramType == kMfgNvramFcoe, primary = IsPrimaryFunction(pciFunction);
  switch (family) {
    case MFG_FAMILY_K9T: return fcoe && primary ? 0x15 : 0x17;
    case MFG_FAMILY_ORVIA: return primary ? (fcoe ? 0xAA : 0x15) : (fcoe ? 0xAC : 0x17);
    case MFG_FAMILY_TAMRA: return fcoe && !primary ? 0xAC : 0xAA;
    default: return 0;
  }
}

uint32_t ZMFGUpdateNVRAMFromFileToK9THBAPort(SDMDevice *device, const char *dataFile, uint32_t nvramType,
                                             uint32_t mode) {
  return ProgramConvergedPort(kK9T, device, dataFile, nvramType, mode);
}

uint32_t ZMFGUpdateNVRAMFromFileToAllK9THBAs(const char *dataFile, uint32_t nvramType, uint32_t mode,
                                             uint32_t subsystemDeviceId) {
  return AllConverged(kK9T, dataFile, nvramType, mode, subsystemDeviceId, kFailed);
}

uint32_t ZMFGUpdateNVRAMFromFileToOrviaHBAPort(SDMDevice *device, const char *dataFile, uint32_t nvramType,
                                               uint32_t family) {
  return ProgramConvergedPort(kOrvia, device, dataFile, nvramType, family);
}

uint32_t ZMFGUpdateNVRAMFromFileToTamraHBAPort(SDMDevice *device, const char *dataFile, uint32_t nvramType,
                                               uint32_t family) {
  return ProgramConvergedPort(kTamra, device, dataFile, nvramType, family);
}

uint32_t ZMFGUpdateNVRAMFromFileToFCHBAPort(SDMDevice *device, const char *dataFile, uint32_t nvramType,
                                            uint32_t family) {
  if (!device) {
    Print("Adapter not found!");
    return 8;
  }
  if (!FcPortAccepted(device, family, nvramType)) return 8;
  return static_cast<uint32_t>(UpdateAdapterNVRAMFromFile(device, dataFile, nullptr));
}

uint32_t ZMFGUpdateNVRAMFromFileToHBAPort(SDMDevice *device, const char *dataFile, uint32_t nvramType,
                                          uint32_t family) {
  if (!device || isVirtualPortHBA(device)) {
    Print("Adapter not found!");
    return 8;
  }
  switch (family) {
    case MFG_FAMILY_K9T: return ZMFGUpdateNVRAMFromFileToK9THBAPort(device, dataFile, nvramType, kK9TMode);
    case MFG_FAMILY_ORVIA: return ZMFGUpdateNVRAMFromFileToOrviaHBAPort(device, dataFile, nvramType, family);
    case MFG_FAMILY_TAMRA: return ZMFGUpdateNVRAMFromFileToTamraHBAPort(device, dataFile, nvramType, family);
    case MFG_FAMILY_FC:
    case MFG_FAMILY_FC25:
    case MFG_FAMILY_FC27: return ZMFGUpdateNVRAMFromFileToFCHBAPort(device, dataFile, nvramType, family);
    default: return 8;
  }
}

uint32_t ZMFGUpdateNVRAMFromFileToAllOrviaHBAs(const char *dataFile, uint32_t nvramType, uint32_t family,
                                               uint32_t subsystemDeviceId) {
  return AllConverged(kOrvia, dataFile, nvramType, family, subsystemDeviceId, 8);
}

uint32_t ZMFGUpdateNVRAMFromFileToAllTamraHBAs(const char *dataFile, uint32_t nvramType, uint32_t family,
                                               uint32_t subsystemDeviceId) {
  return AllConverged(kTamra, dataFile, nvramType, family, subsystemDeviceId, kFailed);
}

uint32_t ZMFGUpdateNVRAMFromFileToAllFCHBAs(const char *dataFile, uint32_t nvramType, uint32_t family,
                                            uint32_t subsystemDeviceId) {
  uint32_t file = 0;
  if (!Start(dataFile, 8, &file)) return file;
  return EachPort(
      file, [&](SDMDevice *d) { return FcPortAccepted(d, family, nvramType) && PassesFilter(d, subsystemDeviceId); },
      [&](SDMDevice *d) { return ZMFGUpdateNVRAMFromFileToFCHBAPort(d, dataFile, nvramType, family); });
}

uint32_t ZMFGUpdateNVRAMFromFileToAllHBAs(const char *dataFile, uint32_t nvramType, uint32_t family,
                                          uint32_t subsystemDeviceId) {
  uint32_t file = 0;
  if (!Start(dataFile, 8, &file)) return file;
  switch (family) {
    case kAreaKindBrenlow: return file;  // the earliest converged family: nothing to program
    case MFG_FAMILY_K9T: return ZMFGUpdateNVRAMFromFileToAllK9THBAs(dataFile, nvramType, kK9TMode, subsystemDeviceId);
    case MFG_FAMILY_ORVIA: return ZMFGUpdateNVRAMFromFileToAllOrviaHBAs(dataFile, nvramType, family, subsystemDeviceId);
    case MFG_FAMILY_TAMRA: return ZMFGUpdateNVRAMFromFileToAllTamraHBAs(dataFile, nvramType, family, subsystemDeviceId);
    case MFG_FAMILY_FC:
    case MFG_FAMILY_FC25:
    case MFG_FAMILY_FC27:  // as the per-port dispatcher takes it
      return ZMFGUpdateNVRAMFromFileToAllFCHBAs(dataFile, nvramType, family, subsystemDeviceId);
    default: Print("This feature is not supported with selected HBA!"); return file;
  }
}

}  // extern "C"
