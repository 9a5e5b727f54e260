#include "flash/FcImageComponents.h"

#include <cstddef>

#include "core/CoreLog.h"
#include "flash/ComponentValidators.h"
#include "flash/ComponentVersions.h"
#include "flash/FlashBytes.h"
#include "flash/PciRom.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using flashcomponents::ComponentWithAtLeast;
using flashcomponents::ReadVersionBytesDown;
using flashcomponents::ReadWordVersion;

constexpr uint32_t kWordVersionBytes = 28;   // through the word at 24
constexpr uint32_t kPepVersionBytes = 80;    // through byte 79
constexpr uint32_t kConfigVersionBytes = 8;  // through byte 7

// Version bytes 7, 6, 5, 4 of a configuration component.
int ConfigVersion(const char *fn, const uint8_t *image, const ILT_Region_t *region, uint8_t *slot,
                  uint32_t imageLength) {
  uint32_t length = 0;
  const uint8_t *c = ComponentWithAtLeast(fn, image, region, imageLength, kConfigVersionBytes, &length);
  if (!c || !slot) return 0;
  ReadVersionBytesDown(c, length, 7, slot, 4);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: version = %x.%x.%x.%x", fn, slot[0], slot[1], slot[2], slot[3]);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: return %u", fn, 1u);
  return 1;
}

// Version bytes 79 down to 80 - count of a PEP component.
int PepVersion(const char *fn, const uint8_t *image, const ILT_Region_t *region, uint8_t *slot, int count,
               uint32_t imageLength) {
  uint32_t length = 0;
  const uint8_t *c = ComponentWithAtLeast(fn, image, region, imageLength, kPepVersionBytes, &length);
  if (!c || !slot) return 0;
  ReadVersionBytesDown(c, length, 79, slot, count);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: PEP version = %d.%02d.%02d.%02d", fn, c[79], c[78], c[77], c[76]);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: return %d", fn, 1);
  return 1;
}

// The low bytes of the big-endian words at 16, 20, 24 (MPI firmware, SoftROM).
int WordVersion(const char *fn, const uint8_t *image, const ILT_Region_t *region, uint8_t *slot, uint32_t imageLength) {
  uint32_t length = 0;
  const uint8_t *c = ComponentWithAtLeast(fn, image, region, imageLength, kWordVersionBytes, &length);
  if (!c || !slot) return 0;
  ReadWordVersion(c, slot);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: %d.%02d.%02d", fn, slot[0], slot[1], slot[2]);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: return %d", fn, 1);
  return 1;
}

// A component accepted whenever it lies inside the image.
int Present(const char *fn, const uint8_t *image, const ILT_Region_t *region, uint32_t imageLength) {
  uint32_t length = 0;
  const int result = ComponentWithAtLeast(fn, image, region, imageLength, 0, &length) ? 1 : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: return %d", fn, result);
  return result;
}

uint16_t DeviceId(const SubSystemInfo *info) { return info ? info->DeviceId : 0; }

using VarekEntry = flashcomponents::DispatchEntry<SFlashImageVersion, const SubSystemInfo *>;
using GenericEntry = flashcomponents::DispatchEntry<SFlashComponentsVersion, const SubSystemInfo *>;

int VarekRisc(const uint8_t *i, const ILT_Region_t *r, SFlashImageVersion *v, const SubSystemInfo *, uint32_t l) {
  return ValidateRiscFirmwareImageGeneric(i, r, v, RISC_FW_ATTR_VAREK, l);
}
int VarekBoot(const uint8_t *i, const ILT_Region_t *r, SFlashImageVersion *v, const SubSystemInfo *s, uint32_t l) {
  return ValidateVarekFCBootCode(i, r, DeviceId(s), v, l);
}
// A Varek check that needs no more than the record, as a dispatcher check.
template <int (*F)(const uint8_t *, const ILT_Region_t *, SFlashImageVersion *, uint32_t)>
int Varek(const uint8_t *i, const ILT_Region_t *r, SFlashImageVersion *v, const SubSystemInfo *, uint32_t l) {
  return F(i, r, v, l);
}

