// NVRAM update from a data file, the global NVRAM region and the OEM
// templates.
#include "nvram/NvramFileUpdate.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "flash/FlashRegion.h"
#include "nvram/HbaParams.h"
#include "nvram/NvramDataFile.h"
#include "nvram/NvramVarAccess.h"
#include "nvram/RawNvramTemplate.h"
#include "nvram/RebootFlag.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;

void Say(const std::string &text) {
  if (!bXmlOutPut) pafxPrint((text + "\n").c_str());
}

void Report(int32_t status, const std::string &text) {
  if (bXmlOutPut) XML_EmitStatusMessage(status ? 1 : 0, status ? text.c_str() : nullptr, 0, 1, 1);
  else pafxPrint((text + "\n").c_str());
}

const char kNoHba[] = "No compatible HBA(s) found in current system !";
const char kOemPreference[] = "node.config.oem69.template.enable";

std::string WwpnText(const SDMDevice *d) {
  const uint8_t *p = sdm::Wwpn(d);
  return FormatText("%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

// A port in maintenance mode, or one whose mode cannot be read on a driver
// that has the mode, takes no NVRAM change: true with the message.
bool InMaintenance(SDMDevice *d) {
  uint32_t inMode = 0;
  return CoreCheckAdapterPortMaintenanceModeForWrite(d, &inMode) != 0 || inMode != 0;
}

bool MaintenanceRefusal(SDMDevice *d) {
  if (!InMaintenance(d)) return false;
  Report(NVRAM_UPDATE_MAINTENANCE_MODE,
         FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                    static_cast<int>(d->Instance), hbacore::DisplayModel(d).c_str()));
  return true;
}

// The refusals of the file updates, made before any file is read: 8, 286,
// 66 or 7 with their messages; 0 to go on. *force is the compile's force
// flag.
int32_t FileUpdateRefusal(SDMDevice *d, int32_t *force) {
  if (!d) {
    Report(NVRAM_UPDATE_NO_DEVICE, "Adapter not found!");
    return NVRAM_UPDATE_NO_DEVICE;
  }
  if (isVirtualPortHBA(d)) {
    Report(NVRAM_UPDATE_VIRTUAL_PORT,
           "Option not supported with NPIV port (WWPN " + WwpnText(d) + ")!");
    return NVRAM_UPDATE_VIRTUAL_PORT;
  }
  if (MaintenanceRefusal(d)) return NVRAM_UPDATE_MAINTENANCE_MODE;
  char serial[32] = {0};
  GetAdapterSerialNoFromAPIs(d, serial);
  *force = bLoadHBANVRAMForce ? 1 : 0;
  if (!*force && !isAdapterSupported(d, nullptr)) {
    Report(NVRAM_UPDATE_NOT_SUPPORTED,
           FormatText("HBA Parameters update is not supported with selected HBA %u!", d->Instance));
    return NVRAM_UPDATE_NOT_SUPPORTED;
  }
  return 0;
}

std::string CompileFailureText(const SDMDevice *d, int32_t st, const char *path, bool global) {
  switch (st) {
    case NVRAM_FILE_OPEN_FAILED: return FormatText("Unable to open NVRAM file (%s)!", path);
    case NVRAM_FILE_READ_ERROR: return FormatText("Unable to read file %s (Read error) !", path);
    case NVRAM_FILE_WRONG_ADAPTER:
      return FormatText("Update aborted (Invalid file). Please select a different file for this HBA %u (%s)!",
                        d->Instance, hbacore::DisplayModel(d).c_str());
    case NVRAM_FILE_TOO_SHORT:
      return global ? "Global NVRAM file must be 512 bytes!" : "NVRAM file must be 256 or 512 bytes!";
    case NVRAM_FILE_SIZE_MISMATCH: return FormatText("Selected file (%s) appears to be corrupted!", path);
    default: return FormatText("Selected file (%s) appears to have invalid data!", path);
  }
}

std::string CompleteText(const SDMDevice *d) {
  return IsNoRebootRequired()
             ? FormatText("HBA Parameters update complete. Changes have been saved to HBA %u.", d->Instance)
             : FormatText("HBA Parameters update complete. Changes have been saved to HBA %u and a reboot is required.",
                          d->Instance);
}

// The template words of an OEM code: the ".dat" word and the ".DAT" word.
struct OemWords {
  const char *first;
  const char *second;
};
OemWords OemWordsOf(uint32_t code) {
  static const char *const kWords[] = {"EMC", "VJ", "HRN", "ZDGC", "SUN", "VJQ"};
  if (code < 6) return {kWords[code], kWords[code]};
  if (code == 6) return {"NETAPPS", "ZDGC"};
  return {"ZDGC", "ZDGC"};
}

bool BuildTemplatePath(const SDMDevice *d, char *path, uint32_t pathSize, const char *word, const char *ext) {
  const unsigned id = sdm::DeviceId(d);
  const char *dir = PADMGetInstallationDir();
  char name[96];
  snprintf(name, sizeof name, "%s%x/%s%x.%s", "VCX", id, word, id, ext);
  const int n = snprintf(path, pathSize, "%s/%s/%s_%s", dir ? dir : "", "data", "templates", name);
  return n > 0 && static_cast<uint32_t>(n) < pathSize;
}

// The template's size: 0, 1 when it cannot be opened, 13 when it cannot
// be measured.
int32_t TemplateFileSize(const char *path, uint32_t *size) {
  FILE *f = CoreOpenRegularStream(path, "rb", 0);
  if (!f) return 1;
  long end = -1;
  if (fseek(f, 0, SEEK_END) == 0) end = ftell(f);
  fclose(f);
  if (end < 0) return 13;
  *size = static_cast<uint32_t>(end);
  return 0;
}

bool Opens(const char *path) {
  FILE *f = CoreOpenRegularStream(path, "r", 0);
  if (!f) return false;
  fclose(f);
  return true;
}

std::string TemplateLoadText(const SDMDevice *d, int32_t st, const char *path) {
  const uint32_t n = d->Instance;
  const std::string model = hbacore::DisplayModel(d);
  switch (st) {
    case 0: return CompleteText(d);
    case 1: return FormatText("Unable to open NVRAM file (%s)!", path);
    case 2: return FormatText("Unable to open file '%s' for reading!", path);
    case 5:
      return FormatText("Update aborted (Invalid file). Please select a different file for this HBA %u (%s)!", n,
                        model.c_str());
    case 7: return FormatText("Unsupported HBA %u (%s)!", n, model.c_str());
    case 8: return kNoHba;
    case 9: {
      const uint8_t *img = d->DeviceCurrentNVRAM;
      const unsigned ssvid = nvramvar::Get(d, img, NVRAMVarSubsystemVendorId);
      const unsigned ssdid = nvramvar::Get(d, img, NVRAMVarSubsystemDeviceId);
      return FormatText("Unknown adapter type (HBA %u SSVID=0x%04x SSDID=0x%04x)!", n, ssvid, ssdid);
    }
    case 13: return FormatText("Selected file (%s) appears to be corrupted!", path);
    case 61: return FormatText("Operation is not supported with current HBA %u (%s)!", n, model.c_str());
    case 81: return FormatText("Unable to retrieve HBA parameters of HBA %u (%s)!", n, model.c_str());
    case 82: case 83: return FormatText("Failed to update HBA parameters of selected HBA %u!", n);
    case 84: return FormatText("Unable to open NVRAM template file (%s)!", path);
    case 86: return FormatText("Incorrect OEM type. Option is unsupported with HBA %u (%s)!", n, model.c_str());
    case 115: return "Unable to allocate memory!";
    default: return FormatText("Failed to program HBA parameters (HBA %u)!", n);
  }
}

}  // namespace

