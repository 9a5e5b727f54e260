// The FC board configuration table: update of one adapter, manufacturing
// commands, version comparison and the version-checked updates.
#include "flashcfg/TableReport.h"
#include "flashcfg/FCBoardConfigTable.h"

#include <cstring>
#include <string>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/SupportedAdapters.h"
#include "flash/FlashRegion.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/PayloadFile.h"
#include "flashcfg/RegionCopy.h"
#include "flashcfg/SerdesTable.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

using hbacore::FormatText;

namespace {

const uint32_t kRegionBoardConfig = 0xBA;
const uint32_t kWrittenResetDisabled = 0x20000100u;
const uint32_t kFailed = 360;
const uint32_t kAdapterNewer = 213;
const uint32_t kUpToDate = 214;
const uint32_t kSkipped = 215;

void Print(const std::string &text) { pafxPrint((text + "\n").c_str()); }

std::string StoredModelOf(const SDMDevice *d) { return hbacore::StoredModel(d); }

bool FileReadable(const char *path, uint32_t *status) {
  const int size = getFileSize(path, nullptr);
  if (size == 1) Print(FormatText("Unable to open file '%s' for reading!", path));
  else if (size == 13) Print(FormatText("Selected file (%s) appears to be corrupted!", path));
  *status = static_cast<uint32_t>(size);
  return size != 1 && size != 13;
}

bool KindSelects(uint32_t areaKind, int32_t vcx) {
  const uint8_t kind = CoreFamilyTraits(vcx)->areaKind;
  switch (areaKind) {
    case kAreaKindOrvia:
    case kAreaKindDovo: return kind == areaKind;
    case kAreaKindVarek:
    case kAreaKindVarekFcBoardConfig: return kind == kAreaKindVarek;
    default: return false;
  }
}

bool MayUpdateFlash(SDMDevice *port, int allPorts) {
  const int32_t s = CheckAdapterFlashUpdateStatus(port, allPorts);
  return s == 1 || s == 3;
}

// Both versions into the record: 0, or the status of the read that failed.
uint32_t ReadVersions(SDMDevice *device, const char *path) {
  if (!device) return 8;
  uint32_t status = GetSerdesVersionFromAdapter(device);
  if (status) return status;
  if (!path) return 8;
  return GetSerdesVersionFromFile(device, path);
}

uint32_t CompareRecord() {
  const SerdesVersion *v = GetSerdesVersion();
  if (!v) return FCBOARDCFG_ADAPTER_NEWER;
  const uint8_t file[3] = {v->FileMajor, v->FileMinor, v->FileSubminor};
  const uint8_t adapter[3] = {v->AdapterMajor, v->AdapterMinor, v->AdapterSubminor};
  for (int i = 0; i < 3; ++i) {
    if (file[i] > adapter[i]) return FCBOARDCFG_FILE_NEWER;
    if (file[i] < adapter[i]) return FCBOARDCFG_ADAPTER_NEWER;
  }
  return FCBOARDCFG_EQUAL;
}

// The report of a version-checked update; answers the status to return.
uint32_t ReportUpdate(SDMDevice *device, const char *path, uint32_t status, bool passOther) {
  const unsigned instance = device->Instance;
  const std::string model = StoredModelOf(device);
  switch (status) {
    case 0:
    case 201: Print("Successful, please reboot for the change to take effect."); return status;
    case 1: Print(FormatText("Unable to open file '%s' for reading!", path)); return status;
    case 2: Print(FormatText("Unable to read file %s (Read error) !", path)); return status;
    case 8: Print("No compatible HBA(s) found in current system !"); return status;
    case 11: Print(FormatText("Incorrect file for HBA %u (%s) (ssvid or ssvid)!", instance, model.c_str())); return status;
    case 13: Print(FormatText("Selected file (%s) appears to be corrupted!", path)); return status;
    case 15: Print(FormatText("Selected file has invalid data (%s)!", path)); return status;
    case 35: Print(FormatText("Incorrect FC board config file for HBA %u (%s)!", instance, model.c_str())); return status;
    case 115: Print("Unable to allocate memory!"); return status;
    case 213:
      Print(FormatText("Update not needed. HBA %u (%s) already has latest version.", instance, model.c_str()));
      return status;
    case 214:
      Print(FormatText("Update not needed. HBA %u (%s) already has up-to-date version.", instance, model.c_str()));
      return status;
    default:
      Print(FormatText("Unable to continue. File validation failed (%s)!", path));
      return passOther ? status : kFailed;
  }
}

}  // namespace

extern "C" {

uint32_t UpdateFCBoardCfgFromDatFile(SDMDevice *device, uint32_t region, const char *path) {
  if (!device) return 8;
  if (isVirtualPortHBA(device)) return 286;
  uint16_t chipRevision = 0;
  if (!isAdapterSupported(device, &chipRevision)) return 7;
  const int size = getFileSize(path, nullptr);
  if (size == 1 || size == 13) return static_cast<uint32_t>(size);
  // The file is laid on the region as it is now, and no other process
  // changes the adapter until it is written.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    Print(hbacore::AdapterChangeLock::RefusalText());
    return kFailed;
  }
  fwarea::RegionCopy copy;
  uint32_t status = copy.Read(device, region);
  if (status) return status;
  status = updateOrviaFCBoardCfgBuffer(device, path, copy.data, copy.size, region);
  if (status) return status;
  Print(FormatText("Updating FC board config of HBA instance %u (%s)...", device->Instance,
                   StoredModelOf(device).c_str()));
  status = fwtable::WriteTableRegion(device, copy.data, region, copy.size, 1);
  if (status == 0 || status == kWrittenResetDisabled) {
    Print("Success");
    return status == 0 ? 0 : 201;
  }
  Print("Failed");
  PADMLogMessage(CORE_MSG_ERROR, "UpdateFCBoardCfgFromDatFile: write of region 0x%X failed (0x%X)", region, status);
  return status;
}

