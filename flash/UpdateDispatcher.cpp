#include "flash/UpdateDispatcher.h"

#include <cstring>
#include <string>

#include "cnaflash/CnaMultibootUpdate.h"
#include "cnaflash/K9TImageSteps.h"
#include "cnaflash/LaterFamilyUpdate.h"
#include "cnaflash/ManufacturingUpdate.h"
#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/LockdownModes.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "flash/DovoFlashUpdate.h"
#include "flash/FlashImageAnalysis.h"
#include "flash/ModelType.h"
#include "flash/OptionRomRequest.h"
#include "flash/PldmHeader.h"
#include "flash/RegionUpdate.h"
#include "flash/StdBiosUpdate.h"
#include "flash/VarekFlashUpdate.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

using hbacore::FormatText;

namespace {

constexpr uint32_t kRebootStatus = 201;
constexpr uint32_t kWrittenNoReset = SD_STATUS_RESET_DISABLED;
constexpr uint32_t kImageStatusRegion = 0x95;

bool IsNotEligible(int32_t type) { return type == 5 || type == 6 || type == 7 || type == 19; }
bool IsThisPort(int32_t type) { return type == 1 || type == 3; }

// What the refusals and the common exit show (the adapter element empty
// without a device).
void ShowResult(SDMDevice *device, const std::string &text) {
  if (!bXmlOutPut) {
    pafxPrint(text.c_str());
    return;
  }
  const bool header = !bAllHBA;
  if (header) XML_EmitMainHeader();
  XML_EmitHBAHeaderFooter(device, 1, 0);
  XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (bAllHBA)
    XML_EmitStatusMessageNoRebootOption(1, text.c_str(), 0, header);
  else
    XML_EmitStatusMessage(1, text.c_str(), 0, 0, header);
}

void ShowMaintenance(const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

// How a flow's outcome is counted and which ports are refreshed.
struct FlowRule {
  bool accept201;       // 201 accepted (else only 0 and, for the converged flows, 0x20000100)
  bool acceptNoReset;   // 0x20000100 accepted
  bool secondAccept201;
  uint16_t countAlone;  // no second update port
  bool refreshThisWithSecond;    // after both ports: this port refreshed
  bool refreshSecondWithSecond;  // and / or the second one
  uint16_t countSecondOk;
  uint16_t countSecondFailed;
  bool refreshThisWhenSecondFails;
};

bool Accepted(uint32_t status, bool allow201, bool allowNoReset) {
  return status == 0 || (allow201 && status == kRebootStatus) || (allowNoReset && status == kWrittenNoReset);
}

class Dispatch {
 public:
  Dispatch(SDMDevice *d, const char *path, uint16_t *count, int allPorts, uint16_t disableReset)
      : d_(d), path_(path ? path : ""), count_(count), allPorts_(allPorts), disableReset_(disableReset) {}
  uint32_t run();

 private:
  std::string name(const char *format) const { return FormatText(format, d_->Instance, model_); }
  uint32_t exit(uint32_t status, uint16_t count) {
    if (count_) *count_ = count;
    if (status != 0) ShowResult(d_, message_);
    return status;
  }
  uint32_t fail(uint32_t status, const std::string &text) {
    message_ = text;
    return exit(status, 0);
  }
  uint32_t notThisPort(int32_t type) {
    if (IsNotEligible(type)) return fail(19, name("Flash update is not supported with this HBA %u (%s)!"));
    if (bAllHBA) return fail(16, name("HBA %u (%s) does not need to be upgraded (Already at latest version)."));
    return fail(16, name("Flash update is unsupported or disabled with current HBA %u (%s)!"));
  }
  uint32_t refused() { return fail(19, name("Flash update is not supported with this HBA %u (%s)!")); }
  uint32_t early(uint32_t status, const std::string &text) {
    ShowResult(d_, text);
    return status;
  }
  uint32_t manufacturing(int modelType);
  template <typename Flow>
  uint32_t runFlow(Flow flow, const FlowRule &rule);
  uint32_t runOnce(uint32_t status);
  void findSecondPort();

  SDMDevice *d_;
  std::string path_;
  uint16_t *count_;
  int allPorts_;
  uint16_t disableReset_;
  char model_[33] = {0};
  std::string message_;
  SDMDevice *second_ = nullptr;
};

void Dispatch::findSecondPort() {
  if (GetNumberOfPortsOnThisHBA(d_) <= 2) return;
  char serial[32] = {0};
  GetAdapterSerialNo(d_, serial);
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *p = list ? list->head : nullptr; p; p = p->next) {
    char other[32] = {0};
    GetAdapterSerialNo(p, other);
    const uint8_t number = hbacore::PhysPortNumberOf(p);
    if (strcmp(serial, other) == 0 && memcmp(sdm::Wwpn(p), sdm::Wwpn(d_), 8) != 0 && (number & 1) && number > 2) {
      second_ = p;
      return;
    }
  }
}

template <typename Flow>
uint32_t Dispatch::runFlow(Flow flow, const FlowRule &rule) {
  const uint32_t status = flow(d_);
  if (!Accepted(status, rule.accept201, rule.acceptNoReset)) return exit(status, 0);
  if (!second_) {
    UpdateHBADeviceNodeProperty(d_);
    return exit(status, rule.countAlone);
  }
  const uint32_t again = flow(second_);
  if (!Accepted(again, rule.secondAccept201, rule.acceptNoReset)) {
    if (rule.refreshThisWhenSecondFails) UpdateHBADeviceNodeProperty(d_);
    return exit(again, rule.countSecondFailed);
  }
  if (rule.refreshThisWithSecond) UpdateHBADeviceNodeProperty(d_);
  if (rule.refreshSecondWithSecond) UpdateHBADeviceNodeProperty(second_);
  return exit(status, rule.countSecondOk);
}

// The dual-bank flows run once, also with a second update port. An online
// flow whose activation asked for a reboot has made the new set the one the
// adapter starts from: the update is done, a reboot needed.
uint32_t Dispatch::runOnce(uint32_t status) {
  if (status == VAREK_UPDATE_ACTIVATE_REBOOT) status = kRebootStatus;
  if (status != 0 && status != kRebootStatus) return exit(status, 0);
  if (second_) UpdateHBADeviceNodeProperty(d_);
  return exit(status, 1);
}

uint32_t Dispatch::manufacturing(int modelType) {
  if (!bXmlOutPut) pafxPrint("Updating Adapter FC FW... ");
  uint32_t region = g_ptrOptionROMRequest ? g_ptrOptionROMRequest->Region : 0x01;
  // The running set is read and the firmware written with no other process
  // changing the adapter.
  hbacore::AdapterChangeLock lock(d_);
  if (!lock.held()) return fail(34, hbacore::AdapterChangeLock::RefusalText());
  if (modelType != HBA_MODEL_CONVERGED_SECOND) {
    uint8_t active = 0;
    uint16_t generation = 0;
    GetAdapterFlashActiveRegionInfo(d_, kImageStatusRegion, &active, &generation);
    region = active == 1 ? 0x01 : 0x02;
  }
  const uint32_t status = ZMFGFlashRegionUpdate(d_, path_.c_str(), region);
  if (status != 0 && status != kRebootStatus)
    return fail(34, name("Unable to update firmware of HBA %u (%s)!"));
  if (!bXmlOutPut) pafxPrint(name("Firmware update completed successfully (Instance %u - %s).").c_str());
  return exit(status, 1);
}

uint32_t Dispatch::run() {
  if (!d_) {
    message_ = "Adapter not found!";
    return exit(8, 0);
  }
  const char *stored = sdm::Model(d_);
  uint32_t inMode = 0;
  // A port whose maintenance state cannot be read is treated as in the mode.
  if (CoreCheckAdapterPortMaintenanceModeForWrite(d_, &inMode) != 0 || inMode == 1) {
    ShowMaintenance(FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %.32s)!",
                               static_cast<int>(d_->Instance), stored));
    return 66;
  }
  if (isVirtualPortHBA(d_)) {
    const uint8_t *w = sdm::Wwpn(d_);
    ShowResult(nullptr, FormatText("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!",
                               w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]));
    return 286;
  }
  char raw[33] = {0};
  memcpy(raw, stored, 32);
  StripEndWhiteSpace(raw, model_);
  model_[32] = '\0';
  if (isSUNHBA(d_) && !strstr(model_, "-S") && strlen(model_) + 2 < sizeof model_) strcat(model_, "-S");
  uint8_t locked = 0;
  const int lockdown = GetAdapterLockdownMode(d_, kLockdownFwUpdate, &locked);
  if (lockdown == 0 && locked)
    return early(24, FormatText("Firmware update lockdown curently enabled with HBA %u (%.32s)!", d_->Instance, stored));
  // Only an adapter that cannot be locked down goes on without an answer.
  if (lockdown != 0 && lockdown != kLockdownNoFamily && lockdown != kLockdownNoMpiFw &&
      lockdown != kLockdownNoFwSupport && lockdown != kLockdownNoDriverSupport)
    return early(24, FormatText("Unable to read firmware update lockdown state of HBA %u (%.32s)!", d_->Instance,
                                stored));
  if (CoreDeviceFamilyHas(d_, kTrait8GbOrNewer)) {
    char driver[33] = {0}, clean[64] = {0};
    memcpy(driver, d_->DeviceNodeProperty + 152, 32);
    CleanStr(driver, clean);
    if (isVMwareSpecificInboxDriver(clean) != 0) return early(120, "Command aborted (Unsupported OS or driver)!");
  }
  if (g_ptrOptionROMRequest && g_ptrOptionROMRequest->ActivateFirmware == 1) disableReset_ = 0;
  findSecondPort();
  int32_t type = CheckAdapterFlashUpdateStatus(d_, 0);
  if (!bMenu && type <= 19) {
    if (IsNotEligible(type)) return early(20, name("Flash update/save option is unsupported with this HBA %u (%s)!"));
    if (allPorts_ && (type == 2 || type == 3 || type == 4 || type == 8 || type == 9 || type == 10)) type = 1;
  }
  const bool thisPort = IsThisPort(type);
  const uint32_t modelType = doVCXCheckForOptionROM(d_);
  const uint32_t region = g_ptrOptionROMRequest ? g_ptrOptionROMRequest->Region : 0xFF;
  const std::string path = path_;
  const uint16_t reset = disableReset_;
  auto region1 = [&](SDMDevice *p) { return OptionROMRegionUpdate(p, path.c_str()); };
  auto bios = [&](SDMDevice *p) { return DoStdBiosUpdate(p, path.c_str()); };
  switch (modelType) {
    case HBA_MODEL_REGION_UPDATE:
      if (thisPort) return runFlow(region1, {true, false, true, 1, false, true, 1, 0, false});
      if (bAllHBA) return fail(16, name("HBA %u (%s) does not need to be upgraded (Already at latest version)."));
      return fail(16, name("Flash update is unsupported or disabled with current HBA %u (%s)!"));
    case HBA_MODEL_BIOS_2300:
    case HBA_MODEL_BIOS_6300:
    case HBA_MODEL_BIOS_2200:
      if (!thisPort) {
        if (type == 5) return fail(21, "Flash update/save is unsupported on this OS!");
        return refused();
      }
      if (modelType == HBA_MODEL_BIOS_2300) return runFlow(bios, {true, false, true, 2, true, true, 2, 1, true});
      if (modelType == HBA_MODEL_BIOS_6300) return runFlow(bios, {false, false, false, 1, false, true, 1, 0, false});
      return runFlow(bios, {true, false, true, 1, true, false, 2, 1, true});
    case HBA_MODEL_NOT_ON_THIS_HOST: return fail(21, "Command aborted (Unsupported OS or driver)!");
    case HBA_MODEL_UNKNOWN: {
      const uint32_t ssvid = SDGetVariableValue(d_->DeviceHandle, d_->DeviceCurrentNVRAM, 127) & 0xFFFF;
      const uint32_t ssdid = SDGetVariableValue(d_->DeviceHandle, d_->DeviceCurrentNVRAM, 128) & 0xFFFF;
      return fail(9, FormatText("Unknown adapter type (HBA %u SSVID=0x%04x SSDID=0x%04x)!", d_->Instance, ssvid, ssdid));
    }
    case HBA_MODEL_NOT_SUPPORTED: return refused();
    case HBA_MODEL_REGION_UPDATE_2322: {
      const int32_t again = CheckAdapterFlashUpdateStatus(d_, 0);
      if (IsThisPort(again)) return runFlow(region1, {true, false, true, 1, false, true, 1, 0, false});
      if (again == 5) return fail(21, "Flash update/save is unsupported on this OS!");
      return refused();
    }
    case HBA_MODEL_CONVERGED_EARLIEST:
      if (!thisPort) return notThisPort(type);
      return runFlow([&](SDMDevice *p) { return CNAOptionROMRegionUpdate(p, path.c_str(), reset); },
                     {false, true, false, 1, false, true, 1, 0, false});
    case HBA_MODEL_CONVERGED_FIRST:
      if (!thisPort) return notThisPort(type);
      return runFlow([&](SDMDevice *p) { return CNAK9ORevA0ptionROMRegionUpdate(p, path.c_str(), reset); },
                     {false, true, false, 1, false, true, 1, 0, false});
    case HBA_MODEL_CONVERGED_SECOND:
      if (!thisPort) return notThisPort(type);
      if (region == 0x01 || region == 0xA4) return manufacturing(HBA_MODEL_CONVERGED_SECOND);
      return runFlow([&](SDMDevice *p) { return CNAOrviaOptionROMRegionUpdate(p, path.c_str(), reset); },
                     {true, false, true, 1, false, true, 1, 0, false});
    case HBA_MODEL_CONVERGED_THIRD:
      if (PADMPreferenceGetKeyValue("node.hba.utility.flash.enable", 0) != 1) return refused();
      if (!thisPort) return notThisPort(type);
      return runFlow([&](SDMDevice *p) { return CNATamraOptionROMRegionUpdate(p, path.c_str(), reset); },
                     {false, false, true, 1, false, true, 1, 0, false});
    case HBA_MODEL_DUAL_BANK_FIRST: {
      if (region == 0x01) return manufacturing(HBA_MODEL_DUAL_BANK_FIRST);
      if (!thisPort) return notThisPort(type);
      uint64_t capability = 0;
      const bool online =
          CoreIsOnlineFlashUpdateSupportedSDMAPI() && CheckFlashUpdateCapabilities(d_, &capability) == 0 && capability;
      return runOnce(online ? VarekOnlineFlashUpdate(d_, path.c_str(), reset)
                            : VarekFlashUpdate(d_, path.c_str(), reset));
    }
    case HBA_MODEL_DUAL_BANK_SECOND:
      if (region == 0x01) return manufacturing(HBA_MODEL_DUAL_BANK_SECOND);
      if (PADMPreferenceGetKeyValue("node.hba.securedfw.flash.enable", 0) != 0) {
        // Only the analysis runs: nothing is written, so this is never success.
        const int analysed = AnalyzeFlashImageFile(d_, path.c_str(), 0);
        if (count_) *count_ = 0;
        PADMLogMessage(CORE_MSG_DEBUG, "updateOptionROMSingleHBA: image analysis only (%d)", analysed);
        return fail(19, name("Flash update is not supported with this HBA %u (%s)!"));
      }
      if (!thisPort) return notThisPort(type);
      return runOnce(DovoOnlineFlashUpdate(d_, path.c_str(), reset));
    default: return fail(20, name("Flash update/save option is unsupported with this HBA %u (%s)!"));
  }
}

}  // namespace

