// Restore of a port's NVRAM to the factory defaults.
#include "nvram/NvramRestore.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "flash/FlashRegion.h"
#include "flash/NvramCheck.h"
#include "nvram/HbaParams.h"
#include "nvram/NvramMessages.h"
#include "nvram/NvramVarAccess.h"
#include "nvram/RebootFlag.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::FormatText;

// 256 KiB. It is both the fixed read size for adapters older than 4 Gb and the fallback size when
// a newer adapter's layout cannot be read.
constexpr uint32_t kWholeOptionRom = 0x40000;
constexpr const char kPreference[] = "node.hba.nvram.setdefault.enable";
constexpr const char kFailedText[] = "Unable to restore defaults settings on this HBA %u (%s)!";

// Any non-zero preference value enables the restore. It is asked only for adapters older than 4 Gb
// and for those isLumenflyAdapter picks out.
bool RestoreEnabled() { return PADMPreferenceGetKeyValue(kPreference, 0) != 0; }

// The codes go up by two per port, so port 3 gives 0x191 + 2 * 2 = 0x195. Port 1 and any index
// outside 2 to 4 share 0x191.
uint32_t DefaultRegionOf(const SDMDevice *d) {
  switch (GetPortIndex(d)) {
    case 2: return 0x193;
    case 3: return 0x195;
    case 4: return 0x197;
    default: return 0x191;
  }
}