namespace hbacore {

int OemTypeAllowed(int32_t vcx, uint32_t code, bool enableZero, bool allPorts) {
  const AdapterFamilyTraits *family = CoreFamilyTraits(vcx);
  if (!family->oemTypeHigh) return -1;
  if (allPorts && CoreFamilyHas(vcx, kTraitOemType6AllPorts) && code == 6) return 1;
  if (allPorts && CoreFamilyHas(vcx, kTraitOemTypesOnePort)) return -1;
  const uint32_t low = family->oemTypeLow, high = family->oemTypeHigh;
  if (code == 0) return enableZero ? 1 : 0;
  return code >= low && code <= high ? 1 : 0;
}

}  // namespace hbacore

extern "C" {

int32_t UpdateAdapterNVRAMFromFile(SDMDevice *device, const char *path, void *) {
  int32_t force = 0;
  if (int32_t refused = FileUpdateRefusal(device, &force)) return refused;
  const char *file = path ? path : "";
  const uint32_t size = HbaNvramSize(device);
  // The file is checked against the ids the adapter holds, never against an
  // image that was not read (the commit reads it again under the lock).
  if (!hbacore::ReadNvramForChange(device, false)) {
    Report(HBA_PARAM_READBACK_FAILED, FormatText("Unable to retrieve HBA parameters of HBA %u (%s)!", device->Instance,
                                                 hbacore::DisplayModel(device).c_str()));
    return HBA_PARAM_READBACK_FAILED;
  }
  std::vector<uint8_t> image(size, 0);
  int32_t st = updateNvramBuffer(device, file, "", image.data(), size, 0, force);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterNVRAMFromFile: %s refused (%d)", file, static_cast<int>(st));
    Report(st, CompileFailureText(device, st, file, false));
    return st;
  }
  Say(FormatText("Updating HBA Parameters on HBA %u - %8s. Please wait...", device->Instance,
                 hbacore::DisplayModel(device).c_str()));
  // The commit keeps the port's names and boot settings as the adapter
  // holds them under the lock, read again there.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    Report(NVRAM_UPDATE_WRITE_FAILED, hbacore::AdapterChangeLock::RefusalText());
    return NVRAM_UPDATE_WRITE_FAILED;
  }
  st = updateNVRam(device, image.data(), size, 0, 1);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterNVRAMFromFile: updateNVRam returned %d", static_cast<int>(st));
    Report(NVRAM_UPDATE_WRITE_FAILED,
           FormatText("Failed to update HBA parameters of selected HBA %u!", device->Instance));
    return NVRAM_UPDATE_WRITE_FAILED;
  }
  Report(0, CompleteText(device));
  return 0;
}

