#include "cnaflash/zdfu/ZdfuPciHeaders.h"

#include <cstring>

#include "cnaflash/zdfu/ZdfuBootImage.h"
#include "cnaflash/zdfu/ZdfuFrame.h"
#include "flash/FlashBytes.h"

namespace {

const char kRomSignature[] = "\x55\xAA";

enum class Walk { kLast, kBroken, kStopped };

const PciDataStructure *Data(const uint8_t *image, size_t size, bool romSignature) {
  return PciRomFindDataStructure(image, size, romSignature ? 1 : 0);
}

// A test on the data structure of an image start (signatures present).
int HeaderIs(const uint8_t *image, size_t size, int (*test)(const PciDataStructure *), bool romSignature = true) {
  const PciDataStructure *d = Data(image, size, romSignature);
  return d && test(d) ? 1 : 0;
}

bool IsBoot(const PciDataStructure *d) {
  return d && zdfuIsDriverImage(d) && d->codeType <= PCI_CODE_TYPE_EFI;
}

// Walks the chain from its first image while each image is a boot image that
// lies inside the buffer. visit(image, length, data) returns false to stop
// the walk. On kLast, *end is the offset just past the image marked last.
template <class Visit>
Walk WalkChain(const uint8_t *chain, size_t size, Visit visit, size_t *end = nullptr) {
  if (!chain) return Walk::kBroken;
  for (size_t offset = 0; offset < size;) {
    const uint8_t *image = chain + offset;
    size_t left = size - offset;
    const PciDataStructure *d = Data(image, left, true);
    if (!IsBoot(d)) return Walk::kBroken;
    size_t length = zdfuGetImageLength(d);
    // An image of no bytes would never move the walk on.
    if (length == 0 || length > left) return Walk::kBroken;
    if (!visit(const_cast<uint8_t *>(image), length, d)) return Walk::kStopped;
    offset += length;
    if (zdfuIsLastImage(d)) {
      if (end) *end = offset;
      return Walk::kLast;
    }
  }
  return Walk::kBroken;
}

// The adapter's hardware type ("VCX8021") and hardware number ("8021").
struct AdapterTexts {
  char type[16];
  char number[8];
  explicit AdapterTexts(uint16_t deviceId) {
    snprintf(type, sizeof type, "VCX%04X", deviceId);
    snprintf(number, sizeof number, "%04X", deviceId);
  }
};

// The FCoE and iSCSI chain checks: EFI and FCode images must fit the adapter.
int ValidateBootChain(const char *prefix, const uint8_t *image, size_t size, uint16_t deviceId) {
  AdapterTexts adapter(deviceId);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sEntry for %s!", prefix, adapter.number);
  bool refused = false;
  Walk walk = WalkChain(image, size, [&](uint8_t *one, size_t length, const PciDataStructure *d) {
    uint32_t status = ZDFU_BOOT_OK;
    const char *kind = nullptr;
    if (zdfuIsBIOSImage(d)) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sValidate BIOS Image Done", prefix);
    } else if (zdfuIsEfiImage(d)) {
      kind = "EFI";
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sValidate EFI Image", prefix);
      status = zdfuValidateEFI(one, length, adapter.number, 0);
    } else if (zdfuIsFcodeImage(d)) {
      kind = "FCODE";
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sValidate FCODE Image", prefix);
      status = zdfuValidateFCode(one, length, adapter.number, 0, 0);
    }
    if (status == ZDFU_BOOT_BAD_CHECKSUM) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%s[ERROR] ERROR_MISMATCH_CHECKSUM", prefix);
    } else if (status != ZDFU_BOOT_OK) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%s[ERROR] ERROR_INVALID_SSID", prefix);
    } else if (kind) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sValidate %s Image Done", prefix, kind);
    }
    refused = status != ZDFU_BOOT_OK;
    return !refused;
  });
  if (walk == Walk::kLast) return 1;
  if (!refused) zdfuLogMessage(ZDFU_LOG_DEBUG, "%sLast Image not found\n", prefix);
  return 0;
}

// Texts of the two update walks.
struct UpdateTexts {
  const char *prefix;
  uint32_t (*bios)(uint32_t, uint16_t, uint8_t *, size_t, const char *, const char *, uint32_t);
  const char *biosFailed, *biosDone, *efiFailed, *efiDone, *fcodeFailed, *fcodeDone, *pxe, *broken;
  bool iscsi;
};

