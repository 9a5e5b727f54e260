// Validation of data files against the adapter and of templates before a save.
#include "flashcfg/DataFileValidation.h"

#include "core/AdapterFamilies.h"
#include "core/CoreLog.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/RegionSignature.h"
#include "flashcfg/TemplateDataFile.h"

#include <cstring>

namespace {

using fwarea::kBitChecksum;
using fwarea::kBitDeviceId;
using fwarea::kBitSignature;
using fwarea::kBitVendorId;
using fwarea::kBitVersionMajor;

enum RegionKind { kOther, kPreload, kSerdes, kBoardConfig };

RegionKind KindOf(uint32_t region) {
  switch (region) {
    case FWAREA_REGION_FW_PRELOAD:
    case FWAREA_REGION_FW_PRELOAD_SEC:
      return kPreload;
    case FWAREA_REGION_SERDES:
      return kSerdes;
    case FWAREA_REGION_FC_BOARD_CONFIG:
    case FWAREA_REGION_FC_BOARD_CONFIG_SEC:
      return kBoardConfig;
    default:
      return kOther;
  }
}

int PreloadTest(uint32_t vcx, uint32_t signature) { return isFirmwarePreloadImageOfFamily(vcx, signature); }

bool IsBlankId(uint16_t id) { return id == 0 || id == 0xFFFF; }

struct Check {
  const FwAreaAdapterInfo *adapter;
  RegionKind kind;
  bool save;  // checking a template for a save
  bool signaturePassed = false;
  bool vendorMatched = false;
  bool haveChecksum = false;
  uint32_t fileChecksum = 0;
  uint32_t checksumPos = 0;

  uint32_t Refuse(const FwAreaField *f, uint32_t status, const char *reason) {
    fwarea::SetLastError(f->FileName, f->Line, "%s", reason);
    return status;
  }

  // The signature rules of the region; 35 refuses at once.
  uint32_t Signature(const FwAreaField *f) {
    uint8_t b[4] = {0, 0, 0, 0};
    memcpy(b, f->Bytes, f->BytesLen < 4 ? f->BytesLen : 4);
    uint32_t sig = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    uint32_t vcx = adapter->VCXType;
    const uint8_t tables = CoreFamilyTraits(static_cast<int32_t>(vcx))->tables;
    switch (kind) {
      case kPreload: {
        bool ok = PreloadTest(vcx, sig) != 0;
        // On the later families one good signature line is enough.
        if (tables == kTablesFc || tables == kTablesBrenlow) signaturePassed = ok;
        else signaturePassed = signaturePassed || ok;
        return 0;
      }
      case kSerdes:
        if (isSerdesImage(sig)) {
          signaturePassed = true;
          return 0;
        }
        return save ? 0 : Refuse(f, 35, "not a SerDes table signature");
      case kBoardConfig: {
        uint32_t at = f->ByteOffset;
        int ok;
        if (tables == kTablesOrvia && at == 0x800) ok = isSerdesImage(sig);
        else if (tables == kTablesVarek && (at == 0x1200 || at == 0xFFFC)) ok = isVarekSerdesImage(sig);
        else if (tables == kTablesDovo && (at == 0x1200 || at == 0xFFFC)) ok = isDovoSerdesImage(sig);
        else return 0;  // a signature at another offset is not tested
        if (!ok) return Refuse(f, 35, "SerDes signature of another family");
        signaturePassed = true;
        return 0;
      }
      default:
        return 0;
    }
  }

