// Firmware preload table commands over raw images, all adapters and the
// manufacturing area kinds.
#include "flashcfg/FwPreloadBulk.h"

#include <cstdio>
#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/SupportedAdapters.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/FwPreloadTable.h"
#include "flashcfg/ManufacturingPorts.h"
#include "flashcfg/PayloadFile.h"
#include "flashcfg/RegionFileUpdateRules.h"
#include "flashcfg/SerdesTable.h"
#include "flashcfg/TableReport.h"
#include "flashcfg/TemplateDataFile.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::FormatText;

const uint32_t kPreloadFailed = 350;

// Template kind and image size of a raw image; size 0 for a region or
// family without one.
uint32_t RawImageTemplate(uint32_t region, int32_t vcx, int32_t chipRevision, uint32_t *size) {
  *size = 0;
  const SerdesVersion *serdes = GetSerdesVersion();
  switch (region) {
    case 0x13:
      if (CoreFamilyTraits(vcx)->tables == kTablesFc) {
        *size = 0x10000;
        return FWAREA_TEMPLATE_FWAREA;
      }
      if (CoreFamilyTraits(vcx)->tables == kTablesBrenlow) {
        *size = 0x40000;
        return chipRevision == 1 ? FWAREA_TEMPLATE_BRENLOW_FWAREA_A0 : FWAREA_TEMPLATE_BRENLOW_FWAREA;
      }
      if (CoreFamilyHas(vcx, kTraitRawPreload97)) {
        *size = 0x40000;
        return FWAREA_TEMPLATE_FWAREA97;
      }
      return 0;
    case 0x2B:
      *size = 0x8000;
      if (!serdes) return FWAREA_TEMPLATE_FWAREA;
      return serdes->EntryCount < 17 ? FWAREA_TEMPLATE_SERDES : FWAREA_TEMPLATE_SERDES_32;
    case 0xBA:
      *size = 0x3000;
      return serdes ? FWAREA_TEMPLATE_SERDES_ORVIA : FWAREA_TEMPLATE_FWAREA;
    default:
      return 0;
  }
}

// Reads the whole image: 0; 1 it does not open; 6 it holds more or fewer
// bytes than size.
uint32_t ReadRawImage(const char *path, uint8_t *image, uint32_t size) {
  FILE *f = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  if (!f) return 1;
  const size_t got = fread(image, 1, size, f);
  uint8_t extra;
  const bool longer = got == size && fread(&extra, 1, 1, f) == 1;
  fclose(f);
  return got == size && !longer ? 0 : 6;
}

bool PhysicalPortOfKind(SDMDevice *port, uint32_t areaKind, bool fcForm) {
  if (!port || isVirtualPortHBA(port)) return false;
  const uint8_t kind = CoreDeviceFamily(port)->areaKind;
  if (fcForm) return areaKind == kAreaKindFc && kind == kAreaKindFc;
  return (areaKind == kAreaKindOrvia || areaKind == kAreaKindVarek || areaKind == kAreaKindDovo) && kind == areaKind;
}

bool AllFcPort(SDMDevice *port, uint32_t areaKind) { return PhysicalPortOfKind(port, areaKind, true); }
// The all-port Orvia form takes kinds 3 and 7 only.
bool AllOrviaPort(SDMDevice *port, uint32_t areaKind) {
  return areaKind != 9 && PhysicalPortOfKind(port, areaKind, false);
}

uint32_t PortForm(SDMDevice *adapter, const char *path, uint32_t areaKind, bool fcForm) {
  if (!adapter) {
    pafxPrint("Adapter not found!\n");
    return kPreloadFailed;
  }
  if (!PhysicalPortOfKind(adapter, areaKind, fcForm)) return kPreloadFailed;
  return UpdateAdapterFirmwareTableFromFile(adapter, path);
}

// The payload update of one port: true when it is done (the adapter holds
// the file's version or a newer one, or was updated).
bool PayloadPortDone(SDMDevice *port, const char *file) {
  const std::string model = fwtable::StoredModel(port);
  // Without both versions there is nothing to compare: the port is not done.
  if (GetFwPreloadVersionFromAdapter(port) != 0) {
    fwtable::Failure(FormatText("Unable to query fw preload area version of HBA instance %u (%s)", port->Instance,
                                model.c_str()));
    return false;
  }
  if (GetFwPreloadVersionFromFile(port, file) != 0) {
    fwtable::Failure("Unable to read version from file!");
    return false;
  }
  if (CompareFwPreloadVersion() >= 0) return true;
  const uint32_t status = UpdateAdapterFirmwareTableFromFile(port, file);
  return status == 0 || status == 201;
}

}  // namespace