const VarekEntry kVarek[] = {
    {0x01, "Risc firmware", VarekRisc, COMPONENT_RISC_FIRMWARE},
    {0x07, "FC boot code", VarekBoot, COMPONENT_BOOT_CODE},
    {0x66, "trunking PEP firmware", Varek<ValidateVarekTrunkingPepFw>, COMPONENT_TRUNKING_PEP_FIRMWARE},
    {0x9E, "signature region", Varek<ValidateVarekSignatureRegion>, COMPONENT_NIC_BOOT_CODE},
    {0xD1, "PEP firmware", Varek<ValidateVarekPepFw>, COMPONENT_PEP_FIRMWARE},
    {0xD2, "PEP SoftROM", Varek<ValidateVarekPepSoftROM>, COMPONENT_PEP_FIRMWARE},
    {0xD3, "MPI firmware", Varek<ValidateVarekMpiFw>, COMPONENT_BOOT_CODE},
    {0xE1, "MPI firmware", Varek<ValidateVarekMpiFw>, COMPONENT_BOOT_CODE},
};

int GenericRisc(const uint8_t *i, const ILT_Region_t *r, SFlashComponentsVersion *v, const SubSystemInfo *,
                uint32_t l) {
  static const uint32_t kCodes[] = {0x20, 0x10, 0x40, 0x80};
  for (uint32_t code : kCodes)
    if (ValidateRiscFirmware(i, r, v, code, l)) return 1;
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateGenericImages: Unknown firmware supported value!");
  return 0;
}
int GenericBoot(const uint8_t *i, const ILT_Region_t *r, SFlashComponentsVersion *v, const SubSystemInfo *s,
                uint32_t l) {
  return ValidateDovoFCBootCode(i, r, DeviceId(s), v, l);
}
// A Dovo check that needs no more than the record, as a dispatcher check.
template <int (*F)(const uint8_t *, const ILT_Region_t *, SFlashComponentsVersion *, uint32_t)>
int Dovo(const uint8_t *i, const ILT_Region_t *r, SFlashComponentsVersion *v, const SubSystemInfo *, uint32_t l) {
  return F(i, r, v, l);
}

const GenericEntry kGeneric[] = {
    {0x01, "RISC firmware", GenericRisc, COMPONENT_RISC_FIRMWARE},
    {0x07, "boot code", GenericBoot, COMPONENT_BOOT_CODE},
    {0x11, "boot code expansion", GenericBoot, COMPONENT_BOOT_CODE},
    {0x13, "firmware preload area", Dovo<ValidateFwPreloadArea>, COMPONENT_FW_PRELOAD},
    {0x9E, "signature region", Dovo<ValidateDovoSignatureRegion>, COMPONENT_SIGNATURE_REGION},
    {0xBA, "FC board config", Dovo<ValidateFcBoardConfig>, COMPONENT_FC_BOARD_CONFIG},
    {0xCF, "PEP board config", Dovo<ValidatePEPBoardConfig>, COMPONENT_PEP_BOARD_CONFIG},
    {0xD1, "PEP firmware", Dovo<ValidatePepFw>, COMPONENT_PEP_FIRMWARE},
    {0xD2, "PEP SoftROM", Dovo<ValidatePEPSoftROM>, COMPONENT_PEP_SOFTROM},
    {0xD3, "MPI firmware", Dovo<ValidateMpiFw>, COMPONENT_MPI_FIRMWARE},
    {0x101, "MPI SoftROM", Dovo<ValidateMPISoftROM>, COMPONENT_MPI_SOFTROM},
    {0x102, "PCIe SerDes", Dovo<ValidatePCIeSerdes>, COMPONENT_PCIE_SERDES},
    {0x103, "FC SoftROM", Dovo<ValidateFcSoftROM>, COMPONENT_FC_SOFTROM},
};

// Header fields the Fibre Channel walks log and copy. ffv is stored in the
// header's order, or in the converged order (bytes 1, 2, 4, 3) for Varek.
struct HeaderCopy {
  uint8_t *mbi, *ffv, *month, *day;
  uint8_t *year, *tableVersion;  // little-endian u16 fields
  uint8_t *level;
  bool convergedFfvOrder;
};

