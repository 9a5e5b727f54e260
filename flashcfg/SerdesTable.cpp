// The SerDes table: version record, single-adapter update and save.
#include "core/CoreFile.h"
#include "flashcfg/TableReport.h"
#include "flashcfg/SerdesTable.h"

#include <cstdio>
#include <cstring>
#include <string>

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
#include "flash/ActiveRegions.h"
#include "flash/FlashRegion.h"
#include "flash/FwPreloadVersion.h"
#include "flash/ImageStatusFlip.h"
#include "flash/OptionRomRequest.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/DataFileValidation.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/FwPreloadTable.h"
#include "flashcfg/RegionCopy.h"
#include "flashcfg/TemplateDataFile.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

SerdesVersion *gSerdesVersion = nullptr;

const uint32_t kRegionSerdes = 0x2B;
const uint32_t kRegionBoardConfig = 0xBA;
const uint32_t kRegionBoardConfigAlt = 0x10B;
const uint32_t kWrittenResetDisabled = 0x20000100u;
const uint32_t kFlashUpdateFailed = 360;
const uint32_t kAllAdaptersFailed = 34;
const uint32_t kNoFileVersion = 362;
const uint32_t kNoAdapterVersion = 363;
const uint32_t kSerdesAreaKind = 3;

struct VersionPlace {
  uint32_t major, minor, subminor, count;
};

VersionPlace PlaceOf(uint32_t vcx) {
  switch (CoreFamilyTraits(static_cast<int32_t>(vcx))->tables) {
    case kTablesFc:
    case kTablesBrenlow: return {5, 4, 4, 8};
    case kTablesOrvia: return {7, 6, 5, 0x80A};
    default: return {7, 6, 5, 0x1216};
  }
}

// The families whose SerDes table lies in their board configuration.
bool HasBoardConfig(uint32_t vcx) { return CoreFamilyHas(static_cast<int32_t>(vcx), kTraitBoardConfig) != 0; }

// The families with a SerDes region of their own.
bool HasSerdesRegion(int32_t vcx) {
  const uint8_t tables = CoreFamilyTraits(vcx)->tables;
  return tables == kTablesFc || tables == kTablesBrenlow;
}

using fwarea::RegionCopy;

// The SerDes region of the chips without a board configuration: the file is
// checked against the adapter first (ids, signature), then laid on the copy.
uint32_t CompileSerdesRegion(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size) {
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(device, &info);
  uint8_t *scratch = static_cast<uint8_t *>(CoreMalloc(size));
  if (!scratch) return 115;
  memset(scratch, 0xFF, size);
  uint32_t status = ValidateFirmwareDataFile(&info, kRegionSerdes, path, scratch, size);
  CoreFree(scratch);
  if (status == 0) status = FwAreaCompileFile(path, FWAREA_KEYWORDS_TABLE_A, buffer, size, nullptr, nullptr, nullptr);
  return status;
}

// framed: the status element is a document of its own (the all-adapter
// forms write one document around all of theirs).
void ReportFailure(const std::string &text, bool framed = true) {
  if (bXmlOutPut) XML_EmitStatusMessage(1, text.c_str(), 0, framed, framed);
  else pafxPrint((text + "\n").c_str());
}

void ReportSuccess(const std::string &text, bool framed = true) {
  if (bXmlOutPut) XML_EmitStatusMessage(0, nullptr, 0, framed, framed);
  else pafxPrint((text + "\n").c_str());
}

void Progress(const std::string &text) {
  if (!bXmlOutPut) pafxPrint((text + "\n").c_str());
}

std::string ModelText(const SDMDevice *d) { return hbacore::DisplayModel(d); }
std::string RawModel(const SDMDevice *d) { return hbacore::StoredModel(d); }

std::string VirtualPortText(const SDMDevice *d) {
  const uint8_t *w = sdm::Wwpn(d);
  return hbacore::FormatText("Ignored virtual HBA (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1], w[2], w[3], w[4],
                w[5], w[6], w[7]);
}