extern "C" {

uint32_t SaveDbgFwAreaDataToFile(SDMDevice *adapter, uint32_t region, const char *rawImagePath,
                                 const char *outputPath) {
  if (!adapter) return 8;
  uint16_t chipRevision = 0;
  if (!isAdapterSupported(adapter, &chipRevision)) return 7;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(adapter, &info);
  uint32_t size = 0;
  const uint32_t kind = RawImageTemplate(region, static_cast<int32_t>(info.VCXType), info.ChipRevision, &size);
  if (size == 0) return 115;
  uint8_t *image = static_cast<uint8_t *>(CoreZMalloc(size));
  if (!image) return 115;
  uint32_t status = ReadRawImage(rawImagePath, image, size);
  char templatePath[256] = "";
  if (status == 0) status = FindFWAreaTemplateDir(templatePath, info.SubSysDeviceId, info.SubSysVendorId, kind);
  if (status == 0) {
    fwtable::Progress(FormatText("Saving current FW preload table of HBA %u - %s to %s...", adapter->Instance,
                                 fwtable::Model(adapter).c_str(), outputPath ? outputPath : ""));
    status = WriteFwAreaBufferToFile(image, templatePath, outputPath, info.SubSysDeviceId, info.SubSysVendorId, size);
  }
  CoreFree(image);
  return status;
}

uint32_t UpdateFirmwareTableFromFileToAllAdapters(uint32_t region, const char *path) {
  static const fwregion::AllPortRules rules{"UpdateFirmwareTableFromFileToAllAdapters", true, false, true, true};
  return fwregion::UpdateRegionOnAllPorts(region, path, rules);
}

uint32_t UpdateFWPreloadTableToAllHBAs(const char *payloadName, uint32_t areaKind, int ssdidFilter) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    fwtable::Failure("No compatible HBA(s) found in current system !");
    return 215;
  }
  if (areaKind != 1 && areaKind != 3 && areaKind != 5 && areaKind != 7 && areaKind != 8) return 0;
  bool allDone = true;
  for (SDMDevice *port = list->head; port; port = port->next) {
    if (isVirtualPortHBA(port) || !CoreDeviceFamilyHas(port, kTrait8GbOrNewer)) continue;
    if (ssdidFilter != 0xFFFF && hbacore::SubSystemOf(port) != static_cast<uint16_t>(ssdidFilter)) continue;
    FwAreaAdapterInfo info;
    GetFwAreaAdapterInfo(port, &info);
    char file[260];
    if (!FindMatchingPayloadFile(payloadName, file, sizeof file, info.SubSysDeviceId, info.SubSysVendorId)) {
      PADMLogMessage(CORE_MSG_DEBUG, "UpdateFWPreloadTableToAllHBAs: no payload file %s for HBA %u",
                     payloadName ? payloadName : "(null)", port->Instance);
      allDone = false;
      continue;
    }
    if (const uint32_t status = fwtable::CheckInputFile(file)) {
      FreeFwPreloadVersion();
      return status;
    }
    if (!PayloadPortDone(port, file)) allDone = false;
  }
  FreeFwPreloadVersion();
  return allDone ? 0 : kPreloadFailed;
}

uint32_t ZMFGUpdateFirmwarePreloadTableFromFileToFCHBAPort(SDMDevice *adapter, const char *path, uint32_t areaKind) {
  return PortForm(adapter, path, areaKind, true);
}

uint32_t ZMFGUpdateFirmwarePreloadTableFromFileToOrviaHBAPort(SDMDevice *adapter, const char *path,
                                                              uint32_t areaKind) {
  return PortForm(adapter, path, areaKind, false);
}

uint32_t ZMFGUpdateFirmwarePreloadTableFromFileToHBAPort(SDMDevice *adapter, const char *path, uint32_t areaKind) {
  if (!adapter || isVirtualPortHBA(adapter)) {
    pafxPrint("Adapter not found!\n");
    return kPreloadFailed;
  }
  if (areaKind == 5) return ZMFGUpdateFirmwarePreloadTableFromFileToFCHBAPort(adapter, path, areaKind);
  if (areaKind == 3 || areaKind == 7 || areaKind == 9)
    return ZMFGUpdateFirmwarePreloadTableFromFileToOrviaHBAPort(adapter, path, areaKind);
  return kPreloadFailed;
}

uint32_t ZMFGUpdateFirmwarePreloadTableFromFileToAllFCHBAs(const char *path, uint32_t areaKind, int ssdidFilter) {
  return fwtable::UpdateManufacturingPorts("ZMFGUpdateFirmwarePreloadTableFromFileToAllFCHBAs", path, areaKind,
                                           ssdidFilter, AllFcPort, ZMFGUpdateFirmwarePreloadTableFromFileToFCHBAPort,
                                           kPreloadFailed);
}

uint32_t ZMFGUpdateFirmwarePreloadTableFromFileToAllOrviaHBAs(const char *path, uint32_t areaKind, int ssdidFilter) {
  return fwtable::UpdateManufacturingPorts("ZMFGUpdateFirmwarePreloadTableFromFileToAllOrviaHBAs", path, areaKind,
                                           ssdidFilter, AllOrviaPort,
                                           ZMFGUpdateFirmwarePreloadTableFromFileToOrviaHBAPort, kPreloadFailed);
}

uint32_t ZMFGUpdateFirmwarePreloadTableFromFileToAllHBAs(const char *path, uint32_t areaKind, int ssdidFilter) {
  if (areaKind == 5) return ZMFGUpdateFirmwarePreloadTableFromFileToAllFCHBAs(path, areaKind, ssdidFilter);
  if (areaKind == 7 || areaKind == 3)
    return ZMFGUpdateFirmwarePreloadTableFromFileToAllOrviaHBAs(path, areaKind, ssdidFilter);
  return 0;
}

}  // extern "C"