uint32_t UpdateChain(const UpdateTexts &t, uint8_t *image, size_t size, uint16_t value, uint32_t unused,
                     uint16_t deviceId, const char *model) {
  AdapterTexts adapter(deviceId);
  const char *p = t.prefix;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sEntry for %s!", p, adapter.type);
  uint32_t status = 0;
  Walk walk = WalkChain(image, size, [&](uint8_t *one, size_t length, const PciDataStructure *d) {
    if (!t.iscsi) zdfuLogMessage(ZDFU_LOG_DEBUG, "%siOffset=0x%x (%d)", p, 0u, 0);
    if (zdfuIsBIOSImage(d)) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sUpdating BIOS Image", p);
      status = t.bios(unused, value, one, length, model, adapter.type, 0);
      if (status != 0) {
        zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", p, t.biosFailed);
        return false;
      }
      zdfuComputeChecksum(1, one, length, 0);
      status = zdfuValidate(one, length, adapter.number, 0);
      if (status != 0) {
        zdfuLogMessage(ZDFU_LOG_DEBUG, "%sUnable to Validate for BIOS", p);
        return false;
      }
      if (t.biosDone) zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", p, t.biosDone);
    } else if (d->codeType == PCI_CODE_TYPE_PXE) {
      if (t.pxe) zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", p, t.pxe);
    } else if (zdfuIsEfiImage(d)) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sUpdating EFI Image", p);
      status = zdfuUpdateImageEFI(unused, value, one, length, adapter.type, 0);
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", status ? t.efiFailed : p, status ? "" : t.efiDone);
      if (status != 0) return false;
    } else if (zdfuIsFcodeImage(d)) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sUpdating FCODE Image", p);
      status = zdfuUpdateImageFCode(unused, value, one, length, adapter.type, 0);
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", p, status ? t.fcodeFailed : t.fcodeDone);
      if (status != 0) return false;
    }
    return true;
  });
  if (walk == Walk::kLast) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%sLast Image Udpated", p);
    status = 0;
  } else if (walk == Walk::kBroken) {
    if (t.broken) zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", p, t.broken);
    status = ZDFU_PCI_BROKEN_CHAIN;
  }
  return status;
}

// First position of "MEVCX " in [from, to) of the buffer, or none.
const uint8_t *FindVcxMarker(const uint8_t *from, const uint8_t *to) {
  static const char kMarker[] = "MEVCX ";
  const size_t n = sizeof kMarker - 1;
  for (const uint8_t *p = from; p + n + 1 <= to; ++p)
    if (memcmp(p, kMarker, n) == 0) return p;
  return nullptr;
}

}  // namespace

