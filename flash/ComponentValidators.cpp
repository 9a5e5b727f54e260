#include "flash/ComponentValidators.h"

#include <cstring>
#include <vector>

#include "core/CoreLog.h"
#include "flash/FlashBytes.h"
#include "flash/FlashChecksum.h"

namespace {

void Store3(uint8_t *slot, uint8_t major, uint8_t minor, uint8_t subMinor) {
  slot[0] = major;
  slot[1] = minor;
  slot[2] = subMinor;
}

bool SameVersion(const ILT_Region_t *r, uint32_t major, uint32_t minor, uint32_t subMinor) {
  return r && r->regionVerMajor == major && r->regionVerMinor == minor && r->regionVerSubMinor == subMinor;
}

bool CopyPrefix(void *out, const uint8_t *component, uint32_t length, uint32_t bytes) {
  if (!out || !component || length < bytes) return false;
  memcpy(out, component, bytes);
  return true;
}

// One kind of trailer-signed component.
struct TrailerKind {
  uint32_t signature;
  uint32_t fixedSize;
  const char *name;      // of the fixed validator
  const char *word;      // of its log lines
  const char *failText;  // fixed validator; the Generic one adds "Generic"
  const char *gateName;  // of the fixed image validator
};

const TrailerKind kBootloader = {BOOTLOADER_SIGNATURE,
                                 BOOTLOADER_FIXED_SIZE,
                                 "ValidateBootloader",
                                 "Bootloader",
                                 "Bootloader Image validation failed.\n",
                                 "ValidateBootloaderImage"};
const TrailerKind kCRBinit = {
    CRBINIT_SIGNATURE,     CRBINIT_FIXED_SIZE, "ValidateCRBinit", "CRBinit", "CRBinit Image validation failed.\n",
    "ValidateCRBinitImage"};
const TrailerKind kPegtune = {
    PEGTUNE_SIGNATURE,     PEGTUNE_FIXED_SIZE, "ValidatePegtune", "pegtune", "pegtune Image validation failed!",
    "ValidatePegtuneImage"};

uint8_t *TrailerSlot(const TrailerKind &k, SFlashImageVersion *r) {
  if (&k == &kBootloader) return r->BootloaderNew;
  if (&k == &kCRBinit) return r->CrbInitNew;
  return r->PegtuneNew;
}

// The trailer check over length bytes (the fixed size or the region's length).
int CheckTrailer(const TrailerKind &k, const uint8_t *component, uint32_t length, uint8_t *slot, bool generic) {
  const char *suffix = generic ? "Generic" : "";
  if (!component || length < COMPONENT_TRAILER_SIZE) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s%s: [ERROR] %s", k.name, suffix, k.failText);
    return 0;
  }
  const uint8_t *trailer = component + length - COMPONENT_TRAILER_SIZE;
  const uint32_t signature = flashbytes::Le32(trailer);
  if (k.signature == CRBINIT_SIGNATURE)
    PADMLogMessage(CORE_MSG_DEBUG, "%s%s: Signature=0x%x", k.name, suffix, signature);
  if (signature != k.signature || HLPR_Sum32(component, length / 4) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s%s: [ERROR] %s", k.name, suffix, k.failText);
    return 0;
  }
  if (slot) Store3(slot, trailer[4], trailer[5], trailer[6]);
  PADMLogMessage(CORE_MSG_DEBUG, "%s%s: [Debug] %s Image version %d.%d.%d\n", k.name, suffix, k.word, trailer[4],
                 trailer[5], trailer[6]);
  return 1;
}

int FixedTrailer(const TrailerKind &k, const uint8_t *component, SFlashImageVersion *record, uint32_t length) {
  // The component must hold its fixed size.
  if (length < k.fixedSize) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: component of 0x%x bytes is shorter than 0x%x", k.name, length, k.fixedSize);
    length = 0;
  }
  return CheckTrailer(k, component, length ? k.fixedSize : 0, record ? TrailerSlot(k, record) : nullptr, false);
}

int GenericTrailer(const TrailerKind &k, const uint8_t *component, SFlashImageVersion *record, uint32_t length) {
  return CheckTrailer(k, component, length, record ? TrailerSlot(k, record) : nullptr, true);
}

