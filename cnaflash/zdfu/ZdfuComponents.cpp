#include "cnaflash/zdfu/ZdfuComponents.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "cnaflash/zdfu/ZdfuLayoutTable.h"
#include "flash/FlashBytes.h"

namespace {

uint32_t Be32Word(const uint8_t *header, int word) { return flashbytes::Be32(header + 4 * word); }
uint32_t Le32Word(const uint8_t *header, int word) { return flashbytes::Le32(header + 4 * word); }

void Store(ZdfuComponentVersion &v, uint8_t major, uint8_t minor, uint8_t subMinor) {
  v.major = major;
  v.minor = minor;
  v.subMinor = subMinor;
}

bool SameVersion(const ILT_Region_t *r, uint32_t major, uint32_t minor, uint32_t subMinor) {
  return r && r->regionVerMajor == major && r->regionVerMinor == minor && r->regionVerSubMinor == subMinor;
}

bool CopyHeader(uint8_t *out, const uint8_t *source, size_t size, size_t bytes) {
  if (!out || !source || size < bytes) return false;
  memcpy(out, source, bytes);
  return true;
}

// One kind of trailer-signed component.
struct Trailer {
  uint32_t signature;
  ZdfuComponentVersion ZdfuImageVersions::*slot;
  const char *fn, *version, *failed, *imageFailed;
};
const Trailer kCRBinit = {ZDFU_CRBINIT_SIGNATURE, &ZdfuImageVersions::CRBinit, "ValidateCRBinit",
                          "ValidateCRBinit: [Debug] CRBinit Image version %d.%d.%d\n",
                          "ValidateCRBinit: [ERROR] CRBinit Image validation failed.\n",
                          "ValidateCRBinitImage: [ERROR] Unable to validate CRBinit image.\n"};
const Trailer kPegtune = {ZDFU_PEGTUNE_SIGNATURE, &ZdfuImageVersions::Pegtune, "ValidatePegtune",
                          "ValidatePegtune: [Debug] pegtune Image version %d.%d.%d\n",
                          "ValidatePegtune: [ERROR] pegtune Image validation failed.\n",
                          "ValidatePegtuneImage: [ERROR] Unable to validate Pegtune image.\n"};
const Trailer kBootloader = {ZDFU_BOOTLOADER_SIGNATURE, &ZdfuImageVersions::Bootloader, "ValidateBootloader",
                             "ValidateBootloader: [Debug] Bootloader Image version %d.%d.%d\n",
                             "ValidateBootloader: [ERROR] Bootloader Image validation failed.\n",
                             "ValidateBootloaderImage: [ERROR] Unable to validate Bootloader image.\n"};

int ValidateTrailer(const Trailer &t, const uint8_t *component, ZdfuImageVersions *record, size_t length) {
  bool good = false;
  if (component && length >= ZDFU_TRAILER_SIZE && length / 4 <= UINT32_MAX) {
    const uint8_t *trailer = component + length - ZDFU_TRAILER_SIZE;
    uint32_t signature = flashbytes::Le32(trailer);
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: Signature=0x%x", t.fn, signature);
    if (signature == t.signature && zdfuHLPR_Sum32(component, static_cast<uint32_t>(length / 4)) == 0) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, t.version, trailer[4], trailer[5], trailer[6]);
      if (record) Store(record->*t.slot, trailer[4], trailer[5], trailer[6]);
      good = true;
    }
  }
  if (!good) zdfuLogMessage(ZDFU_LOG_DEBUG, "%s", t.failed);
  return good ? 1 : 0;
}

int ValidateTrailerImage(const Trailer &t, const uint8_t *image, size_t size, const ILT_Region_t *region,
                         ZdfuImageVersions *record) {
  const uint8_t *component = nullptr;
  size_t length = 0;
  int good = zdfuGetComponent(image, size, region, &component, &length) &&
             ValidateTrailer(t, component, record, length);
  if (!good) zdfuLogMessage(ZDFU_LOG_DEBUG, "%s", t.imageFailed);
  return good;
}

