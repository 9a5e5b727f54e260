#include "flashcfg/PayloadUpdate.h"

#include <string>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "flash/MfgCommandSupport.h"
#include "flash/MfgFlashCommands.h"
#include "flashcfg/ConvergedBoardConfig.h"
#include "flashcfg/FCBoardConfigTable.h"
#include "flashcfg/FwPreloadTable.h"
#include "flashcfg/PayloadFile.h"
#include "flashcfg/PepBoardConfigUpdate.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;
using namespace hbacore::mfg;

void Print(const std::string &text) {
  if (!bXmlOutPut) pafxPrint(text.c_str());
}

// The board's payload file of that name; false (logged) when it has none.
bool Payload(SDMDevice *d, const char *name, std::string &path) {
  char found[260] = {0};
  const int ssvid = static_cast<int>(SDGetVariableValue(d->DeviceHandle, d->DeviceCurrentNVRAM,
                                                        SD_NVRAM_VAR_SUBSYSTEM_VENDOR) & 0xFFFF);
  const int ssdid = static_cast<int>(SDGetVariableValue(d->DeviceHandle, d->DeviceCurrentNVRAM,
                                                        SD_NVRAM_VAR_SUBSYSTEM_ID) & 0xFFFF);
  if (!FindMatchingPayloadFile(name, found, sizeof found, ssdid, ssvid)) {
    PADMLogMessage(CORE_MSG_DEBUG, "Payload file %s not found for HBA %u", name, d->Instance);
    return false;
  }
  path = found;
  return true;
}

enum class Outcome { kNone, kUpdated, kError };

// Written: at once, or (201) effective after a reboot.
bool Written(uint32_t st) { return st == 0 || st == 201; }

// The preload table by version. An adapter or file version that cannot be
// read is an error: nothing is compared with what an earlier read left.
Outcome Preload(SDMDevice *d, const std::string &path, bool talk, bool *newer = nullptr) {
  if (newer) *newer = false;
  if (GetFwPreloadVersionFromAdapter(d) != 0 || GetFwPreloadVersionFromFile(d, path.c_str()) != 0)
    return Outcome::kError;
  const int order = CompareFwPreloadVersion();
  const std::string model = StoredModel(d);
  if (order < 0) {
    if (newer) *newer = true;
    if (talk) Print(FormatText("Updating FW preload of HBA %u - %s...", d->Instance, model.c_str()));
    const uint32_t st = UpdateAdapterFirmwareTableFromFile(d, path.c_str());
    return Written(st) ? Outcome::kUpdated : Outcome::kError;
  }
  if (talk)
    Print(FormatText(order == 0 ? "Update not needed. HBA %u (%s) already has up-to-date version."
                                : "Update not needed. HBA %u (%s) already has latest version.",
                     d->Instance, model.c_str()));
  return Outcome::kNone;
}

Outcome Versioned(uint32_t st) {
  if (Written(st)) return Outcome::kUpdated;
  return st >= 213 && st <= 215 ? Outcome::kNone : Outcome::kError;
}

// The three payloads of the Varek kinds on one adapter.
void VarekPayloads(SDMDevice *d, int portOption, uint32_t hbaType, int &updated, int &errors) {
  auto count = [&](Outcome o) {
    if (o == Outcome::kUpdated) ++updated;
    else if (o == Outcome::kError) ++errors;
  };
  const std::string model = StoredModel(d);
  std::string path;
  if (Payload(d, "PEP75BC.dat", path)) {
    Print(FormatText("Checking PEP board config version of HBA %u (%s)...", d->Instance, model.c_str()));
    count(Versioned(UpdateAdapterPEPBoardConfigFromFile(d, path.c_str(), portOption, hbaType)));
  }
  if (Payload(d, "Z75FWA.dat", path)) {
    Print(FormatText("Checking Fw preload version of HBA %u (%s)...", d->Instance, model.c_str()));
    count(Preload(d, path, true));
  }
  if (Payload(d, "Z75FBC.dat", path)) {
    Print(FormatText("Checking FC board config version of HBA %u (%s)...", d->Instance, model.c_str()));
    count(Versioned(UpdateAdapterFCBoardConfigFromFile(d, path.c_str(), portOption, hbaType)));
  }
}

bool KindFamily(uint32_t hbaType, int32_t family) {
  switch (hbaType) {
    case kAreaKindOrvia:
    case kAreaKindDovo: return CoreFamilyTraits(family)->areaKind == hbaType;
    case kAreaKindVarek:
    case kAreaKindVarekFcBoardConfig: return CoreFamilyTraits(family)->areaKind == kAreaKindVarek;
    default: return true;
  }
}

}  // namespace

