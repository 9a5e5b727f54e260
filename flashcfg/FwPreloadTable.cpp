// The firmware preload table: versions, compile, update and save.
#include "flashcfg/FwPreloadTable.h"

#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/SupportedAdapters.h"
#include "flash/ActiveRegions.h"
#include "flash/FlashRegion.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/DataFileValidation.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/RegionSignature.h"
#include "flashcfg/TableFields.h"
#include "flashcfg/TableReport.h"
#include "flashcfg/TemplateDataFile.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using fwarea::kBitChecksum;
using fwarea::kBitDeviceId;
using fwarea::kBitSignature;
using fwarea::kBitVendorId;
using fwarea::kBitVersionMajor;
using fwtable::KeywordBit;
using fwtable::Le32;
using fwtable::PutAdapterId;
using fwtable::RefuseField;
using hbacore::FormatText;

const uint32_t kRegionSerdes = 0x2B;
const uint32_t kWrittenResetDisabled = 0x20000100u;
const uint32_t kNoPosition = 0xFFFFFFFFu;
const uint32_t kKeptFrom = 0x94, kKeptEnd = 0xA4;  // kTraitPreloadKeptBytes

bool IsPreloadRegion(uint32_t region) {
  return region == FWPRELOAD_REGION || region == FWPRELOAD_REGION_SECONDARY;
}

// Families without a preload table of their own.
bool NoPreloadTable(int32_t vcx) { return !CoreFamilyHas(vcx, kTraitFwAreaTables); }

// One region read whole into a buffer of its own size.
struct Table {
  uint8_t *data = nullptr;
  uint32_t size = 0;
  Table() = default;
  Table(const Table &) = delete;
  Table &operator=(const Table &) = delete;
  ~Table() { CoreFree(data); }
  uint32_t Read(SDMDevice *device, uint32_t region) {
    uint32_t status = GetOptionROMRegionSize(device, region, &size);
    if (status) return status;
    data = static_cast<uint8_t *>(CoreZMalloc(size));
    if (!data) return 115;
    uint32_t got = 0;
    status = GetOptionROMRegionData(device, data, size, region, &got);
    if (status == 0 && got != size) status = 36;
    return status;
  }
};

// The compile of one data file onto the adapter's copy (the field hook).
struct PreloadCompile {
  const FwAreaAdapterInfo *adapter;
  uint32_t region;
  bool signaturePassed = false;
  bool vendorMismatch = false;
  uint32_t checksumAt = kNoPosition;
  uint8_t fallback[4] = {0, 0, 0, 0};

  uint32_t Field(const FwAreaField *f, uint8_t *image) {
    if (!(f->Type & TEMPLATE_FIELD_NUMBER)) return 0;
    if (f->ByteOffset < 4 && f->Count) fallback[f->ByteOffset] = f->Bytes[f->Count - 1];
    const uint16_t bit = KeywordBit(f);
    const uint16_t id = static_cast<uint16_t>(f->Value);
    const bool blank = id == 0 || id == 0xFFFF;
    const bool preload = IsPreloadRegion(region);
    switch (bit) {
      case kBitVendorId:
        if (id == adapter->SubSysVendorId) return 0;
        if (blank) return PutAdapterId(f, adapter->SubSysVendorId, image);
        if (preload || region == kRegionSerdes) return RefuseField(f, 11, "subsystem vendor id of another board");
        vendorMismatch = true;
        return 0;
      case kBitDeviceId:
        if (preload) {
          if (id == adapter->SubSysDeviceId) return 0;
          if (blank) return PutAdapterId(f, adapter->SubSysDeviceId, image);
          return RefuseField(f, 11, "subsystem device id of another board");
        }
        if (region == kRegionSerdes && id != adapter->SubSysDeviceId)
          return RefuseField(f, 11, "subsystem device id of another board");
        if (vendorMismatch) return RefuseField(f, 11, "subsystem vendor id of another board");
        return 0;
      case kBitSignature: {
        const uint32_t sig = Le32(f->Bytes, f->BytesLen);
        if (preload) {
          const bool ok = isFirmwarePreloadImageOfFamily(adapter->VCXType, sig) != 0;
          const uint8_t tables = CoreFamilyTraits(static_cast<int32_t>(adapter->VCXType))->tables;
          if (tables == kTablesFc || tables == kTablesBrenlow) signaturePassed = ok;
          else signaturePassed = signaturePassed || ok;
        } else if (region == kRegionSerdes) {
          if (!isSerdesImage(sig)) return RefuseField(f, 35, "not a SerDes table signature");
          signaturePassed = true;
        }
        return 0;
      }
      case kBitVersionMajor:
        if (CoreFamilyHas(static_cast<int32_t>(adapter->VCXType), kTraitRevisionMajorVersions) &&
            ((adapter->ChipRevision == 1 && f->Value > 3) || (adapter->ChipRevision == 2 && f->Value == 3)))
          return RefuseField(f, 354, "file major version not allowed for this chip revision");
        return 0;
      case kBitChecksum:
        if (preload && f->Count < 4) return RefuseField(f, 15, "checksum field narrower than 32 bits");
        checksumAt = f->ByteOffset;
        return 0;
      default:
        return 0;
    }
  }
};