  uint32_t Field(const FwAreaField *f) {
    if (!(f->Type & TEMPLATE_FIELD_NUMBER)) return 0;
    uint16_t bit = f->Type & ~(TEMPLATE_FIELD_COMMENT | TEMPLATE_FIELD_STRING | TEMPLATE_FIELD_NUMBER);
    uint16_t id = static_cast<uint16_t>(f->Value);
    if (save) return bit == kBitSignature ? Signature(f) : 0;
    switch (bit) {
      case kBitVendorId:
        vendorMatched = id == adapter->SubSysVendorId;
        if (kind == kSerdes && !vendorMatched) return Refuse(f, 11, "subsystem vendor id of another board");
        if ((kind == kPreload || kind == kBoardConfig) && !vendorMatched && !IsBlankId(id))
          return Refuse(f, 11, "subsystem vendor id of another board");
        return 0;
      case kBitDeviceId:
        if (id == adapter->SubSysDeviceId || kind == kOther) return 0;
        if (kind == kPreload && IsBlankId(id)) return 0;
        if (kind == kBoardConfig && IsBlankId(id)) return 0;
        return Refuse(f, 11, "subsystem device id of another board");
      case kBitSignature:
        return Signature(f);
      case kBitVersionMajor:
        if (CoreFamilyHas(static_cast<int32_t>(adapter->VCXType), kTraitRevisionMajorVersions) &&
            ((adapter->ChipRevision == 1 && f->Value > 3) || (adapter->ChipRevision == 2 && f->Value == 3)))
          return Refuse(f, 354, "file major version not allowed for this chip revision");
        return 0;
      case kBitChecksum:
        haveChecksum = true;
        fileChecksum = f->Value;
        checksumPos = f->ByteOffset;
        return 0;
      default:
        return 0;
    }
  }
};

uint32_t ValidateHook(void *context, const FwAreaField *field, uint8_t *, uint32_t) {
  return static_cast<Check *>(context)->Field(field);
}

// The save check lays down the template's strings only.
uint32_t SaveHook(void *context, const FwAreaField *field, uint8_t *, uint32_t) {
  uint32_t status = static_cast<Check *>(context)->Field(field);
  if (status) return status;
  return (field->Type & TEMPLATE_FIELD_STRING) ? 0 : FWAREA_HOOK_SKIP;
}

}  // namespace

extern "C" {

uint32_t ValidateFirmwareDataFile(const FwAreaAdapterInfo *adapter, uint32_t regionCode,
                                  const char *dataFilePath, uint8_t *image, uint32_t size) {
  if (!adapter) return 8;
  if (!image || size == 0) return 15;
  uint8_t *work = static_cast<uint8_t *>(CoreMalloc(size));
  if (!work) return 15;
  memcpy(work, image, size);
  Check check{adapter, KindOf(regionCode), false};
  FwAreaCompileResult result{};
  uint32_t status = FwAreaCompileFile(dataFilePath, FWAREA_KEYWORDS_TABLE_A, work, size, ValidateHook,
                                      &check, &result);
  if (status == 115) status = 15;
  if (status == 0) {
    // The checksum word takes no part in its own sum.
    if (check.haveChecksum)
      for (uint32_t i = 0; i < 4 && check.checksumPos + i < size; ++i) work[check.checksumPos + i] = 0;
    uint32_t length = result.EndOffset + 3 < result.EndOffset ? size : (result.EndOffset + 3) & ~3u;
    if (length > size) length = size;
    uint32_t computed = Compute32BitsChecksum(work, length);
    if (!check.signaturePassed) {
      fwarea::SetLastError(dataFilePath, 0, "no signature line of this adapter's family");
      status = 35;
    } else if (check.kind == kPreload && check.fileChecksum == 0) {
      fwarea::SetLastError(dataFilePath, 0, "the checksum line holds 0");
      status = 14;
    } else if (check.kind == kPreload && check.fileChecksum != computed) {
      fwarea::SetLastError(dataFilePath, 0, "checksum 0x%08X differs from the computed 0x%08X",
                           check.fileChecksum, computed);
      status = 12;
    }
  }
  if (status == 0) memcpy(image, work, size);
  CoreFree(work);
  fwarea::Debug("ValidateFirmwareDataFile(%s, region 0x%X): status %u", dataFilePath ? dataFilePath : "(null)",
                regionCode, status);
  return status;
}

uint32_t ValidateFwAreaBufferForSaveToFileOperation(const FwAreaAdapterInfo *adapter,
                                                    const char *templatePath, uint8_t *table,
                                                    uint32_t size, uint32_t regionCode) {
  if (!adapter) return 8;
  fwarea::Debug("save check: VCX %u, subsystem %04x/%04x", adapter->VCXType, adapter->SubSysVendorId,
                adapter->SubSysDeviceId);
  if (!table || size == 0) return 15;
  // Work on a copy: a template refused for its signature leaves the table alone.
  uint8_t *work = static_cast<uint8_t *>(CoreMalloc(size));
  if (!work) return 115;
  memcpy(work, table, size);
  Check check{adapter, KindOf(regionCode), true};
  uint32_t status =
      FwAreaCompileFile(templatePath, FWAREA_KEYWORDS_TABLE_A, work, size, SaveHook, &check, nullptr);
  if (status == 0 && !check.signaturePassed) {
    fwarea::SetLastError(templatePath, 0, "no signature line of this adapter's family");
    status = 35;
  }
  if (status == 0) memcpy(table, work, size);
  CoreFree(work);
  fwarea::Debug("ValidateFwAreaBufferForSaveToFileOperation(%s, region 0x%X): status %u",
                templatePath ? templatePath : "(null)", regionCode, status);
  return status;
}

}  // extern "C"
