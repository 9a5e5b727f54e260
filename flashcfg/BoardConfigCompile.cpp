// Compile of FC board configuration data files.
#include "flashcfg/BoardConfigCompile.h"

#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/RegionSignature.h"
#include "flashcfg/TemplateDataFile.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using fwarea::kBitChecksum;
using fwarea::kBitDeviceId;
using fwarea::kBitSignature;
using fwarea::kBitVendorId;
using fwarea::kBitVersionMajor;
const uint32_t kNoPosition = 0xFFFFFFFFu;
const uint32_t kOrviaBoardSignature = 0x42434647;
const uint32_t kVarekBoardSignature = 0x75464243;
const uint32_t kVarekMpiSignature = 0x4D50493A;
const uint32_t kDovoBoardSignature = 0x77464243;

using hbacore::Le32Upto;

// Negated sum of the little-endian words from begin while below end (end
// within the buffer); a last word cut by the buffer's end counts its bytes.
uint32_t NegatedWordSum(const uint8_t *buf, uint32_t length, uint32_t begin, uint32_t end) {
  uint32_t sum = 0;
  for (uint32_t i = begin; i < end; i += 4) sum += Le32Upto(buf + i, length - i);
  return 0u - sum;
}

using hbacore::PutLe32;

struct BoardConfigCompile {
  const FwAreaAdapterInfo *adapter;
  uint32_t serdesStart;
  bool boardTable;  // the FC board configuration compile, not the SerDes one
  uint32_t boardChecksumAt = kNoPosition;
  uint32_t serdesChecksumAt = kNoPosition;
  bool serdesSeen = false;
  bool signatureValidated = false;
  uint8_t assembled[4] = {0, 0, 0, 0};

  uint32_t Refuse(const FwAreaField *f, uint32_t status, const char *reason) {
    fwarea::SetLastError(f->FileName, f->Line, "%s", reason);
    return status;
  }

  bool SignatureOk(uint32_t at, uint32_t sig, bool *tested) {
    *tested = true;
    switch (CoreFamilyTraits(static_cast<int32_t>(adapter->VCXType))->tables) {
      case kTablesOrvia:
        if (at == 0x800) return isSerdesImage(sig) != 0;
        if (boardTable) return sig == kOrviaBoardSignature;
        break;
      case kTablesVarek:
        if (at == 0) return sig == kVarekBoardSignature;
        if (at == 0x100) return sig == kVarekMpiSignature;
        if (at == 0x1200 || at == 0xFFFC) return isVarekSerdesImage(sig) != 0;
        break;
      case kTablesDovo:
        if (at == 0 && boardTable) return sig == kDovoBoardSignature;
        if (at == 0x1200 || at == 0xFFFC) return isDovoSerdesImage(sig) != 0;
        break;
      default:
        break;
    }
    *tested = false;
    return true;
  }

  // A subsystem id field that takes the adapter's value: written here, so
  // the engine keeps its hands off these bytes.
  uint32_t PutId(const FwAreaField *f, uint16_t id, uint8_t *image) {
    uint8_t b[2] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
    memcpy(image + f->ByteOffset, b, f->Count < 2 ? f->Count : 2);
    return FWAREA_HOOK_SKIP;
  }

  uint32_t Field(const FwAreaField *f, uint8_t *image) {
    uint32_t verdict = 0;
    if (f->Type & TEMPLATE_FIELD_NUMBER) {
      const uint16_t bit = f->Type & ~(TEMPLATE_FIELD_COMMENT | TEMPLATE_FIELD_STRING | TEMPLATE_FIELD_NUMBER);
      const uint16_t id = static_cast<uint16_t>(Le32Upto(f->Bytes, f->BytesLen));
      switch (bit) {
        case kBitVendorId:
          if (id == 0 || (boardTable && id == 0xFFFF)) verdict = PutId(f, adapter->SubSysVendorId, image);
          else if (id != adapter->SubSysVendorId) return Refuse(f, 11, "subsystem vendor id of another board");
          break;
        case kBitDeviceId:
          if (id == 0 || id == 0xFFFF) verdict = PutId(f, adapter->SubSysDeviceId, image);
          else if (id != adapter->SubSysDeviceId) return Refuse(f, 11, "subsystem device id of another board");
          break;
        case kBitSignature: {
          bool tested = false;
          if (!SignatureOk(f->ByteOffset, Le32Upto(f->Bytes, f->BytesLen), &tested))
            return Refuse(f, 35, "signature of another board family");
          if (tested) signatureValidated = true;
          break;
        }
        case kBitVersionMajor:
          if (!boardTable && CoreFamilyHas(static_cast<int32_t>(adapter->VCXType), kTraitRevisionMajorVersions) &&
              ((adapter->ChipRevision == 1 && f->Value > 3) || (adapter->ChipRevision == 2 && f->Value == 3)))
            return Refuse(f, 354, "file major version not allowed for this chip revision");
          break;
        case kBitChecksum:
          if (f->Count < 4) return Refuse(f, 15, "checksum field narrower than 32 bits");
          if (boardChecksumAt == kNoPosition) boardChecksumAt = f->ByteOffset;
          else serdesChecksumAt = f->ByteOffset;
          break;
        default:
          break;
      }
    }
    if (serdesStart) {
      if (f->ByteOffset == serdesStart) serdesSeen = true;
      if (f->ByteOffset >= serdesStart && f->ByteOffset < serdesStart + 4 && f->Count)
        assembled[f->ByteOffset - serdesStart] = f->Bytes[f->Count - 1];
    }
    return verdict;
  }
};