int GatedTrailerImage(const TrailerKind &k, const uint8_t *image, const ILT_Region_t *region,
                      SFlashImageVersion *record, uint16_t chipRev, uint32_t imageLength) {
  if (!region) return 1;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: imageChipRev=0x%x.\n", k.gateName, region->chipRevision);
  if (region->chipRevision != 0 && (region->chipRevision != chipRev || region->chipRevision <= CHIP_REVISION_GATE))
    return 1;  // meant for another revision
  if (&k == &kCRBinit && region->chipRevision != 0)
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateCRBinitImage: Region OffSet low=0x%x\n", region->offsetLow);
  const uint8_t *component = nullptr;
  uint32_t length = 0;
  if (!ILT_GetRegionComponent(image, region, imageLength, &component, &length)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: component lies outside the image", k.gateName);
    return 0;
  }
  return FixedTrailer(k, component, record, length);
}

int GenericTrailerImage(const TrailerKind &k, const uint8_t *image, const ILT_Region_t *region,
                        SFlashImageVersion *record, uint32_t imageLength) {
  if (!region) {
    PADMLogMessage(CORE_MSG_DEBUG, "%sGeneric: region not found", k.gateName);
    return 0;
  }
  const uint8_t *component = nullptr;
  uint32_t length = 0;
  if (!ILT_GetRegionComponent(image, region, imageLength, &component, &length) ||
      !GenericTrailer(k, component, record, length)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%sGeneric: Unable to validate the component.", k.gateName);
    return 0;
  }
  return 1;
}

// The NIC firmware block of the K9T (k9t) and later converged families.
int CheckNicFirmware(const uint8_t *component, SFlashImageVersion *record, uint32_t length, bool k9t) {
  const char *name = k9t ? "ValidateK9TFirmware" : "ValidateNicFirmware";
  bool good = false;
  if (component && length >= NIC_FW_HEADER_SIZE && flashbytes::Le32(component) == NIC_FW_SIGNATURE) {
    const uint32_t summed = flashbytes::Le32(component + 12);
    good = summed <= length && HLPR_Sum32(component, summed / 4) == 0;
  }
  if (!good) {
    PADMLogMessage(
        CORE_MSG_DEBUG,
        k9t ? "%s: [ERROR] Firmware Image validation failed!" : "%s: [ERROR] Firmware Image validation failed.", name);
    return 0;
  }
  if (record) Store3(record->NicFirmwareNew, component[4], component[5], component[6]);
  CoreLogMessage(CORE_MSG_DEBUG, "%s : [Debug] Firmware Image version %d.%d.%d", name, component[4], component[5],
                 component[6]);
  return 1;
}

int NicFirmwareImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record, uint32_t imageLength,
                     bool k9t) {
  const uint8_t *component = nullptr;
  uint32_t length = 0;
  if (!ILT_GetRegionComponent(image, region, imageLength, &component, &length)) return 0;
  return CheckNicFirmware(component, record, length, k9t);
}

// EDC and MPI firmware share their header; edc tells them apart.
int MpiStyleImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record, uint32_t imageLength,
                  bool edc) {
  const uint8_t *component = nullptr;
  uint32_t length = 0;
  uint8_t header[EDC_FW_HEADER_SIZE];
  int good = ILT_GetRegionComponent(image, region, imageLength, &component, &length) &&
             CopyPrefix(header, component, length, sizeof header);
  if (good && edc) {
    GetEdcFirmwareVersion(record, header);
    PrintEdcFirmwareHeader(header);
    good = ValidateEdcFirmware(region, header);
  } else if (good) {
    GetMpiFirmwareVersion(record, header);
    PrintMpiFirmwareHeader(header);
    good = ValidateMpiFirmware(region, header);
  }
  if (!good)
    PADMLogMessage(CORE_MSG_DEBUG, "%s",
                   edc ? "ValidateEdcFirmwareImage: Unable to validate EDC Firmware."
                       : "ValidateMpiFirmwareImage: Unable to validate Mpi Firmware image.");
  return good;
}

int RiscImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record, uint32_t code,
              uint32_t imageLength, bool generic) {
  const uint8_t *component = nullptr;
  uint32_t length = 0;
  RiscFirmwareHeader header;
  int good = 0;
  if (ILT_GetRegionComponent(image, region, imageLength, &component, &length) &&
      GetFirmwareHeader(&header, component, length)) {
    GetRiscVersion(record, &header);
    if (generic && record)
      PADMLogMessage(CORE_MSG_DEBUG, "ValidateRiscFirmwareImageGeneric: version %d.%d.%d", record->FcFirmwareNew[0],
                     record->FcFirmwareNew[1], record->FcFirmwareNew[2]);
    PrintFirmwareHeader(&header);
    good = ValidateFirmwareGeneric(region, code, &header);
  }
  if (generic)
    PADMLogMessage(CORE_MSG_DEBUG, good ? "ValidateRiscFirmwareImageGeneric:  validate Risc Firmware successfully."
                                        : "ValidateRiscFirmwareImageGeneric:  Unable to validate Risc Firmware.");
  else
    PADMLogMessage(CORE_MSG_DEBUG, good ? "ValidateImages:  validate FC Firmware successfully."
                                        : "ValidateImages:  Unable to validate FC Firmware.");
  return good;
}

}  // namespace

extern "C" {

int ILT_GetRegionComponent(const uint8_t *image, const ILT_Region_t *region, uint32_t imageLength,
                           const uint8_t **component, uint32_t *length) {
  if (!image || !region || !component || !length) return 0;
  const uint32_t offset = HLPR_GetDoubleWord(region->offsetLow, region->offsetHigh);
  const uint32_t bytes = HLPR_GetDoubleWord(region->sizeLow, region->sizeHigh);
  if (!flashbytes::InBounds(imageLength, offset, bytes)) {
    PADMLogMessage(CORE_MSG_DEBUG, "ILT_GetRegionComponent: region 0x%x at 0x%x of 0x%x bytes lies outside 0x%x",
                   region->regionType, offset, bytes, imageLength);
    return 0;
  }
  *component = image + offset;
  *length = bytes;
  return 1;
}

int GetSpecificImageComponentInBuffer(uint8_t *dst, const uint8_t *image, const ILT_Region_t *region,
                                      uint32_t imageLength) {
  if (!region) return -1;
  PADMLogMessage(CORE_MSG_DEBUG, "GetSpecificImageComponentInBuffer: region 0x%x", region->regionType);
  PADMLogMessage(CORE_MSG_DEBUG, "GetSpecificImageComponentInBuffer: low=0x%x, hi=0x%x", region->offsetLow,
                 region->offsetHigh);
  const uint8_t *component = nullptr;
  uint32_t length = 0;
  if (!dst || !ILT_GetRegionComponent(image, region, imageLength, &component, &length)) return -1;
  PADMLogMessage(CORE_MSG_DEBUG, "GetSpecificImageComponentInBuffer: regionLen=0x%x", length);
  memcpy(dst, component, length);
  return 0;
}

int GetFirmwareHeader(RiscFirmwareHeader *header, const uint8_t *component, uint32_t length) {
  return CopyPrefix(header, component, length, RISC_FW_HEADER_SIZE) ? 1 : 0;
}

uint32_t GetRiscHeaderWord(const RiscFirmwareHeader *header, uint32_t offset) {
  return header && offset + 4 <= RISC_FW_HEADER_SIZE ? flashbytes::Be32(header->bytes + offset) : 0;
}

void GetRiscVersion(SFlashImageVersion *record, const RiscFirmwareHeader *header) {
  const uint32_t major = GetRiscHeaderWord(header, 16), minor = GetRiscHeaderWord(header, 20),
                 subMinor = GetRiscHeaderWord(header, 24);
  if (record) Store3(record->FcFirmwareNew, uint8_t(major), uint8_t(minor), uint8_t(subMinor));
  PADMLogMessage(CORE_MSG_DEBUG, "GetRiscVersion: %x.%x.%x (%d.%d.%d)", major, minor, subMinor, uint8_t(major),
                 uint8_t(minor), uint8_t(subMinor));
}

void PrintFirmwareHeader(const RiscFirmwareHeader *header) {
  PADMLogMessage(CORE_MSG_DEBUG, "PrintFirmwareHeader: Fw Version : %d.%d.%d Code 0x%X", GetRiscHeaderWord(header, 16),
                 GetRiscHeaderWord(header, 20), GetRiscHeaderWord(header, 24), GetRiscHeaderWord(header, 32));
}

int ValidateFirmwareGeneric(const ILT_Region_t *region, uint32_t code, const RiscFirmwareHeader *header) {
  return header &&
                 SameVersion(region, GetRiscHeaderWord(header, 16), GetRiscHeaderWord(header, 20),
                             GetRiscHeaderWord(header, 24)) &&
                 GetRiscHeaderWord(header, 32) == code
             ? 1
             : 0;
}

int ValidateFirmware(const ILT_Region_t *region, const RiscFirmwareHeader *header) {
  return ValidateFirmwareGeneric(region, RISC_FW_ATTR_FCOE_EARLY, header);
}

int ValidateRiscFirmwareImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                              uint32_t imageLength) {
  return RiscImage(image, region, record, RISC_FW_ATTR_FCOE_EARLY, imageLength, false);
}

