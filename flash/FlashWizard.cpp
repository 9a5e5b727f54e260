#include "flash/FlashWizard.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "flash/MfgCommandSupport.h"
#include "flash/OptionRomRequest.h"
#include "flash/UpdateDispatcher.h"
#include "flash/VersionControl.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

using hbacore::FormatText;
using namespace hbacore::mfg;

// A console text, or in XML mode a status element with it.
void Say(const std::string &text, int status, int header, int footer, int reboot = 0) {
  if (bXmlOutPut) XML_EmitStatusMessage(status, text.c_str(), reboot, header, footer);
  else pafxPrint(text.c_str());
}

// A port whose maintenance state cannot be read counts as in the mode.
bool InMaintenance(SDMDevice *d) {
  uint32_t inMode = 0;
  return CoreCheckAdapterPortMaintenanceModeForWrite(d, &inMode) != 0 || inMode == 1;
}

std::string MaintenanceText(const SDMDevice *d) {
  return FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                    static_cast<int>(d->Instance), StoredModel(d).c_str());
}

uint32_t ReadList(bool quiet) {
  const uint32_t st = BuildFlashCtrListFromFile(g_FlashVersionCfgFileName);
  if (st == 0) return 0;
  std::string text = st == 115   ? std::string("Unable to allocate memory!")
                     : st == 330 ? FormatText("Unable to open file '%s' for reading!", g_FlashVersionCfgFileName)
                                 : FormatText("Unsupported file format (%s) !", g_FlashVersionCfgFileName);
  if (quiet) PADMLogMessage(CORE_MSG_ERROR, "%s", text.c_str());
  else Say(text, 1, 1, 1);
  return st;
}

enum class Need { kNoEntry, kNoMemory, kNone, kUpdate };

// The port's list entry and the policy's answer; entry receives the list's.
Need Decide(SDMDevice *d, VersionCtrEntry &entry) {
  memset(&entry, 0, sizeof entry);
  GetVersionFromFlashCtrFile(d, &entry);
  if (!entry.SubsystemDeviceId[0] || !entry.SubsystemVendorId[0]) return Need::kNoEntry;
  VersionCtrEntry *own = CreateNewEntry();
  if (!own) return Need::kNoMemory;
  BuildFlashCtrListFromHBA(d, own);
  const int update = GetFlashUpdatePolicy(d, own, &entry);
  free(own);
  return update ? Need::kUpdate : Need::kNone;
}

// Adapters that needed the image and adapters that got it, by serial.
class Tally {
 public:
  void Needed(const std::string &serial) { Add(needed_, serial); }
  void Updated(const std::string &serial) { Add(updated_, serial); }
  uint16_t NeededCount() const { return static_cast<uint16_t>(needed_.size()); }
  uint16_t UpdatedCount() const { return static_cast<uint16_t>(updated_.size()); }

 private:
  static void Add(std::vector<std::string> &set, const std::string &serial) {
    if (set.empty() || set.back() != serial) set.push_back(serial);
  }
  std::vector<std::string> needed_, updated_;
};

// The summary over the run: updated adapters against adapters that needed
// the image (a port that does not carry its adapter's flash counts neither).
uint32_t Summary(const Tally &t, bool quiet) {
  const unsigned u = t.UpdatedCount(), v = t.NeededCount();
  std::string text;
  uint32_t st;
  int xml = 1, reboot = 0;
  if (v == 0) {
    text = "Flash update not required.", st = 331, xml = 0;
  } else if (u == v) {
    text = FormatText("Flash update completed successfully (%u out of %u).", u, v), st = 0, xml = 0;
  } else if (u > v) {
    text = FormatText("Some HBAs that need to be updated failed to be updated (%u out of %u)!", u, v), st = 333,
    reboot = 1;
  } else {
    text = FormatText("Unable to update Flash to all HBAs (%u of %u completed)!", u, v), st = 332;
  }
  if (quiet) PADMLogMessage(CORE_MSG_INFO, "%s", text.c_str());
  else Say(text, xml, 1, 1, reboot);
  return st;
}

bool KindMatches(uint32_t hbaType, int32_t family) {
  const uint8_t type = CoreFamilyTraits(family)->areaKind;
  switch (hbaType) {
    case 0: return true;
    case kAreaKindK9T: return CoreFamilyHas(family, kTraitK9TFlashFunction) != 0;
    case kAreaKindBrenlow:
    case kAreaKindOrvia:
    case kAreaKind4Gb:
    case kAreaKindFc:
    case kAreaKindDovo: return type == hbaType;
    case kAreaKindVarek:
    case kAreaKindVarekFcBoardConfig: return type == kAreaKindVarek;
    default: return false;
  }
}

// One visit of the all-adapter walks: true when the adapter got the image;
// *failure 115 when an entry could not be allocated.
bool Visit(SDMDevice *d, Tally &tally, bool quiet, uint16_t disableReset, uint32_t *failure) {
  VersionCtrEntry entry;
  switch (Decide(d, entry)) {
    case Need::kNoMemory:
      pafxPrint("Unable to allocate memory!");
      *failure = 115;
      return false;
    case Need::kNoEntry: {
      const std::string text = FormatText("Unable to find matching entry in config file for this HBA %u (%s)!",
                                          d->Instance, StoredModel(d).c_str());
      if (quiet) PADMLogMessage(CORE_MSG_DEBUG, "%s", text.c_str());
      else Say(text, 1, 0, 0);
      return false;
    }
    case Need::kNone: {
      const std::string text = FormatText("HBA %u (%s) does not need to be upgraded.", d->Instance,
                                          StoredModel(d).c_str());
      if (quiet) PADMLogMessage(CORE_MSG_DEBUG, "%s", text.c_str());
      else Say(text, 0, 1, 1);
      return false;
    }
    case Need::kUpdate: break;
  }
  uint16_t ports = 0;
  const uint32_t st = updateOptionROMSingleHBA(d, entry.ImageFile, &ports, 0, disableReset);
  if (st == 16) return false;
  const std::string serial = SerialNumber(d);
  tally.Needed(serial);
  if (st != 0 && st != 201) return false;
  tally.Updated(serial);
  return true;
}

}  // namespace

