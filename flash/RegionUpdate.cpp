#include "flash/RegionUpdate.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/PortIdentity.h"
#include "flash/FlashBytes.h"
#include "flash/FlashRegion.h"
#include "flash/OptionRomFile.h"
#include "flash/OptionRomRequest.h"
#include "flash/PreservedAreas.h"
#include "flash/RegionJournal.h"
#include "flash/UpdateReport.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr uint32_t kResetDisabled = 0x20000100u;
constexpr uint32_t kRegionBootCode = 0x07;    // BIOS, FCode and EFI
constexpr uint32_t kRegionBootCodeFw = 0x05;  // BIOS, FCode, EFI and firmware
constexpr uint32_t kRegionFirmware = 0x01;
constexpr uint32_t kRegionEdcFirmware = 0x12;
constexpr uint32_t kRegionWholeImage = 0xFF;
constexpr uint32_t kFirmwareOffset = 0x80000;
constexpr uint32_t kEdcOffset = 0xC0000;
constexpr uint32_t kEdcLength = 0x20000;
constexpr uint32_t kWholeImageKept = 0x100000;  // the old image's ranges end here

// One region write of the walk: its code, where its data start in the region
// buffer and how many bytes go.
struct Write {
  uint32_t code;
  uint32_t offset;
  uint32_t size;
};

bool IsEdcBoard(const SDMDevice *device, uint32_t ssid, uint32_t ssvid) {
  return CoreDeviceFamilyHas(device, kTraitEdcBlock) && ssid == 0x176 && ssvid == 0x1D7A;
}

bool HasEdcBlock(const uint8_t *file, uint32_t size) {
  return flashbytes::InBounds(size, kEdcOffset, 4) && memcmp(file + kEdcOffset, "ZEDC", 4) == 0;
}

class RegionUpdate {
 public:
  RegionUpdate(SDMDevice *device, const char *path, hbacore::UpdateReport &report)
      : d_(device), path_(path ? path : ""), report_(report) {}
  uint32_t run();
  // The older flow: at most one region written, the whole image as region
  // 0xFF with the old image's fixed ranges kept.
  uint32_t runOlder();

 private:
  uint32_t begin(bool refuseVirtualPort);
  uint32_t check(std::vector<uint8_t> &file);
  // The file's size (nothing read); then, once the size fits the flash,
  // the file itself.
  uint32_t measureFile();
  uint32_t loadFile(std::vector<uint8_t> &file);
  void refusal(uint32_t status, bool older = false);
  uint32_t outcome(uint32_t last, bool written, bool multiPort);
  // A region answered written that does not read back so: the update's
  // failure, after the regions written have been put back.
  uint32_t notReadBack(uint32_t code, bool restored);
  uint32_t busy() {
    report_.message("%s", hbacore::AdapterChangeLock::RefusalText());
    return REGION_UPDATE_WRITE_FAILED;
  }
  void wrongFile() {
    report_.message(
        "%s is not an acceptable flash data file for this HBA %u (%s), wrong size and wrong file "
        "for this specific adapter!!",
        path_.c_str(), d_->Instance, model_.c_str());
  }
  bool planWrites(const std::vector<hbacore::RegionEntry> &layout, uint32_t region, bool edc, uint32_t bufferSize,
                  std::vector<Write> &writes);

  SDMDevice *d_;
  std::string path_;
  hbacore::UpdateReport &report_;
  std::string model_;
  uint32_t ssid_ = 0, ssvid_ = 0;
  uint32_t fileSize_ = 0;
};

uint32_t RegionUpdate::measureFile() {
  long size = 0;
  int st = getFileSize(path_.c_str(), &size);
  if (st == 1) {
    report_.message("Unable to open boot/multi-boot image file (%s)!", path_.c_str());
    return REGION_UPDATE_CANNOT_OPEN;
  }
  // An empty file, or one no flash could hold, is as corrupted as one that
  // cannot be positioned.
  if (st != 0 || size <= 0 || static_cast<unsigned long>(size) > 0xFFFFFFFFul) {
    report_.message("Selected file (%s) appears to be corrupted!", path_.c_str());
    return REGION_UPDATE_CORRUPTED;
  }
  fileSize_ = static_cast<uint32_t>(size);
  return REGION_UPDATE_OK;
}

