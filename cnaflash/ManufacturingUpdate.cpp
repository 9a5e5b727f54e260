#include "cnaflash/ManufacturingUpdate.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cnaflash/CnaFlowSupport.h"
#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "flash/ComponentVersions.h"
#include "flash/ConvergedImageComponents.h"
#include "flash/DualBankSteps.h"
#include "flash/FlashRegion.h"
#include "flash/MultibootVersion.h"
#include "flash/OnlineActivation.h"
#include "flash/PciRom.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;
using hbacore::cna::kResetDisabled;

constexpr uint32_t kFcoeFirmwareLimit = 0x80000;
// The answers of the file read (those of CoreReadFileToBuffer): unreadable, no memory.
constexpr uint32_t kFileUnreadable = static_cast<uint32_t>(-1);
constexpr uint32_t kFileNoMemory = static_cast<uint32_t>(-17);
constexpr uint32_t kMfgType = 3;

class RegionUpdate {
 public:
  RegionUpdate(SDMDevice *d, const char *path, uint32_t region) : d_(d), path_(path ? path : ""), region_(region) {}
  uint32_t run();

 private:
  uint32_t say(uint32_t status, const std::string &text) {
    if (!text.empty()) pafxPrint(text.c_str());
    return status;
  }
  uint32_t failed(uint32_t status, uint32_t shown) {
    return say(status, FormatText("Flash update failed on this HBA %u with error (0x%x) (%s)!", d_->Instance, shown,
                                  SDGetErrorString(shown)));
  }
  uint32_t write(bool plainEx = false) {
    uint8_t *data = region_data_.data();
    const uint32_t size = static_cast<uint32_t>(region_data_.size());
    return plainEx ? AppUpdateOptionRomEx(d_, data, region_, size, 0) : AppUpdateOptionRomEx2(d_, data, region_, size, 0);
  }
  // The write inside a session on the newer families: 0 or 201 written
  // (also when the session could not be ended); writeFailure for a refused
  // write.
  uint32_t sessionWrite(uint32_t writeFailure, uint32_t writeShown);
  uint32_t firmware();
  uint32_t bootCode(uint16_t deviceId, bool fcoe);
  int ChainVersions(uint16_t deviceId) const;

  SDMDevice *d_;
  std::string path_;
  uint32_t region_;
  int32_t family_ = 0;
  std::string model_;
  std::vector<uint8_t> file_, region_data_;
};

uint32_t RegionUpdate::sessionWrite(uint32_t writeFailure, uint32_t writeShown) {
  uint32_t token = 0;
  const uint32_t start = SDStartFlashUpdate(d_->DeviceHandle, 0, &token);
  if (start != 0 && start != kResetDisabled) return 525;
  const uint32_t st = write();
  const uint32_t end = hbacore::EndFlashUpdateSession(d_->DeviceHandle, token);
  if (st != 0 && st != kResetDisabled) return failed(writeFailure, writeShown ? writeShown : st);
  // The region holds the file once the write answered: a session that
  // would not close (it closes with this process) takes nothing back.
  if (end != 0)
    PADMLogMessage(CORE_MSG_DEBUG, "ZMFGFlashRegionUpdate: region 0x%x written, SDEndFlashUpdate failed (0x%x - %s)",
                   region_, end, SDGetErrorString(end));
  return st == kResetDisabled ? 201 : 0;
}

uint32_t RegionUpdate::firmware() {
  const uint32_t word = region_ == 0xA4 ? 0x10 : CoreFamilyTraits(family_)->fwDeviceSupport;
  SFlashImageVersion v{};
  if (ValidateRiscFirmwareGeneric(file_.data(), static_cast<uint32_t>(file_.size()), &v, word) != RISC_FILE_VALID)
    return 30;
  memcpy(region_data_.data(), file_.data(), file_.size());
  if (region_ == 0xA4) {
    const uint32_t st = write(true);
    return st == 0 ? 0 : failed(461, st);
  }
  if (CoreFamilyHas(family_, kTraitFlashSession)) return sessionWrite(459, 459);
  const uint32_t st = write();
  if (st == 0) return 0;
  if (st == kResetDisabled) return 201;
  return failed(459, 459);
}

