#include "flash/OptionRomFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "flash/BootImagePatch.h"
#include "flash/FirmwareImage.h"
#include "flash/FlashBytes.h"
#include "flash/OptionRomRequest.h"
#include "flash/PciRom.h"

namespace {

constexpr uint32_t kSbusIdOffset = 0x18038;

// The image at offset: its data structure, when its ROM header, its data
// structure and the whole image lie inside the buffer. 22 for a missing ROM
// signature or an image that does not lie inside; 23 for a missing "PCIR".
uint32_t LocateImage(const uint8_t *buffer, uint32_t size, uint32_t offset, const PciDataStructure **data) {
  if (!buffer || offset >= size || size - offset < sizeof(PciRomHeader)) return OPTROM_NO_ROM_SIGNATURE;
  const uint8_t *image = buffer + offset;
  if (!CompareSignature(image, "\x55\xAA")) return OPTROM_NO_ROM_SIGNATURE;
  const uint32_t at = GetDataOffset(reinterpret_cast<const PciRomHeader *>(image));
  if (!flashbytes::InBounds(size - offset, at, sizeof(PciDataStructure))) return OPTROM_NO_ROM_SIGNATURE;
  const auto *d = reinterpret_cast<const PciDataStructure *>(image + at);
  if (!CompareSignature(d->signature, "PCIR")) return OPTROM_NO_PCIR_SIGNATURE;
  const uint32_t length = GetImageLength(d);
  if (length == 0 || !flashbytes::InBounds(size - offset, 0, length)) return OPTROM_NO_ROM_SIGNATURE;
  // A BIOS image's own length (byte 2) bounds its checksum.
  if (IsBiosImage(d) && static_cast<uint32_t>(image[2]) * PCI_ROM_UNIT > size - offset) return OPTROM_NO_ROM_SIGNATURE;
  *data = d;
  return OPTROM_OK;
}

struct Adapter {
  uint32_t ssid, ssvid;
  const char *model;
  char hardware[16];
  char chip[16];
  int sbus;
};

// Steps of the checkers on one common image; each failure is the result.
// A common BIOS image is first validated: the standard checker takes every
// refusal (badChecksumGoesOn false), the region checker lets a bad checksum
// through, since it recomputes it.
uint32_t PatchBios(uint8_t *buffer, uint32_t offset, const Adapter &a, bool badChecksumGoesOn, uint32_t *result) {
  int v = Validate(buffer, a.hardware, offset);
  if (v != 0 && !(badChecksumGoesOn && v == BOOT_IMAGE_BAD_CHECKSUM)) return static_cast<uint32_t>(v);
  int u = UpdateImage(a.ssid, a.ssvid, buffer, a.model, a.chip, offset);
  if (u != 0) return static_cast<uint32_t>(u);
  ComputeChecksum(1, buffer, offset);
  *result = static_cast<uint32_t>(Validate(buffer, a.hardware, offset));
  return OPTROM_OK;
}

uint32_t PatchFcode(uint8_t *buffer, uint32_t offset, const Adapter &a, const char *fn, uint32_t *result) {
  int v = validateFCode(buffer, a.hardware, a.sbus, offset);
  if (v != 0) return static_cast<uint32_t>(v);
  int u = updateImageFCode(a.ssid, a.ssvid, buffer, a.chip, offset);
  if (u != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Failed to update FCode image.", fn);
    return static_cast<uint32_t>(u);
  }
  *result = static_cast<uint32_t>(validateFCode(buffer, a.hardware, a.sbus, offset));
  if (*result != 0) PADMLogMessage(CORE_MSG_DEBUG, "%s: FCode image does not fit after patching (%u)", fn, *result);
  return OPTROM_OK;
}

uint32_t PatchEfi(uint8_t *buffer, uint32_t offset, const Adapter &a, const char *fn, uint32_t *result) {
  int v = ValidateEFI(buffer, a.hardware, offset);
  if (v != 0) return static_cast<uint32_t>(v);
  int u = UpdateImageEFI(a.ssid, a.ssvid, buffer, a.chip, offset);
  if (u != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Failed to validate EFI image!", fn);
    return static_cast<uint32_t>(u);
  }
  *result = static_cast<uint32_t>(ValidateEFI(buffer, a.hardware, offset));
  return OPTROM_OK;
}

Adapter MakeAdapter(uint32_t ssid, uint32_t ssvid, const char *model, uint16_t deviceId, int sbus, size_t room) {
  Adapter a;
  memset(&a, 0, sizeof a);
  a.ssid = ssid;
  a.ssvid = ssvid;
  a.model = model ? model : "";
  a.sbus = sbus;
  hbacore::OptionRomAdapterTexts(deviceId, ssid, ssvid, room, a.hardware, a.chip);
  return a;
}

bool Contains(const char *text, const char *part) { return strstr(text, part) != nullptr; }

}  // namespace

