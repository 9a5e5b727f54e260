// The flash layout table from data files: compile, updates and the
// manufacturing forms.
#include "flashcfg/FlashLayoutTableFile.h"

#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/SupportedAdapters.h"
#include "flash/FlashRegion.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/ManufacturingPorts.h"
#include "flashcfg/TableFields.h"
#include "flashcfg/TableReport.h"
#include "flashcfg/TemplateDataFile.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using fwtable::KeywordBit;
using fwtable::RefuseField;
using hbacore::FormatText;

// Keyword bits of the layout table's data files that the compile uses.
const uint16_t kBitChecksum = 0x10;
const uint16_t kBitVersion = 0x20;
const uint32_t kNoPosition = 0xFFFFFFFFu;
const uint32_t kWrittenResetDisabled = 0x20000100u;
const uint32_t kLayoutTableFailed = 1805;

struct LayoutTableCompile {
  uint32_t checksumAt = kNoPosition;
  bool versionSeen = false;

  uint32_t Field(const FwAreaField *f) {
    if (!(f->Type & TEMPLATE_FIELD_NUMBER)) return 0;
    const uint16_t bit = KeywordBit(f);
    if (bit == kBitChecksum) {
      if (f->Count < 2) return RefuseField(f, 15, "checksum field narrower than 16 bits");
      checksumAt = f->ByteOffset;
    } else if (bit == kBitVersion) {
      versionSeen = true;
      PADMLogMessage(CORE_MSG_DEBUG, "updateFlashLayoutTableBuffer: file version %u.%u",
                     f->BytesLen > 1 ? f->Bytes[1] : 0, f->BytesLen ? f->Bytes[0] : 0);
    }
    return 0;
  }
};

uint32_t LayoutTableHook(void *context, const FwAreaField *field, uint8_t *, uint32_t) {
  return static_cast<LayoutTableCompile *>(context)->Field(field);
}

// One of the two families that carry the table, and its reports.
struct LayoutFamily {
  const char *caller;
  bool k9t;
};
const LayoutFamily kOrvia{"UpdateOrviaFlashLayoutTableFromDatFile", false};
const LayoutFamily kK9T{"UpdateK9TFlashLayoutTableFromDatFile", true};

bool IsK9T(int32_t vcx) { return CoreFamilyTraits(vcx)->areaKind == kAreaKindK9T; }
bool IsBoardConfigFamily(int32_t vcx) { return CoreFamilyHas(vcx, kTraitBoardConfig) != 0; }

void ReportCompile(const LayoutFamily &family, const char *path, uint32_t status) {
  using fwtable::Failure;
  switch (status) {
    case 1: Failure("Cannot open default/template file!"); break;
    case 13: Failure(FormatText("Selected file (%s) appears to be corrupted!", path)); break;
    case 15:
      if (!family.k9t) {
        Failure(FormatText("Selected file has invalid data (%s)!", path));
        break;
      }
      Failure(FormatText("Unable to read file %s (Read error) !", path));
      break;
    case 115: Failure("Unable to allocate memory!"); break;
    default: Failure(FormatText("Unable to read file %s (Read error) !", path)); break;
  }
}