// The chain's versions through the walk of the family whose boot code
// type it carries: the third converged family's and the Fibre Channel
// families' chains are unknown to the second family's walk.
int RegionUpdate::ChainVersions(uint16_t deviceId) const {
  const uint32_t length = static_cast<uint32_t>(file_.size());
  SFlashImageVersion v{};
  if (deviceId == 0x8040 || deviceId == 0x8042 || deviceId == 0x8044)
    return GetTamraImageVersions(file_.data(), &v, deviceId, length);
  const uint8_t dualBank = CoreFamilyTraits(family_)->dualBank;
  if (dualBank == kDualBankVarek) return GetVarekImageVersions(file_.data(), &v, deviceId, length);
  if (dualBank == kDualBankDovo) {
    SFlashComponentsVersion c{};
    return GetImageBootCodesVersion(file_.data(), &c, deviceId, length);
  }
  return GetOrviaImageVersions(file_.data(), &v, deviceId, length);
}

uint32_t RegionUpdate::bootCode(uint16_t deviceId, bool fcoe) {
  if (ValidateFCoEPciHeaders(file_.data(), file_.size(), deviceId) != 1) {
    PADMLogMessage(CORE_MSG_DEBUG, fcoe ? "ValidateOrviaFCoEBootCode: ValidateFCoEPciHeaders Failed!"
                                        : "ZMFGFlashRegionUpdate: ValidateFCoEPciHeaders Failed!");
    return failed(465, 0);
  }
  if (ChainVersions(deviceId) != 0) {
    if (fcoe) PADMLogMessage(CORE_MSG_DEBUG, "ValidateOrviaFCoEBootCode: GetOrviaImageVersions Failed!");
    return failed(fcoe ? 464 : 463, 0);
  }
  // The file's chain goes into the region (the rest stays as the adapter
  // holds it), stamped for this adapter.
  memcpy(region_data_.data(), file_.data(), file_.size());
  char model[19] = {0};
  memcpy(model, sdm::Model(d_), 18);
  const int headers = UpdateAllPciHeaders(region_data_.data(), file_.size(), sdm::Get16(d_->DeviceChipProperty, 4),
                                          sdm::Get16(d_->DeviceChipProperty, 6), deviceId, model);
  if (headers & 0xFF) return static_cast<uint32_t>(headers & 0xFF);
  if (!fcoe && CoreFamilyHas(family_, kTraitFlashSession)) return sessionWrite(458, 458);
  const uint32_t st = write();
  if (st == 0) return 0;
  if (st == kResetDisabled) return 201;
  return failed(fcoe ? 462 : 458, st);
}

