// One configuration region compiled from a data file and written back.
#include "flashcfg/TableReport.h"
#include "flashcfg/RegionFileUpdate.h"
#include "flashcfg/RegionFileUpdateRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/SupportedAdapters.h"
#include "flash/FlashRegion.h"
#include "flash/FwPreloadVersion.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/FwPreloadTable.h"
#include "flashcfg/RegionCopy.h"
#include "flashcfg/RegionSignature.h"
#include "flashcfg/SerdesTable.h"
#include "flashcfg/TemplateDataFile.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

const uint32_t kRegionPreload = 0x13;
const uint32_t kRegionSerdes = 0x2B;
const uint32_t kRegion41 = 0x41;
const uint32_t kRegionBoardConfig = 0xBA;
const uint32_t kWrittenResetDisabled = 0x20000100u;
const char kRebootText[] = "Successful, please reboot for the change to take effect.";

// framed: the status element is a document of its own; the all-port form
// writes one document and an HBA element per port around its elements.
void Failure(const std::string &text, bool framed) {
  if (bXmlOutPut) XML_EmitStatusMessage(1, text.c_str(), 0, framed, framed);
  else pafxPrint((text + "\n").c_str());
}

// Written, reboot needed (also for the answer with the reset disabled).
void Written(bool framed) {
  if (bXmlOutPut) XML_EmitStatusMessage(0, nullptr, 1, framed, framed);
  else pafxPrint((std::string(kRebootText) + "\n").c_str());
}

void Progress(const std::string &text) {
  if (!bXmlOutPut) pafxPrint((text + "\n").c_str());
}

std::string Model(const SDMDevice *d) { return hbacore::DisplayModel(d); }

std::string NpivText(const SDMDevice *d) {
  const uint8_t *w = sdm::Wwpn(d);
  return hbacore::FormatText("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1],
                w[2], w[3], w[4], w[5], w[6], w[7]);
}

std::string UnsupportedTypeText(const SDMDevice *d) {
  return hbacore::FormatText("Option is not supported with current HBA %u (%s)!", d->Instance, Model(d).c_str());
}

std::string NotEnabledText(const SDMDevice *d) {
  return hbacore::FormatText("Operation is not supported with current HBA %u (%s)!", d->Instance,
                hbacore::StoredModel(d).c_str());
}

std::string RetrieveText(const SDMDevice *d) {
  return hbacore::FormatText("Unable to retrieve firmware area data of this HBA %u (%s)!", d->Instance, Model(d).c_str());
}

// The file test of the single-port table: 1 and 13 with their texts.
bool FileRefused(const char *path, uint32_t status, bool framed) {
  if (status == 1) Failure(hbacore::FormatText("Unable to open file '%s' for reading!", path), framed);
  else if (status == 13) Failure(hbacore::FormatText("Selected file (%s) appears to be corrupted!", path), framed);
  else return false;
  return true;
}

// The report of a compile or version status.
void ReportCompile(const SDMDevice *d, uint32_t region, const char *path, uint32_t status, bool framed) {
  switch (status) {
    case 1: Failure("Cannot open default/template file!", framed); break;
    case 11:
      Failure(hbacore::FormatText("Incorrect file for HBA %u (%s) (ssvid or ssvid)!", d->Instance, Model(d).c_str()), framed);
      break;
    case 13: Failure(hbacore::FormatText("Selected file (%s) appears to be corrupted!", path), framed); break;
    case 15: Failure(hbacore::FormatText("Selected file has invalid data (%s)!", path), framed); break;
    case 35:
      Failure(hbacore::FormatText(region == kRegionPreload ? "Incorrect input data file for HBA %u (%s)!"
                                              : "Incorrect FC board config file for HBA %u (%s)!",
                     d->Instance, Model(d).c_str()),
              framed);
      break;
    case 115: Failure("Unable to allocate memory!", framed); break;
    default: Failure(hbacore::FormatText("Unable to read file %s (Read error) !", path), framed); break;
  }
}