extern "C" {

uint32_t DoConfigUpdatesAllHBAs(const char *imageFile, int portOption, uint32_t hbaType) {
  SDMDevice *d = FirstPortOrSay();
  if (!d) return 8;
  int updated = 0, errors = 0;
  bool reboot = false, processed = false;
  AdapterGroups groups;
  auto image = [&](SDMDevice *port, uint32_t kind) {
    const uint32_t st = ZMFGUpdateFlashFromFileToHBAPort(port, imageFile, kind);
    if (st == 16) return;
    if (Written(st)) {
      ++updated;
      reboot = reboot || st == 201;
    } else {
      ++errors;
    }
  };
  for (; d; d = d->next) {
    if (isVirtualPortHBA(d) || !KindFamily(hbaType, CoreGetVCXType(d))) continue;
    const bool first = groups.First(d);
    // Each adapter's versions are read and its tables written with no other
    // process changing it.
    hbacore::AdapterChangeLock lock(d);
    if (!lock.held()) {
      Print(hbacore::AdapterChangeLock::RefusalText());
      ++errors;
      continue;
    }
    std::string path;
    if (hbaType == 3) {
      if (first) {
        if (Payload(d, "BC73xx.DAT", path)) {
          if (Written(UpdateOrviaAdapterBrdCfgFromDatFile(d, path.c_str()))) ++updated, reboot = true;
          else ++errors;
        }
        if (Payload(d, "FWA97xxB.DAT", path)) {
          const Outcome o = Preload(d, path, false);
          if (o == Outcome::kUpdated) ++updated, reboot = true;
          else if (o == Outcome::kError) ++errors;
        }
      }
      processed = true;
      if (imageFile) image(d, 3);
    } else if (hbaType == 7 || hbaType == 8) {
      if (first) {
        const int before = updated;
        VarekPayloads(d, portOption, hbaType, updated, errors);
        reboot = reboot || updated > before;
      }
      processed = true;
      if (imageFile) image(d, hbaType);
    } else {
      processed = true;
      if (first && imageFile) image(d, hbaType);
    }
  }
  if (errors) return 34;
  if (updated == 0) {
    if (processed) {
      Print("No update required (Latest version)");
      return 215;
    }
    Print("Update aborted (Unsupported HBA)!");
    return 7;
  }
  return reboot ? 201 : 0;
}

uint32_t DoConfigUpdatesSingleHBA(SDMDevice *d, const char *imageFile, uint32_t hbaType) {
  if (!d) {
    Print("No compatible HBA(s) found in current system !");
    return 8;
  }
  if (isVirtualPortHBA(d)) return 0;
  hbacore::AdapterChangeLock lock(d);
  if (!lock.held()) {
    Print(hbacore::AdapterChangeLock::RefusalText());
    return 34;
  }
  const uint32_t kind = CoreDeviceFamily(d)->areaKind;
  int updated = 0, errors = 0;
  std::string path;
  switch (hbaType) {
    case 9: {
      if (!imageFile || kind != kAreaKindDovo) return 0;
      // A write that needs a reboot keeps saying so.
      const uint32_t st = ZMFGUpdateFlashFromFileToHBAPort(d, imageFile, 9);
      return Written(st) ? st : 34;
    }
    case 7:
    case 8: {
      if (kind != kAreaKindVarek) return 0;
      VarekPayloads(d, 0, hbaType, updated, errors);
      bool reboot = false;
      if (imageFile) {
        const uint32_t st = ZMFGUpdateFlashFromFileToHBAPort(d, imageFile, hbaType);
        if (st != 0 && st != 201) return 34;
        reboot = st == 201;
      }
      return errors ? 34 : (updated || reboot) ? 201 : 0;
    }
    case 3: {
      if (kind != kAreaKindOrvia) return 0;
      if (Payload(d, "BC73xx.DAT", path)) {
        if (Written(UpdateOrviaAdapterBrdCfgFromDatFile(d, path.c_str()))) ++updated;
        else ++errors;
      }
      if (Payload(d, "FWA97xxB.DAT", path)) {
        bool newer = false;
        const Outcome o = Preload(d, path, true, &newer);
        if (newer) return o == Outcome::kUpdated && errors == 0 ? 201 : 34;
        if (o == Outcome::kError) ++errors;
      }
      return errors ? 34 : updated ? 201 : 0;
    }
    default: {
      if (!imageFile) return 0;
      const uint32_t ssdid = SDGetVariableValue(d->DeviceHandle, d->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_ID);
      const uint32_t st = ZMFGUpdateFlashFromFileToAllHBAs(imageFile, hbaType, ssdid & 0xFFFF);
      // Written with the adapter's reset held back: the reboot it needs is
      // asked for, as on every other kind.
      return Written(st) ? st : 34;
    }
  }
}

}  // extern "C"