uint32_t RegionUpdate::loadFile(std::vector<uint8_t> &file) {
  FILE *f = CoreOpenRegularStream(path_.c_str(), "rb", 0);
  if (!f) {
    report_.message("Unable to open boot/multi-boot image file (%s)!", path_.c_str());
    return REGION_UPDATE_CANNOT_OPEN;
  }
  try {
    file.resize(fileSize_);
  } catch (const std::bad_alloc &) {
    fclose(f);
    report_.message("Unable to allocate memory for read buffer!");
    return REGION_UPDATE_NO_MEMORY;
  }
  size_t got = fread(file.data(), 1, file.size(), f);
  fclose(f);
  if (got != file.size()) {
    report_.message("Selected file (%s) appears to be corrupted!", path_.c_str());
    return REGION_UPDATE_CORRUPTED;
  }
  return REGION_UPDATE_OK;
}

void RegionUpdate::refusal(uint32_t status, bool older) {
  const char *path = path_.c_str(), *model = model_.c_str();
  const unsigned hba = d_->Instance;
  if (older && status == 11) {
    report_.message("Incorrect file for HBA %u (%s) (ssvid or ssvid)!", hba, model);
    return;
  }
  switch (status) {
    case 11: report_.message("Incorrect flash image for HBA %u (%s)(SSDID/SSVID mismatched)!", hba, model); break;
    case 12:
    case 25:
    case 29: report_.message("Flash image file has invalid checksum!"); break;
    case 22: report_.message("Boot/Multi-boot image file %s does not have valid signature header!", path); break;
    case 23: report_.message("Boot/Multi-boot image file %s does not have valid signature data!", path); break;
    case 27:
    case 30:
      report_.message(
          "%s is not an acceptable flash FW file for this HBA %u (%s), wrong size and wrong file for "
          "this specific adapter!",
          path, hba, model);
      break;
    case 31:
      report_.message(
          "%s is not an acceptable flash boot code file for this HBA %u (%s), wrong size and wrong "
          "file for this specific adapter!",
          path, hba, model);
      break;
    case 32: wrongFile(); break;
    default:
      report_.message("Incorrect flash image for HBA %u (%s)(ssdid=0x%x ssvid=0x%x)!", hba, model, ssid_, ssvid_);
  }
}

// The regions to write and where each one's data lie in the region buffer.
// In whole-image mode every region comes from its fixed place in the image,
// whatever the layout order. False when one of them does not lie inside the
// buffer: then nothing is written.
bool RegionUpdate::planWrites(const std::vector<hbacore::RegionEntry> &layout, uint32_t region, bool edc,
                              uint32_t bufferSize, std::vector<Write> &writes) {
  for (const hbacore::RegionEntry &e : layout) {
    Write w{e.code, 0, e.size};
    if (region != kRegionWholeImage) {
      if (e.code != region) continue;
      w.size = bufferSize;
    } else if (e.code == kRegionFirmware) {
      w.offset = kFirmwareOffset;
    } else if (e.code == kRegionEdcFirmware && edc) {
      PADMLogMessage(CORE_MSG_DEBUG, "OptionROMRegionUpdate: Need to update EDC firmware for %s adapter",
                     model_.c_str());
      w.offset = kEdcOffset;
    } else if (e.code != kRegionBootCode && e.code != kRegionBootCodeFw) {
      continue;
    }
    if (!flashbytes::InBounds(bufferSize, w.offset, w.size)) {
      PADMLogMessage(CORE_MSG_DEBUG, "OptionROMRegionUpdate: region 0x%x (0x%x bytes at 0x%x) is outside the image",
                     w.code, w.size, w.offset);
      return false;
    }
    writes.push_back(w);
    if (region != kRegionWholeImage) break;
  }
  return true;
}

// The steps both flows begin with: the device, its texts and subsystem ids
// (from its NVRAM), and the file's size.
uint32_t RegionUpdate::begin(bool refuseVirtualPort) {
  if (!d_) {
    report_.message("Adapter not found!");
    return REGION_UPDATE_NO_DEVICE;
  }
  model_ = hbacore::DisplayModel(d_);
  if (refuseVirtualPort && isVirtualPortHBA(d_)) {
    const uint8_t *w = sdm::Wwpn(d_);
    report_.message("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1],
                    w[2], w[3], w[4], w[5], w[6], w[7]);
    return REGION_UPDATE_VIRTUAL_PORT;
  }
  ssid_ = SDGetVariableValue(d_->DeviceHandle, d_->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_ID) & 0xFFFF;
  ssvid_ = SDGetVariableValue(d_->DeviceHandle, d_->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_VENDOR) & 0xFFFF;
  return measureFile();
}

// The image checks and patches of the file for the adapter.
uint32_t RegionUpdate::check(std::vector<uint8_t> &file) {
  return validateUpdateMultibootOptionROM(ssid_, ssvid_, file.data(), static_cast<uint32_t>(file.size()),
                                          hbacore::StoredModel(d_).c_str(), sdm::DeviceId(d_), 0);
}