void CopyHeader(const char *fn, const ILT_Header_t *t, const HeaderCopy &c, const SubSystemInfo *info) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s:  ILT table version=%d", fn, t->tableVersion);
  if (c.tableVersion) flashbytes::PutLe16(c.tableVersion, t->tableVersion);
  if (c.level) {
    *c.level = t->tableVersion > 4 ? t->activationCompatibilityLevel : 0xFF;
    PADMLogMessage(CORE_MSG_DEBUG, "%s:  ILT Activation Compatibility Level=%d", fn, *c.level);
  }
  c.mbi[0] = t->imageVerMajor;
  c.mbi[1] = t->imageVerMinor;
  c.mbi[2] = t->imageVerSubMinor;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: MBI Version: %02d.%02d.%02d", fn, c.mbi[0], c.mbi[1], c.mbi[2]);
  static const int kHeaderOrder[] = {0, 1, 2, 3}, kConvergedOrder[] = {0, 1, 3, 2};
  const int *order = c.convergedFfvOrder ? kConvergedOrder : kHeaderOrder;
  for (int i = 0; i < 4; ++i) c.ffv[order[i]] = t->ffvVersion[i];
  PADMLogMessage(CORE_MSG_DEBUG, "%s: FFV Version: %02d.%02d.%02d.%02d", fn, t->ffvVersion[0], t->ffvVersion[1],
                 t->ffvVersion[2], t->ffvVersion[3]);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: adapterChipRev=0x%x", fn, info->ChipRevision);
  *c.month = t->buildMonth;
  *c.day = t->buildDay;
  flashbytes::PutLe16(c.year, t->buildYear);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Flash Image Build Date: %04d%02d%02d", fn, t->buildYear, t->buildMonth,
                 t->buildDay);
}

// Common frame of the three walks. filter: card type and chip revision.
template <class Visit>
int FcWalk(const char *fn, const uint8_t *image, int16_t cardType, bool filter, bool hasRecord,
           const SubSystemInfo *info, uint32_t imageLength, const HeaderCopy &copy, Visit visit) {
  if (!image) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Validated %d images for cardtype %d", fn, 0, cardType);
    return 0;
  }
  if (!hasRecord || !info || !flashcomponents::TableInImage(image, imageLength)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: no record or adapter, or a table outside the image", fn);
    return COMPONENT_WALK_BAD_INPUT;
  }
  CopyHeader(fn, reinterpret_cast<const ILT_Header_t *>(image), copy, info);
  const uint16_t chipRev = info->ChipRevision;
  const int result = flashcomponents::WalkComponents(fn, image, cardType, filter, filter ? &chipRev : nullptr, visit);
  if (result >= 0) {
    if (filter)
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validated %d images for cardtype %d", fn, result, cardType);
    else
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validated %d images.", fn, result);
  }
  return result;
}

HeaderCopy ComponentsCopy(SFlashComponentsVersion *r, bool withTable) {
  if (!r) return HeaderCopy{};
  uint8_t *base = reinterpret_cast<uint8_t *>(r);
  return HeaderCopy{r->MbiVersion,
                    r->FfvVersion,
                    &r->BuildMonth,
                    &r->BuildDay,
                    base + offsetof(SFlashComponentsVersion, BuildYear),
                    withTable ? base + offsetof(SFlashComponentsVersion, TableVersion) : nullptr,
                    withTable ? &r->ActivationCompatibilityLevel : nullptr,
                    false};
}

}  // namespace