extern "C" {

int zdfuIsVendorImage(const PciDataStructure *data) { return data->vendorId == PCI_VENDOR_ID_MAKER; }
int zdfuIsDriverImage(const PciDataStructure *data) {
  return data->deviceId != 1 && data->deviceId != 2 && data->deviceId != 3;
}
int zdfuIsBIOSImage(const PciDataStructure *data) { return data->codeType == PCI_CODE_TYPE_BIOS; }
int zdfuIsBiosImage(const PciDataStructure *data) { return zdfuIsBIOSImage(data); }
int zdfuIsFcodeImage(const PciDataStructure *data) { return data->codeType == PCI_CODE_TYPE_FCODE; }
int zdfuIsEfiImage(const PciDataStructure *data) { return data->codeType == PCI_CODE_TYPE_EFI; }
int zdfuIsPXEImage(const PciDataStructure *data) {
  return data->codeType == PCI_CODE_TYPE_BIOS || data->codeType == PCI_CODE_TYPE_PXE;
}
int zdfuIsLastImage(const PciDataStructure *data) { return (data->indicator & PCI_LAST_IMAGE_FLAG) != 0; }

uint16_t zdfuGetDataOffset(const PciRomHeader *header) {
  return zdfu_zdpci_chg_endian(reinterpret_cast<const uint8_t *>(header) + offsetof(PciRomHeader, dataOffset), 2);
}
uint16_t zdfuGetDataLength(const PciDataStructure *data) {
  return zdfu_zdpci_chg_endian(reinterpret_cast<const uint8_t *>(data) + offsetof(PciDataStructure, length), 2);
}
uint32_t zdfuGetImageLength(const PciDataStructure *data) {
  return static_cast<uint32_t>(zdfu_zdpci_chg_endian(
             reinterpret_cast<const uint8_t *>(data) + offsetof(PciDataStructure, imageLength), 2)) *
         PCI_ROM_UNIT;
}

int zdfuCompareSignature(const void *buffer, const char *signature) {
  return buffer && signature && memcmp(buffer, signature, strlen(signature)) == 0 ? 1 : 0;
}

int zdfuIsBootImageHeader(const uint8_t *image, size_t size) { return IsBoot(Data(image, size, true)) ? 1 : 0; }
int zdfuIsBIOSImageHeader(const uint8_t *image, size_t size) { return HeaderIs(image, size, zdfuIsBIOSImage); }
int zdfuIsEfiImageHeader(const uint8_t *image, size_t size) { return HeaderIs(image, size, zdfuIsEfiImage); }
int zdfuIsFcodeImageHeader(const uint8_t *image, size_t size) { return HeaderIs(image, size, zdfuIsFcodeImage); }
int zdfuIsPXEImageHeader(const uint8_t *image, size_t size) {
  return HeaderIs(image, size, zdfuIsPXEImage, false);
}
int zdfuIsLastImageHeader(const uint8_t *image, size_t size) { return HeaderIs(image, size, zdfuIsLastImage); }
uint32_t zdfuGetImageHeaderLength(const uint8_t *image, size_t size) {
  const PciDataStructure *d = Data(image, size, true);
  return d ? zdfuGetImageLength(d) : 0;
}
int zdfuImageDeviceIdDiffers(const uint8_t *image, size_t size, uint16_t deviceId) {
  const PciDataStructure *d = Data(image, size, false);
  return !d || d->deviceId != deviceId ? 1 : 0;
}

int zdfuGetHeaderAndData(const uint8_t *image, size_t size, const PciRomHeader **header,
                         const PciDataStructure **data) {
  if (header) *header = reinterpret_cast<const PciRomHeader *>(image);
  if (!image || size < sizeof(PciRomHeader) || !zdfuCompareSignature(image, kRomSignature)) return 0;
  const PciDataStructure *d = Data(image, size, true);
  if (d && data) *data = d;
  return IsBoot(d) ? 1 : 0;
}

const uint8_t *zdfuGetBootCodeEnd(const uint8_t *image, size_t size) {
  size_t end = 0;
  Walk walk = WalkChain(image, size, [](uint8_t *, size_t, const PciDataStructure *) { return true; }, &end);
  return walk == Walk::kLast ? image + end : nullptr;
}

void zdfuPrintDataStructure(const uint8_t *, const PciDataStructure *data, int number) {
  if (!data) return;
  static const char *const kCodeTypes[] = {"(Intel X86 PC compatible)", "(PCI Open firmware)", "(VJ PA RISC)",
                                           "(EFI driver)"};
  static const char *const kDataImages[] = {"", "(VPD data)", "(2200 firmware)", "(2300 firmware)"};
  zdfuLogMessage(ZDFU_LOG_DEBUG, "Image %d  %s", number, zdfuIsLastImage(data) ? "(Last)" : "(More)");
  zdfuLogMessage(ZDFU_LOG_DEBUG, "Signature %.4s", reinterpret_cast<const char *>(data->signature));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "Vendor Id %04X", data->vendorId);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "Device Id %04X %s", data->deviceId,
                 data->deviceId <= 3 ? kDataImages[data->deviceId] : "");
  zdfuLogMessage(ZDFU_LOG_DEBUG, "Revision  %02d.%02d", data->codeRevision >> 8, data->codeRevision & 0xFF);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "Length    %ld bytes", static_cast<long>(zdfuGetImageLength(data)));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "Code Type %02X  %s", data->codeType,
                 data->codeType <= 3 ? kCodeTypes[data->codeType] : "");
}

int zdfuGetFileImageHeader(FILE *file, uint8_t *header32, uint8_t *data32, long offset) {
  auto fail = [](const char *why) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s", why);
    return 0;
  };
  if (!file || !header32 || !data32 || offset < 0) return 0;
  if (fseek(file, offset, SEEK_SET) != 0) return fail("Failed to wind file to header!");
  if (fread(header32, 1, 32, file) != 32) return fail("Failed to read header from file!");
  if (!zdfuCompareSignature(header32, kRomSignature)) return fail("Failed to recognize header signature!");
  long dataAt = offset + zdfuGetDataOffset(reinterpret_cast<const PciRomHeader *>(header32));
  if (fseek(file, dataAt, SEEK_SET) != 0) return fail("Failed to wind file to data!");
  if (fread(data32, 1, 32, file) != 32) return fail("Failed to read data from file!");
  if (!zdfuCompareSignature(data32, "PCIR")) return fail("Failed to recognize data signature!");
  return 1;
}

int zdfuValidateFCoEPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId) {
  return ValidateBootChain("ValidateFCoEPciHeaders: ", image, size, deviceId);
}

int zdfuValidateiSCSIPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId) {
  return ValidateBootChain("ValidateiSCSIPciHeaders: ", image, size, deviceId);
}

int zdfuValidateNICPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId) {
  const char *p = "ValidateNICPciHeaders: ";
  AdapterTexts adapter(deviceId);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sEntry for %s!", p, adapter.number);
  Walk walk = WalkChain(image, size, [&](uint8_t *one, size_t length, const PciDataStructure *d) {
    if (zdfuIsBIOSImage(d)) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sValidate NIC/BIOS Image...", p);
      if (d->deviceId == deviceId) zdfuLogMessage(ZDFU_LOG_DEBUG, "%sNIC/BIOS Image OK", p);
    } else if (d->codeType == PCI_CODE_TYPE_PXE) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sValidating NIC/PXE Image...", p);
      if (d->deviceId == deviceId) zdfuLogMessage(ZDFU_LOG_DEBUG, "%sNIC/PXE Image OK", p);
    } else if (zdfuIsEfiImage(d)) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sValidate NIC/EFI Image...", p);
      uint32_t status = zdfuValidateEFI(one, length, adapter.number, 0);
      if (status == ZDFU_BOOT_DEVICE_MISMATCH) {
        zdfuLogMessage(ZDFU_LOG_DEBUG, "%sInvalid SSID", p);
        return false;
      }
      if (status == ZDFU_BOOT_OK) zdfuLogMessage(ZDFU_LOG_DEBUG, "%sNIC/EFI Image OK", p);
    } else if (zdfuIsFcodeImage(d)) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sValidate NIC/FCODE Image...", p);
      char hba[5], high[3], low[3];
      snprintf(hba, sizeof hba, "%04x", deviceId);
      const uint8_t *id = reinterpret_cast<const uint8_t *>(d) + offsetof(PciDataStructure, deviceId);
      snprintf(high, sizeof high, "%02x", id[1]);
      snprintf(low, sizeof low, "%02x", id[0]);
      size_t dataOffset = static_cast<size_t>(reinterpret_cast<const uint8_t *>(d) - one);
      zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateNicFCode: HBA VCX[0]=%x VCX[1]=%x VCX[2]=%x VCX[3]=%x", hba[0], hba[1],
                     hba[2], hba[3]);
      zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateNicFCode: data_offset=0x%02x (%d)\n", static_cast<unsigned>(dataOffset),
                     static_cast<int>(dataOffset));
      zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateNicFCode:vcx_mso=0x%x (%d)\n", static_cast<unsigned>(dataOffset + 7),
                     static_cast<int>(dataOffset + 7));
      zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateNicFCode: vcx_lso=0x%x (%d)\n", static_cast<unsigned>(dataOffset + 6),
                     static_cast<int>(dataOffset + 6));
      zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateNicFCode: VCX=0x%x mString=%s lString=%s", deviceId, high, low);
      zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateNicFCode: Buffer VCX[0]=%x VCX[1]=%x VCX[2]=%x VCX[3]= %x", high[0],
                     high[1], low[0], low[1]);
      if (memcmp(hba, high, 2) == 0 && memcmp(hba + 2, low, 2) == 0)
        zdfuLogMessage(ZDFU_LOG_DEBUG, "%sNIC/FCODE Image OK", p);
    }
    return true;
  });
  if (walk == Walk::kLast) return 1;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%sLast Image not found\n", p);
  return 0;
}

int zdfuValidateNICPartitionPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId) {
  AdapterTexts adapter(deviceId);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateNICPartitionHeaders: Entry for %s!", adapter.number);
  if (zdfuGetBootCodeEnd(image, size)) return 1;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateNICPartitionHeaders: Last Image not found\n");
  return 0;
}