uint32_t RegionUpdate::run() {
  std::vector<uint8_t> file;
  uint32_t st = begin(true);
  if (st != REGION_UPDATE_OK) return st;
  // From the first read of the adapter's flash to the
  // last write no other process changes the adapter.
  hbacore::AdapterChangeLock lock(d_);
  if (!lock.held()) return busy();
  const uint32_t handle = d_->DeviceHandle;
  const uint32_t fileSize = fileSize_;

  std::vector<hbacore::RegionEntry> layout;
  uint32_t layoutStatus = 0;
  switch (hbacore::ReadRegionLayout(d_, layout, &layoutStatus)) {
    case hbacore::LayoutRead::kNoMemory:
      PADMLogMessage(CORE_MSG_ERROR, "OptionROMRegionUpdate: no memory for the flash layout");
      return REGION_UPDATE_NO_MEMORY;
    case hbacore::LayoutRead::kUnreadable:
      report_.message("Unable to retrieve flash update layout table of HBA %u (Error=%d)!", d_->Instance,
                      static_cast<int>(layoutStatus));
      return REGION_UPDATE_NO_LAYOUT;
    case hbacore::LayoutRead::kOk: break;
  }
  if (layout.empty()) {
    report_.message("Specified flash update region is invalid!");
    return REGION_UPDATE_NO_LAYOUT;
  }
  // Every region written is read first: a failure later puts it back, and
  // a command killed on the way leaves the record the next one settles. An
  // earlier update's record is settled before anything is read.
  UserOptionROMRequest *req = getUserOptionROMReq();
  const uint32_t requested = req ? req->Region : kRegionWholeImage;
  hbacore::RegionJournal journal(d_, hbacore::PendingKind::kRegionUpdate, requested);
  if (!journal.settleEarlier(layout)) {
    report_.message("Unable to undo the interrupted flash update of HBA %u (%s)!", d_->Instance, model_.c_str());
    return REGION_UPDATE_WRITE_FAILED;
  }
  uint32_t regionSize = 0;
  for (const hbacore::RegionEntry &e : layout) {
    if (e.code == requested) {
      regionSize = e.size;
      break;
    }
  }
  // A file larger than its region is refused unread.
  if (regionSize < 1 || regionSize < fileSize) {
    wrongFile();
    return REGION_UPDATE_WRONG_FILE;
  }
  st = loadFile(file);
  if (st != REGION_UPDATE_OK) return st;
  hbacore::FlashBuffer region(regionSize);
  if (!region.data) {
    report_.message("Unable to allocate memory!");
    return REGION_UPDATE_NO_MEMORY;
  }

  st = check(file);
  const bool edc = IsEdcBoard(d_, ssid_, ssvid_);
  if (edc && !HasEdcBlock(file.data(), fileSize)) {
    wrongFile();
    return REGION_UPDATE_WRONG_FILE;
  }
  if (st != 0 && st != 28) {
    refusal(st);
    return st;
  }

  const uint32_t target = req ? req->Region : kRegionWholeImage;
  std::vector<Write> writes;
  if (!planWrites(layout, target, edc, region.size, writes)) {
    wrongFile();
    return REGION_UPDATE_WRONG_FILE;
  }
  const bool multiPort = CoreDeviceFamilyHas(d_, kTrait4GbOrNewer) && QueryHBAType(d_);
  if (multiPort)
    report_.progress("Updating Flash on HBA port(s) - %s. Please wait...", model_.c_str());
  else
    report_.progress("Updating Flash on HBA %u - %8s. Please wait...", d_->Instance, model_.c_str());

  // What the file does not cover keeps the adapter's current contents.
  if (getHBAOptionROMInfos(d_, region.data, region.size, target) != 0) {
    report_.message("Error: Unable to read specified flash region of HBA %u (%s)!", d_->Instance, model_.c_str());
    return REGION_UPDATE_READ_FAILED;
  }
  memcpy(region.data, file.data(), fileSize);
  // The EDC firmware region is read before anything is written, so that a
  // failed read leaves the whole flash as it was.
  for (const Write &w : writes) {
    if (w.code != kRegionEdcFirmware || target != kRegionWholeImage) continue;
    uint32_t rs = SDGetOptionRomEx(handle, 0, region.data + w.offset, w.size, w.code);
    if (rs != 0) {
      report_.message("Unable to set SDM_OPT_ROM_REGION_FW_EXP (0x%x - %s).\n", rs, SDGetErrorString(rs));
      return REGION_UPDATE_WRITE_FAILED;
    }
    uint32_t n = fileSize - kEdcOffset;
    if (n > kEdcLength) n = kEdcLength;
    if (n > w.size) n = w.size;
    memcpy(region.data + w.offset, file.data() + kEdcOffset, n);
  }

  for (const Write &w : writes) {
    const bool edcWrite = w.code == kRegionEdcFirmware && target == kRegionWholeImage;
    if (journal.keep(w.code, w.size, edcWrite ? hbacore::PendingCall::kResetAware : hbacore::PendingCall::kPlain) !=
        0) {
      report_.message("Error: Unable to read specified flash region of HBA %u (%s)!", d_->Instance, model_.c_str());
      return REGION_UPDATE_READ_FAILED;
    }
  }
  const hbacore::RegionJournal::Write writeRegion = [&](uint32_t code, uint8_t *data, uint32_t size) {
    const bool edcWrite = code == kRegionEdcFirmware && target == kRegionWholeImage;
    return edcWrite ? SDUpdateOptionRomEx2(handle, 0, data, size, code) : SDUpdateOptionRomEx(handle, 0, data, size, code);
  };

  uint32_t last = 0;
  bool reboot = false;
  size_t written = 0;
  for (const Write &w : writes) {
    const hbacore::RegionJournal::Written got =
        journal.write(w.code, region.data + w.offset, w.size, writeRegion, &last);
    PADMLogMessage(CORE_MSG_DEBUG, "OptionROMRegionUpdate: region 0x%x (0x%x bytes from 0x%x): 0x%x", w.code, w.size,
                   w.offset, last);
    if (got == hbacore::RegionJournal::Written::kDiffers) return notReadBack(w.code, journal.putBack(writeRegion));
    if (got == hbacore::RegionJournal::Written::kFailed) {
      // What the regions written before held is what the adapter runs.
      journal.putBack(writeRegion);
      return outcome(last, false, multiPort);
    }
    reboot = reboot || last == kResetDisabled;
    ++written;
  }
  if (written == 0) return outcome(last, false, multiPort);
  journal.done();
  return outcome(reboot ? kResetDisabled : 0, true, multiPort);
}