extern "C" {

int ValidateVarekImageComponents(const uint8_t *image, uint16_t, int16_t cardType, SFlashImageVersion *record,
                                 const SubSystemInfo *info, uint32_t imageLength) {
  const char *fn = "ValidateVarekImageComponents";
  PADMLogMessage(CORE_MSG_DEBUG, "%s: for cardtype %d", fn, cardType);
  HeaderCopy copy{};
  if (record) {
    uint8_t *base = reinterpret_cast<uint8_t *>(record);
    copy = HeaderCopy{record->MultibootNew,
                      record->FfvNew,
                      &record->BuildMonth,
                      &record->BuildDay,
                      base + offsetof(SFlashImageVersion, BuildYear),
                      base + offsetof(SFlashImageVersion, TableVersion),
                      &record->ActivationCompatibilityLevel,
                      true};
  }
  return FcWalk(fn, image, cardType, true, record != nullptr, info, imageLength, copy,
                [&](const ILT_Region_t *r) { return ValidateVarekImages(r, image, record, info, imageLength); });
}

int ValidateDovoImageComponents(const uint8_t *image, uint16_t, int16_t cardType, SFlashComponentsVersion *record,
                                const SubSystemInfo *info, uint32_t imageLength) {
  const char *fn = "ValidateDovoImageComponents";
  PADMLogMessage(CORE_MSG_DEBUG, "%s: for cardtype %d", fn, cardType);
  return FcWalk(fn, image, cardType, true, record != nullptr, info, imageLength, ComponentsCopy(record, true),
                [&](const ILT_Region_t *r) { return ValidateGenericImages(r, image, record, info, imageLength); });
}

int ValidateGenericImageComponents(const uint8_t *image, SFlashComponentsVersion *record, const SubSystemInfo *info,
                                   uint32_t imageLength) {
  const char *fn = "ValidateGenericImageComponents";
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Enter...", fn);
  return FcWalk(fn, image, 0, false, record != nullptr, info, imageLength, ComponentsCopy(record, false),
                [&](const ILT_Region_t *r) { return ValidateGenericImages(r, image, record, info, imageLength); });
}

int ValidateVarekImages(const ILT_Region_t *region, const uint8_t *image, SFlashImageVersion *record,
                        const SubSystemInfo *info, uint32_t imageLength) {
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateVarekImages: fcDeviceID = 0x%x", DeviceId(info));
  if (region) PADMLogMessage(CORE_MSG_DEBUG, "ValidateVarekImages: region = 0x%x", region->regionType);
  return flashcomponents::DispatchRegion("ValidateVarekImages", kVarek, region, image, record, info, imageLength);
}

int ValidateGenericImages(const ILT_Region_t *region, const uint8_t *image, SFlashComponentsVersion *record,
                          const SubSystemInfo *info, uint32_t imageLength) {
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateGenericImages: fcDeviceID = 0x%x", DeviceId(info));
  if (region) PADMLogMessage(CORE_MSG_DEBUG, "ValidateGenericImages: region = 0x%x", region->regionType);
  return flashcomponents::DispatchRegion("ValidateGenericImages", kGeneric, region, image, record, info, imageLength);
}

int ValidateVarekSignatureRegion(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *,
                                 uint32_t imageLength) {
  return Present("ValidateVarekSignatureRegion", image, region, imageLength);
}
int ValidateVarekTrunkingPepFw(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *,
                               uint32_t imageLength) {
  return Present("ValidateVarekTrunkingPepFw", image, region, imageLength);
}
int ValidateVarekMpiFw(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                       uint32_t imageLength) {
  return WordVersion("ValidateVarekMpiFw", image, region, record ? record->MpiFirmwareNew : nullptr, imageLength);
}
int ValidateVarekPepFw(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                       uint32_t imageLength) {
  return PepVersion("ValidateVarekPepFw", image, region, record ? record->EdcFirmwareNew : nullptr, 3, imageLength);
}
int ValidateVarekPepSoftROM(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                            uint32_t imageLength) {
  return PepVersion("ValidateVarekPepSoftROM", image, region, record ? record->BootloaderNew : nullptr, 3, imageLength);
}

int ValidateVarekFCBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t deviceId,
                            SFlashImageVersion *record, uint32_t imageLength) {
  const char *fn = "ValidateVarekFCBootCode";
  uint32_t length = 0;
  const uint8_t *c = ComponentWithAtLeast(fn, image, region, imageLength, 0, &length);
  if (!c || !ValidateFCoEPciHeaders(c, length, deviceId)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: ValidateFCoEPciHeaders Failed!", fn);
    return 0;
  }
  if (!record || GetVarekImageVersions(c, record, deviceId, length) != BOOT_VERSIONS_OK) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: GetVarekImageVersions Failed!", fn);
    return 0;
  }
  return 1;
}

int ValidateDovoFCBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t deviceId,
                           SFlashComponentsVersion *record, uint32_t imageLength) {
  const char *fn = "ValidateDovoFCBootCode";
  uint32_t length = 0;
  const uint8_t *c = ComponentWithAtLeast(fn, image, region, imageLength, 0, &length);
  if (!c || !ValidateFCoEPciHeaders(c, length, deviceId)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: ValidateFCoEPciHeaders Failed!", fn);
    return 0;
  }
  if (flashcomponents::ImageBootCodesVersionForRegion(c, record, deviceId, region->regionType, length) !=
      BOOT_VERSIONS_OK) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: GetImageBootCodesVersion Failed!", fn);
    return 0;
  }
  return 1;
}