// EDC and MPI firmware share their header; kind tells them apart.
int ValidateMpiStyleImage(const uint8_t *image, size_t size, const ILT_Region_t *region, ZdfuImageVersions *record,
                          bool edc) {
  const uint8_t *component = nullptr;
  size_t length = 0;
  uint8_t header[ZDFU_MPI_HEADER_SIZE];
  int good = zdfuGetComponent(image, size, region, &component, &length) &&
             CopyHeader(header, component, length, sizeof header);
  if (good) {
    if (edc) {
      zdfuGetEdcFirmwareVersion(record, header);
      zdfuPrintEdcFirmwareHeader(header);
      good = zdfuValidateEdcFirmware(region, header);
    } else {
      zdfuGetMpiFirmwareVersion(record, header);
      zdfuPrintMpiFirmwareHeader(header);
      good = zdfuValidateMpiFirmware(region, header);
    }
  }
  if (!good)
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s", edc ? "ValidateEdcFirmwareImage: Unable to validate EDC Firmware."
                                             : "ValidateMpiFirmwareImage: Unable to validate Mpi Firmware image.");
  return good;
}

}  // namespace

extern "C" {

int zdfuGetComponent(const uint8_t *image, size_t size, const ILT_Region_t *region, const uint8_t **component,
                     size_t *length) {
  if (!image || !region) return 0;
  uint32_t offset = zdfuHLPR_GetDoubleWord(region->offsetLow, region->offsetHigh);
  uint32_t bytes = zdfuHLPR_GetDoubleWord(region->sizeLow, region->sizeHigh);
  if (!flashbytes::InBounds(size, offset, bytes)) return 0;
  *component = image + offset;
  *length = bytes;
  return 1;
}

int zdfuValidateFLTLocator(const uint8_t *locator, size_t size) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateFLTLocator: Enter..");
  if (!locator || size < ZDFU_FLT_LOCATOR_SIZE) return 0;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateFLTLocator: fltds->signature=%.4s", reinterpret_cast<const char *>(locator));
  if (memcmp(locator, "ZFLT", 4) != 0) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateFLTLocator: Signature Match Failed!");
    return 0;
  }
  if (zdfuCalculateChksum(locator, 8) != 0) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateFLTLocator: Checksum Failed!");
    return 0;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateFLTLocator: FLTDS OK!");
  return 1;
}

int zdfuValidateK9TFLTLocator(const uint8_t *locator, size_t size) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateK9TFLTLocator: Enter..");
  if (!locator || size < ZDFU_FLT_LOCATOR_SIZE) return 0;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateK9TFLTLocator: fltds->signature=%x", flashbytes::Le32(locator));
  // The signature is read as a text ending inside the locator.
  char text[ZDFU_FLT_LOCATOR_SIZE + 1] = {0};
  memcpy(text, locator, ZDFU_FLT_LOCATOR_SIZE);
  if (zdfustriscmp(text, "ZFLT") != 0) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateK9TFLTLocator: Signature Match Failed!");
    return 0;
  }
  if (zdfuCalculateChksum(locator, 8) != 0) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateK9TFLTLocator: Checksum Failed!");
    return 0;
  }
  if (zdfuHLPR_GetDoubleWord(flashbytes::Le16(locator + 4), flashbytes::Le16(locator + 6)) == 0x3F1000) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateK9TFLTLocator: Invalid FLT offset!");
    return 0;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateK9TFLTLocator: FLTDS OK!");
  return 1;
}

int zdfuGetFirmwareHeader(uint8_t *header, const uint8_t *source, size_t size) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "GetFirmwareHeader:  Enter....");
  bool copied = CopyHeader(header, source, size, ZDFU_RISC_HEADER_SIZE);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "GetFirmwareHeader:  .....Exit.");
  return copied ? 1 : 0;
}

void zdfuGetRiscVersion(ZdfuImageVersions *record, const uint8_t *header) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "GetRiscVersion:  Enter....");
  uint8_t major = static_cast<uint8_t>(Be32Word(header, 4)), minor = static_cast<uint8_t>(Be32Word(header, 5)),
          subMinor = static_cast<uint8_t>(Be32Word(header, 6));
  if (record) Store(record->RiscFirmware, major, minor, subMinor);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "GetRiscVersion: %x.%x.%x", major, minor, subMinor);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "GetRiscVersion:  .....Exit");
}

void zdfuPrintFirmwareHeader(const uint8_t *header) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "PrintFirmwareHeader: Fw Version : %d.%d.%d", Be32Word(header, 4),
                 Be32Word(header, 5), Be32Word(header, 6));
}

int zdfuValidateFirmware(const ILT_Region_t *region, uint32_t attributes, const uint8_t *header) {
  return SameVersion(region, Be32Word(header, 4), Be32Word(header, 5), Be32Word(header, 6)) &&
                 Be32Word(header, 8) == attributes
             ? 1
             : 0;
}

int zdfuValidateRiscFirmwareImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                  ZdfuImageVersions *record, uint32_t attributes) {
  const uint8_t *component = nullptr;
  size_t length = 0;
  uint8_t header[ZDFU_RISC_HEADER_SIZE];
  int good = 0;
  if (zdfuGetComponent(image, size, region, &component, &length) &&
      zdfuGetFirmwareHeader(header, component, length)) {
    zdfuGetRiscVersion(record, header);
    zdfuPrintFirmwareHeader(header);
    good = zdfuValidateFirmware(region, attributes, header);
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s", good ? "ValidateImages:  validate FC Firmware ZDFU_STATUS_SUCCESSfully."
                                            : "ValidateImages:  Unable to validate FC Firmware.");
  return good;
}

int zdfuGetEdcFirmwareHeader(uint8_t *header, const uint8_t *source, size_t size) {
  return CopyHeader(header, source, size, ZDFU_MPI_HEADER_SIZE) ? 1 : 0;
}
int zdfuGetMpiFirmwareHeader(uint8_t *header, const uint8_t *source, size_t size) {
  return zdfuGetEdcFirmwareHeader(header, source, size);
}

void zdfuGetEdcFirmwareVersion(ZdfuImageVersions *record, const uint8_t *header) {
  if (record) Store(record->EdcFirmware, header[17], header[18], header[19]);
}
void zdfuGetMpiFirmwareVersion(ZdfuImageVersions *record, const uint8_t *header) {
  if (record) Store(record->MpiFirmware, header[17], header[18], header[19]);
}

void zdfuPrintEdcFirmwareHeader(const uint8_t *header) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "PrintEdcFirmwareHeader: Cookie  : %lX",
                 static_cast<unsigned long>(Le32Word(header, 0)));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "PrintEdcFirmwareHeader: EDC Version : %d.%d.%d", header[17], header[18],
                 header[19]);
}
void zdfuPrintMpiFirmwareHeader(const uint8_t *header) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "PrintMpiFirmwareHeader: MPI Version : %d.%d.%d", header[17], header[18],
                 header[19]);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "PrintMpiFirmwareHeader: Supported   : %lX",
                 static_cast<unsigned long>(Be32Word(header, 8)));
}

int zdfuValidateEdcFirmware(const ILT_Region_t *region, const uint8_t *header) {
  return SameVersion(region, header[17], header[18], header[19]) && Le32Word(header, 0) == ZDFU_EDC_COOKIE &&
                 Be32Word(header, 8) == ZDFU_EDC_KIND
             ? 1
             : 0;
}
int zdfuValidateMpiFirmware(const ILT_Region_t *region, const uint8_t *header) {
  return SameVersion(region, header[17], header[18], header[19]) && Be32Word(header, 8) == ZDFU_MPI_KIND ? 1 : 0;
}

int zdfuValidateEdcFirmwareImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                 ZdfuImageVersions *record) {
  return ValidateMpiStyleImage(image, size, region, record, true);
}
int zdfuValidateMpiFirmwareImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                 ZdfuImageVersions *record) {
  return ValidateMpiStyleImage(image, size, region, record, false);
}

int zdfuValidateBootloader(const uint8_t *component, const ILT_Region_t *, ZdfuImageVersions *record,
                           size_t length) {
  return ValidateTrailer(kBootloader, component, record, length);
}
int zdfuValidateCRBinit(const uint8_t *component, const ILT_Region_t *, ZdfuImageVersions *record, size_t length) {
  return ValidateTrailer(kCRBinit, component, record, length);
}
int zdfuValidatePegtune(const uint8_t *component, const ILT_Region_t *, ZdfuImageVersions *record, size_t length) {
  return ValidateTrailer(kPegtune, component, record, length);
}
int zdfuValidateBootloaderImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                ZdfuImageVersions *record) {
  return ValidateTrailerImage(kBootloader, image, size, region, record);
}
int zdfuValidateCRBinitImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                             ZdfuImageVersions *record) {
  return ValidateTrailerImage(kCRBinit, image, size, region, record);
}
int zdfuValidatePegtuneImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                             ZdfuImageVersions *record) {
  return ValidateTrailerImage(kPegtune, image, size, region, record);
}

int ValidateK9TFirmwareBlock(const uint8_t *component, size_t size, ZdfuImageVersions *record) {
  bool good = false;
  if (component && size >= 16 && flashbytes::Le32(component) == ZDFU_K9T_FIRMWARE_SIGNATURE) {
    uint32_t length = flashbytes::Le32(component + 12);
    good = length <= size && zdfuHLPR_Sum32(component, length / 4) == 0;
  }
  if (good) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateK9TFirmware : [Debug] Firmware Image version %d.%d.%d\n", component[4],
                   component[5], component[6]);
    if (record) Store(record->Firmware, component[4], component[5], component[6]);
    return 1;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateK9TFirmware: [ERROR] Firmware Image validation failed.\n");
  return 0;
}