// The report of the file's preload version status in the all-port form.
void ReportPreloadFileVersion(const SDMDevice *d, const char *path, uint32_t status) {
  switch (status) {
    case 1: Failure(hbacore::FormatText("Unable to open file '%s' for reading!", path), false); break;
    case 11:
      Failure(hbacore::FormatText("Incorrect file for HBA %u (%s) (ssvid or ssvid)!", d->Instance, Model(d).c_str()), false);
      break;
    case 12:
    case 15: Failure(hbacore::FormatText("Selected file has invalid data (%s)!", path), false); break;
    case 13: Failure(hbacore::FormatText("Selected file (%s) appears to be corrupted!", path), false); break;
    case 14: Failure(hbacore::FormatText("Selected file has incorrect checksum (%s)!", path), false); break;
    case 35:
    case 354: Failure(hbacore::FormatText("Incorrect input data file for HBA %u (%s)!", d->Instance, Model(d).c_str()), false); break;
    case 353: Failure("Unable to read version from file!", false); break;
    default: Failure(hbacore::FormatText("File validation return with error %d!", static_cast<int>(status)), false); break;
  }
}

const char *TableName(uint32_t kind) { return kind > 2 ? "Serdes Table" : "Firmware Preload Table"; }

// Template kind of the single-port form (the expected size is only logged).
uint32_t SinglePortKind(uint32_t region, int32_t vcx, int32_t chipRevision, uint32_t *expected) {
  *expected = 0x10000;
  const uint8_t tables = CoreFamilyTraits(vcx)->tables;
  if (region == kRegionPreload && tables == kTablesBrenlow) {
    *expected = 0x40000;
    return chipRevision == 1 ? 1 : 2;
  }
  if (region == kRegionSerdes && tables == kTablesFc) {
    *expected = 0x8000;
    return 3;
  }
  if (region == kRegionBoardConfig) {
    if (tables == kTablesOrvia) {
      *expected = 0x3000;
      return 7;
    }
    if (tables == kTablesVarek || tables == kTablesDovo) {
      *expected = 0x20000;
      return tables == kTablesVarek ? 9 : 11;
    }
  }
  return 0;
}

bool HasPreloadCompiler(int32_t vcx) {
  const uint8_t tables = CoreFamilyTraits(vcx)->tables;
  return tables == kTablesFc || tables == kTablesBrenlow;
}
bool HasBoardConfigCompiler(int32_t vcx) { return CoreFamilyHas(vcx, kTraitBoardConfig) != 0; }

// The preload family test of the all-port form: expected size and kind.
bool AllPortPreload(int32_t vcx, int32_t chipRevision, uint32_t *expected, uint32_t *kind) {
  switch (CoreFamilyTraits(vcx)->tables) {
    case kTablesFc: *expected = 0x10000; *kind = 0; return true;
    case kTablesBrenlow: *expected = 0x40000; *kind = chipRevision == 1 ? 1 : 2; return true;
    case kTablesOrvia: *expected = 0x30000; *kind = 6; return true;
    case kTablesVarek: *expected = 0x20000; *kind = 8; return true;
    case kTablesDovo: *expected = 0x20000; *kind = 10; return true;
    default: return false;
  }
}

// The compiled buffer keeps the adapter's bytes 148-163 where the family
// keeps them.
void RestorePreserved(int32_t vcx, uint32_t region, std::vector<uint8_t> &work, const fwarea::RegionCopy &copy) {
  if (region == kRegionPreload && CoreFamilyHas(vcx, kTraitPreloadKeptBytes) && copy.size >= 0xA4)
    PreserveFirmwarePreloadData(work.data(), copy.data);
}

// The XML HBA element of one port in the all-port form: opened before the
// port's first element, closed when the port is done.
struct HbaElement {
  SDMDevice *port;
  bool wanted;
  bool open = false;
  HbaElement(SDMDevice *p, bool w) : port(p), wanted(w) {}
  HbaElement(const HbaElement &) = delete;
  HbaElement &operator=(const HbaElement &) = delete;
  void Open() {
    if (!bXmlOutPut || !wanted || open) return;
    XML_EmitHBAHeaderFooter(port, 1, 0);
    open = true;
  }
  ~HbaElement() {
    if (open) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  }
};

}  // namespace

