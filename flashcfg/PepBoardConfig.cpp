// The PEP board configuration: compile, update, manufacturing commands and
// the version readers of an image.
#include "flashcfg/PepBoardConfig.h"

#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/SupportedAdapters.h"
#include "flash/ActiveRegions.h"
#include "flash/FlashChecksum.h"
#include "flash/FlashRegion.h"
#include "flash/UpdateReport.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/FwAreaSupport.h"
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

// Keyword bits of table B.
const uint16_t kBitChecksum = 0x10;
const uint16_t kBitVersion = 0x20;
const uint16_t kBitSignature = 0x80;
const uint16_t kBitVendorId = 0x1000;
const uint16_t kBitDeviceId = 0x2000;

const uint32_t kNoPosition = 0xFFFFFFFFu;
const uint32_t kMaxString = 128;
// Bytes 12-15 of the table: its length in 32-bit words (the top two bits
// are not part of it).
const uint32_t kDataLengthAt = 12;
const uint32_t kDataLengthMask = 0x3FFFFFFFu;
const uint32_t kCorrupted = 13;
const uint32_t kWrittenResetDisabled = 0x20000100u;
const uint32_t kFailed = 211;

struct PepCompile {
  const FwAreaAdapterInfo *adapter;
  uint32_t checksumAt = kNoPosition;

  uint32_t Field(const FwAreaField *f, uint8_t *image) {
    if (f->Type & TEMPLATE_FIELD_STRING)
      return f->Count > kMaxString ? RefuseField(f, 15, "string field longer than 128 bytes") : 0;
    if (!(f->Type & TEMPLATE_FIELD_NUMBER)) return 0;
    const uint16_t bit = KeywordBit(f);
    const uint16_t id = static_cast<uint16_t>(Le32(f->Bytes, f->BytesLen));
    switch (bit) {
      case kBitSignature:
        if (!isPEPBoardConfigImage(Le32(f->Bytes, f->BytesLen)))
          return RefuseField(f, 35, "not a PEP board configuration signature");
        return 0;
      case kBitChecksum:
        if (f->Count < 4) return RefuseField(f, 15, "checksum field narrower than 32 bits");
        fwarea::Debug("updatePEPBoardConfigBuffer: file checksum 0x%08X at 0x%X", f->Value, f->ByteOffset);
        checksumAt = f->ByteOffset;
        return 0;
      case kBitVersion:
        fwarea::Debug("updatePEPBoardConfigBuffer: version line 0x%X", f->Value);
        return 0;
      case kBitVendorId:
        if (id == 0) return PutAdapterId(f, adapter->SubSysVendorId, image);
        if (id != adapter->SubSysVendorId) return RefuseField(f, 11, "subsystem vendor id of another board");
        return 0;
      case kBitDeviceId:
        if (id == adapter->SubSysDeviceId) return 0;
        if (id == 0 || id == 0xFFFF) return PutAdapterId(f, adapter->SubSysDeviceId, image);
        return RefuseField(f, 11, "subsystem device id of another board");
      default:
        return 0;
    }
  }
};

uint32_t PepHook(void *context, const FwAreaField *field, uint8_t *image, uint32_t) {
  return static_cast<PepCompile *>(context)->Field(field, image);
}

// Whether the file's lines laid down the table up to its data length field
// and every field that length counts.
bool WholeTable(const uint8_t *image, uint32_t length, uint32_t end) {
  if (end < kDataLengthAt + 4 || end > length) return false;
  const uint32_t words = Le32(image + kDataLengthAt, length - kDataLengthAt) & kDataLengthMask;
  return static_cast<uint64_t>(words) * 4 <= end;
}

void FillIdentity(SDMDevice *device, const FwAreaAdapterInfo &info, uint32_t region, PEPBrdCfgAdapterInfo *id) {
  memset(id, 0, sizeof *id);
  id->SubVendorId = info.SubSysVendorId;
  id->SubDeviceId = info.SubSysDeviceId;
  id->Instance = device->Instance;
  id->RegionCode = region;
  id->DeviceId = sdm::DeviceId(device);
  id->ChipRevision = info.ChipRevision;
  const char *model = sdm::Model(device);
  memcpy(id->ModelName, model, strnlen(model, sizeof id->ModelName));
}

uint32_t ImageVersion(const uint8_t *image, uint32_t size, uint8_t *slot, int (*test)(uint32_t)) {
  if (!image) return 0;
  if (size < 8 || !test(Le32(image, 4))) return 22;
  // The whole check block, or as much of it as the image holds.
  uint32_t words = size / 4;
  if (words > PEP_BOARD_CONFIG_SUM_WORDS) words = PEP_BOARD_CONFIG_SUM_WORDS;
  if (HLPR_Sum32(image, words) != 0) return 22;
  slot[0] = image[7];
  slot[1] = image[6];
  slot[2] = image[5];
  slot[3] = image[4];
  return 0;
}

}  // namespace