uint32_t Hook(void *context, const FwAreaField *field, uint8_t *image, uint32_t) {
  return static_cast<BoardConfigCompile *>(context)->Field(field, image);
}

uint32_t Compile(const FwAreaAdapterInfo *adapter, const char *path, uint8_t *buffer, uint32_t length,
                 uint32_t region, bool boardTable) {
  if (!adapter) return 8;
  if (!buffer || length == 0) return 15;
  uint8_t *work = static_cast<uint8_t *>(CoreMalloc(length));
  if (!work) return 115;
  memcpy(work, buffer, length);
  BoardConfigCompile c{adapter, BoardConfigSerdesStart(adapter->VCXType), boardTable};
  FwAreaCompileResult result{};
  uint32_t status = FwAreaCompileFile(path, FWAREA_KEYWORDS_TABLE_A, work, length, Hook, &c, &result);
  if (status == 0 && c.serdesChecksumAt == kNoPosition) {
    // Without both checksum fields a checksum would land over the signature.
    fwarea::SetLastError(path, 0, "the file lacks its board configuration and SerDes checksum fields");
    status = 15;
  }
  if (status == 0) {
    ComputeFCBoardConfigAreaChecksum(work, length, c.boardChecksumAt, c.serdesSeen ? c.serdesStart : 0,
                                     c.serdesChecksumAt, c.serdesSeen ? result.EndOffset : 0);
    if (!c.signatureValidated) {
      status = BoardConfigSerdesSignatureStatus(adapter->VCXType, Le32Upto(c.assembled, 4));
      if (status) fwarea::SetLastError(path, 0, "no SerDes signature of this adapter's family");
    }
  }
  if (status == 0) memcpy(buffer, work, length);
  CoreFree(work);
  fwarea::Debug("%s(%s, region 0x%X): status %u",
                boardTable ? "updateOrviaFCBoardCfgBuffer" : "updateOrviaSerdesTableBuffer", path ? path : "(null)",
                region, status);
  return status;
}

}  // namespace

extern "C" {

uint32_t BoardConfigSerdesStart(uint32_t vcxType) {
  switch (CoreFamilyTraits(static_cast<int32_t>(vcxType))->tables) {
    case kTablesOrvia: return 0x800;
    case kTablesVarek:
    case kTablesDovo: return 0x1200;
    default: return 0;
  }
}

uint32_t BoardConfigSerdesSignatureStatus(uint32_t vcxType, uint32_t signature) {
  switch (CoreFamilyTraits(static_cast<int32_t>(vcxType))->tables) {
    case kTablesOrvia: return isSerdesImage(signature) ? 0 : 35;
    case kTablesVarek: return isVarekSerdesImage(signature) ? 0 : 35;
    case kTablesDovo: return isDovoSerdesImage(signature) ? 0 : 35;
    default: return 0;
  }
}

uint32_t CompileBoardConfigDataFile(const FwAreaAdapterInfo *adapter, const char *path, uint8_t *buffer,
                                    uint32_t length, uint32_t region) {
  return Compile(adapter, path, buffer, length, region, false);
}

uint32_t CompileFCBoardConfigDataFile(const FwAreaAdapterInfo *adapter, const char *path, uint8_t *buffer,
                                      uint32_t length, uint32_t region) {
  return Compile(adapter, path, buffer, length, region, true);
}

uint32_t ComputeFCBoardConfigAreaChecksum(uint8_t *buffer, uint32_t bufferSize, uint32_t boardChecksumAt,
                                          uint32_t boardLength, uint32_t serdesChecksumAt, uint32_t serdesEnd) {
  // Every word read or written lies inside the buffer, or nothing changes.
  if (!buffer || boardChecksumAt > bufferSize || bufferSize - boardChecksumAt < 4 ||
      serdesChecksumAt > bufferSize || bufferSize - serdesChecksumAt < 4 || boardLength > bufferSize ||
      serdesEnd > bufferSize) {
    PADMLogMessage(CORE_MSG_ERROR, "ComputeFCBoardConfigAreaChecksum: positions outside the buffer of %u bytes",
                   bufferSize);
    return 0;
  }
  memset(buffer + boardChecksumAt, 0, 4);
  PutLe32(buffer + boardChecksumAt, boardLength ? NegatedWordSum(buffer, bufferSize, 0, boardLength) : 0);
  memset(buffer + serdesChecksumAt, 0, 4);
  const uint32_t serdes = boardLength < serdesEnd ? NegatedWordSum(buffer, bufferSize, boardLength, serdesEnd) : 0;
  PutLe32(buffer + serdesChecksumAt, serdes);
  return serdes;
}

void GetFwAreaAdapterInfo(SDMDevice *device, FwAreaAdapterInfo *info) {
  memset(info, 0, sizeof *info);
  if (!device) return;
  info->VCXType = static_cast<uint32_t>(CoreGetVCXType(device));
  info->ChipRevision = static_cast<uint16_t>(GetAdapterChipRevision(device));
  info->SubSysDeviceId = static_cast<uint16_t>(
      SDGetVariableValue(device->DeviceHandle, device->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_ID));
  info->SubSysVendorId = static_cast<uint16_t>(
      SDGetVariableValue(device->DeviceHandle, device->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_VENDOR));
}

uint32_t updateOrviaSerdesTableBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t length,
                                      uint32_t region) {
  if (!device) return 8;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(device, &info);
  return CompileBoardConfigDataFile(&info, path, buffer, length, region);
}

uint32_t updateOrviaFCBoardCfgBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t length,
                                     uint32_t region) {
  if (!device) return 8;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(device, &info);
  return CompileFCBoardConfigDataFile(&info, path, buffer, length, region);
}

}  // extern "C"