uint32_t RegionUpdate::notReadBack(uint32_t code, bool restored) {
  PADMLogMessage(CORE_MSG_ERROR, "OptionROMRegionUpdate: region 0x%x not stored as written; old contents %s", code,
                 restored ? "put back" : "not put back");
  report_.message("Flash update failed on this HBA %u (flash region 0x%x does not read back as written)!",
                  d_->Instance, code);
  return REGION_UPDATE_WRITE_FAILED;
}

// The end of both flows: last is the status that decides (0x20000100 for a
// write done with the reset disabled).
uint32_t RegionUpdate::outcome(uint32_t last, bool written, bool multiPort) {
  if (!written) {
    report_.message("Flash update failed on this HBA %u with error (0x%x) (%s)!", d_->Instance, last,
                    SDGetErrorString(last));
    return REGION_UPDATE_WRITE_FAILED;
  }
  if (last == kResetDisabled) {
    report_.message("Flash update complete. You must reboot in order for the changes to become effective.");
    return REGION_UPDATE_REBOOT;
  }
  report_.message(multiPort ? "Flash update complete. Changes have been saved to adapter."
                            : "Flash update complete. Changes have been saved to adapter(s).");
  return REGION_UPDATE_OK;
}

uint32_t RegionUpdate::runOlder() {
  std::vector<uint8_t> file;
  uint32_t st = begin(false);
  if (st != REGION_UPDATE_OK) return st;
  hbacore::AdapterChangeLock lock(d_);
  if (!lock.held()) return busy();
  const uint32_t handle = d_->DeviceHandle;
  const uint32_t fileSize = fileSize_;
  UserOptionROMRequest *req = getUserOptionROMReq();
  const uint32_t requested = req ? req->Region : kRegionWholeImage;

  // The buffer: the largest of the requested region and the regions after
  // it (of all regions when it is not in the layout).
  std::vector<hbacore::RegionEntry> layout;
  uint32_t layoutStatus = 0;
  uint32_t bufferSize = 0;
  switch (hbacore::ReadRegionLayout(d_, layout, &layoutStatus)) {
    case hbacore::LayoutRead::kNoMemory: return REGION_UPDATE_NO_MEMORY;
    case hbacore::LayoutRead::kUnreadable:
      if (requested != 0) {
        report_.message("Unable to retrieve flash update layout table of HBA %u (Error=%d)!", d_->Instance,
                        static_cast<int>(layoutStatus));
        return REGION_UPDATE_NO_LAYOUT;
      }
      bufferSize = 0x20000;
      break;
    case hbacore::LayoutRead::kOk: {
      if (layout.empty()) bufferSize = 0x100000;
      size_t from = 0;
      for (size_t i = 0; i < layout.size(); ++i)
        if (layout[i].code == requested) {
          from = i;
          break;
        }
      for (size_t i = from; i < layout.size(); ++i)
        if (layout[i].size > bufferSize) bufferSize = layout[i].size;
      break;
    }
  }
  if (bufferSize < fileSize) {
    wrongFile();
    return REGION_UPDATE_WRONG_FILE;
  }
  st = loadFile(file);
  if (st != REGION_UPDATE_OK) return st;
  hbacore::FlashBuffer buffer(bufferSize);
  if (!buffer.data) {
    report_.message("Unable to allocate memory!");
    return REGION_UPDATE_NO_MEMORY;
  }
  st = check(file);
  if (st != 0 && st != 28) {
    refusal(st, true);
    return st;
  }
  const uint32_t target = req ? req->Region : kRegionWholeImage;
  uint32_t regionSize = 0;
  for (const hbacore::RegionEntry &e : layout)
    if (e.code == target) regionSize = e.size;
  const bool multiPort = CoreDeviceFamilyHas(d_, kTrait4GbOrNewer) && QueryHBAType(d_);
  if (target != kRegionWholeImage && target != kRegionFirmware && target != kRegionBootCode)
    return outcome(0, false, multiPort);
  // The region written must lie inside the buffer, and the whole image must
  // hold the ranges kept from the old one.
  if (regionSize == 0 || regionSize > buffer.size || (target == kRegionWholeImage && regionSize < kWholeImageKept)) {
    wrongFile();
    return REGION_UPDATE_WRONG_FILE;
  }
  report_.progress("Updating Flash on HBA %u - %8s. Please wait...", d_->Instance, model_.c_str());
  if (getHBAOptionROMInfos(d_, buffer.data, buffer.size, target) != 0) {
    report_.message("Error: Unable to read specified flash region of HBA %u (%s)!\n", d_->Instance, model_.c_str());
    return REGION_UPDATE_READ_FAILED;
  }
  hbacore::RegionJournal journal(d_);
  if (journal.keep(target, regionSize) != 0) {
    report_.message("Error: Unable to read specified flash region of HBA %u (%s)!\n", d_->Instance, model_.c_str());
    return REGION_UPDATE_READ_FAILED;
  }
  if (target == kRegionWholeImage) {
    std::vector<uint8_t> old(buffer.data, buffer.data + regionSize);
    memcpy(buffer.data, file.data(), fileSize);
    PreserveOptionROMUnusedData(buffer.data, old.data());
  } else {
    memcpy(buffer.data, file.data(), fileSize);
  }
  const hbacore::RegionJournal::Write writeRegion = [handle](uint32_t code, uint8_t *data, uint32_t size) {
    return SDUpdateOptionRomEx(handle, 0, data, size, code);
  };
  uint32_t last = 0;
  const hbacore::RegionJournal::Written got = journal.write(target, buffer.data, regionSize, writeRegion, &last);
  PADMLogMessage(CORE_MSG_DEBUG, "doOptionROMUpdate: region 0x%x (0x%x bytes): 0x%x", target, regionSize, last);
  if (got == hbacore::RegionJournal::Written::kDiffers) return notReadBack(target, journal.putBack(writeRegion));
  if (got == hbacore::RegionJournal::Written::kFailed) journal.putBack(writeRegion);
  return outcome(last, got == hbacore::RegionJournal::Written::kYes, multiPort);
}

}  // namespace

extern "C" {

uint32_t OptionROMRegionUpdate(SDMDevice *device, const char *path) {
  hbacore::UpdateReport report(device);
  RegionUpdate flow(device, path, report);
  const uint32_t st = flow.run();
  PADMLogMessage(CORE_MSG_DEBUG, "OptionROMRegionUpdate: exit with status %d.", static_cast<int>(st));
  return report.finish(st);
}

uint32_t doOptionROMUpdate(SDMDevice *device, const char *path) {
  hbacore::UpdateReport report(device);
  RegionUpdate flow(device, path, report);
  const uint32_t st = flow.runOlder();
  PADMLogMessage(CORE_MSG_DEBUG, "doOptionROMUpdate: exit with status %d.", static_cast<int>(st));
  return report.finish(st);
}

}  // extern "C"