// The report of an update by its status; false for a status without a text
// of its own (nothing reported then).
bool ReportSerdesUpdate(SDMDevice *device, const char *path, uint32_t status, bool framed) {
  const unsigned instance = device->Instance;
  const std::string model = ModelText(device);
  switch (status) {
    case 0:
      ReportSuccess(hbacore::FormatText("FC board config updated successfully (HBA instance %u - %s). Please reboot the system.",
                           instance, model.c_str()),
                    framed);
      return true;
    case 1: ReportFailure("Cannot open default/template file!", framed); return true;
    case 2: ReportFailure(hbacore::FormatText("Unable to read file %s (Read error) !", path), framed); return true;
    case 7:
      ReportFailure(
          hbacore::FormatText("Operation is not supported with current HBA %u (%s)!", instance, RawModel(device).c_str()), framed);
      return true;
    case 8: ReportFailure("Adapter not found!", framed); return true;
    case 11:
      ReportFailure(hbacore::FormatText("Incorrect file for HBA %u (%s) (ssvid or ssvid)!", instance, model.c_str()), framed);
      return true;
    case 13: ReportFailure(hbacore::FormatText("Selected file (%s) appears to be corrupted!", path), framed); return true;
    case 15: ReportFailure(hbacore::FormatText("Selected file has invalid data (%s)!", path), framed); return true;
    case 35:
      ReportFailure(hbacore::FormatText("Incorrect FC board config file for HBA %u (%s)!", instance, model.c_str()), framed);
      return true;
    case 115: ReportFailure("Unable to allocate memory!", framed); return true;
    default: return false;
  }
}

}  // namespace

