// The flash jump table: compile, update and the manufacturing forms.
#include "flashcfg/FlashJumpTable.h"

#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "flash/FlashRegion.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/ManufacturingPorts.h"
#include "flashcfg/RegionCopy.h"
#include "flashcfg/RegionSignature.h"
#include "flashcfg/TableFields.h"
#include "flashcfg/TableReport.h"
#include "flashcfg/TemplateDataFile.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using fwtable::KeywordBit;
using fwtable::Le32;
using fwtable::PutAdapterId;
using fwtable::RefuseField;
using hbacore::FormatText;

// Keyword bits of the jump table's data files.
const uint16_t kBitChecksum = 0x10;
const uint16_t kBitVendorId = 0x20;
const uint16_t kBitDeviceId = 0x40;
const uint16_t kBitSignature = 0x80;
const uint32_t kNoPosition = 0xFFFFFFFFu;
const uint32_t kWrittenResetDisabled = 0x20000100u;
const uint32_t kJumpTableFailed = 1806;

bool HasJumpTable(int32_t vcx) { return CoreFamilyHas(vcx, kTraitBoardConfig) != 0; }

struct JumpTableCompile {
  const FwAreaAdapterInfo *adapter;
  bool signaturePassed = false;
  uint32_t checksumAt = kNoPosition;

  uint32_t Field(const FwAreaField *f, uint8_t *image) {
    if (!(f->Type & TEMPLATE_FIELD_NUMBER)) return 0;
    const uint16_t id = static_cast<uint16_t>(f->Value);
    switch (KeywordBit(f)) {
      case kBitSignature: {
        const uint32_t sig = Le32(f->Bytes, f->BytesLen);
        const uint8_t tables = CoreFamilyTraits(static_cast<int32_t>(adapter->VCXType))->tables;
        if (tables == kTablesOrvia) signaturePassed = isOrviaFJTableImage(sig) != 0;
        else if (tables == kTablesVarek || tables == kTablesDovo) signaturePassed = isVarekFJTableImage(sig) != 0;
        if (!signaturePassed) return RefuseField(f, 35, "not a jump table signature of this adapter's family");
        return 0;
      }
      case kBitVendorId:
        if (id == 0) return PutAdapterId(f, adapter->SubSysVendorId, image);
        if (id != adapter->SubSysVendorId) return RefuseField(f, 11, "subsystem vendor id of another board");
        return 0;
      case kBitDeviceId:
        if (id == adapter->SubSysDeviceId) return 0;
        if (id == 0 || id == 0xFFFF) return PutAdapterId(f, adapter->SubSysDeviceId, image);
        return RefuseField(f, 11, "subsystem device id of another board");
      case kBitChecksum:
        if (f->Count < 4) return RefuseField(f, 15, "checksum field narrower than 32 bits");
        checksumAt = f->ByteOffset;
        return 0;
      default:
        return 0;  // version numbers: no test
    }
  }
};

uint32_t JumpTableHook(void *context, const FwAreaField *field, uint8_t *image, uint32_t) {
  return static_cast<JumpTableCompile *>(context)->Field(field, image);
}

// Negated sum of the little-endian 32-bit words from byte 0 while below end
// (a word cut by the buffer's end counts its bytes).
uint32_t NegatedWordSum(const uint8_t *buffer, uint32_t length, uint32_t end) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < end && i < length; i += 4) sum += Le32(buffer + i, length - i);
  return 0u - sum;
}

void Report(SDMDevice *device, const char *path, uint32_t status) {
  using fwtable::Failure;
  const std::string model = fwtable::Model(device);
  switch (status) {
    case 1: Failure("Cannot open default/template file!"); break;
    case 11:
      Failure(FormatText("Incorrect file for HBA %u (%s) (ssvid or ssvid)!", device->Instance, model.c_str()));
      break;
    case 13: Failure(FormatText("Selected file (%s) appears to be corrupted!", path)); break;
    case 15: Failure(FormatText("Selected file has invalid data (%s)!", path)); break;
    case 35: Failure(FormatText("Incorrect input data file for HBA %u (%s)!", device->Instance, model.c_str())); break;
    case 115: Failure("Unable to allocate memory!"); break;
    default: Failure(FormatText("Unable to read file %s (Read error) !", path)); break;
  }
}

bool JumpTablePort(SDMDevice *port, uint32_t areaKind) {
  return (areaKind == kAreaKindOrvia || areaKind == kAreaKindVarek || areaKind == kAreaKindDovo) &&
         CoreDeviceFamily(port)->areaKind == areaKind;
}

}  // namespace