int32_t UpdateAdapterGlobalNVRAMFromFile(SDMDevice *device, const char *path, void *) {
  int32_t force = 0;
  if (int32_t refused = FileUpdateRefusal(device, &force)) return refused;
  const uint32_t n = device->Instance;
  if (!CoreDeviceFamilyHas(device, kTraitGlobalNvram)) {
    Report(NVRAM_FILE_WRONG_ADAPTER, CompileFailureText(device, NVRAM_FILE_WRONG_ADAPTER, "", true));
    return NVRAM_FILE_WRONG_ADAPTER;
  }
  const char *file = path ? path : "";
  uint8_t image[GLOBAL_NVRAM_IMAGE_SIZE] = {0};
  int32_t st = updateGlobalNvramBuffer(device, file, "", image, sizeof image, 0, force);
  if (st != 0) {
    Report(st, CompileFailureText(device, st, file, true));
    return st;
  }
  Say(FormatText("Updating Global Nvram on HBA %u - %8s. Please wait...", n, hbacore::DisplayModel(device).c_str()));
  const std::string failed = FormatText("Failed to update Global Nvram of selected HBA %u!", n);
  std::vector<hbacore::RegionEntry> layout;
  uint32_t regionSize = 0;
  if (hbacore::ReadRegionLayout(device, layout) == hbacore::LayoutRead::kOk)
    for (const hbacore::RegionEntry &e : layout)
      if (e.code == GLOBAL_NVRAM_REGION) {
        regionSize = e.size;
        break;
      }
  // The compiled image overlays the region's first 512 bytes: a shorter
  // region cannot hold it and is left as it is.
  if (regionSize < GLOBAL_NVRAM_IMAGE_SIZE) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterGlobalNVRAMFromFile: region 0x18 missing or %u bytes", regionSize);
    Report(NVRAM_UPDATE_REGION_MISSING, failed);
    return NVRAM_UPDATE_REGION_MISSING;
  }
  std::vector<uint8_t> region;
  try {
    region.assign(regionSize, 0);
  } catch (const std::bad_alloc &) {
    Report(NVRAM_FILE_NO_MEMORY, "Unable to allocate memory!");
    return NVRAM_FILE_NO_MEMORY;
  }
  // The region's rest is kept as the adapter holds it under the lock.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    Report(NVRAM_UPDATE_WRITE_FAILED, hbacore::AdapterChangeLock::RefusalText());
    return NVRAM_UPDATE_WRITE_FAILED;
  }
  uint32_t lib = SDGetOptionRomEx(device->DeviceHandle, 0, region.data(), regionSize, GLOBAL_NVRAM_REGION);
  if (lib != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterGlobalNVRAMFromFile: region read failed (0x%x)", lib);
    Report(static_cast<int32_t>(lib), failed);
    return static_cast<int32_t>(lib);
  }
  memcpy(region.data(), image, sizeof image);
  lib = SDUpdateOptionRomEx2(device->DeviceHandle, 0, region.data(), regionSize, GLOBAL_NVRAM_REGION);
  // A write that does not read back as written is a failed one (one
  // answered with the reset disabled may show only after the reset).
  if (lib == 0 && CoreCheckOptionRomData(device, GLOBAL_NVRAM_REGION, regionSize, region.data(), regionSize) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterGlobalNVRAMFromFile: region 0x18 not read back as written");
    lib = SD_STATUS_GENERAL_FAILURE;
  }
  std::string text;
  if (lib == 0 || lib == SD_STATUS_RESET_DISABLED) {
    SetNoRebootRequired(0);
    text = FormatText("Global NVRAM update complete. Changes have been saved to HBA %u and a reboot is required.", n);
  } else {
    if (lib == SD_STATUS_INVALID_REQUEST)
      PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterGlobalNVRAMFromFile: invalid request (0x%x)", lib);
    text = failed;
  }
  if (bXmlOutPut) {
    XML_EmitHBAHeaderFooter(device, 1, 0);
    XML_EmitStatusMessage(lib == 0 || lib == SD_STATUS_RESET_DISABLED ? 0 : 1, text.c_str(), 0, 0, 0);
    XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  } else {
    pafxPrint((text + "\n").c_str());
  }
  return static_cast<int32_t>(lib);
}