extern "C" {

SerdesVersion *GetSerdesVersion(void) { return gSerdesVersion; }

void FreeSerdesVersion(void) {
  CoreFree(gSerdesVersion);
  gSerdesVersion = nullptr;
}

uint32_t RetrieveSerdesVersionOfBuffer(uint32_t vcxType, const uint8_t *buffer, uint32_t bufferSize,
                                       uint32_t mode) {
  if (!CoreFamilyHas(static_cast<int32_t>(vcxType), kTrait8GbOrNewer)) return 7;
  const VersionPlace p = PlaceOf(vcxType);
  if (!buffer || bufferSize < p.count + 2) return 15;
  if (!gSerdesVersion) {
    gSerdesVersion = static_cast<SerdesVersion *>(CoreZMalloc(sizeof(SerdesVersion)));
    if (!gSerdesVersion) return 115;
  }
  uint32_t signature;
  memcpy(&signature, buffer, 4);
  if (mode) {
    gSerdesVersion->FileSignature = signature;
    gSerdesVersion->FileMajor = buffer[p.major];
    gSerdesVersion->FileMinor = buffer[p.minor];
    gSerdesVersion->FileSubminor = buffer[p.subminor];
  } else {
    gSerdesVersion->AdapterSignature = signature;
    gSerdesVersion->AdapterMajor = buffer[p.major];
    gSerdesVersion->AdapterMinor = buffer[p.minor];
    gSerdesVersion->AdapterSubminor = buffer[p.subminor];
  }
  gSerdesVersion->EntryCount = static_cast<uint16_t>(buffer[p.count] | (buffer[p.count + 1] << 8));
  return 0;
}

uint32_t RetrieveSerdesVersion(SDMDevice *device, const uint8_t *buffer, uint32_t bufferSize, uint32_t mode) {
  if (!device) return 8;
  return RetrieveSerdesVersionOfBuffer(static_cast<uint32_t>(CoreGetVCXType(device)), buffer, bufferSize, mode);
}

int CompareSerdesTableVersion(void) {
  const SerdesVersion *v = gSerdesVersion;
  if (!v) return 0;
  if (v->FileMajor != v->AdapterMajor) return v->FileMajor < v->AdapterMajor ? -1 : 1;
  if (v->FileMinor != v->AdapterMinor) return v->FileMinor < v->AdapterMinor ? -1 : 1;
  return 0;
}

uint32_t ChooseSerdesRegion(SDMDevice *device) {
  switch (CoreDeviceFamily(device)->tables) {
    case kTablesOrvia:
    case kTablesVarek: return kRegionBoardConfig;
    case kTablesDovo: {
      ActiveRegions active;
      memset(&active, 0, sizeof active);
      if (CoreGetActiveRegions(device, &active) != 0) return kRegionBoardConfig;
      return active.ActiveBoardConfig == 1 ? kRegionBoardConfig : kRegionBoardConfigAlt;
    }
    default: return kRegionSerdes;
  }
}

uint32_t UpdateSerdesTableFromDatFile(SDMDevice *device, uint32_t region, const char *path) {
  if (!device) return 8;
  if (isVirtualPortHBA(device)) return 286;
  // The table is laid on the region as it is now: from the choice of the
  // copy to the switch of the current one no other process changes the
  // adapter (its FEC and credit recovery bytes live in the same region).
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    PADMLogMessage(CORE_MSG_ERROR, "UpdateSerdesTableFromDatFile: %s", hbacore::AdapterChangeLock::RefusalText());
    return kFlashUpdateFailed;
  }
  const bool copies = CoreDeviceFamilyHas(device, kTraitAuxImageStatus) != 0;
  ActiveRegions active;
  memset(&active, 0, sizeof active);
  uint32_t regionToWrite = region;
  if (copies) {
    // The copy that is not current is written, then made the current one;
    // the table is laid on the current copy as it is now, whichever the
    // caller saw current before. The image status headers say which copy
    // that is: a driver that answers the active regions reads them when its
    // firmware starts, so after a switch it names the other copy until the
    // next reset, and writing by its answer would rewrite the copy in effect
    // and then make the old one current. Without the headers nothing is
    // written.
    AdapterFlashActiveRegions headers;
    memset(&headers, 0, sizeof headers);
    if (CoreGetAdapterFlashActiveRegions(device, &headers) != 0) {
      PADMLogMessage(CORE_MSG_ERROR, "UpdateSerdesTableFromDatFile: the image status cannot be read");
      return kFlashUpdateFailed;
    }
    region = headers.ActiveBoardConfig == 2 ? kRegionBoardConfigAlt : kRegionBoardConfig;
    regionToWrite = region == kRegionBoardConfig ? kRegionBoardConfigAlt : kRegionBoardConfig;
  }
  uint16_t chipRevision = 0;
  if (!isAdapterSupported(device, &chipRevision)) return 7;
  FILE *probe = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  if (!probe) return 1;
  fclose(probe);

  RegionCopy copy;
  uint32_t status = copy.Read(device, region);
  if (status) return status;
  RetrieveSerdesVersion(device, copy.data, copy.size, 0);

  if (regionToWrite == kRegionSerdes)
    status = CompileSerdesRegion(device, path, copy.data, copy.size);
  else if (regionToWrite == kRegionBoardConfig || regionToWrite == kRegionBoardConfigAlt)
    status = updateOrviaSerdesTableBuffer(device, path, copy.data, copy.size, regionToWrite);
  if (status) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateSerdesTableFromDatFile: compile of %s refused (%u): %s", path, status,
                   GetFwAreaLastError());
    return status;
  }
  RetrieveSerdesVersion(device, copy.data, copy.size, 1);

  // The alternate copy has the size of the one read; a layout that says
  // otherwise is refused before anything is written.
  if (regionToWrite != region) {
    uint32_t otherSize = 0;
    if (GetOptionROMRegionSize(device, regionToWrite, &otherSize) != 0 || otherSize != copy.size) {
      PADMLogMessage(CORE_MSG_ERROR, "UpdateSerdesTableFromDatFile: region 0x%X does not match region 0x%X",
                     regionToWrite, region);
      return kFlashUpdateFailed;
    }
  }
  status = fwtable::WriteTableRegion(device, copy.data, regionToWrite, copy.size, 1);
  if (status != 0 && status != kWrittenResetDisabled) {
    PADMLogMessage(CORE_MSG_ERROR, "UpdateSerdesTableFromDatFile: write of region 0x%X failed (0x%X)",
                   regionToWrite, status);
    return kFlashUpdateFailed;
  }
  if (copies && CoreUpdateAuxImageStatus(device, &active, 1, 1) != 0) {
    PADMLogMessage(CORE_MSG_ERROR, "UpdateSerdesTableFromDatFile: board config copy 0x%X written, not made active",
                   regionToWrite);
    return kFlashUpdateFailed;
  }
  return 0;
}