// Turns a failed allocation into false, so the callers can return NVRAM_RESTORE_NO_MEMORY instead
// of letting bad_alloc leave an extern "C" function. On success the buffer holds n zero bytes.
bool Allocate(std::vector<uint8_t> &b, size_t n) {
  try {
    b.assign(n, 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// The size to read of the BIOS region from the option-ROM layout: the BIOS
// region's size when listed, else the largest listed; the whole option ROM
// when the layout cannot be read. 0 with the size, 36 no region, 115.
int32_t BiosReadSize(SDMDevice *d, uint32_t bios, uint32_t &size) {
  std::vector<nvrammsg::LayoutEntry> layout;
  const int32_t st = nvrammsg::ReadLayout(d, layout);
  // Running out of memory is kept apart from the other layout failures: those fall back to a
  // whole-ROM read, which would need an even larger buffer.
  if (st == NVRAM_RESTORE_NO_MEMORY) {
    PADMLogMessage(CORE_MSG_DEBUG, "RestoreNVRAMDefault: Unable to get the OptionROM layout of HBA port %d (0x%x) (%s)!",
                   static_cast<int>(d->Instance), NVRAM_RESTORE_NO_MEMORY, "out of memory");
    return st;
  }
  if (st != 0) {
    size = kWholeOptionRom;
    return 0;
  }
  // A layout that was read but lists nothing is an error, unlike one that could not be read, which
  // gets the fallback size above.
  if (layout.empty()) return NVRAM_RESTORE_NO_OPTION_ROM;
  // Used only when no entry has the bios code. With entries of 0x10000 and 0x20000 bytes and
  // neither of them the BIOS, the size becomes 0x20000.
  uint32_t largest = 0;
  for (const nvrammsg::LayoutEntry &e : layout) {
    if (e.code == bios) {
      size = e.size;
      return 0;
    }
    if (e.size > largest) largest = e.size;
  }
  size = largest;
  return 0;
}

// The result message of one port's restore and the status it stands for.
int32_t ResultText(const SDMDevice *d, int32_t st, bool allPorts, std::string &text) {
  const std::string model = nvrammsg::Model(d);
  switch (st) {
    case 0:
      // The wording follows the no-reboot flag, which RestoreNVRAMDefaultFromFlash sets or clears,
      // so this has to run before a caller resets that flag.
      text = FormatText(IsNoRebootRequired()
                            ? "HBA Parameters Restore Defaults Complete. Changes have been saved toHBA %u."
                            : "HBA Parameters Restore Defaults Complete. Changes have been saved toHBA %u and a reboot "
                              "is required.",
                        d->Instance);
      return 0;
    // For a single port, a restore that waits for the reboot counts as success with an empty text.
    // RestoreNVRAMDefaultAllHBAs filters this status out with IsRestoreSuccess before it asks for
    // a text.
    case NVRAM_RESTORE_REBOOT:
      if (allPorts) break;
      text.clear();
      return 0;
    case NVRAM_RESTORE_NO_DEVICE: text = "Adapter not found!"; return st;
    case NVRAM_RESTORE_ID_MISMATCH:
      text = FormatText("HBA %u (%s) subsystem vendor/device id mismatched!", d->Instance, model.c_str());
      return st;
    case NVRAM_RESTORE_READ_FAILED:
      text = FormatText("Unable to retrieve HBA parameters of HBA %u (%s)!", d->Instance, model.c_str());
      return st;
    case NVRAM_RESTORE_NO_MEMORY: text = "Unable to allocate memory!"; return st;
    case NVRAM_RESTORE_INBOX_DRIVER: text = "Command aborted (Unsupported OS or driver)!"; return st;
    case NVRAM_RESTORE_NOT_SUPPORTED:
      text = FormatText("Operation is not supported with current HBA %u (%s)!", d->Instance, model.c_str());
      return st;
    // A status without its own text, such as NVRAM_RESTORE_NO_OPTION_ROM (36), is reported with
    // the general text and becomes NVRAM_RESTORE_FAILED (63).
    default: break;
  }
  text = FormatText(kFailedText, d->Instance, model.c_str());
  return NVRAM_RESTORE_FAILED;
}

bool IsRestoreSuccess(int32_t st) { return st == 0 || st == NVRAM_RESTORE_REBOOT; }

}  // namespace

namespace hbacore {

// Clears out before any check, so a false return leaves no stale bytes behind. imageSize must be
// at least 4, because the bounds below cover two bytes plus the image while the marker compare
// reads six; the caller here passes 256 or 512.
bool FindNvramDefaultImage(const uint8_t *area, size_t areaSize, uint8_t *out, size_t imageSize) {
  memset(out, 0, imageSize);
  static const uint8_t kMarker[] = {'M', 'E', 'V', 'C', 'X', ' '};
  // A marker needs the whole image after its two leading bytes.
  if (!area || areaSize < 2 + imageSize) return false;
  // The bound keeps both the compare and the copy inside the area. With an area of 514 bytes and a
  // 512-byte image, only offset 0 is tried.
  for (size_t off = 0; off + 2 + imageSize <= areaSize; ++off) {
    if (memcmp(area + off, kMarker, sizeof kMarker) != 0) continue;
    // Only the first two marker bytes are skipped, so the image itself begins with "VCX ". A
    // marker at offset 0x100 gives an image copied from 0x102.
    memcpy(out, area + off + 2, imageSize);
    return true;
  }
  return false;
}

}  // namespace hbacore

extern "C" {

// The subsystem ids are only logged here, not compared; the result rests on CoreIsValidNvram
// alone. The image's ids are read after that check, so never from a null image.
int32_t ValidateNvramData(SDMDevice *device, const uint8_t *image, uint32_t size) {
  if (!device) return NVRAM_RESTORE_NO_DEVICE;
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateNvramData: current subsystem vendor 0x%x device 0x%x",
                 nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemVendorId),
                 nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemDeviceId));
  if (!image || CoreIsValidNvram(device, image, size) != 1) return NVRAM_RESTORE_INVALID_DATA;
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateNvramData: image subsystem vendor 0x%x device 0x%x",
                 nvramvar::Get(device, image, NVRAMVarSubsystemVendorId),
                 nvramvar::Get(device, image, NVRAMVarSubsystemDeviceId));
  return 0;
}