uint32_t PreloadHook(void *context, const FwAreaField *field, uint8_t *image, uint32_t) {
  return static_cast<PreloadCompile *>(context)->Field(field, image);
}

}  // namespace

extern "C" uint32_t CompileFwAreaDataFile(const FwAreaAdapterInfo *info, const char *path, uint8_t *buffer,
                                          uint32_t size, uint32_t region) {
  if (!info) return 8;
  if (!buffer || size == 0) return 15;
  uint8_t *work = static_cast<uint8_t *>(CoreMalloc(size));
  if (!work) return 115;
  memcpy(work, buffer, size);
  PreloadCompile c{info, region};
  FwAreaCompileResult result{};
  uint32_t status = FwAreaCompileFile(path, FWAREA_KEYWORDS_TABLE_A, work, size, PreloadHook, &c, &result);
  if (status == 0 && IsPreloadRegion(region)) {
    if (c.checksumAt == kNoPosition) {
      // Without a checksum line the word would land over the signature.
      fwarea::SetLastError(path, 0, "the file has no checksum line");
      status = 15;
    } else {
      if (CoreFamilyHas(static_cast<int32_t>(info->VCXType), kTraitPreloadKeptBytes) && size >= kKeptEnd)
        PreserveFirmwarePreloadData(work, buffer);
      memset(work + c.checksumAt, 0, 4);
      const uint32_t sum = Compute32BitsChecksum(work, result.EndOffset);
      for (int i = 0; i < 4; ++i) work[c.checksumAt + i] = static_cast<uint8_t>(sum >> (8 * i));
    }
  }
  if (status == 0 && !c.signaturePassed) {
    const uint32_t sig = Le32(c.fallback, 4);
    bool ok = false;
    if (IsPreloadRegion(region)) ok = isFirmwarePreloadImageOfFamily(info->VCXType, sig) != 0;
    else if (region == kRegionSerdes) ok = isSerdesImage(sig) != 0;
    if (!ok) {
      fwarea::SetLastError(path, 0, "no signature of this adapter's family");
      status = 35;
    }
  }
  if (status == 0) memcpy(buffer, work, size);
  CoreFree(work);
  fwarea::Debug("updateFwAreaBuffer(%s, region 0x%X): status %u", path ? path : "(null)", region, status);
  return status;
}