namespace hbacore {

void OptionRomAdapterTexts(uint16_t deviceId, uint32_t ssid, uint32_t ssvid, size_t room, char *hardware, char *chip) {
  const bool sBoard = (ssid & 0xFFFF) == 0x170 && (ssvid & 0xFFFF) == 0x1028;
  snprintf(hardware, room, sBoard ? "%04Xs" : "%04X", deviceId);
  snprintf(chip, room, sBoard ? "VCX%04Xs" : "VCX%04X", deviceId);
}

}  // namespace hbacore

extern "C" {

uint32_t validateOptionROMFile(const char *path, uint8_t *buffer, uint32_t *allowedSize) {
  FILE *f = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  if (!f) return OPTROM_CANNOT_OPEN;
  if (!buffer || !allowedSize) {
    fclose(f);
    return OPTROM_READ_ERROR;
  }
  // The file is a regular one: its size is known before anything is read,
  // and a file larger than allowed is refused unread.
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || st.st_size < 0) {
    fclose(f);
    return OPTROM_READ_ERROR;
  }
  const uint64_t total = static_cast<uint64_t>(st.st_size);
  if (total > *allowedSize) {
    fclose(f);
    return OPTROM_FILE_TOO_LARGE;
  }
  size_t got = fread(buffer, 1, static_cast<size_t>(total), f);
  fclose(f);
  return got == total ? OPTROM_OK : OPTROM_READ_ERROR;
}

uint32_t validateUpdateOptionROM(FILE *, uint32_t ssid, uint32_t ssvid, uint8_t *buffer, uint32_t size,
                                 const char *model, uint16_t deviceId, int sbus) {
  if (!buffer) return OPTROM_NO_HEADER;
  if (sbus && size <= kSbusIdOffset + 1) return OPTROM_NO_ROM_SIGNATURE;
  const Adapter a = MakeAdapter(ssid, ssvid, model, deviceId, sbus, 8);
  const UserOptionROMRequest *req = getUserOptionROMReq();
  if (req && req->Region == 0x01) {
    int st = validateFirmware(buffer, a.chip, size, 1);
    if (st == FW_IMAGE_BAD_CHECKSUM || st == FW_IMAGE_WRONG_CHIP || st == FW_IMAGE_ACCEPTED)
      return static_cast<uint32_t>(st);
  }
  const PciDataStructure *data = nullptr;
  if (LocateImage(buffer, size, 0, &data) != OPTROM_OK) return OPTROM_NO_HEADER;
  uint32_t result = 1;
  uint32_t offset = 0;
  if (IsBiosImage(data)) {
    if (!isCommonBIOSImage(buffer, 0)) return static_cast<uint32_t>(Validate(buffer, a.hardware, 0));
    uint32_t st = PatchBios(buffer, 0, a, false, &result);
    if (st != OPTROM_OK) return st;
  }
  while (!IsLastImage(data)) {
    offset += GetImageLength(data);
    if (LocateImage(buffer, size, offset, &data) != OPTROM_OK) break;
    uint32_t st = OPTROM_OK;
    if (IsBiosImage(data)) {
      if (isCommonBIOSImage(buffer, offset))
        st = PatchBios(buffer, offset, a, false, &result);
      else
        PADMLogMessage(CORE_MSG_DEBUG, "validateUpdateOptionROM: standard BIOS image at 0x%x", offset);
    } else if (IsFcodeImage(data) && isCommonFCodeImage(buffer, a.hardware)) {
      st = PatchFcode(buffer, offset, a, "validateUpdateOptionROM", &result);
    } else if (IsEfiImage(data) && isCommonEFIImage(buffer, a.hardware)) {
      st = PatchEfi(buffer, offset, a, "validateUpdateOptionROM", &result);
    }
    if (st != OPTROM_OK) return st;
  }
  return result;
}