int32_t IsNvramRestoreDefaultFromFlashSupport(SDMDevice *device) {
  if (!device) return NVRAM_RESTORE_NO_DEVICE;
  // A family without defaults in flash also answers 0, and nothing is read for it. A caller that
  // needs to know whether the flash path applies has to test the trait itself.
  if (!CoreDeviceFamilyHas(device, kTraitNvramDefaultsInFlash)) return 0;
  uint32_t size = 0;
  const uint32_t region = DefaultRegionOf(device);
  uint32_t st = GetOptionROMRegionSize(device, region, &size);
  if (st != 0) return static_cast<int32_t>(st);
  if (size == 0) return NVRAM_RESTORE_FAILED;
  std::vector<uint8_t> b;
  if (!Allocate(b, size)) return NVRAM_RESTORE_NO_MEMORY;
  // A failed read is NVRAM_RESTORE_NOT_SUPPORTED here, whereas RestoreNVRAMDefaultFromFlash
  // returns NVRAM_RESTORE_NO_MEMORY for the same call.
  if (getHBAOptionROMInfos(device, b.data(), size, region) != 0) return NVRAM_RESTORE_NOT_SUPPORTED;
  // At most one image length is checked: a 4096-byte region is validated over its first 512 bytes,
  // a 256-byte region over 256.
  return ValidateNvramData(device, b.data(), SD_NVRAM_SIZE < size ? SD_NVRAM_SIZE : size);
}

int32_t RestoreNVRAMDefaultFromFlash(SDMDevice *device) {
  if (!device) return NVRAM_RESTORE_NO_DEVICE;
  if (!CoreDeviceFamilyHas(device, kTraitNvramDefaultsInFlash)) return NVRAM_RESTORE_NOT_SUPPORTED;
  const uint32_t region = DefaultRegionOf(device);
  uint32_t size = 0;
  uint32_t st = GetOptionROMRegionSize(device, region, &size);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "RestoreNVRAMDefaultFromFlash: Unable to get layout or size of region 0x%x (%u)",
                   region, st);
    return static_cast<int32_t>(st);
  }
  // A listed region without contents holds no default image.
  if (size == 0) return NVRAM_RESTORE_FAILED;
  // The region is read whole; the image is its first 512 bytes.
  std::vector<uint8_t> b;
  // The buffer is never shorter than one image, since the validation and the update below both
  // address SD_NVRAM_SIZE bytes.
  if (!Allocate(b, size < SD_NVRAM_SIZE ? SD_NVRAM_SIZE : size)) return NVRAM_RESTORE_NO_MEMORY;
  if (getHBAOptionROMInfos(device, b.data(), static_cast<uint32_t>(b.size()), region) != 0)
    return NVRAM_RESTORE_NO_MEMORY;
  // The test uses the region's own size, not the buffer's, so a 256-byte region is refused
  // although its buffer has 512 bytes. Nothing has been written up to this point.
  if (size < SD_NVRAM_SIZE || ValidateNvramData(device, b.data(), SD_NVRAM_SIZE) != 0) return NVRAM_RESTORE_FAILED;
  nvrammsg::Line(FormatText("Restoring default nvram settings of HBA %u - %s. Please wait...", device->Instance,
                            hbacore::StoredModel(device).c_str()));
  const int32_t rc = CoreUpdateNVRam(device, b.data(), SD_NVRAM_SIZE, 1);
  // Read again whatever the update returned, so that the record follows the adapter and not the
  // buffer that was sent.
  SDGetNVRam(device->DeviceHandle, 0, SD_NVRAM_CURRENT, device->DeviceCurrentNVRAM, SD_NVRAM_SIZE);
  // Both results mean that the new settings are already in use. The flag tells ResultText to leave
  // out the reboot sentence.
  if (rc == 0 || rc == NVRAM_UPDATE_ACTIVATED) {
    SetNoRebootRequired(1);
    return 0;
  }
  SetNoRebootRequired(0);
  // Written but not yet in use becomes NVRAM_RESTORE_REBOOT; every other update status is reduced
  // to NVRAM_RESTORE_FAILED.
  return rc == NVRAM_UPDATE_WRITTEN ? NVRAM_RESTORE_REBOOT : NVRAM_RESTORE_FAILED;
}