extern "C" {

uint32_t PepBoardConfigRegionOf(SDMDevice *device) {
  return fwtable::RegionOfActiveSet(device, PEP_BOARD_CONFIG_REGION, PEP_BOARD_CONFIG_REGION_SECONDARY);
}

uint32_t CompilePEPBoardConfigDataFile(const FwAreaAdapterInfo *adapter, const char *path, uint8_t *buffer,
                                       uint32_t length, const PEPBrdCfgAdapterInfo *stamp) {
  if (!adapter) return 8;
  if (!buffer || length == 0) return 15;
  uint8_t *work = static_cast<uint8_t *>(CoreMalloc(length));
  if (!work) return 115;
  memcpy(work, buffer, length);
  PepCompile c{adapter};
  FwAreaCompileResult result{};
  uint32_t status = FwAreaCompileFile(path, FWAREA_KEYWORDS_TABLE_B, work, length, PepHook, &c, &result);
  if (status == 0 && result.EndOffset > 0 && !WholeTable(work, length, result.EndOffset)) {
    // A file cut short: the checksum word would cover only what it laid
    // down, over a table that runs on past it. (A file of no fields at all
    // is refused below for its missing checksum line.)
    fwarea::SetLastError(path, 0, "the file ends at byte %u of the table, before its last field", result.EndOffset);
    status = kCorrupted;
  }
  if (status == 0 && c.checksumAt == kNoPosition) {
    // Without a checksum line the word would land over the signature.
    fwarea::SetLastError(path, 0, "the file has no checksum line");
    status = 15;
  }
  if (status == 0) {
    memset(work + c.checksumAt, 0, 4);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < result.EndOffset && i < length; i += 4) sum += Le32(work + i, length - i);
    const uint32_t word = result.EndOffset ? 0u - sum : 0;
    for (int i = 0; i < 4; ++i) work[c.checksumAt + i] = static_cast<uint8_t>(word >> (8 * i));
    if (stamp && CoreFamilyTraits(static_cast<int32_t>(adapter->VCXType))->tables == kTablesDovo)
      status = UpdatePEPBrdCfgBuffer(work, result.EndOffset, stamp);
  }
  if (status == 0) memcpy(buffer, work, length);
  CoreFree(work);
  fwarea::Debug("updatePEPBoardConfigBuffer(%s): status %u", path ? path : "(null)", status);
  return status;
}

uint32_t updatePEPBoardConfigBuffer(SDMDevice *device, const char *path, uint8_t *buffer, int length,
                                    uint32_t region) {
  if (!device) return 8;
  if (length <= 0) return 15;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(device, &info);
  PEPBrdCfgAdapterInfo identity;
  FillIdentity(device, info, region, &identity);
  return CompilePEPBoardConfigDataFile(&info, path, buffer, static_cast<uint32_t>(length), &identity);
}

uint32_t GetPEPBoardConfigBufferFromFile(SDMDevice *device, const char *path, uint8_t *buffer, int length,
                                         uint32_t) {
  if (!device) return 8;
  if (length <= 0) return 15;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(device, &info);
  return CompilePEPBoardConfigDataFile(&info, path, buffer, static_cast<uint32_t>(length), nullptr);
}

uint32_t UpdatePEPBrdCfgFromDatFile(SDMDevice *device, const char *path) {
  using fwtable::Failure;
  if (!device) {
    Failure("Adapter not found!");
    return 8;
  }
  if (isVirtualPortHBA(device)) {
    Failure("Option not supported with NPIV port (WWPN " + fwtable::Wwpn(device) + ")!");
    return 286;
  }
  const unsigned instance = device->Instance;
  const std::string model = fwtable::Model(device);
  if (!CoreDeviceFamilyHas(device, kTraitPepBoardConfig)) {
    Failure(FormatText("Option is not supported with current HBA %u (%s)!", instance, model.c_str()));
    return 121;
  }
  uint16_t chipRevision = 0;
  if (!isAdapterSupported(device, &chipRevision)) {
    Failure(FormatText("Operation is not supported with current HBA %u (%s)!", instance,
                       fwtable::StoredModel(device).c_str()));
    return 7;
  }
  uint32_t status = fwtable::CheckInputFile(path);
  if (status) return status;

  const uint32_t region = PepBoardConfigRegionOf(device);
  uint32_t size = 0;
  status = GetOptionROMRegionSize(device, region, &size);
  if (status) {
    Failure(FormatText("Unable to validate flash layout tables of HBA %u (%s)!", instance,
                       fwtable::StoredModel(device).c_str()));
    return status;
  }
  hbacore::FlashBuffer buffer(size);
  if (!buffer.data) return 115;
  status = getHBAOptionROMInfos(device, buffer.data, size, region);
  if (status) {
    Failure(FormatText("Unable to retrieve firmware area data of this HBA %u (%s)!", instance, model.c_str()));
    return status;
  }
  status = updatePEPBoardConfigBuffer(device, path, buffer.data, static_cast<int>(size), region);
  if (status) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdatePEPBrdCfgFromDatFile: %s refused (%u): %s", path, status,
                   GetFwAreaLastError());
    switch (status) {
      case 1: Failure("Cannot open default/template file!"); break;
      case 11:
        Failure(FormatText("Incorrect file for HBA %u (%s) (ssvid or ssvid)!", instance, model.c_str()));
        break;
      case 13: Failure(FormatText("Selected file (%s) appears to be corrupted!", path)); break;
      case 15: Failure(FormatText("Selected file has invalid data (%s)!", path)); break;
      case 35: Failure(FormatText("Incorrect PEP board config file for HBA %u (%s)!", instance, model.c_str())); break;
      case 115: Failure("Unable to allocate memory!"); break;
      default: Failure(FormatText("Unable to read file %s (Read error) !", path)); break;
    }
    return status;
  }
  fwtable::Progress(FormatText("Updating PEP board config of HBA %u - %s...", instance, model.c_str()));
  const uint32_t written = fwtable::WriteTableRegion(device, buffer.data, region, size, 0);
  if (written == 0 || written == kWrittenResetDisabled) {
    // Written either way; with the reset left out it takes a reboot.
    fwtable::Success("Success", 1);
    return written == 0 ? 0 : 201;
  }
  Failure(FormatText("Unable to update %s of HBA %u. Error 0x%x (%s)!", "PEP Board Config", instance, written,
                     fwtable::WriteErrorText(written)));
  return kFailed;
}