int zdfuValidateK9TFirmwareBuffer(const uint8_t *component, size_t size) {
  ZdfuImageVersions scratch;
  memset(&scratch, 0, sizeof scratch);
  return ValidateK9TFirmwareBlock(component, size, &scratch);
}

int zdfuValidateK9TFirmwareImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                 ZdfuImageVersions *record) {
  const uint8_t *component = nullptr;
  size_t length = 0;
  int good = zdfuGetComponent(image, size, region, &component, &length) &&
             ValidateK9TFirmwareBlock(component, length, record);
  if (!good) zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateK9TFirmwareImage: [ERROR] Unable to validate Firmware image.\n");
  return good;
}

int zdfuGetMpiCfgParamsHeader(ZdfuMpiCfgParamsHeader *header, const uint8_t *source, size_t size) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "GetMpiCfgParamsHeader: mpiCfg struct size=0x%x",
                 static_cast<unsigned>(sizeof(ZdfuMpiCfgParamsHeader)));
  return CopyHeader(reinterpret_cast<uint8_t *>(header), source, size, sizeof(ZdfuMpiCfgParamsHeader)) ? 1 : 0;
}

void zdfuGetMpiCfgParamsVersion(ZdfuImageVersions *record, const ZdfuMpiCfgParamsHeader *header) {
  if (record)
    Store(record->MpiConfig, zdfuHLPR_GetByte2(header->version), zdfuHLPR_GetByte1(header->version),
          zdfuHLPR_GetByte0(header->version));
}

void zdfuPrintMpiCfgParamsHeaderInfo(const ZdfuMpiCfgParamsHeader *h) {
  const char *p = "PrintMpiCfgParamsHeaderInfo: ";
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sSignature   : %x", p, h->signature);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sChecksum    : %x", p, h->checksum);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sheader size : %x", p, h->headerSize);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sdata size   : %x", p, h->dataSize);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sPort 0 offset: %x", p, h->port0Offset);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sport 1 offset: %x", p, h->port1Offset);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sssvid : %x", p, h->ssvid);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sssdid : %x", p, h->ssdid);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sMPI Version : %d.%d.%d", p, zdfuHLPR_GetByte2(h->version),
                 zdfuHLPR_GetByte1(h->version), zdfuHLPR_GetByte0(h->version));
}

int zdfuVerifyMpiCfgParamsHeaderChkSum(const uint8_t *buffer, size_t length, const ZdfuMpiCfgParamsHeader *header) {
  if (!buffer || !header || length < ZDFU_MPI_CFG_CHECKED_BYTES) return 0;
  std::vector<uint8_t> copy(buffer, buffer + ZDFU_MPI_CFG_CHECKED_BYTES);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "VerifyMpiCfgParamsHeaderChkSum: signature=0x%x", header->signature);
  uint32_t stored = flashbytes::Le32(copy.data() + 4);
  memset(copy.data() + 4, 0, 4);
  uint32_t computed = zdfuHLPR_Sum32(copy.data(), ZDFU_MPI_CFG_CHECKED_BYTES / 4);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "VerifyMpiCfgParamsHeaderChkSum: Mpi buffer checksum=0x%x", stored);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "VerifyMpiCfgParamsHeaderChkSum: Mpi Cfg header checksum=0x%x", header->checksum);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "VerifyMpiCfgParamsHeaderChkSum: MPI buffer (calculated) checksum =0x%x", computed);
  return header->checksum == computed ? 1 : 0;
}

int zdfuValidateMpiCfgParamsSignature(const ILT_Region_t *region, const ZdfuMpiCfgParamsHeader *header) {
  const char *p = "ValidateMpiCfgParamsSignature: ";
  if (region) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%sILT region->regionVerMajor= %d", p, region->regionVerMajor);
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%sILT region->regionVerMinor= %d", p, region->regionVerMinor);
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%sILT region->regionVerSubMinor= %d", p, region->regionVerSubMinor);
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sMPI Signature=%x", p, header->signature);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sMPI VerMajor= %d", p, zdfuHLPR_GetByte2(header->version));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sMPI VerMinor= %d", p, zdfuHLPR_GetByte1(header->version));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sMPI VerSubMinor= %d", p, zdfuHLPR_GetByte0(header->version));
  return header->signature == ZDFU_MPI_CFG_SIGNATURE ? 1 : 0;
}