int ValidateRiscFirmwareImageGeneric(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                                     uint32_t code, uint32_t imageLength) {
  return RiscImage(image, region, record, code, imageLength, true);
}

int GetEdcFirmwareHeader(uint8_t *header, const uint8_t *component, uint32_t length) {
  return CopyPrefix(header, component, length, EDC_FW_HEADER_SIZE) ? 1 : 0;
}
int GetMpiFirmwareHeader(uint8_t *header, const uint8_t *component, uint32_t length) {
  return GetEdcFirmwareHeader(header, component, length);
}

void GetEdcFirmwareVersion(SFlashImageVersion *record, const uint8_t *header) {
  if (record && header) Store3(record->EdcFirmwareNew, header[17], header[18], header[19]);
}
void GetMpiFirmwareVersion(SFlashImageVersion *record, const uint8_t *header) {
  if (record && header) Store3(record->MpiFirmwareNew, header[17], header[18], header[19]);
}

void PrintEdcFirmwareHeader(const uint8_t *header) {
  if (!header) return;
  PADMLogMessage(CORE_MSG_DEBUG, "PrintEdcFirmwareHeader: Cookie  : %lX",
                 static_cast<unsigned long>(flashbytes::Le32(header)));
  PADMLogMessage(CORE_MSG_DEBUG, "PrintEdcFirmwareHeader: EDC Version : %d.%d.%d", header[17], header[18], header[19]);
}
void PrintMpiFirmwareHeader(const uint8_t *header) {
  if (!header) return;
  CoreLogMessage(CORE_MSG_DEBUG, "PrintMpiFirmwareHeader: MPI Version : %d.%d.%d", header[17], header[18], header[19]);
  PADMLogMessage(CORE_MSG_DEBUG, "PrintMpiFirmwareHeader: Supported   : %lX",
                 static_cast<unsigned long>(flashbytes::Be32(header + 32)));
}

int ValidateEdcFirmware(const ILT_Region_t *region, const uint8_t *header) {
  return header && SameVersion(region, header[17], header[18], header[19]) &&
                 flashbytes::Le32(header) == EDC_FW_COOKIE && flashbytes::Be32(header + 32) == EDC_FW_SUPPORTED
             ? 1
             : 0;
}
int ValidateMpiFirmware(const ILT_Region_t *region, const uint8_t *header) {
  return header && SameVersion(region, header[17], header[18], header[19]) &&
                 flashbytes::Be32(header + 32) == MPI_FW_SUPPORTED
             ? 1
             : 0;
}

int ValidateEdcFirmwareImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                             uint32_t imageLength) {
  return MpiStyleImage(image, region, record, imageLength, true);
}
int ValidateMpiFirmwareImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                             uint32_t imageLength) {
  return MpiStyleImage(image, region, record, imageLength, false);
}

int ValidateBootloader(const uint8_t *component, const ILT_Region_t *, SFlashImageVersion *record, uint32_t length) {
  return FixedTrailer(kBootloader, component, record, length);
}
int ValidateCRBinit(const uint8_t *component, const ILT_Region_t *, SFlashImageVersion *record, uint32_t length) {
  return FixedTrailer(kCRBinit, component, record, length);
}
int ValidatePegtune(const uint8_t *component, const ILT_Region_t *, SFlashImageVersion *record, uint32_t length) {
  return FixedTrailer(kPegtune, component, record, length);
}
int ValidateBootloaderGeneric(const uint8_t *component, const ILT_Region_t *, SFlashImageVersion *record,
                              uint32_t length) {
  return GenericTrailer(kBootloader, component, record, length);
}
int ValidateCRBinitGeneric(const uint8_t *component, const ILT_Region_t *, SFlashImageVersion *record,
                           uint32_t length) {
  return GenericTrailer(kCRBinit, component, record, length);
}
int ValidatePegtuneGeneric(const uint8_t *component, const ILT_Region_t *, SFlashImageVersion *record,
                           uint32_t length) {
  return GenericTrailer(kPegtune, component, record, length);
}

int ValidateBootloaderImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                            uint16_t chipRev, uint32_t imageLength) {
  return GatedTrailerImage(kBootloader, image, region, record, chipRev, imageLength);
}
int ValidateCRBinitImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record, uint16_t chipRev,
                         uint32_t imageLength) {
  return GatedTrailerImage(kCRBinit, image, region, record, chipRev, imageLength);
}
int ValidatePegtuneImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record, uint16_t chipRev,
                         uint32_t imageLength) {
  return GatedTrailerImage(kPegtune, image, region, record, chipRev, imageLength);
}

int ValidateBootloaderImageGeneric(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                                   uint32_t imageLength) {
  return GenericTrailerImage(kBootloader, image, region, record, imageLength);
}
int ValidateCRBinitImageGeneric(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                                uint32_t imageLength) {
  return GenericTrailerImage(kCRBinit, image, region, record, imageLength);
}
int ValidatePegtuneImageGeneric(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                                uint32_t imageLength) {
  return GenericTrailerImage(kPegtune, image, region, record, imageLength);
}

int GetAdapterCRBinitVersion(const uint8_t *regionBuffer, SFlashImageVersion *record, uint32_t length) {
  uint8_t version[3];
  if (!regionBuffer || length < CRBINIT_FIXED_SIZE ||
      !CheckTrailer(kCRBinit, regionBuffer, CRBINIT_FIXED_SIZE, version, false)) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetCRBinitVersion: CRBinit Image validation failed!");
    return CRBINIT_ADAPTER_INVALID;
  }
  if (record) memcpy(record->CrbInitExisting, version, 3);
  PADMLogMessage(CORE_MSG_DEBUG, "GetCRBinitVersion: CRBinit Image version %d.%d.%d", version[0], version[1],
                 version[2]);
  return 0;
}

int ValidateK9TFirmware(const uint8_t *component, const ILT_Region_t *, SFlashImageVersion *record, uint32_t length) {
  return CheckNicFirmware(component, record, length, true);
}
int ValidateNicFirmware(const uint8_t *component, const ILT_Region_t *, SFlashImageVersion *record, uint32_t length) {
  return CheckNicFirmware(component, record, length, false);
}

int ValidateK9TFirmwareImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                             uint16_t chipRev, uint32_t imageLength) {
  if (!region) {
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateK9TFirmwareImage: [ERROR] region not found!\n");
    return 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateK9TFirmwareImage: adapterChipRev=0x%x region=0x%x imageChipRev=0x%x", chipRev,
                 region->regionType, region->chipRevision);
  if (region->chipRevision != 0 &&
      (chipRev <= CHIP_REVISION_GATE || (region->regionType != 0x74 && region->regionType != 0x97) ||
       region->chipRevision != chipRev))
    return 1;  // meant for another revision
  if (!NicFirmwareImage(image, region, record, imageLength, true)) {
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateK9TFirmwareImage: [ERROR] Unable to validate firmware.\n");
    return 0;
  }
  return 1;
}

int ValidateNicFirmwareImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                             uint32_t imageLength) {
  if (!region) {
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateNicFirmwareImage: [ERROR] region not found!");
    return 0;
  }
  if (!NicFirmwareImage(image, region, record, imageLength, false)) {
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateNicFirmwareImage: [ERROR] Unable to validate firmware.");
    return 0;
  }
  return 1;
}

int GetMpiCfgParamsHeader(MpiCfgParamsHeader *header, const uint8_t *component, uint32_t length) {
  return CopyPrefix(header, component, length, sizeof(MpiCfgParamsHeader)) ? 1 : 0;
}

void GetMpiCfgParamsVersion(SFlashImageVersion *record, const MpiCfgParamsHeader *header) {
  if (record && header)
    Store3(record->MpiConfigNew, HLPR_GetByte2(header->version), HLPR_GetByte1(header->version),
           HLPR_GetByte0(header->version));
}