int ValidateDovoSignatureRegion(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                                uint32_t imageLength) {
  const char *fn = "ValidateDovoSignatureRegion";
  uint32_t length = 0;
  const uint8_t *c = ComponentWithAtLeast(fn, image, region, imageLength, SIGNATURE_REGION_MIN_SIZE, &length);
  if (!c) return 0;
  const uint32_t head = flashbytes::Le32(c), tail = flashbytes::Le32(c + SIGNATURE_REGION_TAIL);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Skt Signature=0x%x", fn, head);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Skt Tail Signature=0x%x", fn, tail);
  if (head != SIGNATURE_REGION_SIGNATURE || tail != SIGNATURE_REGION_SIGNATURE) {
    // A region that cannot be verified is refused.
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Invalid signature!", fn);
    return 0;
  }
  const uint32_t covered = flashbytes::Le32(c + 12);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Skt checksume=0x%x", fn, flashbytes::Le32(c + 8));
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Skt length=0x%x", fn, covered);
  if (covered > length || VerifyChecksum32(c, covered, 8) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Invalid data!", fn);
    return 0;
  }
  if (record) ReadVersionBytesDown(c, length, 7, record->SignatureVersion, 3);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: %d.%d.%d", fn, c[7], c[6], c[5]);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: return OK", fn);
  return 1;
}

int ValidateMpiFw(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                  uint32_t imageLength) {
  return WordVersion("ValidateMpiFw", image, region, record ? record->MpiFwVersion : nullptr, imageLength);
}
int ValidateMPISoftROM(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                       uint32_t imageLength) {
  return WordVersion("ValidateMPISoftROM", image, region, record ? record->MpiSoftRomVersion : nullptr, imageLength);
}
int ValidatePepFw(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                  uint32_t imageLength) {
  return PepVersion("ValidatePepFw", image, region, record ? record->PepFwVersion : nullptr, 4, imageLength);
}
int ValidatePEPSoftROM(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                       uint32_t imageLength) {
  return PepVersion("ValidatePEPSoftROM", image, region, record ? record->PepSoftRomVersion : nullptr, 4, imageLength);
}
int ValidatePEPBoardConfig(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                           uint32_t imageLength) {
  return ConfigVersion("ValidatePEPBoardConfig", image, region, record ? record->PepBoardConfigVersion : nullptr,
                       imageLength);
}
int ValidateFwPreloadArea(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                          uint32_t imageLength) {
  return ConfigVersion("ValidateFwPreloadArea", image, region, record ? record->FwPreloadVersion : nullptr,
                       imageLength);
}
int ValidateFcBoardConfig(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                          uint32_t imageLength) {
  return ConfigVersion("ValidateFcBoardConfig", image, region, record ? record->FcBoardConfigVersion : nullptr,
                       imageLength);
}
int ValidatePCIeSerdes(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                       uint32_t imageLength) {
  return ConfigVersion("ValidatePCIeSerdes", image, region, record ? record->PcieSerdesVersion : nullptr, imageLength);
}
int ValidateFcSoftROM(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *,
                      uint32_t imageLength) {
  uint32_t length = 0;
  const int result = ComponentWithAtLeast("ValidateFcSoftROM", image, region, imageLength, 0, &length) ? 1 : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateFcSoftROM: return bRet=%d", result);
  return result;
}

int ValidateRiscFirmware(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                         uint32_t code, uint32_t imageLength) {
  const char *fn = "ValidateRiscFirmware";
  uint32_t length = 0;
  const uint8_t *c = ComponentWithAtLeast(fn, image, region, imageLength, RISC_FW_HEADER_SIZE, &length);
  RiscFirmwareHeader header;
  int result = 0;
  if (c && GetFirmwareHeader(&header, c, length)) {
    GetRiscFirmwareVersion(record, header);
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Risc FW version = %d.%d.%d", fn, uint8_t(GetRiscHeaderWord(&header, 16)),
                   uint8_t(GetRiscHeaderWord(&header, 20)), uint8_t(GetRiscHeaderWord(&header, 24)));
    PrintFirmwareHeader(&header);
    result = ValidateFirmwareGeneric(region, code, &header);
  }
  if (!result) PADMLogMessage(CORE_MSG_DEBUG, "%s: Unable to validate Risc firmware!", fn);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: return %u", fn, static_cast<unsigned>(result));
  return result;
}

}  // extern "C"