uint32_t UpdateAdapterSerdesRegionFromFile(SDMDevice *device, const char *path) {
  if (!device) {
    ReportFailure("No compatible HBA(s) found in current system !");
    return 8;
  }
  const unsigned instance = device->Instance;
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    ReportFailure(hbacore::FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                         static_cast<int>(instance), RawModel(device).c_str()));
    return 66;
  }
  const int32_t vcx = CoreGetVCXType(device);
  if (!HasSerdesRegion(vcx) && !HasBoardConfig(static_cast<uint32_t>(vcx))) {
    ReportFailure(
        hbacore::FormatText("Option is not supported with current HBA %u (%s)!", instance, ModelText(device).c_str()));
    return 121;
  }
  if (isVirtualPortHBA(device)) {
    ReportFailure(VirtualPortText(device));
    return 286;
  }
  // A family with a SerDes region of its own always writes it, whatever a
  // request record left by an earlier command says.
  const uint32_t region = ChooseSerdesRegion(device);
  if (UserOptionROMRequest *req = getUserOptionROMReq()) req->Region = region;
  Progress(hbacore::FormatText("Updating FC board config of HBA %u - %s...", instance, ModelText(device).c_str()));
  uint32_t status = UpdateSerdesTableFromDatFile(device, region, path);
  if (!ReportSerdesUpdate(device, path, status, true)) {
    ReportFailure(hbacore::FormatText("Failed to update FC board config table of HBA %u (%s)!", instance, ModelText(device).c_str()));
    status = kFlashUpdateFailed;
  }
  FreeSerdesVersion();
  return status;
}

uint32_t SaveSerdesParametersToDatFile(SDMDevice *device, uint32_t region, const char *path) {
  if (!device) return 8;
  uint16_t chipRevision = 0;
  if (!isAdapterSupported(device, &chipRevision)) return 7;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(device, &info);
  const uint32_t vcx = info.VCXType;
  const AdapterFamilyTraits *family = CoreFamilyTraits(static_cast<int32_t>(vcx));
  if (!CoreFamilyHas(family->family, kTraitFwAreaTables)) return 20;

  RegionCopy copy;
  uint32_t size = 0;
  uint32_t status;
  if (GetOptionROMRegionSize(device, region, &size) == 0) {
    status = copy.Read(device, region);
    if (status == 115) return 115;
    if (status) return 36;
  } else {
    // Tables outside the layout lie at fixed flash places.
    uint32_t offset, readSize, keepFrom = 0;
    if (family->tables == kTablesOrvia) offset = 0x9E0000, readSize = 0x3000;
    else if (family->tables == kTablesVarek) offset = 0x9D0000, readSize = 0x20000;
    else if (family->tables == kTablesDovo) return 36;
    else
      offset = CoreFamilyHas(family->family, kTraitSerdesHigh) ? 0x360000 : 0x140000, readSize = 0x10000,
      keepFrom = 0x8000;
    uint8_t *raw = static_cast<uint8_t *>(CoreZMalloc(readSize));
    if (!raw) return 115;
    if (SDGetOptionRomOffset(device->DeviceHandle, 0, raw, readSize, offset) != 0) {
      CoreFree(raw);
      return 36;
    }
    copy.size = readSize - keepFrom;
    copy.data = static_cast<uint8_t *>(CoreMalloc(copy.size));
    if (!copy.data) {
      CoreFree(raw);
      return 115;
    }
    memcpy(copy.data, raw + keepFrom, copy.size);
    CoreFree(raw);
  }

  uint32_t kind = FWAREA_TEMPLATE_SERDES;
  if (RetrieveSerdesVersionOfBuffer(vcx, copy.data, copy.size, 0) == 0) {
    if (family->tables == kTablesOrvia) kind = FWAREA_TEMPLATE_SERDES_ORVIA;
    else if (family->tables == kTablesVarek) kind = FWAREA_TEMPLATE_FBC75XX;
    else if (family->tables == kTablesDovo) kind = FWAREA_TEMPLATE_FBC77XX;
    else if (gSerdesVersion->EntryCount > 16) kind = FWAREA_TEMPLATE_SERDES_32;
  }
  FreeSerdesVersion();

  char templatePath[256];
  status = FindFWAreaTemplateDir(templatePath, info.SubSysDeviceId, info.SubSysVendorId, kind);
  if (status) return status;
  status = ValidateFwAreaBufferForSaveToFileOperation(&info, templatePath, copy.data, copy.size, region);
  if (status) return status;
  Progress(hbacore::FormatText("Saving current FC board config of HBA %u - %s to %s...", device->Instance,
                  ModelText(device).c_str(), path));
  return WriteFwAreaBufferToFile(copy.data, templatePath, path, info.SubSysDeviceId, info.SubSysVendorId,
                                 copy.size);
}