int zdfuValidateMpiConfigParamImage(const uint8_t *image, size_t size, const ILT_Region_t *region,
                                    ZdfuImageVersions *record) {
  const char *p = "ValidateMpiConfigParamImage: ";
  uint8_t *work = static_cast<uint8_t *>(zdfuZMalloc(ZDFU_MPI_CFG_WORK_BUFFER));
  if (!work) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateMpiConfigParamImage: ERROR_MEMORY_ALLOC_FAILURE");
    return 0;
  }
  int good = 0;
  const uint8_t *component = nullptr;
  size_t length = 0;
  ZdfuMpiCfgParamsHeader header;
  if (!zdfuGetComponent(image, size, region, &component, &length) ||
      !zdfuGetMpiCfgParamsHeader(&header, component, length)) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%sUnable to get MPI Cfg data", p);
  } else {
    zdfuGetMpiCfgParamsVersion(record, &header);
    zdfuPrintMpiCfgParamsHeaderInfo(&header);
    if (!zdfuValidateMpiCfgParamsSignature(region, &header)) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sUnable to validate Mpi config param image (Signature mismatched)", p);
    } else if (zdfuGetSpecificImageComponentInBuffer(work, ZDFU_MPI_CFG_WORK_BUFFER, image, size, region) != 0) {
      // A component longer than the work buffer is refused as well.
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sUnable to get MPI Cfg data", p);
    } else if (!zdfuVerifyMpiCfgParamsHeaderChkSum(work, ZDFU_MPI_CFG_WORK_BUFFER, &header)) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sUnable to validate Mpi config param image (Invalid checksum)", p);
    } else {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sMpi config param image OK", p);
      good = 1;
    }
  }
  free(work);
  return good;
}

uint8_t zdfuHowManyImagesForCardType(const uint8_t *image, size_t size, int cardType, uint16_t chipRevision) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "HowManyImagesForCardType: for cardtype %d", cardType);
  uint8_t count = 0;
  if (image && size >= sizeof(ILT_Header_t)) {
    const ILT_Header_t *h = reinterpret_cast<const ILT_Header_t *>(image);
    uint16_t card = static_cast<uint16_t>(cardType < 0 ? 0 : cardType);
    for (uint32_t i = 0; i + 1 < h->numberOfEntries; ++i) {
      const ILT_Region_t *r = zdfuILT_Region_GetRegionByIndex(h, size, static_cast<uint16_t>(i));
      if (!r) {
        count = 0xFF;
        continue;
      }
      if ((r->chipRevision == 0 || r->chipRevision == chipRevision) && zdfuCardTypeCompare(r->swapModeCardType, card))
        ++count;
    }
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "HowManyImagesForCardType: %d images for cardtype %d", count, cardType);
  return count;
}

int zdfuUdpateTimeStamp(uint8_t *out, size_t outSize, const uint8_t *source, size_t sourceSize) {
  if (!out || !source || sourceSize < sizeof(ILT_Header_t)) return 0;
  const ILT_Header_t *h = reinterpret_cast<const ILT_Header_t *>(source);
  size_t length = h->tableLength;
  size_t stampAt = static_cast<size_t>(h->numberOfEntries) * sizeof(ILT_Region_t);
  if (length < sizeof(ILT_Header_t) || length > sourceSize || length > outSize ||
      !flashbytes::InBounds(length, stampAt, sizeof(ILT_Timestamp_t)))
    return 0;
  memmove(out, source, length);
  ILT_Timestamp_t *stamp = reinterpret_cast<ILT_Timestamp_t *>(out + stampAt);
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local)) {
    stamp->year = static_cast<uint16_t>(local.tm_year + 1900);
    stamp->month = static_cast<uint8_t>(local.tm_mon + 1);
    stamp->day = static_cast<uint8_t>(local.tm_mday);
    stamp->hour = static_cast<uint8_t>(local.tm_hour);
    stamp->minute = static_cast<uint8_t>(local.tm_min);
    zdfuLogMessage(ZDFU_LOG_DEBUG, "UdpateTimeStamp: %02d/%02d/%04d %02d:%02d", stamp->month, stamp->day, stamp->year,
                   stamp->hour, stamp->minute);
  }
  stamp->reserved2 = 0x1400;
  ILT_Header_t *table = reinterpret_cast<ILT_Header_t *>(out);
  table->tableChecksum = 0;
  table->tableChecksum = zdfuHLPR_Sum16(out, static_cast<uint32_t>(length / 2));
  return 1;
}

}  // extern "C"
