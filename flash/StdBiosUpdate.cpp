#include "flash/StdBiosUpdate.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/AtomicFile.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/PortIdentity.h"
#include "flash/FlashRegion.h"
#include "flash/ModelType.h"
#include "flash/OptionRomFile.h"
#include "flash/PreservedAreas.h"
#include "flash/RegionJournal.h"
#include "flash/UpdateReport.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::FormatText;

constexpr uint32_t kWholeFlash = 0xFF;
constexpr uint32_t kNotStored = 34;
constexpr uint32_t kUnreadable = 36;
constexpr uint32_t kOptionRom = 0x00;  // the option ROM as a region of the layout

// The option ROM's one write: the whole of it.
hbacore::RegionJournal::Write RomWriter(uint32_t handle) {
  return [handle](uint32_t, uint8_t *data, uint32_t size) { return SDUpdateOptionRom(handle, 0, data, size); };
}

uint32_t StdBiosUpdate(SDMDevice *d, const char *path, hbacore::UpdateReport &report) {
  const std::string model = hbacore::DisplayModel(d);
  const uint32_t ssvid = sdm::Get16(d->DeviceChipProperty, 4);
  const uint32_t ssid = sdm::Get16(d->DeviceChipProperty, 6);
  hbacore::FlashBuffer image(STD_BIOS_ROM_SIZE);
  if (!image.data) {
    report.message("Unable to allocate memory for read buffer!");
    return 115;
  }
  uint32_t allowed = STD_BIOS_ROM_SIZE;
  uint32_t st = validateOptionROMFile(path, image.data, &allowed);
  switch (st) {
    case OPTROM_OK: break;
    case OPTROM_CANNOT_OPEN: report.message("Unable to open boot/multi-boot image file (%s)!", path ? path : ""); break;
    case OPTROM_READ_ERROR: report.message("Unable to read file %s (Read error) !", path ? path : ""); break;
    case OPTROM_FILE_TOO_LARGE:
      report.message(
          "%s is not an acceptable flash data file for this HBA %u (%s), wrong size and wrong file for "
          "this specific adapter!!",
          path, d->Instance, model.c_str());
      break;
    default:
      report.message("Incorrect flash image for HBA %u (%s)(SSDID/SSVID mismatched)!", d->Instance, model.c_str());
  }
  if (st != OPTROM_OK) return st;
  // The checker takes the image headers from the loaded buffer it patches.
  st = validateUpdateOptionROM(nullptr, ssid, ssvid, image.data, image.size, hbacore::StoredModel(d).c_str(),
                               sdm::DeviceId(d), 0);
  switch (st) {
    case 0:
    case 28: break;
    case 9:
      report.message("Incorrect flash image for HBA %u (%s)(Unknown hardware type)!", d->Instance, model.c_str());
      break;
    case 10:
      report.message("Incorrect flash image for HBA %u (%s)(ssdid=0x%x ssvid=0x%x)!", d->Instance, model.c_str(), ssid,
                     ssvid);
      break;
    case 12:
    case 25: report.message("Flash image file has invalid checksum!"); break;
    default:
      report.message("Incorrect flash image for HBA %u (%s)(SSDID/SSVID mismatched)!", d->Instance, model.c_str());
  }
  if (st != 0 && st != 28) return st;
  // The image is read and checked; no other process changes the adapter
  // while it is written.
  hbacore::AdapterChangeLock lock(d);
  if (!lock.held()) {
    report.message("%s", hbacore::AdapterChangeLock::RefusalText());
    return 34;
  }
  // What the option ROM holds now is what a write that does not take puts
  // back: without it nothing is written. The write is recorded on the host
  // first, so that a cut in its middle (or in its put-back) is settled by
  // the next command.
  std::vector<hbacore::RegionEntry> layout;
  hbacore::RegionJournal journal(d, hbacore::PendingKind::kOptionRom);
  if (hbacore::ReadRegionLayout(d, layout) == hbacore::LayoutRead::kOk && !journal.settleEarlier(layout)) {
    report.message("Unable to undo the interrupted flash update of HBA %u (%s)!", d->Instance, model.c_str());
    return kNotStored;
  }
  st = journal.keep(kOptionRom, STD_BIOS_ROM_SIZE, hbacore::PendingCall::kOptionRom);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_ERROR, "DoStdBiosUpdate: option ROM unreadable before the write (0x%x - %s)", st,
                   SDGetErrorString(st));
    report.message("Error: Unable to read specified flash region of HBA %u (%s)!", d->Instance, model.c_str());
    return kUnreadable;
  }
  report.progress("Updating Flash on HBA %u - %8s. Please wait...", d->Instance, model.c_str());
  const hbacore::RegionJournal::Written got =
      journal.write(kOptionRom, image.data, image.size, RomWriter(d->DeviceHandle), &st);
  if (got != hbacore::RegionJournal::Written::kYes) {
    // What the option ROM held before is put back (tried three times, read
    // back); one that does not take leaves the record for the next command.
    const bool restored = journal.putBack(RomWriter(d->DeviceHandle));
    PADMLogMessage(restored ? CORE_MSG_DEBUG : CORE_MSG_ERROR, "DoStdBiosUpdate: option ROM %s", restored
                   ? "holds its old contents again" : "could not be put back");
    if (got == hbacore::RegionJournal::Written::kFailed) {
      report.message("Flash update failed on this HBA %u with error (0x%x) (%s)!", d->Instance, st,
                     SDGetErrorString(st));
      return st;
    }
    // A write answered done counts only when the option ROM reads back as
    // written (with the reset held back too).
    PADMLogMessage(CORE_MSG_ERROR, "DoStdBiosUpdate: option ROM answered written (0x%x), not stored", st);
    report.message("Flash update failed on this HBA %u (flash region 0x%x does not read back as written)!",
                   d->Instance, 0u);
    return kNotStored;
  }
  journal.done();
  if (st == 0) {
    report.message("Flash update complete. Changes have been saved to the HBA %u.\n", d->Instance);
    return 0;
  }
  report.message("Flash update complete. Changes have been saved to the HBA %u and a reboot is required.\n",
                 d->Instance);
  return 201;
}