int32_t RestoreNVRAMDefault(SDMDevice *device) {
  if (!device) return NVRAM_RESTORE_NO_DEVICE;
  const std::string model = nvrammsg::Model(device);
  // One change of the adapter from the read of its ids to the commit.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    PADMLogMessage(CORE_MSG_DEBUG, "RestoreNVRAMDefault: %s", hbacore::AdapterChangeLock::RefusalText());
    return NVRAM_RESTORE_FAILED;
  }
  const int32_t type = CoreGetVCXType(device);
  std::vector<uint8_t> area;
  uint32_t imageSize = SD_NVRAM_SIZE;
  // Adapters older than 4 Gb take a path of their own: the preference must be on, the option ROM
  // is read whole without a layout lookup, and the image is 256 bytes, not 512.
  if (!CoreFamilyHas(type, kTrait4GbOrNewer)) {
    if (!RestoreEnabled()) return NVRAM_RESTORE_NOT_SUPPORTED;
    if (!Allocate(area, kWholeOptionRom)) return NVRAM_RESTORE_NO_MEMORY;
    if (SDGetOptionRomEx(device->DeviceHandle, 0, area.data(), kWholeOptionRom, 0xFF) != 0)
      return NVRAM_RESTORE_NO_OPTION_ROM;
    imageSize = 256;
  } else {
    if (isLumenflyAdapter(device) && !RestoreEnabled()) return NVRAM_RESTORE_NOT_SUPPORTED;
    // The flash path returns before any BIOS region is read. The lock taken above stays held until
    // it has finished.
    if (CoreFamilyHas(type, kTraitNvramDefaultsInFlash)) return RestoreNVRAMDefaultFromFlash(device);
    // The region code starts at 0x07 and changes to 0xA2 only for families that are 8 Gb or newer
    // and also have converged boot code.
    uint32_t bios = 0x07;
    if (CoreFamilyHas(type, kTrait8GbOrNewer)) {
      char driver[64] = {0};
      CleanStr(hbacore::DriverVersionOf(device), driver);
      // Checked before the first flash read, so an inbox driver ends the command with nothing read
      // or written.
      if (isVMwareSpecificInboxDriver(driver)) return NVRAM_RESTORE_INBOX_DRIVER;
      if (CoreFamilyHas(type, kTraitConvergedBootCode)) bios = 0xA2;
    }
    uint32_t size = 0;
    int32_t st = BiosReadSize(device, bios, size);
    if (st != 0) return st;
    if (!Allocate(area, size)) return NVRAM_RESTORE_NO_MEMORY;
    if (SDGetOptionRomEx(device->DeviceHandle, 0, area.data(), size, bios) != 0) return NVRAM_RESTORE_NO_OPTION_ROM;
  }
  // The ids the default image must carry are the adapter's as it holds
  // them now (never those of an image that was not read).
  if (!hbacore::ReadNvramForChange(device, false)) return NVRAM_RESTORE_READ_FAILED;
  const uint32_t vendor = nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemVendorId);
  const uint32_t subsystem = nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemDeviceId);
  std::vector<uint8_t> image;
  if (!Allocate(image, imageSize)) return NVRAM_RESTORE_NO_MEMORY;
  // A missing marker has no status of its own here: the image is then zero-filled and goes on to
  // the id comparison like one that was found.
  hbacore::FindNvramDefaultImage(area.data(), area.size(), image.data(), imageSize);
  // The default image's ids are read as the image's own variables, so a
  // 256-byte image is never read past its end.
  if (nvramvar::Get(device, image.data(), NVRAMVarSubsystemVendorId) != vendor ||
      nvramvar::Get(device, image.data(), NVRAMVarSubsystemDeviceId) != subsystem) {
    PADMLogMessage(CORE_MSG_DEBUG, "RestoreNVRAMDefault: subsystem device/vendor id mismatched!");
    return NVRAM_RESTORE_ID_MISMATCH;
  }
  nvrammsg::Line(FormatText("Restoring default nvram settings of HBA %u - %s. Please wait...", device->Instance,
                            model.c_str()));
  // The update's status goes back unchanged; ResultText later reduces those it does not list to
  // NVRAM_RESTORE_FAILED.
  return updateNVRam(device, image.data(), imageSize, 1, 1);
}

