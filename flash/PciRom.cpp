#include "flash/PciRom.h"

#include <cstring>

#include "core/CoreLog.h"
#include "flash/BootImagePatch.h"
#include "flash/FlashBytes.h"

namespace {

const char kRomSignature[] = "\x55\xAA";
const char kPcirSignature[] = "PCIR";

bool KnownCodeType(const PciDataStructure *d) { return d->codeType <= PCI_CODE_TYPE_EFI; }

enum class WalkEnd { kLast, kInvalid, kStopped };

// Walks the chain from its first image. visit(offset, data) returns a negative
// value to go on or a result that ends the walk. On kLast, *end is the offset
// just past the last image.
template <class Visit>
WalkEnd WalkChain(const uint8_t *chain, size_t size, const char *fn, Visit visit, int *stopped, size_t *end) {
  size_t offset = 0;
  for (int index = 0;; ++index) {
    const uint8_t *image = chain + offset;
    size_t left = size - offset;
    if (!IsThisPciImage(image, left)) {
      CoreLogMessage(CORE_MSG_ERROR, "%s: image %d at offset 0x%zx is not a valid PCI image", fn, index, offset);
      return WalkEnd::kInvalid;
    }
    const PciDataStructure *data = PciRomFindDataStructure(image, left, 1);
    size_t length = GetImageLength(data);
    if (length == 0 || length > left) {
      CoreLogMessage(CORE_MSG_ERROR, "%s: image %d at offset 0x%zx has length %zu, %zu bytes left", fn, index,
                     offset, length, left);
      return WalkEnd::kInvalid;
    }
    int r = visit(offset, data);
    if (r >= 0) {
      *stopped = r;
      return WalkEnd::kStopped;
    }
    offset += length;
    if (IsLastImage(data)) {
      *end = offset;
      return WalkEnd::kLast;
    }
  }
}

// A BIOS image's own length (byte 2, of 512 bytes) must lie inside the image
// area before its checksum is read or written.
bool BiosLengthFits(const uint8_t *image, size_t left) {
  return left >= 3 && static_cast<size_t>(image[2]) * PCI_ROM_UNIT <= left && image[2] != 0;
}

void ChipTexts(uint16_t deviceId, char *chip, size_t chipSize, char *hw, size_t hwSize) {
  snprintf(chip, chipSize, "VCX%04X", deviceId);
  snprintf(hw, hwSize, "%04X", deviceId);
}

}  // namespace