void PrintMpiCfgParamsHeaderInfo(const MpiCfgParamsHeader *h) {
  if (!h) return;
  const char *p = "PrintMpiCfgParamsHeaderInfo: ";
  PADMLogMessage(CORE_MSG_DEBUG, "%sSignature   : %x", p, h->signature);
  PADMLogMessage(CORE_MSG_DEBUG, "%sChecksum    : %x", p, h->checksum);
  PADMLogMessage(CORE_MSG_DEBUG, "%sHeader size : %x", p, h->headerSize);
  PADMLogMessage(CORE_MSG_DEBUG, "%sData size   : %x", p, h->dataSize);
  PADMLogMessage(CORE_MSG_DEBUG, "%sPort0 offset: %x", p, h->port0Offset);
  PADMLogMessage(CORE_MSG_DEBUG, "%sPort1 offset: %x", p, h->port1Offset);
  PADMLogMessage(CORE_MSG_DEBUG, "%sSSVID       : %x", p, h->ssvid);
  PADMLogMessage(CORE_MSG_DEBUG, "%sSSDID       : %x", p, h->ssdid);
  PADMLogMessage(CORE_MSG_DEBUG, "%sVersion     : %d.%d.%d", p, HLPR_GetByte2(h->version), HLPR_GetByte1(h->version),
                 HLPR_GetByte0(h->version));
}

int ValidateMpiCfgParamsSignature(const ILT_Region_t *region, const MpiCfgParamsHeader *header) {
  if (!header) return 0;
  if (region)
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateMpiCfgParamsSignature: region version %d.%d.%d", region->regionVerMajor,
                   region->regionVerMinor, region->regionVerSubMinor);
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateMpiCfgParamsSignature: signature=0x%x version %d.%d.%d", header->signature,
                 HLPR_GetByte2(header->version), HLPR_GetByte1(header->version), HLPR_GetByte0(header->version));
  return header->signature == MPI_CFG_SIGNATURE ? 1 : 0;
}

int VerifyMpiCfgParamsHeaderChkSum(const uint8_t *buffer, uint32_t length, const MpiCfgParamsHeader *header) {
  if (!buffer || !header || length < MPI_CFG_CHECKED_BYTES) return 0;
  uint8_t block[MPI_CFG_CHECKED_BYTES];
  memcpy(block, buffer, sizeof block);
  memset(block + 4, 0, 4);
  const uint32_t computed = HLPR_Sum32(block, MPI_CFG_CHECKED_BYTES / 4);
  PADMLogMessage(CORE_MSG_DEBUG, "VerifyMpiCfgParamsHeaderChkSum: stored=0x%x computed=0x%x", header->checksum,
                 computed);
  return header->checksum == computed ? 1 : 0;
}

int ValidateMpiConfigParamImage(const uint8_t *image, const ILT_Region_t *region, SFlashImageVersion *record,
                                uint32_t imageLength) {
  const char *p = "ValidateMpiConfigParamImage: ";
  const uint8_t *component = nullptr;
  uint32_t length = 0;
  MpiCfgParamsHeader header;
  if (!ILT_GetRegionComponent(image, region, imageLength, &component, &length) ||
      !GetMpiCfgParamsHeader(&header, component, length)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%sUnable to get MPI Cfg data", p);
    return 0;
  }
  GetMpiCfgParamsVersion(record, &header);
  PrintMpiCfgParamsHeaderInfo(&header);
  if (!ValidateMpiCfgParamsSignature(region, &header)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%sUnable to validate Mpi config param image (Signature mismatched)", p);
    return 0;
  }
  if (length > MPI_CFG_WORK_BUFFER) {
    PADMLogMessage(CORE_MSG_DEBUG, "%sUnable to get MPI Cfg data (0x%x bytes exceed the work buffer)", p, length);
    return 0;
  }
  std::vector<uint8_t> work(MPI_CFG_WORK_BUFFER, 0);
  if (GetSpecificImageComponentInBuffer(work.data(), image, region, imageLength) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "%sUnable to get MPI Cfg data", p);
    return 0;
  }
  if (!VerifyMpiCfgParamsHeaderChkSum(work.data(), MPI_CFG_WORK_BUFFER, &header)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%sUnable to validate Mpi config param image (Invalid checksum)", p);
    return 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%sMpi config param image OK", p);
  return 1;
}

}  // extern "C"
