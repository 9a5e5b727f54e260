// Version-checked PEP board configuration updates.
#include "flashcfg/PepBoardConfigUpdate.h"

#include <cstdio>
#include <functional>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/PayloadFile.h"
#include "flashcfg/PepBoardConfig.h"
#include "flashcfg/PepBoardConfigVersion.h"
#include "flashcfg/TableReport.h"
#include "output/EngineServices.h"

namespace {

using hbacore::FormatText;

const uint32_t kFailed = 211;
const uint32_t kAdapterNewer = 213;
const uint32_t kUpToDate = 214;
const uint32_t kSkipped = 215;

void Report(SDMDevice *device, const char *path, uint32_t status) {
  const unsigned instance = device->Instance;
  const std::string model = fwtable::StoredModel(device);
  switch (status) {
    case 0:
    case 201: fwtable::Success("Successful, please reboot for the change to take effect.", 1); break;
    case 1: fwtable::Failure(FormatText("Unable to open file '%s' for reading!", path)); break;
    case 2: fwtable::Failure(FormatText("Unable to read file %s (Read error) !", path)); break;
    case 8: fwtable::Failure("No compatible HBA(s) found in current system !"); break;
    case 11:
      fwtable::Failure(FormatText("Incorrect file for HBA %u (%s) (ssvid or ssvid)!", instance, model.c_str()));
      break;
    case 13: fwtable::Failure(FormatText("Selected file (%s) appears to be corrupted!", path)); break;
    case 15: fwtable::Failure(FormatText("Selected file has invalid data (%s)!", path)); break;
    case 35:
      fwtable::Failure(FormatText("Incorrect PEP board config file for HBA %u (%s)!", instance, model.c_str()));
      break;
    case 115: fwtable::Failure("Unable to allocate memory!"); break;
    case kAdapterNewer:
      fwtable::Failure(
          FormatText("Update not needed. HBA %u (%s) already has latest version.", instance, model.c_str()));
      break;
    case kUpToDate:
      fwtable::Failure(
          FormatText("Update not needed. HBA %u (%s) already has up-to-date version.", instance, model.c_str()));
      break;
    default: fwtable::Failure(FormatText("Unable to continue. File validation failed (%s)!", path)); break;
  }
}

// A port the all-adapter forms consider.
bool Candidate(SDMDevice *d, uint32_t areaKind) {
  return !isVirtualPortHBA(d) && CoreDeviceFamilyHas(d, kTraitPepBoardConfig) && areaKind >= kAreaKindVarek &&
         areaKind <= kAreaKindDovo;
}

// Written, already up to date (an adapter newer than its file included), or
// a port that does not carry its adapter's flash.
bool Done(uint32_t status) {
  return status == 0 || status == 201 || status == kUpToDate || status == kSkipped || status == kAdapterNewer;
}

// The all-adapter walk: fileFor names the data file of a candidate port
// (false: none, the port is skipped).
uint32_t Walk(uint32_t areaKind, bool skipMaintenance,
              const std::function<bool(SDMDevice *, char *, size_t)> &fileFor) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    fwtable::Failure("No compatible HBA(s) found in current system !");
    return kSkipped;
  }
  uint32_t candidates = 0, done = 0;
  bool failed = false;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (!Candidate(d, areaKind) || (skipMaintenance && CoreIsAdapterPortInMaintenanceMode(d))) continue;
    ++candidates;
    char path[260];
    if (!fileFor(d, path, sizeof path)) {
      PADMLogMessage(CORE_MSG_DEBUG, "PEP board config update: HBA %u: Found no matching file", d->Instance);
      continue;
    }
    const uint32_t file = fwtable::CheckInputFile(path);
    if (file) return file;
    const uint32_t status = UpdateAdapterPEPBoardConfigFromFile(d, path, 0, areaKind);
    if (Done(status)) ++done;
    else failed = true;
  }
  return candidates == done && !failed ? 0 : kFailed;
}

}  // namespace

extern "C" {

uint32_t UpdateAdapterPEPBoardConfigFromFile(SDMDevice *device, const char *path, int updateAllPorts,
                                             uint32_t areaKind) {
  if (!device || !path) return 8;
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    fwtable::Failure(FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                                static_cast<int>(device->Instance), fwtable::StoredModel(device).c_str()));
    return 66;
  }
  if (isVirtualPortHBA(device)) return 8;
  const AdapterFamilyTraits *family = CoreDeviceFamily(device);
  if (areaKind < kAreaKindVarek || areaKind > kAreaKindDovo || !CoreFamilyHas(family->family, kTraitPepBoardConfig))
    return 8;
  const uint32_t kind = family->areaKind == kAreaKindVarek ? kAreaKindVarekFcBoardConfig : kAreaKindDovo;
  const int32_t flash = CheckAdapterFlashUpdateStatus(device, updateAllPorts);
  if (flash != 1 && flash != 3) return kSkipped;
  if (GetForceUpdateOption()) return ZMFGUpdatePEPBoardConfigFromFileToHBAPort(device, path, kind);

  uint32_t readStatus = 0;
  const int compared = ComparePEPBoardConfigVersionEx(device, path, &readStatus);
  uint32_t status;
  if (readStatus) status = readStatus;  // no version, no verdict
  else if (compared == PEP_VERSION_ADAPTER_NEWER) status = kAdapterNewer;
  else if (compared == PEP_VERSION_EQUAL) status = kUpToDate;
  else status = ZMFGUpdatePEPBoardConfigFromFileToHBAPort(device, path, kind);
  Report(device, path, status);
  return status;
}

uint32_t UpdatePEPBoardConfigFromFileToAllHBAs(const char *payloadName, uint32_t areaKind) {
  return Walk(areaKind, false, [payloadName](SDMDevice *d, char *path, size_t size) {
    FwAreaAdapterInfo info;
    GetFwAreaAdapterInfo(d, &info);
    return FindMatchingPayloadFile(payloadName, path, static_cast<int>(size), info.SubSysDeviceId,
                                   info.SubSysVendorId) != 0;
  });
}

uint32_t UpdatePEPBoardConfigFromFileCmdLineToAllHBAs(const char *path, uint32_t areaKind) {
  // Only the kinds of the Varek family select ports here.
  if (areaKind == 9) areaKind = 0;
  return Walk(areaKind, true, [path](SDMDevice *, char *out, size_t size) {
    const int n = snprintf(out, size, "%s", path ? path : "");
    return n >= 0 && static_cast<size_t>(n) < size;
  });
}

}  // extern "C"