extern "C" {

uint32_t updateFlashWizardSingleHBA(SDMDevice *device) {
  if (!device) {
    Say("Adapter not found!", 1, 1, 1);
    return 8;
  }
  if (isVirtualPortHBA(device)) {
    Say(FormatText("Option not supported with NPIV port (WWPN %s)!", WwpnText(device).c_str()), 1, 1, 1);
    return 286;
  }
  if (InMaintenance(device)) {
    Say(MaintenanceText(device), 1, 1, 1);
    return 66;
  }
  uint32_t st = ReadList(false);
  if (st != 0) return st;
  const std::string model = DisplayModel(device);
  VersionCtrEntry entry;
  switch (Decide(device, entry)) {
    case Need::kNoMemory:
      pafxPrint("Unable to allocate memory!");
      return 115;
    case Need::kNoEntry:
      Say(FormatText("Unable to find matching entry in config file for this HBA %u (%s)!", device->Instance,
                     model.c_str()),
          1, 0, 0);
      st = 334;
      break;
    case Need::kNone:
      Say(FormatText("HBA %u (%s) does not need to be upgraded.", device->Instance, model.c_str()), 0, 1, 1);
      st = 331;
      break;
    case Need::kUpdate: {
      uint16_t ports = 0;
      st = updateOptionROMSingleHBA(device, entry.ImageFile, &ports, 0, 0);
      break;
    }
  }
  DeleteFlashCtrVersionList();
  return st;
}

uint32_t updateFlashWizardAllHBAs(void) {
  SDMDevice *d = FirstPortOrSay();
  if (!d) return 8;
  const uint32_t st = ReadList(false);
  if (st != 0) return st;
  AdapterGroups groups;
  Tally tally;
  bool done = false;
  for (; d; d = d->next) {
    if (isVirtualPortHBA(d) || InMaintenance(d)) continue;
    if (groups.First(d)) done = false;
    else if (done) continue;
    uint32_t failure = 0;
    done = Visit(d, tally, false, 0, &failure);
    if (failure) return failure;
  }
  const uint32_t result = Summary(tally, false);
  DeleteFlashCtrVersionList();
  return result;
}

uint32_t JUPupdateFlashWizard(uint16_t disableReset) {
  addUserOptionROMRequest("all", nullptr);
  SDMDeviceList *list = GetMyDeviceList();
  SDMDevice *d = list ? list->head : nullptr;
  if (!d) return 8;
  if (ReadList(true) != 0) return 34;
  Tally tally;
  for (; d; d = d->next) {
    if (isVirtualPortHBA(d)) continue;
    g_iFlashMode = 1;
    uint32_t failure = 0;
    Visit(d, tally, true, disableReset, &failure);
    if (failure) return failure;
  }
  const uint32_t result = Summary(tally, true);
  DeleteFlashCtrVersionList();
  return result;
}

uint32_t DoFlashUpdateAdapterPortFromFile(SDMDevice *device, const char *path, uint16_t disableReset, uint32_t hbaType,
                                          int bUpdateAllPorts, int header, int footer) {
  if (!device) {
    Say("Adapter not found!", 1, header, footer);
    return 8;
  }
  if (InMaintenance(device)) {
    Say(MaintenanceText(device), 1, header, footer);
    return 66;
  }
  if (isVirtualPortHBA(device) || !KindMatches(hbaType, CoreGetVCXType(device))) return 19;
  uint16_t ports = 0;
  return updateOptionROMSingleHBA(device, path, &ports, bUpdateAllPorts, disableReset);
}

uint32_t DoFlashUpdateAllAdaptersFromFile(const char *path, uint16_t disableReset, uint32_t hbaType,
                                          int bUpdateAllPorts) {
  SDMDevice *d = FirstPortOrSay();
  if (!d) return 8;
  const uint32_t checked = CheckInputFile(path);
  if (checked != 0) return checked;
  if (bXmlOutPut) XML_EmitMainHeader();
  AdapterGroups groups;
  bool done = false, failed = false, any = false, reboot = false;
  for (; d; d = d->next) {
    if (isVirtualPortHBA(d)) continue;
    if (groups.First(d)) done = false;
    else if (done && !bUpdateAllPorts) continue;
    if (bXmlOutPut) XML_EmitHBAHeader(d);
    const uint32_t st = DoFlashUpdateAdapterPortFromFile(d, path, disableReset, hbaType, bUpdateAllPorts,
                                                         bXmlOutPut ? 0 : 1, bXmlOutPut ? 0 : 1);
    if (bXmlOutPut) XML_EmitHBAFooter(d);
    if (st == 0 || st == 201 || st == kResetDisabled) {
      any = done = true;
      reboot = reboot || st != 0;
    } else if (st != 16 && st != 19) {  // 16: another port carries the flash; 19: another kind
      failed = true;
    }
  }
  const uint32_t result = (!any || failed) ? 34 : reboot ? 201 : 0;
  if (bXmlOutPut) XML_EmitMainFooter();
  return result;
}

}  // extern "C"