uint32_t FindOEMType(const char *word) {
  static const char *const kWords[] = {"EMC", "VJ", "HRN", "ZDGC", "SUN", "VJQ"};
  for (uint32_t i = 0; word && i < 6; ++i)
    if (strcasecmp(word, kWords[i]) == 0) return i;
  return 6;
}

int32_t GetNVRamTemplatesDir(SDMDevice *device, char *path, uint32_t pathSize, uint32_t oemType) {
  if (!device) return 0;
  if (!path || pathSize == 0) return 1;
  const OemWords w = OemWordsOf(oemType);
  if (BuildTemplatePath(device, path, pathSize, w.first, "dat") && Opens(path)) return 0;
  if (BuildTemplatePath(device, path, pathSize, w.second, "DAT") && Opens(path)) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "GetNVRamTemplatesDir: no template %s", path);
  return 1;
}

int32_t UpdateHBAParametersFromTemplateFile(SDMDevice *device, char *path, uint32_t pathSize, uint32_t oemType) {
  if (!device) return NVRAM_UPDATE_NO_DEVICE;
  char serial[32] = {0};
  GetAdapterSerialNoFromAPIs(device, serial);
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateHBAParametersFromTemplateFile: SSVID=0x%04x SSDID=0x%04x",
                 static_cast<unsigned>(nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemVendorId)),
                 static_cast<unsigned>(nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemDeviceId)));
  if (!isAdapterSupported(device, nullptr)) return NVRAM_UPDATE_NOT_SUPPORTED;
  const uint32_t size = CoreDeviceFamilyHas(device, kTraitNvramTemplate256) ? 256 : 512;
  if (GetNVRamTemplatesDir(device, path, pathSize, oemType) != 0) return NVRAM_UPDATE_TEMPLATE_MISSING;
  uint32_t fileSize = 0;
  const int32_t sized = TemplateFileSize(path, &fileSize);
  if (sized == 1 || sized == 13) return sized;
  if (GetNVRamTemplatesDir(device, path, pathSize, oemType) != 0) return NVRAM_UPDATE_TEMPLATE_MISSING;
  Say(FormatText("Updating HBA Parameters on HBA %u - %8s. Please wait...", device->Instance,
                 hbacore::DisplayModel(device).c_str()));
  // The template changes the adapter's image as it is under the lock, and
  // is applied to a copy, so a failed compile leaves the record's current
  // image as it was.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) return HBA_PARAM_WRITE_FAILED;
  if (!hbacore::ReadNvramForChange(device, true)) return HBA_PARAM_READBACK_FAILED;
  std::vector<uint8_t> image(device->DeviceCurrentNVRAM, device->DeviceCurrentNVRAM + size);
  const int32_t st = size == 256
                         ? updateRawNvramTemplateBufferFor2GbHBA(device, path, serial, image.data(), 256, 0, 1)
                         : updateRawNvramTemplateBufferFor4GbHBA(device, path, serial, image.data(), 512, 0, 1);
  if (st != 0) return st;
  return updateNVRam(device, image.data(), size, 1, 1);
}