extern "C" {

uint32_t updateOptionROMSingleHBA(SDMDevice *device, const char *path, uint16_t *hbaUpdatedCount, int UpdateAllPorts,
                                  uint16_t disableReset) {
  return Dispatch(device, path, hbaUpdatedCount, UpdateAllPorts, disableReset).run();
}

uint32_t updateOptionROMAllHBAs(const char *path, int UpdateAllPorts, uint16_t disableReset) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    const char *text = "No compatible HBA(s) found in current system !";
    if (bXmlOutPut)
      XML_EmitStatusMessage(1, text, 0, 1, 1);
    else
      pafxPrint(text);
    return 8;
  }
  if (bXmlOutPut) XML_EmitMainHeader();
  uint32_t counted = 0, completed = 0;
  bool failed = false;
  for (SDMDevice *p = list->head; p; p = p->next) {
    if (isVirtualPortHBA(p) || isFCOeHBA(p)) continue;
    ++counted;
    if (CoreDeviceFamilyHas(p, kTrait4GbOrNewer) && (hbacore::PhysPortNumberOf(p) & 1) == 0) continue;
    uint16_t count = 0;
    const uint32_t status = updateOptionROMSingleHBA(p, path, &count, UpdateAllPorts, disableReset);
    if (status == 16) continue;
    if (status == 0 || status == kRebootStatus || status == kWrittenNoReset)
      completed += count;
    else
      failed = true;
  }
  if (!failed) {
    if (bXmlOutPut) XML_EmitStatusMessage(0, "", 1, 0, 1);
    return 0;
  }
  if (bXmlOutPut) {
    const std::string text =
        FormatText("Unable to update Flash to all HBAs (%u of %u completed)!", completed, counted);
    XML_EmitStatusMessage(1, text.c_str(), 1, 0, 1);
  }
  // A port that failed fails the run, whatever the others did.
  return 34;
}