namespace {

void ClearSlot(uint8_t *slot) { memset(slot, 0, 3); }

uint8_t *SlotOf(int mode) {
  FwPreloadVersionRecord *r = GetFwPreloadVersion();
  if (!r) return nullptr;
  return mode == 0 ? r->AdapterVersion : r->FileVersion;
}

void PrintVersion(const char *head, SDMDevice *adapter, bool adapterKnown, int mode) {
  pafxPrint(head);
  if (adapterKnown && NoPreloadTable(CoreGetVCXType(adapter))) {
    pafxPrint("\tCurrent Version: N/A\n");
    return;
  }
  const uint8_t *v = SlotOf(mode);
  if (!v) pafxPrint("\tCurrent Version: N/A");
  else pafxPrint(FormatText("\tCurrent Version: %d.%02d.%02d", v[0], v[1], v[2]).c_str());
}

uint32_t TemplateTypeOf(const FwAreaAdapterInfo &info, bool *known) {
  *known = true;
  switch (CoreFamilyTraits(static_cast<int32_t>(info.VCXType))->tables) {
    case kTablesFc: return FWAREA_TEMPLATE_FWAREA;
    case kTablesBrenlow: return info.ChipRevision == 1 ? FWAREA_TEMPLATE_BRENLOW_FWAREA_A0 : FWAREA_TEMPLATE_BRENLOW_FWAREA;
    case kTablesOrvia: return FWAREA_TEMPLATE_FWAREA97;
    case kTablesVarek: return FWAREA_TEMPLATE_PFWA75XX;
    case kTablesDovo: return FWAREA_TEMPLATE_FWA77XX;
    default: *known = false; return 0;
  }
}

// The version of a table of size bytes into one slot of the record.
uint32_t VersionOfTable(SDMDevice *adapter, const uint8_t *table, uint32_t size, int mode) {
  const uint32_t need = FwPreloadTableMinimumSize(CoreGetVCXType(adapter));
  if (size < need) return 36;
  return RetrieveFwPreloadVersion(adapter, table, mode);
}

}  // namespace