uint32_t RegionUpdate::run() {
  PADMLogMessage(CORE_MSG_DEBUG, "ZMFGFlashRegionUpdate: Enter...");
  if (!d_) return say(8, "Adapter not found!");
  family_ = CoreGetVCXType(d_);
  model_ = hbacore::cna::ModelText(d_);
  // The file is read once its region's size is known: one larger than the
  // region is refused unread.
  if (hbacore::ProbeImageFile(path_) != hbacore::ImageFile::kOk) return kFileUnreadable;
  // From the read of the region to its write no other process changes the
  // adapter.
  hbacore::AdapterChangeLock lock(d_);
  if (!lock.held()) return say(34, hbacore::AdapterChangeLock::RefusalText());
  uint8_t *layout = nullptr;
  uint32_t size = 0;
  const int found = GetOptionRomRegionLayout(d_, &layout, region_, &size);
  CoreFree(layout);
  if (found != 0)
    return say(37, FormatText("Unable to retrieve flash update layout table of HBA %u (Error=%d)!", d_->Instance, 0));
  if (size == 0) return say(36, FormatText("Unable to retrieve firmware area data of this HBA %u (%s)!", d_->Instance,
                                           model_.c_str()));
  const uint32_t limit = region_ == 0xA4 && size > kFcoeFirmwareLimit ? kFcoeFirmwareLimit : size;
  const hbacore::ImageFile read = hbacore::ReadImageFile(path_, false, file_, limit);
  if (read == hbacore::ImageFile::kNoMemory) return kFileNoMemory;
  if (read != hbacore::ImageFile::kOk && read != hbacore::ImageFile::kTooLarge) return kFileUnreadable;
  if (read == hbacore::ImageFile::kTooLarge)
    return say(27, FormatText("%s is not an acceptable flash FW file for this HBA %u (%s), wrong size and wrong file "
                              "for this specific adapter!",
                              path_.c_str(), d_->Instance, model_.c_str()));
  region_data_.assign(size, 0);
  if (SDGetOptionRomEx(d_->DeviceHandle, 0, region_data_.data(), size, region_) != SD_STATUS_OK)
    return say(36, FormatText("Unable to retrieve current option rom region of this HBA %u (%s)!", d_->Instance,
                              model_.c_str()));
  switch (region_) {
    case 0x01:
    case 0x02:
    case 0xA4: return firmware();
    case 0x03: {
      memcpy(region_data_.data(), file_.data(), file_.size());
      const uint32_t st = write();
      return st == 0 ? 0 : failed(900, st);
    }
    case 0x07:
    case 0x09: {
      uint16_t id = sdm::DeviceId(d_);
      if (const uint16_t fixed = CoreFamilyTraits(family_)->bootCodeId) id = fixed;
      if (CoreFamilyHas(family_, kTraitBootCodeIdOfBoard))
        id = isVarekHBA(d_) ? 0x2071 : isOpenPowerPCSarnick(d_) ? 0x2061 : 0x2261;
      return bootCode(id, false);
    }
    case 0xA2: {
      PADMLogMessage(CORE_MSG_DEBUG, "ZMFGFlashRegionUpdate: validating OPT_ROM_REGION_ORVIA_BOOT_CODE_FCOE");
      const uint16_t fixed = CoreFamilyTraits(family_)->fcoeBootCodeId;
      const uint16_t id = fixed ? fixed : sdm::DeviceId(d_);
      return bootCode(id, true);
    }
    default: {
      memcpy(region_data_.data(), file_.data(), file_.size());
      if (CoreFamilyHas(family_, kTraitFlashSession)) return sessionWrite(458, 458);
      const uint32_t st = write();
      if (st == 0) return 0;
      if (st == kResetDisabled) return 201;
      return failed(34, st);
    }
  }
}

using PortTest = bool (*)(const SDMDevice *);
bool FcPort(const SDMDevice *d) { return CoreDeviceFamilyHas(d, kTraitMfgFcFirmware) != 0; }
bool FcoePort(const SDMDevice *d) { return CoreDeviceFamilyHas(d, kTraitMfgFcoeFirmware) != 0; }
bool SoftRomPort(const SDMDevice *d) { return isZebrinHBA(d) != 0; }

uint32_t PortCommand(const char *fn, SDMDevice *device, const char *path, uint32_t mfgType, PortTest test,
                     uint32_t region, uint32_t noDevice, bool softRom) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Enter...", fn);
  if (!device) {
    pafxPrint("Adapter not found!");
    return noDevice;
  }
  if (mfgType != kMfgType || isVirtualPortHBA(device) || !test(device)) {
    const std::string model = hbacore::cna::ModelText(device);
    if (softRom)
      pafxPrint(FormatText("Option is not supported with current HBA %u (%s)!", device->Instance, model.c_str()).c_str());
    return softRom ? 7 : 34;
  }
  const uint32_t st = ZMFGFlashRegionUpdate(device, path, region);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: exit with status %u", fn, st);
  if (st == 0) {
    const std::string model = hbacore::cna::ModelText(device);
    pafxPrint(softRom ? FormatText("Soft ROM update complete. Changes have been saved to HBA %u (%s).\nYou must reboot "
                                   "in order for the changes to become effective.",
                                   device->Instance, model.c_str())
                            .c_str()
                      : FormatText("Firmware update completed successfully (Instance %u - %s).", device->Instance,
                                   model.c_str())
                            .c_str());
  }
  return st;
}