int32_t LoadHBAParametersFromTemplateFile(SDMDevice *device, uint32_t oemType, void *) {
  if (!device) {
    Report(NVRAM_UPDATE_NO_DEVICE, kNoHba);
    return NVRAM_UPDATE_NO_DEVICE;
  }
  if (MaintenanceRefusal(device)) return NVRAM_UPDATE_MAINTENANCE_MODE;
  if (isVirtualPortHBA(device)) {
    Report(NVRAM_UPDATE_VIRTUAL_PORT, "Ignored virtual HBA (" + WwpnText(device) + ")!");
    return NVRAM_UPDATE_VIRTUAL_PORT;
  }
  const bool enableZero = PADMPreferenceGetKeyValue(kOemPreference, 0) != 0;
  const int allowed = hbacore::OemTypeAllowed(CoreGetVCXType(device), oemType, enableZero, false);
  if (allowed <= 0) {
    const int32_t st = allowed < 0 ? NVRAM_UPDATE_ADAPTER_UNSUPPORTED : NVRAM_UPDATE_WRONG_OEM_TYPE;
    Report(st, TemplateLoadText(device, st, ""));
    return st;
  }
  char path[512] = {0};
  const int32_t st = UpdateHBAParametersFromTemplateFile(device, path, sizeof path, oemType);
  Report(st, TemplateLoadText(device, st, path));
  return st;
}

int32_t LoadHBAParametersFromTemplateFileAllHBAs(uint32_t oemType, void *) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    Report(NVRAM_UPDATE_NO_DEVICE, kNoHba);
    return NVRAM_UPDATE_NO_DEVICE;
  }
  if (bXmlOutPut) XML_EmitMainHeader();
  const bool enableZero = PADMPreferenceGetKeyValue(kOemPreference, 0) != 0;
  int32_t st = 0;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (InMaintenance(d) || isVirtualPortHBA(d)) {
      st = 0;
      continue;
    }
    if (bXmlOutPut) XML_EmitHBAHeaderFooter(d, 1, 0);
    const int allowed = hbacore::OemTypeAllowed(CoreGetVCXType(d), oemType, enableZero, true);
    char path[512] = {0};
    if (allowed < 0) st = NVRAM_UPDATE_ADAPTER_UNSUPPORTED;
    else if (allowed == 0) st = NVRAM_UPDATE_WRONG_OEM_TYPE;
    else st = UpdateHBAParametersFromTemplateFile(d, path, sizeof path, oemType);
    std::string text;
    if (st == 0)
      text = FormatText("HBA Parameters update complete. Changes have been saved to HBA %u.", d->Instance);
    else if (st == 5)
      text = FormatText("Skipping HBA Parameters Update on HBA %u - %s.\nIncorrect NVRAM file for this HBA (WWPN %s)!",
                        d->Instance, hbacore::DisplayModel(d).c_str(), WwpnText(d).c_str());
    else if (st == 7)
      text = FormatText("Operation is not supported with current HBA %u (%s)!", d->Instance,
                        hbacore::DisplayModel(d).c_str());
    else
      text = TemplateLoadText(d, st, path);
    if (bXmlOutPut) {
      XML_EmitStatusMessage(st ? 1 : 0, st ? text.c_str() : nullptr, 0, 0, 0);
      XML_EmitHBAHeaderFooter(nullptr, 0, 1);
    } else {
      pafxPrint((text + "\n").c_str());
    }
  }
  if (bXmlOutPut) XML_EmitStatusMessage(st ? 1 : 0, st ? "Error" : nullptr, 0, 0, 1);
  return st;
}

}  // extern "C"