uint32_t validateUpdateMultibootOptionROM(uint32_t ssid, uint32_t ssvid, uint8_t *buffer, uint32_t size,
                                          const char *model, uint16_t deviceId, int sbus) {
  static const char kFn[] = "validateUpdateMultibootOptionROM";
  if (!buffer) return OPTROM_NO_ROM_SIGNATURE;
  if (sbus && size <= kSbusIdOffset + 1) return OPTROM_NO_ROM_SIGNATURE;
  const Adapter a = MakeAdapter(ssid, ssvid, model, deviceId, sbus, 9);
  UserOptionROMRequest *req = getUserOptionROMReq();
  uint32_t region = req ? req->Region : 0xFF;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: region=0x%x size=0x%x", kFn, region, size);
  if (region == 0) region = 0xFF;
  uint32_t result = OPTROM_NO_FIT;
  switch (region) {
    case 0x07:
      if (size != 0x40000) return OPTROM_BOOT_WRONG_SIZE;
      break;
    case 0xFF:
      if (size != 0x100000 && (Contains(a.hardware, "24") || Contains(a.hardware, "54") || Contains(a.hardware, "25") ||
                               Contains(a.hardware, "84")))
        return OPTROM_IMAGE_WRONG_SIZE;
      break;
    case 0x01: {
      if (size > 0x40000) return OPTROM_FW_TOO_LARGE;
      int st = validateFirmware(buffer, a.chip, size, 1);
      if (st == FW_IMAGE_BAD_CHECKSUM || st == FW_IMAGE_WRONG_CHIP || st == FW_IMAGE_ACCEPTED)
        return static_cast<uint32_t>(st);
      result = static_cast<uint32_t>(st);
      break;
    }
    default: region = 0xFF; break;
  }
  if (req) req->Region = region;
  PADMLogMessage(CORE_MSG_DEBUG, "Parsing the PCI header...");
  uint32_t offset = 0;
  for (;;) {
    const PciDataStructure *data = nullptr;
    uint32_t st = LocateImage(buffer, size, offset, &data);
    if (st == OPTROM_NO_ROM_SIGNATURE) PADMLogMessage(CORE_MSG_DEBUG, "Failed to recognize header signature!");
    if (st == OPTROM_NO_PCIR_SIGNATURE) PADMLogMessage(CORE_MSG_DEBUG, "Failed to recognize data signature!");
    if (st != OPTROM_OK) return st;
    if (IsFcodeImage(data) && isCommonFCodeImage(buffer, a.hardware)) {
      st = PatchFcode(buffer, offset, a, kFn, &result);
    } else if (IsEfiImage(data) && isCommonEFIImage(buffer, a.hardware)) {
      st = PatchEfi(buffer, offset, a, kFn, &result);
    } else if (IsBiosImage(data) && isCommonBIOSImage(buffer, offset)) {
      st = PatchBios(buffer, offset, a, true, &result);
    }
    if (st != OPTROM_OK) return st;
    PADMLogMessage(CORE_MSG_DEBUG, "%s: image at 0x%x code type %d revision %d.%02d", kFn, offset, data->codeType,
                   data->codeRevision >> 8, data->codeRevision & 0xFF);
    if (IsLastImage(data)) break;
    offset += GetImageLength(data);
  }
  return result;
}

uint32_t ReadImagePciHeader(const SDMDevice *device, const uint8_t *buffer, uint32_t size) {
  if (device) PADMLogMessage(CORE_MSG_DEBUG, "ReadImagePciHeader: device id 0x%x", sdm::DeviceId(device));
  uint32_t offset = 0;
  for (int index = 0;; ++index) {
    const PciDataStructure *data = nullptr;
    uint32_t st = LocateImage(buffer, size, offset, &data);
    if (st != OPTROM_OK) return st;
    if (IsBiosImage(data))
      PADMLogMessage(CORE_MSG_DEBUG, index == 0 ? "Found 1st Bios image" : "Found 2nd Bios image");
    else if (!IsFcodeImage(data) && !IsEfiImage(data))
      PADMLogMessage(CORE_MSG_DEBUG, "ReadImagePciHeader: Unknown image code type (0x%x)!", data->codeType);
    PrintDataStructure(reinterpret_cast<const PciRomHeader *>(buffer + offset), data, index);
    if (IsLastImage(data)) return OPTROM_OK;
    offset += GetImageLength(data);
  }
}

uint32_t scanOptionROMFile(uint32_t, const char *path) {
  FILE *f = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  if (!f) {
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to open file!");
    return OPTROM_CANNOT_OPEN;
  }
  uint8_t header[32], data[32];
  long offset = 0;
  for (int index = 0; GetFileImageHeader(f, header, data, offset); ++index) {
    const auto *d = reinterpret_cast<const PciDataStructure *>(data);
    PrintDataStructure(reinterpret_cast<const PciRomHeader *>(header), d, index);
    const uint32_t length = GetImageLength(d);
    offset += length;
    if (IsLastImage(d) || length == 0) break;
  }
  fclose(f);
  PADMLogMessage(CORE_MSG_DEBUG, "FW address is: 0x%lx (%ld)", offset, offset);
  return OPTROM_OK;
}

uint32_t dumpFlashBufferToFile(uint32_t, uint8_t *buffer, uint32_t length, const char *path) {
  switch (DumpToFile(nullptr, buffer, length, path)) {
    case 0: return OPTROM_OK;
    case 2: return OPTROM_CANNOT_OPEN;
    default: return OPTROM_CANNOT_CREATE;
  }
}

}  // extern "C"