extern "C" {

uint32_t UpdateSpecificFlashRegionFromFile(SDMDevice *device, uint32_t region, const char *path) {
  if (!device) {
    Failure("Adapter not found!", true);
    return 8;
  }
  const int32_t vcx = CoreGetVCXType(device);
  uint32_t expected = 0;
  const uint32_t kind = SinglePortKind(region, vcx, GetAdapterChipRevision(device), &expected);
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateSpecificFlashRegionFromFile: region 0x%X, table 0x%X bytes, kind %u", region,
                 expected, kind);
  if (isVirtualPortHBA(device)) {
    Failure(NpivText(device), true);
    return 286;
  }
  // Only the chip families with a compiler for their regions are updated.
  if (!HasPreloadCompiler(vcx) && !HasBoardConfigCompiler(vcx)) {
    Failure(UnsupportedTypeText(device), true);
    return 121;
  }
  uint16_t chipRevision = 0;
  if (!isAdapterSupported(device, &chipRevision)) {
    Failure(NotEnabledText(device), true);
    return 7;
  }
  const uint32_t fileStatus = static_cast<uint32_t>(getFileSize(path, nullptr));
  if (FileRefused(path, fileStatus, true)) return fileStatus;

  // The file is laid on the region as it is now, and no other process
  // changes the adapter until it is written.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    Failure(hbacore::AdapterChangeLock::RefusalText(), true);
    return 34;
  }
  fwarea::RegionCopy copy;
  uint32_t status = copy.Read(device, region);
  if (status) {
    Failure(RetrieveText(device), true);
    return status;
  }
  std::vector<uint8_t> work(copy.data, copy.data + copy.size);
  const bool serdesVersion = region == kRegionSerdes || region == kRegionBoardConfig;
  if (region == kRegionSerdes) RetrieveSerdesVersion(device, work.data(), copy.size, 0);
  status = HasPreloadCompiler(vcx) ? updateFwAreaBuffer(device, path, work.data(), copy.size, region)
                                   : updateOrviaSerdesTableBuffer(device, path, work.data(), copy.size, region);
  if (status) {
    ReportCompile(device, region, path, status, true);
    FreeOptionRomRegionBuffer();
    return status;
  }
  RestorePreserved(vcx, region, work, copy);
  FreeOptionRomRegionBuffer();
  if (serdesVersion) {
    status = RetrieveSerdesVersion(device, work.data(), copy.size, 1);
    if (status) {
      ReportCompile(device, region, path, status, true);
      FreeSerdesVersion();
      return status;
    }
  }
  Progress(hbacore::FormatText("Updating selected flash sector of HBA %u - %s...", device->Instance, Model(device).c_str()));
  const uint32_t write = fwtable::WriteTableRegion(device, work.data(), region, copy.size, 0);
  if (write == 0 || write == kWrittenResetDisabled) {
    Written(true);
    status = write == 0 ? 0 : 201;
  } else {
    Failure(hbacore::FormatText("Unable to update %s of HBA %u. Error 0x%x (%s)!", TableName(kind), device->Instance, write,
                   fwtable::WriteErrorText(write)),
            true);
    status = 34;
  }
  if (serdesVersion) FreeSerdesVersion();
  return status;
}

uint32_t UpdateAllHBAsWithSpecificFlashRegionFromFile(uint32_t region, const char *path) {
  static const fwregion::AllPortRules rules{"UpdateAllHBAsWithSpecificFlashRegionFromFile", false, true, false, false};
  return fwregion::UpdateRegionOnAllPorts(region, path, rules);
}

}  // extern "C"