uint32_t SaveAdapterSerdesRegionToFile(SDMDevice *device, const char *path) {
  if (!device) {
    ReportFailure("No compatible HBA(s) found in current system !");
    return 8;
  }
  if (isVirtualPortHBA(device)) {
    ReportFailure(VirtualPortText(device));
    return 286;
  }
  const uint32_t region = ChooseSerdesRegion(device);
  UserOptionROMRequest *req = getUserOptionROMReq();
  if (req) req->Region = region;
  const uint32_t status = SaveSerdesParametersToDatFile(device, req ? req->Region : region, path);
  const unsigned instance = device->Instance;
  const std::string model = ModelText(device);
  switch (status) {
    case 0:
      ReportSuccess(hbacore::FormatText("Current FC board config table of HBA %u has been saved to file %s.", instance, path));
      break;
    case 1: ReportFailure("Cannot open default/template file!"); break;
    case 2: ReportFailure(hbacore::FormatText("Unable to read file %s (Read error) !", path)); break;
    case 7: ReportFailure(hbacore::FormatText("Option is not supported with current HBA %u (%s)!", instance, model.c_str())); break;
    case 11:
      ReportFailure(hbacore::FormatText("HBA ssdid (Instance %u - %s) does not match with the template used!", instance,
                           model.c_str()));
      break;
    case 13: ReportFailure(hbacore::FormatText("Selected file (%s) appears to be corrupted!", path)); break;
    case 15: ReportFailure(hbacore::FormatText("Selected file has invalid data (%s)!", path)); break;
    case 20:
      ReportFailure(hbacore::FormatText("Flash save option is unsupported with this HBA %u (%s)!", instance, model.c_str()));
      break;
    case 115: ReportFailure("Unable to allocate memory!"); break;
    default: ReportFailure(hbacore::FormatText("Failed to save FC board config table of HBA %u (%s)!", instance, path)); break;
  }
  return status;
}

// ---- Version queries and displays ----

uint32_t GetSerdesVersionFromAdapter(SDMDevice *device) {
  if (!device) return 8;
  const int32_t vcx = CoreGetVCXType(device);
  if (!CoreFamilyHas(vcx, kTraitFwAreaTables)) return 121;
  RegionCopy copy;
  uint32_t status = copy.Read(device, HasBoardConfig(static_cast<uint32_t>(vcx)) ? kRegionBoardConfig : kRegionSerdes);
  if (status) return status;
  status = RetrieveSerdesVersion(device, copy.data, copy.size, 0);
  if (status == 0 && !gSerdesVersion) status = kNoAdapterVersion;
  return status;
}

uint32_t GetSerdesVersionFromFile(SDMDevice *device, const char *path) {
  if (!device) return 8;
  const AdapterFamilyTraits *family = CoreDeviceFamily(device);
  if (!CoreFamilyHas(family->family, kTraitFwAreaTables) || !path) return 121;
  uint32_t region = kRegionSerdes, size = 0x8000;
  if (family->tables == kTablesOrvia) region = kRegionBoardConfig, size = 0x3000;
  else if (family->tables == kTablesVarek || family->tables == kTablesDovo) region = kRegionBoardConfig, size = 0x20000;
  const int32_t compiled = PopulateFwPreloadTableBufferReadFromFile(device, region, size, path);
  if (compiled != 0) return static_cast<uint32_t>(compiled);
  const uint8_t *image = GetOptionRomBufferReadFromFile();
  if (!image) return kNoFileVersion;
  uint32_t status = RetrieveSerdesVersion(device, image, size, 1);
  if (status == 0 && !gSerdesVersion) status = kNoFileVersion;
  FreeOptionRomBufferReadFromFile();
  return status;
}