// The messages of the flash save: text output, or a whole status document.
uint32_t SaveResult(uint32_t status, const std::string &message, bool withMessage = true) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(status == 0 ? 0 : 1, status == 0 || !withMessage ? nullptr : message.c_str(), 0, 1, 1);
  else if (!message.empty())
    pafxPrint(message.c_str());
  return status;
}

bool InboxDriver(const SDMDevice *d) {
  char version[64] = {0};
  CleanStr(hbacore::DriverVersionOf(d), version);
  return isVMwareSpecificInboxDriver(version) == 1;
}

}  // namespace

extern "C" {

uint32_t DoStdBiosUpdate(SDMDevice *device, const char *path) {
  if (!device) {
    if (bXmlOutPut) {
      XML_EmitStatusMessage(1, "Adapter not found!", 0, 1, 1);
    } else {
      pafxPrint("Adapter not found!");
    }
    return 8;
  }
  hbacore::UpdateReport report(device);
  const uint32_t st = StdBiosUpdate(device, path, report);
  PADMLogMessage(CORE_MSG_DEBUG, "DoStdBiosUpdate: exit with status %d.", static_cast<int>(st));
  return report.finish(st);
}

uint32_t SaveFlashToFile(SDMDevice *d, const char *path) {
  if (!d) return SaveResult(8, "No compatible HBA(s) found in current system !");
  if (isVirtualPortHBA(d)) {
    const uint8_t *w = sdm::Wwpn(d);
    return SaveResult(286, FormatText("Ignored virtual HBA (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1],
                                      w[2], w[3], w[4], w[5], w[6], w[7]));
  }
  const int32_t family = CoreGetVCXType(d);
  if (CoreFamilyHas(family, kTraitInboxSaveRefused) && InboxDriver(d))
    return SaveResult(120, "Command aborted (Unsupported OS or driver)!");
  const std::string model = hbacore::DisplayModel(d);
  const unsigned hba = d->Instance;
  const uint32_t type = doVCXCheckForOptionROM(d);
  bool wholeFlash = false;
  switch (type) {
    case HBA_MODEL_REGION_UPDATE: {
      const int32_t s = CheckAdapterFlashUpdateStatus(d, 0);
      if (s != 1 && s != 3)
        return SaveResult(
            7, FormatText("Flash update is unsupported or disabled with current HBA %u (%s)!", hba, model.c_str()));
      wholeFlash = true;
      break;
    }
    case HBA_MODEL_REGION_UPDATE_2322:
    case HBA_MODEL_CONVERGED_EARLIEST: wholeFlash = true; break;
    case HBA_MODEL_BIOS_2300:
    case HBA_MODEL_BIOS_6300: break;
    case HBA_MODEL_NOT_ON_THIS_HOST:
      return SaveResult(7, FormatText("Command is not supported with HBA %u with current OS!", hba));
    case HBA_MODEL_UNKNOWN:
      return SaveResult(7, FormatText("Unknown adapter type (HBA %u SSVID=0x%04x SSDID=0x%04x)!", hba,
                                      sdm::Get16(d->DeviceChipProperty, 4), sdm::Get16(d->DeviceChipProperty, 6)));
    case HBA_MODEL_NOT_SUPPORTED: return SaveResult(7, FormatText("Unsupported HBA %u (%s)!", hba, model.c_str()));
    default:
      return SaveResult(7, FormatText("Flash save option is unsupported with this HBA %u (%s)!", hba, model.c_str()));
  }

  uint32_t size = STD_BIOS_ROM_SIZE;
  if (wholeFlash) {
    std::vector<hbacore::RegionEntry> layout;
    if (hbacore::ReadRegionLayout(d, layout) == hbacore::LayoutRead::kOk) {
      size = 0;
      for (const hbacore::RegionEntry &e : layout)
        if (e.code == kWholeFlash) {
          size = e.size;
          break;
        }
    }
  }
  hbacore::FlashBuffer flash(size);
  if (!flash.data) return SaveResult(115, "Unable to allocate memory!");
  uint32_t st;
  if (wholeFlash) {
    if (!bXmlOutPut) pafxPrint(FormatText("Saving current Flash on HBA %u to %s. Please wait...", hba, path).c_str());
    st = getHBAOptionROMInfos(d, flash.data, flash.size, kWholeFlash);
  } else {
    if (!bXmlOutPut) pafxPrint(FormatText("Saving current BIOS of HBA %u to file %s...", hba, path).c_str());
    st = SDGetOptionRom(d->DeviceHandle, 0, flash.data, flash.size);
  }
  const std::string unreadable =
      FormatText("Unable to read current flash of this HBA %u) (0x%x) (%s)!", hba, st, SDGetErrorString(st));
  if (st != 0) return SaveResult(36, unreadable);
  const uint8_t *data = flash.data;
  uint32_t length = flash.size;
  if (CoreFamilyHas(family, kTraitSaveFirstMegabyte) && length == 0x200000) length = 0x100000;
  if (CoreFamilyHas(family, kTraitSaveFromSecondMegabyte)) {
    // The saved image is the 1 MB from 0x200000 of the whole flash; a
    // shorter flash has none to save.
    if (length < 0x300000) return SaveResult(36, unreadable);
    data += 0x200000;
    length = 0x100000;
  }
  if (length < 2 || data[0] != 0x55 || data[1] != 0xAA)
    return SaveResult(
        22, FormatText("Warning: Flash saved of current HBA %u doesn't have valid header signature!", hba), false);
  if (DumpToFile(d, const_cast<uint8_t *>(data), length, path) != 0)
    return SaveResult(170, wholeFlash ? FormatText("Unable to save current Flash of HBA %u to %s!", hba, path)
                                      : FormatText("Failed to save current BIOS of this HBA %u) to %s !", hba, path));
  return SaveResult(0, wholeFlash ? FormatText("Flash File saved successfully (HBA %u - %s).", hba, path)
                                  : FormatText("BIOS file saved successfully (HBA %u - %s).", hba, path));
}

uint32_t SaveBufferToFile(const uint8_t *data, uint32_t length, const char *path) {
  size_t n = 0;
  // The file is replaced whole, never written through a link at the path.
  const int32_t status = hbacore::WriteFileReplacing(path, [&](FILE *out) -> int32_t {
    n = data ? fwrite(data, 1, length, out) : 0;
    return n > 0 ? 0 : -1;
  });
  PADMLogMessage(CORE_MSG_DEBUG, "SaveBufferToFile: Number of byte written %u", static_cast<unsigned>(n));
  if (status == -1) return 0xFFFFFFFFu;
  return status == 0 ? 0 : 1;
}

int32_t PreserveFlashDefaultArea(SDMDevice *device, const uint8_t *current, uint8_t *fresh, uint32_t size) {
  if (!device || !CoreDeviceFamilyHas(device, kTrait8GbOrNewer)) return -1;
  const int32_t st = hbacore::PreserveBiosDefaults(current, fresh, size, true, "PreserveFlashDefaultArea");
  PADMLogMessage(CORE_MSG_DEBUG, "PreserveFlashDefaultArea: exit %d\n", st);
  return st;
}

}  // extern "C"