// Each way out reports exactly one result before it returns, so a caller must not report again.
// The virtual port and maintenance checks come before the lock, so a refused port is never locked.
int32_t RestoreDefaultNVRAM(SDMDevice *device) {
  if (!device) {
    nvrammsg::Result(NVRAM_RESTORE_NO_DEVICE, "");
    return NVRAM_RESTORE_NO_DEVICE;
  }
  if (isVirtualPortHBA(device)) {
    nvrammsg::Result(NVRAM_RESTORE_VIRTUAL_PORT,
                     "Option not supported with NPIV port (WWPN " + nvrammsg::Wwpn(device) + ")!");
    return NVRAM_RESTORE_VIRTUAL_PORT;
  }
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    nvrammsg::Result(NVRAM_RESTORE_MAINTENANCE,
                     FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                                static_cast<int>(device->Instance), nvrammsg::Model(device).c_str()));
    return NVRAM_RESTORE_MAINTENANCE;
  }
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    nvrammsg::Result(NVRAM_RESTORE_FAILED, hbacore::AdapterChangeLock::RefusalText());
    if (bXmlOutPut) SetNoRebootRequired(0);
    return NVRAM_RESTORE_FAILED;
  }
  const int32_t st = RestoreNVRAMDefault(device);
  std::string text;
  const int32_t result = ResultText(device, st, false, text);
  nvrammsg::Result(result, text);
  // Cleared only after ResultText has read the flag; an earlier reset would change the message. In
  // text mode the flag is left as the restore set it.
  if (bXmlOutPut) SetNoRebootRequired(0);
  return result;
}

int32_t RestoreNVRAMDefaultAllHBAs(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    nvrammsg::Result(NVRAM_RESTORE_NO_DEVICE, "No compatible HBA(s) found in current system !");
    return NVRAM_RESTORE_NO_DEVICE;
  }
  if (bXmlOutPut) XML_EmitMainHeader();
  // Stays at this value when every port is skipped, so a list of only virtual or maintenance ports
  // returns 8.
  int32_t last = NVRAM_RESTORE_NO_DEVICE;
  bool failed = false;
  for (SDMDevice *d = list->head; d; d = d->next) {
    // Reset for each port, so a restore that took effect at once on one port does not drop the
    // reboot sentence from the next port's message.
    SetNoRebootRequired(0);
    if (CoreIsAdapterPortInMaintenanceMode(d)) continue;
    if (isVirtualPortHBA(d)) {
      nvrammsg::Line("Ignored virtual HBA (" + nvrammsg::Wwpn(d) + ")!");
      continue;
    }
    // Lives for one pass of the loop, so each adapter is released before the next one is locked.
    hbacore::AdapterChangeLock lock(d);
    const int32_t st = lock.held() ? RestoreNVRAMDefault(d) : NVRAM_RESTORE_FAILED;
    std::string text;
    // A restore written for the next reboot is done as well.
    const int32_t result = IsRestoreSuccess(st) ? 0 : ResultText(d, st, true, text);
    // Replaces the general failure text that ResultText gave for the 63 set above with the reason
    // the lock was refused.
    if (!lock.held()) text = hbacore::AdapterChangeLock::RefusalText();
    // Success is worded from status 0 even when the restore returned 201. On the flash path the
    // flag is then cleared, so the text still says that a reboot is required.
    if (result == 0) ResultText(d, 0, true, text);
    if (bXmlOutPut) {
      XML_EmitHBAHeaderFooter(d, 1, 0);
      // The text goes out only with a failure; a success is shown by the status values alone.
      XML_EmitStatusMessage(result ? 1 : 0, result ? text.c_str() : nullptr, result ? 0 : 1, 0, 0);
      XML_EmitHBAHeaderFooter(nullptr, 0, 1);
    } else {
      nvrammsg::Line(text);
    }
    if (result != 0) failed = true;
    last = result;
  }
  if (bXmlOutPut) XML_EmitMainFooter();
  // One failure decides the result even if later ports succeed: port results 0, 81, 0 give 63.
  return failed ? NVRAM_RESTORE_FAILED : last;
}

}  // extern "C"