namespace {

void PrintVersionLine(SDMDevice *device, const char *title, bool file) {
  if (!device) return;
  const int32_t vcx = CoreGetVCXType(device);
  std::string line = title;
  const SerdesVersion *v = gSerdesVersion;
  if (!CoreFamilyHas(vcx, kTraitFwAreaTables)) {
    line += "\tCurrent Version: N/A\n";
  } else if (!v) {
    line += "N/A\n";
  } else {
    const unsigned major = file ? v->FileMajor : v->AdapterMajor;
    const unsigned minor = file ? v->FileMinor : v->AdapterMinor;
    const unsigned subminor = file ? v->FileSubminor : v->AdapterSubminor;
    line += HasSerdesRegion(vcx) ? hbacore::FormatText("\tCurrent Version: v%u.%u\n", major, minor)
                                   : hbacore::FormatText("\tCurrent Version: v%u.%u.%u\n", major, minor, subminor);
  }
  pafxPrint(line.c_str());
}

}  // namespace

void PrintSerdesPreloadVersionFromAdapter(SDMDevice *device) {
  PrintVersionLine(device, "\n    Adapter Firmware Serdes Table: ", false);
}

void PrintSerdesPreloadVersionFromFile(SDMDevice *device) {
  PrintVersionLine(device, "\n    Firmware Serdes Table (File): ", true);
}

uint32_t DisplayAdapterSerdesTablesVersion(SDMDevice *device) {
  if (!device) {
    ReportFailure("Adapter not found!");
    return 8;
  }
  const uint32_t status = GetSerdesVersionFromAdapter(device);
  if (status == 0 && !bXmlOutPut) {
    const SerdesVersion *v = gSerdesVersion;
    const int32_t vcx = CoreGetVCXType(device);
    const unsigned a = v->AdapterMajor, b = v->AdapterMinor, c = v->AdapterSubminor;
    const std::string model = RawModel(device);
    if (HasSerdesRegion(vcx))
      pafxPrint(hbacore::FormatText("FC board config version of HBA instance %u (%s) is %u.%02u (%x.%02x)\n", device->Instance,
                       model.c_str(), a, b, a, b)
                    .c_str());
    else
      pafxPrint(hbacore::FormatText("FC board config version of HBA instance %u (%s) is %u.%02u.%02u (%x.%02x.%02x)\n",
                       device->Instance, model.c_str(), a, b, c, a, b, c)
                    .c_str());
  }
  FreeSerdesVersion();
  return status;
}

uint32_t DisplayAdapterFwPreloadTablesVersion(SDMDevice *device) {
  if (!device) {
    ReportFailure("Adapter not found!");
    return 8;
  }
  const uint32_t status = GetFwPreloadVersionFromAdapter(device);
  const std::string model = RawModel(device);
  if (status) {
    if (!bXmlOutPut)
      pafxPrint(hbacore::FormatText("Unable to query fw preload area version of HBA instance %u (%s)\n", device->Instance,
                       model.c_str())
                    .c_str());
    return status;
  }
  const FwPreloadVersionRecord *v = GetFwPreloadVersion();
  const unsigned a = v->AdapterVersion[0], b = v->AdapterVersion[1], c = v->AdapterVersion[2];
  if (!bXmlOutPut)
    pafxPrint(hbacore::FormatText("Fw preload area version of HBA instance %u (%s) is %u.%02u.%02u (%x.%x.%x)\n", device->Instance,
                     model.c_str(), a, b, c, a, b, c)
                  .c_str());
  FreeFwPreloadVersion();
  return 0;
}

// ---- Every adapter ----