extern "C" {

uint16_t zdpci_chg_endian(const uint8_t *bytes, int) { return flashbytes::Le16(bytes); }

bool CompareSignature(const void *buffer, const char *text) {
  return memcmp(buffer, text, strlen(text)) == 0;
}

uint16_t GetDataOffset(const PciRomHeader *header) {
  return zdpci_chg_endian(reinterpret_cast<const uint8_t *>(header) + 0x18, 2);
}
uint16_t GetDataLength(const PciDataStructure *data) {
  return zdpci_chg_endian(reinterpret_cast<const uint8_t *>(data) + 10, 2);
}
uint32_t GetImageLength(const PciDataStructure *data) {
  return static_cast<uint32_t>(zdpci_chg_endian(reinterpret_cast<const uint8_t *>(data) + 16, 2)) * PCI_ROM_UNIT;
}
bool IsVendorImage(const PciDataStructure *data) { return data->vendorId == PCI_VENDOR_ID_MAKER; }
bool IsDriverImage(const PciDataStructure *data) {
  return data->deviceId != 1 && data->deviceId != 2 && data->deviceId != 3;
}
bool IsBiosImage(const PciDataStructure *data) { return data->codeType == PCI_CODE_TYPE_BIOS; }
bool IsFcodeImage(const PciDataStructure *data) { return data->codeType == PCI_CODE_TYPE_FCODE; }
bool IsPXEImage(const PciDataStructure *data) { return data->codeType == PCI_CODE_TYPE_PXE; }
bool IsEfiImage(const PciDataStructure *data) { return data->codeType == PCI_CODE_TYPE_EFI; }
bool IsLastImage(const PciDataStructure *data) { return (data->indicator & PCI_LAST_IMAGE_FLAG) != 0; }

const PciDataStructure *PciRomFindDataStructure(const uint8_t *image, size_t size, int requireRomSignature) {
  if (!image || size < sizeof(PciRomHeader)) return nullptr;
  if (requireRomSignature && !CompareSignature(image, kRomSignature)) return nullptr;
  size_t offset = GetDataOffset(reinterpret_cast<const PciRomHeader *>(image));
  if (!flashbytes::InBounds(size, offset, sizeof(PciDataStructure))) return nullptr;
  if (!CompareSignature(image + offset, kPcirSignature)) return nullptr;
  return reinterpret_cast<const PciDataStructure *>(image + offset);
}

int IsThisPciImage(const uint8_t *image, size_t size) {
  const PciDataStructure *d = PciRomFindDataStructure(image, size, 1);
  return d && IsDriverImage(d) && KnownCodeType(d) ? 1 : 0;
}

int IsBiosRomImage(const uint8_t *image, size_t size) {
  const PciDataStructure *d = PciRomFindDataStructure(image, size, 1);
  return d && IsBiosImage(d) ? 1 : 0;
}
int IsEfiRomImage(const uint8_t *image, size_t size) {
  const PciDataStructure *d = PciRomFindDataStructure(image, size, 1);
  return d && IsEfiImage(d) ? 1 : 0;
}
int IsFcodeRomImage(const uint8_t *image, size_t size) {
  const PciDataStructure *d = PciRomFindDataStructure(image, size, 1);
  return d && IsFcodeImage(d) ? 1 : 0;
}
int IsLastRomImage(const uint8_t *image, size_t size) {
  const PciDataStructure *d = PciRomFindDataStructure(image, size, 1);
  return d && IsLastImage(d) ? 1 : 0;
}
int IsPxeRomImage(const uint8_t *image, size_t size) {
  const PciDataStructure *d = PciRomFindDataStructure(image, size, 0);
  return d && IsPXEImage(d) ? 1 : 0;
}

uint32_t GetRomImageLength(const uint8_t *image, size_t size) {
  const PciDataStructure *d = PciRomFindDataStructure(image, size, 1);
  return d ? GetImageLength(d) : 0;
}

int GetHeaderAndData(const uint8_t *image, size_t size, const PciRomHeader **header,
                     const PciDataStructure **data) {
  if (header) *header = reinterpret_cast<const PciRomHeader *>(image);
  const PciDataStructure *d = PciRomFindDataStructure(image, size, 1);
  if (data && d) *data = d;
  return d && IsDriverImage(d) && KnownCodeType(d) ? 1 : 0;
}

char validate_nic_pci_headers_helper2(const uint8_t *image, size_t size, uint16_t deviceId) {
  const PciDataStructure *d = PciRomFindDataStructure(image, size, 0);
  if (!d) return PCI_NIC_NO_DATA_STRUCTURE;
  if (deviceId == PCI_NIC_ANY_DEVICE_ID || d->deviceId == deviceId) return 0;
  return PCI_NIC_DEVICE_MISMATCH;
}

const uint8_t *GetBootCodeEnd(const uint8_t *image, size_t size) {
  if (!image) return nullptr;
  int stopped = 0;
  size_t end = 0;
  WalkEnd e = WalkChain(image, size, "GetBootCodeEnd", [](size_t, const PciDataStructure *) { return -1; },
                        &stopped, &end);
  return e == WalkEnd::kLast ? image + end : nullptr;
}

int GetFileImageHeader(FILE *file, uint8_t *header32, uint8_t *data32, long offset) {
  if (!file || !header32 || !data32 || offset < 0) return 0;
  if (fseek(file, offset, SEEK_SET) != 0) {
    CoreLogMessage(CORE_MSG_ERROR, "Failed to wind file to header!");
    return 0;
  }
  if (fread(header32, 1, 32, file) != 32) {
    CoreLogMessage(CORE_MSG_ERROR, "Failed to read header from file!");
    return 0;
  }
  if (!CompareSignature(header32, kRomSignature)) {
    CoreLogMessage(CORE_MSG_ERROR, "Failed to recognize header signature!");
    return 0;
  }
  long dataAt = offset + GetDataOffset(reinterpret_cast<const PciRomHeader *>(header32));
  if (fseek(file, dataAt, SEEK_SET) != 0) {
    CoreLogMessage(CORE_MSG_ERROR, "Failed to wind file to data!");
    return 0;
  }
  if (fread(data32, 1, 32, file) != 32) {
    CoreLogMessage(CORE_MSG_ERROR, "Failed to read data from file!");
    return 0;
  }
  if (!CompareSignature(data32, kPcirSignature)) {
    CoreLogMessage(CORE_MSG_ERROR, "Failed to recognize data signature!");
    return 0;
  }
  return 1;
}

void PrintDataStructure(const PciRomHeader *, const PciDataStructure *data, int index) {
  if (!data) return;
  static const char *const kCodeTypes[] = {"(Intel X86 PC compatible)", "(PCI Open firmware)", "(VJ PA RISC)",
                                           "(EFI driver)"};
  static const char *const kDataImages[] = {"", "(VPD data)", "(2200 firmware)", "(2300 firmware)"};
  PADMLogMessage(CORE_MSG_DEBUG, "Image %d  %s", index, IsLastImage(data) ? "(Last)" : "(More)");
  PADMLogMessage(CORE_MSG_DEBUG, "Signature %.4s", reinterpret_cast<const char *>(data->signature));
  PADMLogMessage(CORE_MSG_DEBUG, "Vendor Id %04X", data->vendorId);
  PADMLogMessage(CORE_MSG_DEBUG, "Device Id %04X %s", data->deviceId,
                 data->deviceId <= 3 ? kDataImages[data->deviceId] : "");
  PADMLogMessage(CORE_MSG_DEBUG, "Revision  %02d.%02d", data->codeRevision >> 8, data->codeRevision & 0xFF);
  PADMLogMessage(CORE_MSG_DEBUG, "Length    %d bytes", GetImageLength(data));
  PADMLogMessage(CORE_MSG_DEBUG, "Code Type %02x  %s", data->codeType,
                 data->codeType <= 3 ? kCodeTypes[data->codeType] : "");
}

int UpdateAllPciHeaders(uint8_t *image, size_t size, uint32_t ssvid, uint32_t ssdid, uint16_t deviceId,
                        const char *model) {
  if (!image) return PCI_UPDATE_INVALID_CHAIN;
  char chip[16], hw[8];
  ChipTexts(deviceId, chip, sizeof chip, hw, sizeof hw);
  auto visit = [&](size_t offset, const PciDataStructure *data) -> int {
    uint8_t *img = image + offset;
    if (IsBiosImage(data)) {
      if (UpdateImage(ssdid, ssvid, img, model, chip, 0) != 0) {
        CoreLogMessage(CORE_MSG_ERROR, "UpdateAllPciHeaders: Unable to update BIOS boot code");
        return PCI_UPDATE_PATCH_FAILED;
      }
      if (!BiosLengthFits(img, size - offset) || ComputeChecksum(1, img, 0) != 1) {
        CoreLogMessage(CORE_MSG_ERROR, "UpdateAllPciHeaders: Unable to Compute Checksum for BIOS");
        return PCI_UPDATE_BAD_CHECKSUM;
      }
      int v = Validate(img, hw, 0);
      if (v == BOOT_IMAGE_BAD_CHECKSUM) {
        CoreLogMessage(CORE_MSG_ERROR, "UpdateAllPciHeaders: invalid BIOS checksum!");
        return PCI_UPDATE_BAD_CHECKSUM;
      }
      if (v == BOOT_IMAGE_SSID_MISMATCH) {
        CoreLogMessage(CORE_MSG_ERROR, "UpdateAllPciHeaders: Invalid BIOS SSIDs!");
        return PCI_UPDATE_SSID_MISMATCH;
      }
    } else if (IsEfiImage(data)) {
      if (UpdateImageEFI(ssdid, ssvid, img, chip, 0) != 0) {
        CoreLogMessage(CORE_MSG_ERROR, "UpdateAllPciHeaders: Unable to update EFI boot code");
        return PCI_UPDATE_PATCH_FAILED;
      }
    } else if (IsFcodeImage(data)) {
      if (updateImageFCode(ssdid, ssvid, img, chip, 0) != 0) {
        CoreLogMessage(CORE_MSG_ERROR, "UpdateAllPciHeaders: Unable to update FCode boot code");
        return PCI_UPDATE_PATCH_FAILED;
      }
    }
    return -1;
  };
  int stopped = 0;
  size_t end = 0;
  switch (WalkChain(image, size, "UpdateAllPciHeaders", visit, &stopped, &end)) {
    case WalkEnd::kLast: return 0;
    case WalkEnd::kStopped: return stopped;
    default: return PCI_UPDATE_INVALID_CHAIN;
  }
}

int UpdateiSCSIPciHeaders(uint8_t *image, size_t size, uint32_t ssvid, uint32_t ssdid, uint16_t deviceId,
                          const char *model) {
  if (!image) return PCI_UPDATE_INVALID_CHAIN;
  char chip[16], hw[8];
  ChipTexts(deviceId, chip, sizeof chip, hw, sizeof hw);
  bool patched = false;
  auto visit = [&](size_t offset, const PciDataStructure *data) -> int {
    uint8_t *img = image + offset;
    int status = 0;
    if (IsBiosImage(data)) {
      status = UpdateiSCSIImage(ssdid, ssvid, img, model, chip, 0);
      if (status == 0) {
        if (!BiosLengthFits(img, size - offset) || ComputeChecksum(1, img, 0) != 1) {
          CoreLogMessage(CORE_MSG_ERROR, "UpdateiSCSIPciHeaders: Unable to Compute Checksum for BIOS");
          return PCI_UPDATE_BAD_CHECKSUM;
        }
        status = Validate(img, hw, 0);
      }
      patched = true;
    } else if (IsEfiImage(data)) {
      status = UpdateImageEFI(ssdid, ssvid, img, chip, 0);
      patched = true;
    } else if (IsFcodeImage(data)) {
      status = updateImageFCode(ssdid, ssvid, img, chip, 0);
      patched = true;
    }
    if (status != 0) {
      CoreLogMessage(CORE_MSG_ERROR, "UpdateiSCSIPciHeaders: image at offset 0x%zx failed with %d", offset, status);
      return status;
    }
    return -1;
  };
  int stopped = 0;
  size_t end = 0;
  switch (WalkChain(image, size, "UpdateiSCSIPciHeaders", visit, &stopped, &end)) {
    case WalkEnd::kLast: return patched ? 0 : PCI_UPDATE_INVALID_CHAIN;
    case WalkEnd::kStopped: return stopped;
    default: return PCI_UPDATE_INVALID_CHAIN;
  }
}

}  // extern "C"