uint32_t ZMFGUpdateFCBoardConfigFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t areaKind) {
  if (!device) {
    Print("Adapter not found!");
    return kFailed;
  }
  if (isVirtualPortHBA(device) || !KindSelects(areaKind, CoreGetVCXType(device))) return kFailed;
  return UpdateFCBoardCfgFromDatFile(device, kRegionBoardConfig, path);
}

uint32_t ZMFGUpdateFCBoardConfigFromFileToAllHBAs(const char *path, uint32_t areaKind, int ssdidFilter) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    Print("No compatible HBA(s) found in current system !");
    return 8;
  }
  uint32_t status = 0;
  if (!FileReadable(path, &status)) return status;
  uint32_t last = 0;
  bool failed = false;
  for (SDMDevice *port = list->head; port; port = port->next) {
    // Kinds 3 and 7 select their families here; any other kind no port.
    if (isVirtualPortHBA(port) || (areaKind != 3 && areaKind != 7) || !KindSelects(areaKind, CoreGetVCXType(port)))
      continue;
    if (ssdidFilter != 0xFFFF && hbacore::SubSystemOf(port) != static_cast<uint16_t>(ssdidFilter)) {
      PADMLogMessage(CORE_MSG_DEBUG, "ZMFGUpdateFCBoardConfigFromFileToAllHBAs: HBA %u ssdid 0x%04X skipped",
                     port->Instance, hbacore::SubSystemOf(port));
      continue;
    }
    if (!MayUpdateFlash(port, 0)) continue;
    last = ZMFGUpdateFCBoardConfigFromFileToHBAPort(port, path, areaKind);
    if (last) failed = true;
  }
  return failed ? kFailed : last;
}

uint32_t CompareFCBoardConfigVersion(SDMDevice *device, const char *path) {
  if (ReadVersions(device, path) != 0) return FCBOARDCFG_ADAPTER_NEWER;
  return CompareRecord();
}

uint32_t UpdateAdapterFCBoardConfigFromFile(SDMDevice *device, const char *path, int updateAllPorts,
                                            uint32_t areaKind) {
  if (!device || !path || isVirtualPortHBA(device)) return 8;
  const AdapterFamilyTraits *family = CoreDeviceFamily(device);
  if (areaKind < kAreaKindVarek || areaKind > kAreaKindDovo || !CoreFamilyHas(family->family, kTraitFcBoardConfigTable))
    return 8;
  // The per-port command takes the kind of the adapter's own family.
  uint32_t kind = areaKind;
  if (family->areaKind == kAreaKindDovo) kind = kAreaKindDovo;
  else if (areaKind == kAreaKindDovo) kind = kAreaKindVarekFcBoardConfig;
  if (!MayUpdateFlash(device, updateAllPorts)) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterFCBoardConfigFromFile: HBA %u flash is not to be updated",
                   device->Instance);
    return kSkipped;
  }
  if (GetForceUpdateOption()) return ZMFGUpdateFCBoardConfigFromFileToHBAPort(device, path, kind);
  // A version that cannot be read is a failure of its own, not a newer
  // adapter.
  const uint32_t read = ReadVersions(device, path);
  if (read) return ReportUpdate(device, path, read, true);
  switch (CompareRecord()) {
    case FCBOARDCFG_ADAPTER_NEWER: return ReportUpdate(device, path, kAdapterNewer, false);
    case FCBOARDCFG_EQUAL: return ReportUpdate(device, path, kUpToDate, false);
    default: break;
  }
  return ReportUpdate(device, path, ZMFGUpdateFCBoardConfigFromFileToHBAPort(device, path, kind), false);
}

int FindFCBoardConfigPayloadFile(SDMDevice *device, const char *name, char *path, int size) {
  if (!device) return 0;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(device, &info);
  return FindMatchingPayloadFile(name, path, size, info.SubSysDeviceId, info.SubSysVendorId);
}

uint32_t UpdateFCBoardConfigFromFileToAllHBAs(const char *payloadName, uint32_t areaKind) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    Print("No compatible HBA(s) found in current system !");
    return kSkipped;
  }
  unsigned candidates = 0, done = 0, failed = 0;
  for (SDMDevice *port = list->head; port; port = port->next) {
    if (isVirtualPortHBA(port)) continue;
    const uint8_t kind = CoreDeviceFamily(port)->areaKind;
    if (!(((areaKind == kAreaKindVarek || areaKind == kAreaKindVarekFcBoardConfig) && kind == kAreaKindVarek) ||
          (areaKind == kAreaKindDovo && kind == kAreaKindDovo)))
      continue;
    ++candidates;
    char file[260];
    if (!FindFCBoardConfigPayloadFile(port, payloadName, file, sizeof file)) {
      PADMLogMessage(CORE_MSG_DEBUG, "UpdateFCBoardConfigFromFileToAllHBAs: Found no matching file for HBA %u",
                     port->Instance);
      continue;
    }
    uint32_t status = 0;
    if (!FileReadable(file, &status)) return status;
    status = UpdateAdapterFCBoardConfigFromFile(port, file, 0, areaKind);
    if (status == 0 || status == kUpToDate || status == kSkipped) ++done;
    else if (status != kAdapterNewer) ++failed;
  }
  return done == candidates && failed == 0 ? 0 : kFailed;
}

}  // extern "C"