uint32_t UpdateFlashtoAdapterOtherPorts(SDMDevice *device, const char *path) {
  if (!device) return 8;
  if (!path) return 1;
  if (!CoreDeviceFamilyHas(device, kTraitOtherPortsFlashed)) return 0;
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  const bool legacyHost = CoreDeviceFamilyHas(device, kTraitOtherPortsOnAnyHost) ||
                          (!isHostSystemType("IA64") && !isHostSystemType("ia64"));
  uint32_t result = 16;
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *p = list ? list->head : nullptr; p; p = p->next) {
    if (isVirtualPortHBA(p)) continue;
    char other[32] = {0};
    GetAdapterSerialNo(p, other);
    if (strcmp(serial, other) != 0 || memcmp(sdm::Wwnn(p), sdm::Wwnn(device), 8) == 0 ||
        memcmp(sdm::Wwpn(p), sdm::Wwpn(device), 8) == 0 || p->Instance == device->Instance)
      continue;
    if (!legacyHost) continue;
    result = DoStdBiosUpdate(p, path);
    if (result == 0) UpdateHBADeviceNodeProperty(p);
  }
  return result;
}

void GetPCIBusDevFuncNumbers(SDMDevice *device, uint8_t *bus, uint8_t *dev, uint8_t *func) {
  if (!device) return;
  const uint8_t devfn = static_cast<uint8_t>(sdm::PciDevFn(device));
  if (bus) *bus = static_cast<uint8_t>(sdm::PciBus(device));
  if (dev) *dev = devfn >> 3;
  if (func) *func = devfn & 7;
}