uint32_t UpdateLayoutTable(const LayoutFamily &family, SDMDevice *device, const char *path) {
  using fwtable::Failure;
  if (const uint32_t refused = fwtable::RefuseMissingOrVirtualPort(device)) return refused;
  const int32_t vcx = CoreGetVCXType(device);
  const std::string model = fwtable::Model(device);
  if (family.k9t ? !IsK9T(vcx) : !IsBoardConfigFamily(vcx)) {
    Failure(FormatText("Option is not supported with current HBA %u (%s)!", device->Instance, model.c_str()));
    return 121;
  }
  uint16_t chipRevision = 0;
  if (!isAdapterSupported(device, &chipRevision)) {
    Failure(FormatText("Operation is not supported with current HBA %u (%s)!", device->Instance,
                       fwtable::StoredModel(device).c_str()));
    return 7;
  }
  uint32_t status = fwtable::CheckInputFile(path);
  if (status) return status;

  const uint32_t region = FLASH_LAYOUT_TABLE_REGION;
  const std::string retrieve =
      FormatText("Unable to retrieve firmware area data of this HBA %u (%s)!", device->Instance, model.c_str());
  uint32_t size = 0;
  status = GetOptionROMRegionSize(device, region, &size);
  if (status) {
    Failure(retrieve);
    return status;
  }
  uint8_t *table = static_cast<uint8_t *>(CoreZMalloc(size));
  if (!table) {
    Failure("Unable to allocate memory!");
    return 115;
  }
  status = getHBAOptionROMInfos(device, table, size, region);
  if (status) {
    Failure(retrieve);
  } else {
    status = updateFlashLayoutTableBuffer(device, path, table, size, region);
    if (status) ReportCompile(family, path, status);
  }
  if (status) {
    CoreFree(table);
    return status;
  }
  fwtable::Progress(
      FormatText("Updating flash layout table of HBA instance %u (%s)...", device->Instance, model.c_str()));
  const uint32_t written = fwtable::WriteTableRegion(device, table, region, size, 0);
  CoreFree(table);
  if (written == 0 || written == kWrittenResetDisabled) {
    fwtable::Success("Success", 1);
    // Written with the reset held back: the reboot it takes is asked for,
    // on both families.
    return written == kWrittenResetDisabled ? 201 : 0;
  }
  Failure(FormatText("Unable to update %s of HBA %u. Error 0x%x (%s)!",
                     family.k9t ? "Board Config Parameters" : "Flash Layout Table", device->Instance, written,
                     fwtable::WriteErrorText(written)));
  return kLayoutTableFailed;
}

// The family tests of the manufacturing forms by area kind.
bool OrviaKind(int32_t vcx, uint32_t areaKind) {
  const uint8_t kind = CoreFamilyTraits(vcx)->areaKind;
  return ((areaKind == kAreaKindOrvia || areaKind == kAreaKindDovo) && kind == areaKind) ||
         ((areaKind == kAreaKindVarek || areaKind == kAreaKindVarekFcBoardConfig) && kind == kAreaKindVarek);
}
bool K9TPort(SDMDevice *port, uint32_t areaKind) { return areaKind == kAreaKindK9T && IsK9T(CoreGetVCXType(port)); }
bool OrviaPort(SDMDevice *port, uint32_t areaKind) { return OrviaKind(CoreGetVCXType(port), areaKind); }
bool TamraPort(SDMDevice *port, uint32_t areaKind) {
  return areaKind == kAreaKindTamra && CoreDeviceFamily(port)->areaKind == kAreaKindTamra;
}

// The port forms' common refusals: 0 when the port goes on.
uint32_t ManufacturingPortRefused(SDMDevice *device) {
  if (!device) {
    pafxPrint("Adapter not found!\n");
    return kLayoutTableFailed;
  }
  return isVirtualPortHBA(device) ? kLayoutTableFailed : 0;
}

}  // namespace

extern "C" {

uint32_t CompileFlashLayoutTableDataFile(const char *path, uint8_t *buffer, uint32_t length) {
  LayoutTableCompile c;
  const uint32_t status = fwtable::CompileOverCopy(
      path, FWAREA_KEYWORDS_TABLE_B, buffer, length, LayoutTableHook, &c,
      [&](uint8_t *work, const FwAreaCompileResult &result) -> uint32_t {
        if (c.checksumAt == kNoPosition || !c.versionSeen) {
          // Without both the file is no layout table; a checksum would land
          // at byte 0, over the table's version.
          fwarea::SetLastError(path, 0, "the file lacks its version or checksum field");
          return 15;
        }
        memset(work + c.checksumAt, 0, 2);
        uint16_t sum = 0;
        for (uint32_t i = 0; i < result.EndOffset; i += 2)
          sum = static_cast<uint16_t>(sum + (work[i] | (i + 1 < length ? work[i + 1] << 8 : 0)));
        const uint16_t checksum = static_cast<uint16_t>(0u - sum);
        work[c.checksumAt] = static_cast<uint8_t>(checksum);
        work[c.checksumAt + 1] = static_cast<uint8_t>(checksum >> 8);
        return 0;
      });
  fwarea::Debug("updateFlashLayoutTableBuffer(%s): status %u %s", path ? path : "(null)", status,
                status ? GetFwAreaLastError() : "");
  return status;
}

uint32_t updateFlashLayoutTableBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t length,
                                      uint32_t region) {
  if (!device) return 8;
  PADMLogMessage(CORE_MSG_DEBUG, "updateFlashLayoutTableBuffer: region 0x%X, chip revision %d", region,
                 GetAdapterChipRevision(device));
  return CompileFlashLayoutTableDataFile(path, buffer, length);
}