namespace fwregion {

uint32_t UpdateRegionOnAllPorts(uint32_t region, const char *path, const AllPortRules &rules) {
  SDMDeviceList *list = GetMyDeviceList();
  if (bXmlOutPut) XML_EmitMainHeader();
  if (!list || !list->head) {
    Failure("No compatible HBA(s) found in current system !", false);
    if (bXmlOutPut) XML_EmitMainFooter();
    return 8;
  }
  uint32_t result = static_cast<uint32_t>(getFileSize(path, nullptr));
  if (FileRefused(path, result, false)) {
    if (bXmlOutPut) XML_EmitMainFooter();
    return result;
  }
  result = 0;
  for (SDMDevice *port = list->head; port; port = port->next) {
    if (rules.skipMaintenance && CoreIsAdapterPortInMaintenanceMode(port)) continue;
    const int32_t vcx = CoreGetVCXType(port);
    const int32_t chipRevision = GetAdapterChipRevision(port);
    uint32_t expected = 0, kind = 0;
    const bool family = AllPortPreload(vcx, chipRevision, &expected, &kind);
    const bool virtualPort = isVirtualPortHBA(port) != 0;
    HbaElement element{port, rules.hbaElements};
    if (!family) {
      element.Open();
      Failure(UnsupportedTypeText(port), false);
      if (virtualPort) Failure(NpivText(port), false);
      continue;
    }
    if (virtualPort) {
      element.Open();
      Failure(NpivText(port), false);
      continue;
    }
    const int32_t flashStatus = CheckAdapterFlashUpdateStatus(port, 0);
    if (flashStatus != 1 && flashStatus != 3) continue;
    if (region == kRegionSerdes) {
      expected = 0x8000;
      kind = 3;
    } else if (region == kRegion41) {
      expected = 0x10000;
      kind = 4;
    } else if (region != kRegionPreload) {
      continue;
    }
    element.Open();
    if (region == kRegionPreload) {
      const uint32_t status = GetFwPreloadVersionFromFile(port, path);
      if (status) {
        ReportPreloadFileVersion(port, path, status);
        result = status;
        FreeFwPreloadVersion();
        continue;
      }
      const uint32_t signature = GetFwPreloadSignatureFromFile();
      FreeFwPreloadVersion();
      if (!isFirmwarePreloadImageOfFamily(static_cast<uint32_t>(vcx), signature)) {
        // A refused file is this port's failure, not a success.
        Failure(hbacore::FormatText("Incorrect input data file for HBA %u (%s)!", port->Instance, Model(port).c_str()), false);
        result = 35;
        continue;
      }
    }
    uint16_t revision = 0;
    if (!isAdapterSupported(port, &revision)) {
      Failure(NotEnabledText(port), false);
      result = 7;
      continue;
    }
    fwarea::RegionCopy copy;
    uint32_t status = copy.Read(port, region);
    // The whole table must fit the adapter's region: no byte past it is
    // copied or written.
    if (status == 0 && copy.size < expected) {
      PADMLogMessage(CORE_MSG_ERROR, "%s: HBA %u region 0x%X has 0x%X bytes, table 0x%X", rules.caller,
                     port->Instance, region, copy.size, expected);
      status = 36;
    }
    if (status) {
      Failure(RetrieveText(port), false);
      result = status;
      continue;
    }
    std::vector<uint8_t> work(copy.data, copy.data + copy.size);
    if (region == kRegionSerdes) RetrieveSerdesVersion(port, work.data(), copy.size, 0);
    status = updateFwAreaBuffer(port, path, work.data(), copy.size, region);
    if (status == 0 && region == kRegionSerdes) status = RetrieveSerdesVersion(port, work.data(), copy.size, 1);
    if (status) {
      if (rules.compileReadErrors && status != 1 && status != 11 && status != 13 && status != 35)
        Failure(hbacore::FormatText("Unable to read file %s (Read error) !", path), false);
      else
        ReportCompile(port, region, path, status, false);
      FreeOptionRomRegionBuffer();
      result = status;
      continue;
    }
    RestorePreserved(vcx, region, work, copy);
    FreeOptionRomRegionBuffer();
    const bool preloadTable = rules.namesByRegion ? region == kRegionPreload : kind <= 2 || kind == 6 || kind == 8;
    Progress(hbacore::FormatText(preloadTable ? "Updating FW preload of HBA %u - %s..." : "Updating FC board config of HBA %u - %s...",
                    port->Instance, Model(port).c_str()));
    const uint32_t write = fwtable::WriteTableRegion(port, work.data(), region, copy.size, 0);
    if (write == 0 || write == kWrittenResetDisabled) {
      Written(false);
      result = write == 0 ? 0 : 201;
    } else {
      const bool serdesName = rules.namesByRegion ? region != kRegionPreload : kind > 2;
      Failure(hbacore::FormatText("Unable to update %s of HBA %u. Error 0x%x (%s)!",
                     serdesName ? "Serdes Table" : "Firmware Preload Table", port->Instance, write,
                     fwtable::WriteErrorText(write)),
              false);
      result = serdesName ? 360 : 350;
    }
  }
  if (bXmlOutPut) XML_EmitMainFooter();
  if (region == kRegionSerdes || region == kRegionBoardConfig) FreeSerdesVersion();
  return result;
}

}  // namespace fwregion