uint32_t IsReallyTheSameDevice(SDMDevice *a, SDMDevice *b) {
  uint8_t busA = 0, devA = 0, funcA = 0, busB = 0, devB = 0, funcB = 0;
  GetPCIBusDevFuncNumbers(a, &busA, &devA, &funcA);
  GetPCIBusDevFuncNumbers(b, &busB, &devB, &funcB);
  if (busA != busB || devA != devB || funcA > funcB) return 0xFFFFFFFFu;
  return 0;
}

SDMDevice *FindSDMDeviceToUpdateFlash(SDMDevice *device) {
  if (!device) return nullptr;
  const uint8_t number = hbacore::PhysPortNumberOf(device);
  if (!CoreDeviceFamilyHas(device, kTrait4GbOrNewer) || (number & 1)) return device;
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *p = list ? list->head : nullptr; p; p = p->next) {
    if (isVirtualPortHBA(p)) continue;
    char other[32] = {0};
    GetAdapterSerialNo(p, other);
    if (striscmp(serial, other) != 0 || memcmp(sdm::Wwpn(p), sdm::Wwpn(device), 8) == 0 ||
        p->Instance == device->Instance)
      continue;
    // The partner of an even-numbered port is the odd-numbered port before it.
    if (hbacore::PhysPortNumberOf(p) + 1 != number) continue;
    if (hbacore::SubVendorOf(device) == 0x1137 && hbacore::SubSystemOf(device) == 0x004A &&
        IsReallyTheSameDevice(p, device) != 0)
      continue;
    return p;
  }
  return device;
}

}  // extern "C"