extern "C" {

uint32_t CompileFlashJumpTableDataFile(const FwAreaAdapterInfo *adapter, const char *path, uint8_t *buffer,
                                       uint32_t length, uint32_t region) {
  if (!adapter) return 8;
  const FwAreaAdapterInfo &info = *adapter;
  PADMLogMessage(CORE_MSG_DEBUG, "updateFlashJumpTableBuffer: region 0x%X, family %u, chip revision %u", region,
                 info.VCXType, info.ChipRevision);
  JumpTableCompile c{&info};
  const uint32_t status = fwtable::CompileOverCopy(
      path, FWAREA_KEYWORDS_FJT, buffer, length, JumpTableHook, &c,
      [&](uint8_t *work, const FwAreaCompileResult &result) -> uint32_t {
        if (c.checksumAt == kNoPosition) {
          // The checksum word would otherwise land over the signature at byte 0.
          fwarea::SetLastError(path, 0, "the file has no checksum field");
          return 15;
        }
        memset(work + c.checksumAt, 0, 4);
        const uint32_t sum = result.EndOffset ? NegatedWordSum(work, length, result.EndOffset) : 0;
        for (int i = 0; i < 4; ++i) work[c.checksumAt + i] = static_cast<uint8_t>(sum >> (8 * i));
        return 0;
      });
  fwarea::Debug("updateFlashJumpTableBuffer(%s): status %u %s", path ? path : "(null)", status,
                status ? GetFwAreaLastError() : "");
  return status;
}

uint32_t updateFlashJumpTableBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t length,
                                    uint32_t region) {
  if (!device) return 8;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(device, &info);
  return CompileFlashJumpTableDataFile(&info, path, buffer, length, region);
}

uint32_t UpdateAdapterFlashJumpTableFromFile(SDMDevice *device, const char *path) {
  using fwtable::Failure;
  if (const uint32_t refused = fwtable::RefuseMissingOrVirtualPort(device)) return refused;
  const int32_t vcx = CoreGetVCXType(device);
  const std::string model = fwtable::Model(device);
  if (!HasJumpTable(vcx)) {
    Failure(FormatText("Option is not supported with current HBA %u (%s)!", device->Instance, model.c_str()));
    return 121;
  }
  uint32_t status = fwtable::CheckInputFile(path);
  if (status) return status;
  const uint32_t region =
      CoreFamilyTraits(vcx)->tables == kTablesVarek ? FLASH_JUMP_TABLE_REGION_VAREK : FLASH_JUMP_TABLE_REGION;
  fwarea::RegionCopy table;
  status = table.Read(device, region);
  if (status == 115 && table.size) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterFlashJumpTableFromFile: no memory for 0x%X bytes", table.size);
    return 115;
  }
  if (status) {
    Failure(FormatText("Unable to retrieve firmware area data of this HBA %u (%s)!", device->Instance,
                       model.c_str()));
    return status;
  }
  status = updateFlashJumpTableBuffer(device, path, table.data, table.size, region);
  if (status) {
    Report(device, path, status);
    return status;
  }
  fwtable::Progress(
      FormatText("Updating FC Preload Table Jump Area of HBA instance %u - %s...", device->Instance, model.c_str()));
  const uint32_t written = AppUpdateOptionRomEx2(device, table.data, region, table.size, 0);
  if (written == 0 || written == kWrittenResetDisabled) {
    // Written either way; the reboot brings the table into use.
    fwtable::Success("Success", 1);
    return written == 0 ? 0 : 201;
  }
  Failure(FormatText("Unable to update %s of HBA %u. Error 0x%x (%s)!", "FC Preload table jump area",
                     device->Instance, written, SDGetErrorString(written)));
  return kJumpTableFailed;
}

uint32_t ZMFGUpdatePreloadTableJumpAreaFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t areaKind) {
  if (!device) {
    pafxPrint("Adapter not found!\n");
    return kJumpTableFailed;
  }
  if (isVirtualPortHBA(device)) return kJumpTableFailed;
  if ((areaKind == kAreaKindOrvia || areaKind == kAreaKindVarek) && CoreDeviceFamily(device)->areaKind == areaKind)
    return UpdateAdapterFlashJumpTableFromFile(device, path);
  return kJumpTableFailed;
}

uint32_t ZMFGUpdatePreloadTableJumpAreaFromFileToAllHBAs(const char *path, uint32_t areaKind, int ssdidFilter) {
  return fwtable::UpdateManufacturingPorts("ZMFGUpdatePreloadTableJumpAreaFromFileToAllHBAs", path, areaKind,
                                           ssdidFilter, JumpTablePort,
                                           ZMFGUpdatePreloadTableJumpAreaFromFileToHBAPort, 360);
}

}  // extern "C"