uint32_t UpdateSerdesTableToAllHBAsFromFile(const char *path) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    ReportFailure("No compatible HBA(s) found in current system !");
    return 8;
  }
  if (bXmlOutPut) XML_EmitMainHeader();
  uint32_t result = static_cast<uint32_t>(getFileSize(path, nullptr));
  if (result == 1 || result == 13) {
    ReportFailure(result == 1 ? hbacore::FormatText("Unable to open file '%s' for reading!", path)
                              : hbacore::FormatText("Selected file (%s) appears to be corrupted!", path),
                  false);
    if (bXmlOutPut) XML_EmitMainFooter();
    return result;
  }
  for (SDMDevice *port = list->head; port; port = port->next) {
    if (CoreIsAdapterPortInMaintenanceMode(port)) continue;
    const int32_t vcx = CoreGetVCXType(port);
    const bool virtualPort = isVirtualPortHBA(port) != 0;
    const uint8_t *w = sdm::Wwpn(port);
    const std::string npiv =
        hbacore::FormatText("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1], w[2],
               w[3], w[4], w[5], w[6], w[7]);
    if (!CoreFamilyHas(vcx, kTraitSerdesAllUpdate)) {
      ReportFailure(
          hbacore::FormatText("Option is not supported with current HBA %u (%s)!", port->Instance, ModelText(port).c_str()), false);
      if (virtualPort) ReportFailure(npiv, false);
      continue;
    }
    if (virtualPort) {
      ReportFailure(npiv, false);
      continue;
    }
    const int32_t flashStatus = CheckAdapterFlashUpdateStatus(port, 0);
    if (flashStatus != 1 && flashStatus != 3) continue;
    Progress(hbacore::FormatText("Updating FC board config of HBA %u - %s...", port->Instance, ModelText(port).c_str()));
    uint32_t region = kRegionSerdes;
    UserOptionROMRequest *req = getUserOptionROMReq();
    if (HasBoardConfig(static_cast<uint32_t>(vcx))) {
      region = kRegionBoardConfig;
      if (req) req->Region = region;
    } else if (req) {
      // Types 12 and 15 always write their SerDes region, whatever a request
      // record left by an earlier command says.
      req->Region = region;
    }
    uint32_t status = UpdateSerdesTableFromDatFile(port, region, path);
    if (!ReportSerdesUpdate(port, path, status, false)) {
      ReportFailure(hbacore::FormatText("Unable to update %s of HBA %u. Error 0x%x (%s)!", "Serdes Table", port->Instance, status,
                           SDGetErrorString(status)),
                    false);
      status = kAllAdaptersFailed;
    }
    result = status;
  }
  FreeSerdesVersion();
  if (bXmlOutPut) XML_EmitMainFooter();
  return result;
}

// ---- Manufacturing wrappers ----

uint32_t ZMFGUpdateFCSerdesAreaFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t areaKind) {
  if (!device) {
    pafxPrint("Adapter not found!\n");
    return kFlashUpdateFailed;
  }
  if (isVirtualPortHBA(device) || CoreDeviceFamily(device)->areaKind != kAreaKindFc || areaKind != kSerdesAreaKind)
    return kFlashUpdateFailed;
  return UpdateAdapterSerdesRegionFromFile(device, path);
}

uint32_t ZMFGUpdateFCSerdesAreaFromFileToAllHBAs(const char *path, uint32_t areaKind, int ssdidFilter) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    pafxPrint("No compatible HBA(s) found in current system !\n");
    return 8;
  }
  const int size = getFileSize(path, nullptr);
  if (size == 1 || size == 13) {
    pafxPrint((size == 1 ? hbacore::FormatText("Unable to open file '%s' for reading!\n", path)
                         : hbacore::FormatText("Selected file (%s) appears to be corrupted!\n", path))
                  .c_str());
    return static_cast<uint32_t>(size);
  }
  uint32_t last = 0;
  bool failed = false;
  for (SDMDevice *port = list->head; port; port = port->next) {
    if (isVirtualPortHBA(port) || areaKind != kSerdesAreaKind) continue;
    if (ssdidFilter != 0xFFFF && hbacore::SubSystemOf(port) != static_cast<uint16_t>(ssdidFilter)) {
      PADMLogMessage(CORE_MSG_DEBUG, "ZMFGUpdateFCSerdesAreaFromFileToAllHBAs: HBA %u ssdid 0x%04X skipped",
                     port->Instance, hbacore::SubSystemOf(port));
      continue;
    }
    const int32_t flashStatus = CheckAdapterFlashUpdateStatus(port, 0);
    if (flashStatus != 1 && flashStatus != 3) continue;
    last = ZMFGUpdateFCSerdesAreaFromFileToHBAPort(port, path, kSerdesAreaKind);
    if (last) failed = true;
  }
  return failed ? kFlashUpdateFailed : last;
}

}  // extern "C"