using PortUpdate = uint32_t (*)(SDMDevice *, const char *, uint32_t);

uint32_t AllPorts(const char *fn, const char *path, uint32_t mfgType, const uint16_t *subsystemId, PortTest test,
                  PortUpdate update, uint32_t failure) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    pafxPrint("No compatible HBA(s) found in current system !");
    return 8;
  }
  uint32_t last = 8;
  bool anyFailed = false, matched = false;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (isVirtualPortHBA(d) || mfgType != kMfgType || !test(d)) continue;
    const uint16_t ssid = sdm::Get16(d->DeviceChipProperty, 6);
    if (subsystemId && *subsystemId != 0xFFFF && *subsystemId != ssid) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Skipping HBA 0x%4X 0x%4X", fn, sdm::Get16(d->DeviceChipProperty, 4),
                     *subsystemId);
      continue;
    }
    matched = true;
    const int32_t status = CheckAdapterFlashUpdateStatus(d, 0);
    if (status != 1 && status != 3) continue;
    last = update(d, path, kMfgType);
    if (last != 0) anyFailed = true;
  }
  if (!subsystemId && !matched) {
    pafxPrint("Unable to find any matching adapter!");
    return 8;
  }
  return anyFailed ? failure : last;
}

}  // namespace

extern "C" {

uint32_t ZMFGFlashRegionUpdate(SDMDevice *device, const char *path, uint32_t region) {
  RegionUpdate update(device, path, region);
  const uint32_t st = update.run();
  PADMLogMessage(CORE_MSG_DEBUG, "ZMFGFlashRegionUpdate: exit with status %d.", static_cast<int>(st));
  return st;
}

uint32_t ZMFGUpdateFCFirmwareFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t mfgType) {
  return PortCommand("ZMFGUpdateFCFirmwareFromFileToHBAPort", device, path, mfgType, FcPort, 0x01, 34, false);
}

uint32_t ZMFGUpdateFCoEFirmwareFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t mfgType) {
  return PortCommand("ZMFGUpdateFCoEFirmwareFromFileToHBAPort", device, path, mfgType, FcoePort, 0xA4, 34, false);
}

uint32_t ZMFGUpdateSoftROMFirmwareFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t mfgType) {
  return PortCommand("ZMFGUpdateSoftROMFirmwareFromFileToHBAPort", device, path, mfgType, SoftRomPort, 0x03, 8, true);
}

uint32_t ZMFGUpdateFCFirmwareFromFileToAllHBAs(const char *path, uint32_t mfgType, uint16_t subsystemId) {
  return AllPorts("ZMFGUpdateFCFirmwareFromFileToAllHBAs", path, mfgType, &subsystemId, FcPort,
                  ZMFGUpdateFCFirmwareFromFileToHBAPort, 459);
}

uint32_t ZMFGUpdateFCoEFirmwareFromFileToAllHBAs(const char *path, uint32_t mfgType, uint16_t subsystemId) {
  return AllPorts("ZMFGUpdateFCoEFirmwareFromFileToAllHBAs", path, mfgType, &subsystemId, FcoePort,
                  ZMFGUpdateFCoEFirmwareFromFileToHBAPort, 461);
}

uint32_t ZMFGUpdateSoftROMFirmwareFromFileToAllHBAs(const char *path, uint32_t mfgType) {
  return AllPorts("ZMFGUpdateSoftROMFirmwareFromFileToAllHBAs", path, mfgType, nullptr, SoftRomPort,
                  ZMFGUpdateSoftROMFirmwareFromFileToHBAPort, 900);
}

}  // extern "C"