uint32_t ZMFGUpdatePEPBoardConfigFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t areaKind) {
  if (!device) {
    fwtable::Failure("Adapter not found!");
    return kFailed;
  }
  if (isVirtualPortHBA(device)) return kFailed;
  const uint8_t kind = CoreDeviceFamily(device)->areaKind;
  const bool fits = ((areaKind == kAreaKindVarek || areaKind == kAreaKindVarekFcBoardConfig) && kind == kAreaKindVarek) ||
                    (areaKind == kAreaKindDovo && kind == kAreaKindDovo);
  if (!fits) return kFailed;
  return UpdatePEPBrdCfgFromDatFile(device, path);
}

uint32_t ZMFGUpdatePEPBoardConfigFromFileToAllHBAs(const char *path, uint32_t areaKind, int ssdidFilter) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    fwtable::Failure("No compatible HBA(s) found in current system !");
    return 8;
  }
  uint32_t status = fwtable::CheckInputFile(path);
  if (status) return status;
  const int32_t wanted = areaKind == 7 ? 25 : areaKind == 9 ? 27 : -1;
  bool anyFailed = false;
  uint32_t last = 0;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (isVirtualPortHBA(d) || CoreGetVCXType(d) != wanted) continue;
    const uint16_t ssdid = sdm::Get16(d->DeviceChipProperty, 6);
    if (ssdidFilter != 0xFFFF && ssdid != static_cast<uint16_t>(ssdidFilter)) {
      fwarea::Debug("ZMFGUpdatePEPBoardConfigFromFileToAllHBAs: HBA %u ssdid 0x%04X skipped", d->Instance, ssdid);
      continue;
    }
    const int32_t flash = CheckAdapterFlashUpdateStatus(d, 0);
    if (flash != 1 && flash != 3) continue;
    last = ZMFGUpdatePEPBoardConfigFromFileToHBAPort(d, path, areaKind);
    if (last) anyFailed = true;
  }
  return anyFailed ? kFailed : last;
}

uint32_t GetAdapterPEPBrdCfgVersion(const uint8_t *image, uint32_t size, PEPBrdCfgVersion *record) {
  if (!image) return 0;
  if (!record) return 22;
  return ImageVersion(image, size, record->AdapterVersion, isPEPBoardConfigImage);
}

uint32_t GetDovoAdapterPEPBrdCfgVersion(const uint8_t *image, uint32_t size, PEPBrdCfgVersion *record) {
  if (!image) return 0;
  if (!record) return 22;
  return ImageVersion(image, size, record->AdapterVersion, isDovoPEPBoardConfigImage);
}

uint32_t GetPEPBrdCfgVersionFromFile(const uint8_t *image, uint32_t size, PEPBrdCfgVersion *record) {
  if (!image) return 0;
  if (!record) return 22;
  return ImageVersion(image, size, record->FileVersion, isPEPBoardConfigImage);
}

uint32_t ReadPEPBoardConfigBufferFromFile(SDMDevice *device, const char *path, PEPBrdCfgVersion *record) {
  if (!device) return 8;
  if (!CoreDeviceFamilyHas(device, kTraitPepBoardConfig)) {
    fwtable::Failure(FormatText("Option is not supported with current HBA %u (%s)!", device->Instance,
                                fwtable::StoredModel(device).c_str()));
    return 121;
  }
  if (!path) return 135;
  uint32_t status = fwtable::CheckInputFile(path);
  if (status) return status;
  hbacore::FlashBuffer image(PEP_BOARD_CONFIG_FILE_IMAGE_SIZE);
  if (!image.data) return 115;
  status = GetPEPBoardConfigBufferFromFile(device, path, image.data, PEP_BOARD_CONFIG_FILE_IMAGE_SIZE,
                                           PEP_BOARD_CONFIG_REGION);
  if (status == 0) status = GetPEPBrdCfgVersionFromFile(image.data, image.size, record);
  return status;
}

}  // extern "C"