uint32_t UpdateOrviaFlashLayoutTableFromDatFile(SDMDevice *device, const char *path) {
  return UpdateLayoutTable(kOrvia, device, path);
}

uint32_t UpdateK9TFlashLayoutTableFromDatFile(SDMDevice *device, const char *path) {
  return UpdateLayoutTable(kK9T, device, path);
}

uint32_t ZMFGUpdateFlashLayOutTableFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t areaKind) {
  if (const uint32_t refused = ManufacturingPortRefused(device)) return refused;
  return K9TPort(device, areaKind) ? UpdateK9TFlashLayoutTableFromDatFile(device, path) : kLayoutTableFailed;
}

uint32_t ZMFGUpdateFlashLayOutTableFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t areaKind) {
  if (const uint32_t refused = ManufacturingPortRefused(device)) return refused;
  return OrviaPort(device, areaKind) ? UpdateOrviaFlashLayoutTableFromDatFile(device, path) : kLayoutTableFailed;
}

uint32_t ZMFGUpdateFlashLayOutTableFromFileToTamraHBAPort(SDMDevice *device, const char *, uint32_t) {
  // The Tamra family's flash layout table is not written from data files.
  if (const uint32_t refused = ManufacturingPortRefused(device)) return refused;
  return kLayoutTableFailed;
}

uint32_t ZMFGUpdateFlashLayOutTableFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t areaKind) {
  if (const uint32_t status = fwtable::CheckManufacturingFile(path)) return status;
  if (!device || isVirtualPortHBA(device)) {
    pafxPrint("Adapter not found!\n");
    return device ? 286 : 8;
  }
  switch (areaKind) {
    case 2: return ZMFGUpdateFlashLayOutTableFromFileToK9THBAPort(device, path, areaKind);
    case 3:
    case 7:
    case 8:
    case 9: return ZMFGUpdateFlashLayOutTableFromFileToOrviaHBAPort(device, path, areaKind);
    case 6: return ZMFGUpdateFlashLayOutTableFromFileToTamraHBAPort(device, path, areaKind);
    default: return 0;
  }
}

uint32_t ZMFGUpdateFlashLayoutTableFromFileToAllK9THBAs(const char *path, uint32_t areaKind, int ssdidFilter) {
  return fwtable::UpdateManufacturingPorts("ZMFGUpdateFlashLayoutTableFromFileToAllK9THBAs", path, areaKind,
                                           ssdidFilter, K9TPort, ZMFGUpdateFlashLayOutTableFromFileToK9THBAPort, 360);
}

uint32_t ZMFGUpdateFlashLayoutTableFromFileToAllTamraHBAs(const char *path, uint32_t areaKind, int ssdidFilter) {
  return fwtable::UpdateManufacturingPorts("ZMFGUpdateFlashLayoutTableFromFileToAllTamraHBAs", path, areaKind,
                                           ssdidFilter, TamraPort, ZMFGUpdateFlashLayOutTableFromFileToTamraHBAPort,
                                           360);
}

uint32_t ZMFGUpdateFlashLayoutTableFromFileToAllOrviaHBAs(const char *path, uint32_t areaKind, int ssdidFilter) {
  return fwtable::UpdateManufacturingPorts("ZMFGUpdateFlashLayoutTableFromFileToAllOrviaHBAs", path, areaKind,
                                           ssdidFilter, OrviaPort, ZMFGUpdateFlashLayOutTableFromFileToOrviaHBAPort,
                                           360);
}

uint32_t ZMFGUpdateFlashLayoutTableFromFileToAllHBAs(const char *path, uint32_t areaKind, int ssdidFilter) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    pafxPrint("No compatible HBA(s) found in current system !\n");
    return 8;
  }
  if (const uint32_t status = fwtable::CheckManufacturingFile(path)) return status;
  switch (areaKind) {
    case 3:
    // The kinds the port dispatcher gives the Orvia wrapper go there for
    // every port too, not answered done without a write.
    case 7:
    case 8:
    case 9: return ZMFGUpdateFlashLayoutTableFromFileToAllOrviaHBAs(path, areaKind, ssdidFilter);
    case 6: return ZMFGUpdateFlashLayoutTableFromFileToAllTamraHBAs(path, areaKind, ssdidFilter);
    case 2: return ZMFGUpdateFlashLayoutTableFromFileToAllK9THBAs(path, areaKind, ssdidFilter);
    default: return 0;
  }
}

}  // extern "C"