namespace {

int ValidateBootChain(const uint8_t *image, size_t size, uint16_t deviceId, const char *fn) {
  if (!image) return 0;
  char chip[16], hw[8];
  ChipTexts(deviceId, chip, sizeof chip, hw, sizeof hw);
  auto visit = [&](size_t offset, const PciDataStructure *data) -> int {
    const uint8_t *img = image + offset;
    if (IsEfiImage(data) && ValidateEFI(img, hw, 0) == BOOT_IMAGE_NO_SIGNATURE) {
      CoreLogMessage(CORE_MSG_ERROR, "%s: invalid EFI image", fn);
      return 0;
    }
    if (IsFcodeImage(data)) {
      int v = validateFCode(img, hw, 0, 0);
      if (v == BOOT_IMAGE_NO_SIGNATURE || v == BOOT_IMAGE_DEVICE_MISMATCH) {
        CoreLogMessage(CORE_MSG_ERROR, "%s: FCode image does not fit device %s", fn, hw);
        return 0;
      }
    }
    return -1;
  };
  int stopped = 0;
  size_t end = 0;
  return WalkChain(image, size, fn, visit, &stopped, &end) == WalkEnd::kLast ? 1 : 0;
}

}  // namespace

extern "C" {

int ValidateFCoEPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId) {
  return ValidateBootChain(image, size, deviceId, "ValidateFCoEPciHeaders");
}

int ValidateiSCSIPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId) {
  return ValidateBootChain(image, size, deviceId, "ValidateiSCSIPciHeaders");
}

int ValidateNICPciHeaders(const uint8_t *image, size_t size, uint16_t deviceId) {
  if (!image) return 0;
  char chip[16], hw[8];
  ChipTexts(deviceId, chip, sizeof chip, hw, sizeof hw);
  auto visit = [&](size_t offset, const PciDataStructure *data) -> int {
    const uint8_t *img = image + offset;
    if (IsBiosImage(data) || IsPXEImage(data)) {
      char r = validate_nic_pci_headers_helper2(img, size - offset, deviceId);
      if (r == PCI_NIC_NO_DATA_STRUCTURE || r == PCI_NIC_DEVICE_MISMATCH) {
        CoreLogMessage(CORE_MSG_ERROR, "ValidateNICPciHeaders: Invalid SSID");
        return 0;
      }
    } else if (IsEfiImage(data)) {
      if (ValidateEFI(img, hw, 0) == BOOT_IMAGE_NO_SIGNATURE) {
        CoreLogMessage(CORE_MSG_ERROR, "ValidateNICPciHeaders: invalid EFI image");
        return 0;
      }
    } else if (IsFcodeImage(data)) {
      if (deviceId != PCI_NIC_ANY_DEVICE_ID && data->deviceId != deviceId) {
        CoreLogMessage(CORE_MSG_ERROR, "ValidateNICPciHeaders: FCode device id %04x is not %04x", data->deviceId,
                       deviceId);
        return 0;
      }
    }
    return -1;
  };
  int stopped = 0;
  size_t end = 0;
  return WalkChain(image, size, "ValidateNICPciHeaders", visit, &stopped, &end) == WalkEnd::kLast ? 1 : 0;
}

int ValidateNICPartitionPciHeaders(const uint8_t *image, size_t size, uint16_t) {
  return GetBootCodeEnd(image, size) ? 1 : 0;
}

}  // extern "C"