extern "C" {

uint32_t FwPreloadRegionOf(SDMDevice *adapter) {
  return fwtable::RegionOfActiveSet(adapter, FWPRELOAD_REGION, FWPRELOAD_REGION_SECONDARY);
}

uint32_t GetFwPreloadVersionFromAdapter(SDMDevice *adapter) {
  if (!adapter) return 8;
  const int32_t vcx = CoreGetVCXType(adapter);
  if (NoPreloadTable(vcx)) return 121;
  if (uint8_t *slot = SlotOf(0)) ClearSlot(slot);
  // A buffer of this read, with this region's size.
  Table table;
  uint32_t status = table.Read(adapter, FwPreloadRegionOf(adapter));
  if (status == 0) status = VersionOfTable(adapter, table.data, table.size, 0);
  if (status == 0 && !GetFwPreloadVersion()) status = 352;
  return status;
}

int PopulateFwPreloadTableBufferReadFromFile(SDMDevice *adapter, uint32_t region, uint32_t size, const char *path) {
  if (size == 0) return -1;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(adapter, &info);
  uint8_t *image = static_cast<uint8_t *>(CoreZMalloc(size));
  if (!image) return 115;
  const uint32_t status = ValidateFirmwareDataFile(adapter ? &info : nullptr, region, path, image, size);
  if (status == 0) {
    FreeOptionRomBufferReadFromFile();
    g_ptrOptionROMBufferReadFromFile = image;
    return 0;
  }
  CoreFree(image);
  return static_cast<int>(status);
}

uint32_t GetFwPreloadVersionFromFile(SDMDevice *adapter, const char *path) {
  if (!adapter) return 8;
  if (uint8_t *slot = SlotOf(1)) ClearSlot(slot);
  FILE *probe = path ? CoreOpenRegularStream(path, "r", 0) : nullptr;
  if (!probe) return 1;
  fclose(probe);
  const AdapterFamilyTraits *family = CoreDeviceFamily(adapter);
  if (!CoreFamilyHas(family->family, kTrait8GbOrNewer)) return 121;
  const uint32_t size = family->tables == kTablesFc ? 0x10000 : 0x40000;
  const int populated = PopulateFwPreloadTableBufferReadFromFile(adapter, FWPRELOAD_REGION, size, path);
  if (populated) return static_cast<uint32_t>(populated);
  if (!g_ptrOptionROMBufferReadFromFile) return 353;
  uint32_t status = VersionOfTable(adapter, g_ptrOptionROMBufferReadFromFile, size, 1);
  if (status == 0) status = RetrieveFwPreloadSignature(adapter, g_ptrOptionROMBufferReadFromFile, 1);
  if (status == 0 && !GetFwPreloadVersion()) status = 353;
  FreeOptionRomBufferReadFromFile();
  return status;
}

int CompareFwPreloadVersion(void) {
  const FwPreloadVersionRecord *r = GetFwPreloadVersion();
  if (!r) return 0;
  // Each part as a number: 1.0.16 is newer than 1.0.9, 2.10.4 than 2.3.4.
  for (int i = 0; i < 3; ++i)
    if (r->AdapterVersion[i] != r->FileVersion[i]) return r->AdapterVersion[i] < r->FileVersion[i] ? -1 : 1;
  return 0;
}

void PrintFwPreloadVersionFromAdapter(SDMDevice *adapter) {
  if (!adapter) return;
  PrintVersion("\n    Adapter Firmware Preload Table: ", adapter, true, 0);
}

void PrintFwPreloadVersionFromFile(SDMDevice *adapter) {
  PrintVersion("\n    Firmware Preload Table (File): ", adapter, adapter != nullptr, 1);
}

uint32_t updateFwAreaBuffer(SDMDevice *adapter, const char *path, uint8_t *buffer, uint32_t size, uint32_t region) {
  if (!adapter) return 8;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(adapter, &info);
  return CompileFwAreaDataFile(&info, path, buffer, size, region);
}

int PreserveFirmwarePreloadData(uint8_t *target, const uint8_t *source) {
  if (!target || !source) return -1;
  memcpy(target + kKeptFrom, source + kKeptFrom, kKeptEnd - kKeptFrom);
  return 0;
}

int PreserveOrviaFirmwarePreloadData(uint32_t vcxType, uint8_t *target, const uint8_t *source) {
  if (!target || !source) return 0;
  if (const uint16_t at = CoreFamilyTraits(static_cast<int32_t>(vcxType))->preloadKeptAt)
    memcpy(target + at, source + at, 0x20);
  return 0;
}

uint32_t UpdateAdapterFirmwareTableFromFile(SDMDevice *adapter, const char *path) {
  using fwtable::Failure;
  if (!adapter) {
    Failure("Adapter not found!");
    return 8;
  }
  const unsigned instance = adapter->Instance;
  const std::string model = fwtable::Model(adapter);
  if (CoreIsAdapterPortInMaintenanceMode(adapter)) {
    Failure(FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                       static_cast<int>(instance), model.c_str()));
    return 66;
  }
  if (isVirtualPortHBA(adapter)) {
    Failure("Option not supported with NPIV port (WWPN " + fwtable::Wwpn(adapter) + ")!");
    return 286;
  }
  if (!CoreDeviceFamilyHas(adapter, kTrait8GbOrNewer)) {
    Failure(FormatText("Option is not supported with current HBA %u (%s)!", instance, model.c_str()));
    return 121;
  }
  uint32_t status = fwtable::CheckInputFile(path);
  if (status) return status;

  const uint32_t region = FwPreloadRegionOf(adapter);
  Table table;
  status = table.Read(adapter, region);
  if (status == 115 && table.size) return 115;
  if (status) {
    Failure(FormatText("Unable to retrieve firmware area data of this HBA %u (%s)!", instance, model.c_str()));
    return status;
  }
  uint8_t *scratch = static_cast<uint8_t *>(CoreMalloc(table.size));
  if (!scratch) return 115;
  memset(scratch, 0xFF, table.size);
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(adapter, &info);
  status = ValidateFirmwareDataFile(&info, region, path, scratch, table.size);
  CoreFree(scratch);
  if (status == 0) status = CompileFwAreaDataFile(&info, path, table.data, table.size, region);
  if (status) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterFirmwareTableFromFile: %s refused (%u): %s", path, status,
                   GetFwAreaLastError());
    switch (status) {
      case 115: Failure("Unable to allocate memory!"); break;
      case 1: Failure("Cannot open default/template file!"); break;
      case 11:
        Failure(FormatText("Incorrect file for HBA %u (%s) (ssvid or ssvid)!", instance, model.c_str()));
        break;
      case 12:
      case 15: Failure(FormatText("Selected file has invalid data (%s)!", path)); break;
      case 13: Failure(FormatText("Selected file (%s) appears to be corrupted!", path)); break;
      case 14: Failure(FormatText("Selected file has incorrect checksum (%s)!", path)); break;
      case 35:
      case 354: Failure(FormatText("Incorrect input data file for HBA %u (%s)!", instance, model.c_str())); break;
      default: Failure(FormatText("Unable to read file %s (Read error) !", path)); break;
    }
    return status;
  }

  fwtable::Progress(FormatText("Updating FW preload of HBA %u - %s...", instance, model.c_str()));
  const uint32_t written = fwtable::WriteTableRegion(adapter, table.data, region, table.size, 0);
  if (written == 0 || written == kWrittenResetDisabled) {
    fwtable::Success("Successful, please reboot for the change to take effect.", 1);
    return written == 0 ? 0 : 201;
  }
  Failure(FormatText("Unable to update %s of HBA %u. Error 0x%x (%s)!", "Firmware Preload Table", instance, written,
                     fwtable::WriteErrorText(written)));
  return 350;
}