uint32_t zdfuUpdateAllPciHeaders(uint8_t *image, size_t size, uint16_t value, uint32_t unused, uint16_t deviceId,
                                 const char *model) {
  static const UpdateTexts kTexts = {"UpdateAllPciHeaders: ",
                                     zdfuUpdateImage,
                                     "Unable to update BIOS boot code",
                                     "BIOS image header/data updated successfully.",
                                     "UUpdateAllPciHeaders: Unable to update EFI boot code",
                                     "EFI image header updated successfully.",
                                     "Unable to update FCode boot code",
                                     "FCode image header updated successfully.",
                                     "Not Updating PXE Image",
                                     nullptr,
                                     false};
  uint32_t status = UpdateChain(kTexts, image, size, value, unused, deviceId, model);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateAllPciHeaders:.......Exit!");
  return status;
}

uint32_t zdfuUpdateiSCSIPciHeaders(uint8_t *image, size_t size, uint16_t value, uint32_t unused, uint16_t deviceId,
                                   const char *model) {
  static const UpdateTexts kTexts = {"UpdateiSCSIPciHeaders: ",
                                     zdfuUpdateiSCSIImage,
                                     "[ERROR] ERROR_UNKNOWN_HBA",
                                     nullptr,
                                     "UpdateiSCSIPciHeaders: [ERROR] ERROR_UNKNOWN_HBA",
                                     "Updating EFI Image Done",
                                     "[ERROR] ERROR_UNKNOWN_HBA",
                                     "Updating FCODE Image Done",
                                     nullptr,
                                     "Invalid PCI header!",
                                     true};
  uint32_t status = UpdateChain(kTexts, image, size, value, unused, deviceId, model);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "UpdateiSCSIPciHeaders: return %d", static_cast<int>(status));
  return status;
}

uint16_t zdfu_zdpci_chg_endian(const uint8_t *bytes, int count) {
  return count >= 2 ? flashbytes::Le16(bytes) : static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

int zdfuPreserveVCXDefaults(const uint8_t *oldImage, size_t oldSize, uint8_t *newImage, size_t newSize) {
  constexpr size_t kSvid = 0x1C, kSvidValue = 0x20, kBlock = 512;
  if (!oldImage || !newImage) return -1;
  int status = 0;
  int index = 0;
  auto copySvid = [&](uint8_t *image) {
    if (oldSize >= kSvidValue + 2 && memcmp(oldImage + kSvid, "SVID", 4) == 0 && memcmp(image + kSvid, "SVID", 4) == 0) {
      memcpy(image + kSvidValue, oldImage + kSvidValue, 2);
      return true;
    }
    return false;
  };
  Walk walk = WalkChain(newImage, newSize, [&](uint8_t *image, size_t, const PciDataStructure *d) {
    bool first = index++ == 0;
    if (!zdfuIsBIOSImage(d)) return true;
    bool changed = first && copySvid(image);
    size_t length = static_cast<size_t>(image[2]) * PCI_ROM_UNIT;
    zdfuLogMessage(ZDFU_LOG_DEBUG, first ? "initial BIOS Image size is %d.\n" : "next BIOS Image size is %d.\n",
                   static_cast<int>(length));
    if (length == 0 || length > newSize - static_cast<size_t>(image - newImage)) {
      zdfuLogMessage(ZDFU_LOG_ERROR,
                     first ? "Skipping initial image with length %d.\n" : "Skipping next image with length %d.\n",
                     static_cast<int>(length));
      status = -1;
      return false;
    }
    if (!first) changed = copySvid(image) || changed;
    const uint8_t *oldMark = FindVcxMarker(oldImage, oldImage + oldSize);
    uint8_t *newMark = const_cast<uint8_t *>(FindVcxMarker(image, image + length));
    if (oldMark && newMark) {
      // The block after "ME" must lie inside both images.
      if (oldMark + 2 + kBlock > oldImage + oldSize || newMark + 2 + kBlock > image + length) {
        zdfuLogMessage(ZDFU_LOG_ERROR, "MEVCX defaults block does not fit the image.\n");
        status = -1;
        return false;
      }
      memcpy(newMark + 2, oldMark + 2, kBlock);
      changed = true;
    }
    if (changed) zdfuComputeChecksum(1, image, length, 0);
    return true;
  });
  if (status == 0 && walk != Walk::kLast) status = -1;
  return status;
}

}  // extern "C"