uint32_t SaveFwAreaDataToFile(SDMDevice *adapter, const char *outputPath) {
  if (!adapter) return 8;
  uint16_t chipRevision = 0;
  if (!isAdapterSupported(adapter, &chipRevision)) return 7;
  if (NoPreloadTable(CoreGetVCXType(adapter))) return 121;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(adapter, &info);
  const uint32_t region = FwPreloadRegionOf(adapter);
  Table table;
  uint32_t status = table.Read(adapter, region);
  if (status) return status;

  char templatePath[256] = "";
  bool known = false;
  const uint32_t kind = TemplateTypeOf(info, &known);
  if (known) {
    status = FindFWAreaTemplateDir(templatePath, info.SubSysDeviceId, info.SubSysVendorId, kind);
    if (status) return status;
  }
  const uint32_t checked = ValidateFwAreaBufferForSaveToFileOperation(&info, templatePath, table.data, table.size,
                                                                      region);
  uint32_t writer = 0;
  if (checked == 0) {
    fwtable::Progress(FormatText("Saving current FW preload table of HBA %u - %s to %s...", adapter->Instance,
                                 fwtable::Model(adapter).c_str(), outputPath ? outputPath : ""));
    writer = WriteFwAreaBufferToFile(table.data, templatePath, outputPath, info.SubSysDeviceId,
                                     info.SubSysVendorId, table.size);
  }
  // The saved table's version goes to the file slot.
  uint32_t version = VersionOfTable(adapter, table.data, table.size, 1);
  if (version == 0 && !GetFwPreloadVersion()) version = 353;
  if (checked) return checked;
  if (writer) return writer;
  return version;
}

uint32_t SaveAdapterFirmwareTableToFile(SDMDevice *adapter, const char *outputPath) {
  using fwtable::Failure;
  if (!adapter) {
    Failure("No compatible HBA(s) found in current system !");
    return 8;
  }
  if (isVirtualPortHBA(adapter)) {
    Failure("Ignored virtual HBA (" + fwtable::Wwpn(adapter) + ")!");
    return 286;
  }
  const uint32_t status = SaveFwAreaDataToFile(adapter, outputPath);
  if (status == 0) {
    const FwPreloadVersionRecord *r = GetFwPreloadVersion();
    const uint8_t none[3] = {0, 0, 0};
    const uint8_t *v = r ? r->FileVersion : none;
    fwtable::Success(FormatText("Firmware preload table %d.%02d.%02d of HBA %u saved successfully.", v[0], v[1], v[2],
                                adapter->Instance),
                     0);
  } else if (status == 115) {
    Failure("Unable to allocate memory!");
  } else {
    Failure(FormatText("Unable to save firmware preload settings of HBA %u to %s!", adapter->Instance,
                       outputPath ? outputPath : ""));
  }
  return status;
}

}  // extern "C"
