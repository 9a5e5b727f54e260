#include "cnaflash/zdfu/ZdfuBootImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "cnaflash/zdfu/ZdfuFrame.h"
#include "flash/FlashBytes.h"
#include "flash/PciRom.h"

namespace {

// Positions in a legacy BIOS image.
constexpr size_t kLengthByte = 2;
constexpr size_t kHardwareNumber = 9;
constexpr size_t kTypeCode = 20;
constexpr size_t kValue = 32;
constexpr size_t kDeviceId = 42;
constexpr size_t kCommonMark = 64;
constexpr size_t kModel = 68;
constexpr size_t kModelEnd = 87;  // one past the model field
constexpr size_t kModelMax = 17;

constexpr int kNone = -1;     // known type, byte left as it is
constexpr int kUnknown = -2;  // the updater does not know the type

// What each updater writes for a hardware type.
struct HardwareType {
  const char *name;
  int biosCode;   // zdfuUpdateImage
  int iscsiCode;  // zdfuUpdateiSCSIImage
  bool iscsiDeviceId;
  bool efiFcode;  // zdfuUpdateImageEFI and zdfuUpdateImageFCode
};
const HardwareType kHardwareTypes[] = {
    {"VCX2300", 0x15, kUnknown, false, false}, {"VCX2312", 0x1A, kUnknown, false, false},
    {"VCX2322", 0x1D, kUnknown, false, true},  {"VCX2322S", 0x21, kUnknown, false, true},
    {"VCX6312", 0x1F, kUnknown, false, false}, {"VCX6322", 0x20, kUnknown, false, true},
    {"VCX2422", 0x22, kUnknown, false, true},  {"VCX2432", 0x25, kUnknown, false, true},
    {"VCX5422", 0x29, kUnknown, false, true},  {"VCX5432", 0x28, kUnknown, false, true},
    {"VCX2532", 0x2F, kUnknown, false, true},  {"VCX8432", 0x31, kUnknown, false, true},
    {"VCX8001", 0x32, kUnknown, true, true},   {"VCX8021", 0x33, 0x33, true, true},
    {"VCX8022", kUnknown, 0x35, true, true},   {"VCX8031", kNone, kUnknown, false, true},
    {"VCX8032", kNone, kNone, true, true},     {"VCX2031", kNone, kUnknown, false, true},
    {"VCX8041", 0x41, kUnknown, false, true},  {"VCX8042", 0x42, 0x42, true, true},
    {"VCX8044", 0x44, kUnknown, false, true},
};

const HardwareType *FindType(const char *name) {
  if (!name) return nullptr;
  for (const HardwareType &t : kHardwareTypes)
    if (strcmp(t.name, name) == 0) return &t;
  return nullptr;
}

// The four hexadecimal digits after "VCX" ("VCX2322S" gives 0x2322).
uint16_t DeviceIdOf(const HardwareType &t) {
  char digits[5] = {0};
  memcpy(digits, t.name + 3, 4);
  return static_cast<uint16_t>(strtoul(digits, nullptr, 16));
}

// The legacy BIOS image at offset, when its length lies inside the buffer;
// its length in bytes in *length.
uint8_t *BiosImage(uint8_t *image, size_t size, uint32_t offset, size_t *length) {
  if (!image || offset >= size || size - offset <= kLengthByte) return nullptr;
  uint8_t *start = image + offset;
  size_t bytes = static_cast<size_t>(start[kLengthByte]) * PCI_ROM_UNIT;
  if (bytes == 0 || bytes > size - offset) return nullptr;
  if (length) *length = bytes;
  return start;
}

// The PCI data structure of the image at offset (only "PCIR" is required).
uint8_t *DataStructure(uint8_t *image, size_t size, uint32_t offset) {
  if (!image || offset >= size) return nullptr;
  const PciDataStructure *d = PciRomFindDataStructure(image + offset, size - offset, 0);
  return reinterpret_cast<uint8_t *>(const_cast<PciDataStructure *>(d));
}

// The first four characters of a text, NUL-padded.
void CopyFour(char *four, const char *text) {
  size_t n = strnlen(text, 4);
  memset(four, 0, 4);
  memcpy(four, text, n);
}

// The hardware number of a hardware type: its text after "VCX".
const char *NumberOf(const char *type) { return strstr(type, "VCX") ? type + 3 : type; }

// Steps shared by both BIOS stampers. log holds the prefixes of their texts.
struct BiosTexts {
  const char *updating, *modelLength, *vcxType, *hardwareType, *deviceIdBefore, *deviceIdAfter, *unknown;
};

uint32_t StampBios(const BiosTexts &texts, uint16_t value, uint8_t *image, size_t size, const char *model,
                   const char *type, uint32_t offset, int code, bool writeDeviceId, bool known) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, texts.updating, offset, offset);
  uint8_t *bios = BiosImage(image, size, offset, nullptr);
  // The stamped fields must lie inside the image.
  if (!bios || size - offset < kModelEnd || !type) return ZDFU_BOOT_UNKNOWN_HARDWARE;
  memset(bios + kModel, 0, kModelEnd - kModel);
  char field[kModelMax + 6] = {0};
  size_t modelLength = model ? strnlen(model, kModelMax) : 0;
  memcpy(field, model ? model : "", modelLength);
  memcpy(field + modelLength, "    ", 4);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "HBA Model is \"%.*s\"", static_cast<int>(modelLength), model ? model : "");
  zdfuLogMessage(ZDFU_LOG_DEBUG, texts.modelLength, static_cast<int>(modelLength));
  // Text, blanks and NUL, as far as the model field reaches.
  size_t fieldLength = modelLength + 5;
  if (fieldLength > kModelEnd - kModel) fieldLength = kModelEnd - kModel;
  memcpy(bios + kModel, field, fieldLength);

  zdfuLogMessage(ZDFU_LOG_DEBUG, texts.vcxType, type);
  const char *number = NumberOf(type);
  zdfuLogMessage(ZDFU_LOG_DEBUG, texts.hardwareType, number);
  char four[4];
  CopyFour(four, number);
  memcpy(bios + kHardwareNumber, four, sizeof four);

  uint32_t status = ZDFU_BOOT_OK;
  if (code >= 0) bios[kTypeCode] = static_cast<uint8_t>(code);
  flashbytes::PutLe16(bios + kValue, value);
  if (!known) {
    zdfuLogMessage(ZDFU_LOG_ERROR, texts.unknown, type);
    status = ZDFU_BOOT_UNKNOWN_HARDWARE;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, texts.deviceIdBefore, static_cast<unsigned>(kDeviceId + 1), bios[kDeviceId + 1]);
  zdfuLogMessage(ZDFU_LOG_DEBUG, texts.deviceIdBefore, static_cast<unsigned>(kDeviceId), bios[kDeviceId]);
  const HardwareType *t = FindType(type);
  if (writeDeviceId && t) {
    flashbytes::PutLe16(bios + kDeviceId, DeviceIdOf(*t));
    zdfuLogMessage(ZDFU_LOG_DEBUG, texts.deviceIdAfter, static_cast<unsigned>(kDeviceId + 1), bios[kDeviceId + 1]);
    zdfuLogMessage(ZDFU_LOG_DEBUG, texts.deviceIdAfter, static_cast<unsigned>(kDeviceId), bios[kDeviceId]);
  } else if (!known) {
    zdfuLogMessage(ZDFU_LOG_ERROR, texts.unknown, type);
  }
  return status;
}

bool Contains(const char *text, const char *part) { return strstr(text, part) != nullptr; }

bool In(uint8_t code, std::initializer_list<uint8_t> codes) {
  for (uint8_t c : codes)
    if (c == code) return true;
  return false;
}

// The adapter type codes a common BIOS image may carry for an adapter: the
// first rule that names the hardware number decides.
bool CommonCodeFits(const char *hw, uint8_t code) {
  if (strcmp(hw, "2322S") == 0 || strcmp(hw, "2322s") == 0) return code == 0x21;
  if (strcmp(hw, "2322") == 0) return code == 0x1D || code == 0x1F;
  if (Contains(hw, "23")) return !In(code, {0x1F, 0x20});
  if (Contains(hw, "24") || Contains(hw, "54")) return !In(code, {0x1D, 0x1F, 0x20, 0x21, 0x31});
  if (Contains(hw, "63")) return code == 0x1F || code == 0x20;
  if (Contains(hw, "25")) return !In(code, {0x1D, 0x1F, 0x20, 0x21, 0x22, 0x25, 0x28, 0x29, 0x31});
  if (Contains(hw, "84")) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "Validate: m_Data[0x%x]=0x%x", static_cast<unsigned>(kTypeCode), code);
    return !In(code, {0x1D, 0x1F, 0x20, 0x21, 0x22, 0x25, 0x28, 0x29});
  }
  if (Contains(hw, "8001")) return !In(code, {0x1D, 0x1F, 0x20, 0x21, 0x22, 0x25, 0x28, 0x29, 0x31, 0x2F});
  if (Contains(hw, "8021") || Contains(hw, "8022")) {
    bool fits = !In(code, {0x1D, 0x1F, 0x20, 0x21, 0x22, 0x25, 0x28, 0x29, 0x31, 0x2F, 0x32});
    if (!fits)
      zdfuLogMessage(ZDFU_LOG_DEBUG, "Validate: ERROR_INVALID_SSID %s ADAPTER_TYPE_CODE_OFFSET 0X%X", hw, code);
    return fits;
  }
  for (const char *any : {"2031", "8031", "8032", "8041", "8042", "8044"})
    if (Contains(hw, any)) return true;
  return false;
}

bool InFour(const char *hw, std::initializer_list<const char *> names) {
  if (!hw) return false;
  for (const char *n : names)
    if (strncmp(hw, n, 4) == 0) return true;
  return false;
}

// Writes the type's device id into the PCI data structure of an EFI or FCode
// image; false for an unknown type or no data structure.
bool StampDeviceId(const char *fn, uint8_t *image, size_t size, const char *type, uint32_t offset) {
  const HardwareType *t = FindType(type);
  uint8_t *pcir = DataStructure(image, size, offset);
  if (!t || !t->efiFcode || !pcir) return false;
  size_t dataOffset = static_cast<size_t>(pcir - (image + offset));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s: data_offset=0x%02x (%d)\n", fn, static_cast<unsigned>(dataOffset),
                 static_cast<int>(dataOffset));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s:vcx_mso=0x%x (%d)\n", fn, static_cast<unsigned>(dataOffset + 7),
                 static_cast<int>(dataOffset + 7));
  flashbytes::PutLe16(pcir + 6, DeviceIdOf(*t));
  return true;
}

}  // namespace

extern "C" {

int zdfuComputeChecksum(int update, uint8_t *image, size_t size, uint32_t offset) {
  size_t length = 0;
  uint8_t *bios = BiosImage(image, size, offset, &length);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuComputeChecksum: iOffset=%d (0x%x) iSize=%d", offset, offset,
                 static_cast<int>(length));
  if (!bios) return 0;
  // Every byte but the checksum byte itself.
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < length; ++i) sum = static_cast<uint8_t>(sum + bios[i]);
  uint8_t checksum = static_cast<uint8_t>(0u - sum);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuComputeChecksum: check sum (*)=%d (0x%x)", sum, sum);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuComputeChecksum: check sum(~)=%d (0x%x)", checksum, checksum);
  if (update) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuComputeChecksum: Updating check sum 0x%x at offset 0x%x", checksum,
                   static_cast<unsigned>(offset + length - 1));
    bios[length - 1] = checksum;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuComputeChecksum: m_Data[iOffset + (iSize - 1)]=%d (0x%x)", bios[length - 1],
                 bios[length - 1]);
  int right = bios[length - 1] == checksum ? 1 : 0;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuComputeChecksum: exit %d", right);
  return right;
}

int zdfuIsCommonBIOSImage(const uint8_t *image, size_t size, uint32_t offset) {
  if (!image || offset >= size || size - offset < kCommonMark + 4) return 0;
  return memcmp(image + offset + kCommonMark, "MODL", 4) == 0 ? 1 : 0;
}

uint32_t zdfuUpdateImage(uint32_t, uint16_t value, uint8_t *image, size_t size, const char *model,
                         const char *hardwareType, uint32_t offset) {
  static const BiosTexts kTexts = {"zdfuUpdateImage: Updating BIOS image with offset=0x%x  (%d)...",
                                   "HBA Model length is %d",
                                   "zdfuUpdateImage: HBA's VCX Type: %s",
                                   "zdfuUpdateImage: HBA's Hardware Type: %s",
                                   "zdfuUpdateImage: ssdid[0x%x]=0x%02x",
                                   "zdfuUpdateImage: ssdid[0x%x]=0x%02x",
                                   "zdfuUpdateImage: Unknown hardware type (%s)!"};
  const HardwareType *t = FindType(hardwareType);
  bool known = t && t->biosCode != kUnknown;
  return StampBios(kTexts, value, image, size, model, hardwareType, offset, known ? t->biosCode : kNone, known,
                   known);
}

uint32_t zdfuUpdateiSCSIImage(uint32_t, uint16_t value, uint8_t *image, size_t size, const char *model,
                              const char *hardwareType, uint32_t offset) {
  static const BiosTexts kTexts = {"UpdateiSCSIImage: Updating BIOS image with offset=0x%x  (%d)...",
                                   "UpdateiSCSIImage: HBA Model length is %d",
                                   "UpdateiSCSIImage: UpdateImage: HBA's VCX Type: %s",
                                   "UpdateiSCSIImage: UpdateImage: HBA's Hardware Type: %s",
                                   "UpdateImage: ssdid[0x%x]=0x%02x",
                                   "UpdateiSCSIImage: ssdid[0x%x]=0x%02x",
                                   "UpdateiSCSIImage: Unknown hardware type (%s)!"};
  const HardwareType *t = FindType(hardwareType);
  bool known = t && t->iscsiCode != kUnknown;
  return StampBios(kTexts, value, image, size, model, hardwareType, offset, known ? t->iscsiCode : kNone,
                   t && t->iscsiDeviceId, known);
}

uint32_t zdfuValidate(const uint8_t *image, size_t size, const char *hardwareNumber, uint32_t offset) {
  const char *hw = hardwareNumber ? hardwareNumber : "";
  zdfuLogMessage(ZDFU_LOG_DEBUG, "Validate: Adapter HW Type: %s", hw);
  uint8_t *bios = BiosImage(const_cast<uint8_t *>(image), size, offset, nullptr);
  if (!bios || size - offset < kModelEnd) return ZDFU_BOOT_BAD_CHECKSUM;
  char adapter[4];
  CopyFour(adapter, hw);
  const uint8_t *v = bios + kHardwareNumber;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "Validate: BIOS: VCX[0]- %x, VCX[1]- %x, VCX[2]- %x, VCX[3]- %x", v[0], v[1], v[2],
                 v[3]);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "Validate: HBA : VCX[0]- %x, VCX[1]- %x, VCX[2]- %x, VCX[3]- %x", adapter[0],
                 adapter[1], adapter[2], adapter[3]);
  if (!zdfuIsCommonBIOSImage(image, size, offset)) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "Validate: Standard BIOS file detected.");
    return memcmp(v, adapter, sizeof adapter) == 0 ? ZDFU_BOOT_OK : ZDFU_BOOT_WRONG_ADAPTER;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "Validate: Common BIOS file detected (hw=%s hba_code=%X", hw, image[kTypeCode]);
  if (!CommonCodeFits(hw, bios[kTypeCode])) return ZDFU_BOOT_WRONG_ADAPTER;
  return zdfuComputeChecksum(0, const_cast<uint8_t *>(image), size, offset) ? ZDFU_BOOT_OK : ZDFU_BOOT_BAD_CHECKSUM;
}

int zdfuIsCommonEFIImage(const uint8_t *, const char *hardwareNumber, uint32_t) {
  return InFour(hardwareNumber, {"2322", "2422", "2432", "6322", "5422", "5432", "2532", "8432", "8001"}) ? 1 : 0;
}

int zdfuIsCommonFCodeImage(const uint8_t *unused, const char *hardwareNumber, uint32_t unusedOffset) {
  return zdfuIsCommonEFIImage(unused, hardwareNumber, unusedOffset);
}

uint32_t zdfuValidateEFI(const uint8_t *image, size_t size, const char *hardwareNumber, uint32_t offset) {
  const char *hw = hardwareNumber ? hardwareNumber : "";
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateEFI: VCX=%s ", hw);
  const uint8_t *pcir = DataStructure(const_cast<uint8_t *>(image), size, offset);
  if (!pcir) return ZDFU_BOOT_NO_DATA_STRUCTURE;
  size_t dataOffset = static_cast<size_t>(pcir - (image + offset));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateEFI: data_offset=0x%02x (%d)\n", static_cast<unsigned>(dataOffset),
                 static_cast<int>(dataOffset));
  char high[3], low[3];
  snprintf(high, sizeof high, "%02x", pcir[7]);
  snprintf(low, sizeof low, "%02x", pcir[6]);
  char adapter[4];
  CopyFour(adapter, hw);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateEFI: VCX=%s mString=%s lString=%s", hw, high, low);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateEFI: HBA VCX[0]=%x VCX[1]=%x VCX[2]=%x VCX[3]=%x", adapter[0],
                 adapter[1], adapter[2], adapter[3]);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateEFI:  Buffer VCX[0]=%x VCX[1]=%x VCX[2]=%x VCX[3]= %x", high[0],
                 high[1], low[0], low[1]);
  return adapter[1] == high[1] || high[1] == '5' ? ZDFU_BOOT_OK : ZDFU_BOOT_DEVICE_MISMATCH;
}

uint32_t zdfuUpdateImageEFI(uint32_t, uint32_t, uint8_t *image, size_t size, const char *hardwareType,
                            uint32_t offset) {
  const char *type = hardwareType ? hardwareType : "";
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuUpdateImageEFI: Updating EFI in common image...");
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuUpdateImageEFI: HBA's VCX Type: %s", type);
  uint8_t *pcir = DataStructure(image, size, offset);
  if (pcir) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuUpdateImageEFI: ssdid[0x%x]=0x%-2x", 7u, pcir[7]);
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuUpdateImageEFI: ssdid[0x%x]=0x%-2x", 6u, pcir[6]);
  }
  if (!StampDeviceId("zdfuUpdateImageEFI", image, size, type, offset)) return 1;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuUpdateImageEFI: ssdid[0x%x]=0x%02x", 7u, pcir[7]);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuUpdateImageEFI: ssdid[0x%x]=0x%02x", 6u, pcir[6]);
  return ZDFU_BOOT_OK;
}

uint32_t zdfuValidateFCode(const uint8_t *image, size_t size, const char *hardwareNumber, int sbus,
                           uint32_t offset) {
  const char *hw = hardwareNumber ? hardwareNumber : "";
  char adapter[5] = {0};
  CopyFour(adapter, hw);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateFCode:  VCX=%s iOffset=%x", hw, offset);
  if (sbus) {
    constexpr size_t kSbusNumber = 0x18038;
    if (!image || size <= kSbusNumber + 1) return ZDFU_BOOT_NO_DATA_STRUCTURE;
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateFCode (SBUS): HBA VCX[0]=%x VCX[1]=%x", adapter[0], adapter[1]);
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateFCode (SBUS): Buffer VCX[0]=%x VCX[1]=%x", image[kSbusNumber],
                   image[kSbusNumber + 1]);
    if (static_cast<uint8_t>(adapter[1]) != image[kSbusNumber + 1]) return ZDFU_BOOT_DEVICE_MISMATCH;
    if (strncmp(adapter, "23", 2) == 0 && static_cast<uint8_t>(adapter[0]) != image[kSbusNumber])
      return ZDFU_BOOT_DEVICE_MISMATCH;
    return image[0] == 0xF1 ? ZDFU_BOOT_OK : ZDFU_BOOT_NO_DATA_STRUCTURE;
  }
  const uint8_t *pcir = DataStructure(const_cast<uint8_t *>(image), size, offset);
  if (!pcir) return ZDFU_BOOT_NO_DATA_STRUCTURE;
  size_t dataOffset = static_cast<size_t>(pcir - (image + offset));
  char id[5];
  snprintf(id, sizeof id, "%02x%02x", pcir[7], pcir[6]);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateFCode(PCI): data_offset=0x%02x (%d)\n",
                 static_cast<unsigned>(dataOffset), static_cast<int>(dataOffset));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateFCode(PCI):vcx_mso=0x%x (%d)\n", static_cast<unsigned>(dataOffset + 7),
                 static_cast<int>(dataOffset + 7));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateFCode(PCI): vcx_lso=0x%x (%d)\n",
                 static_cast<unsigned>(dataOffset + 6), static_cast<int>(dataOffset + 6));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateFCode(PCI): iOffset=%x", offset);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateFCode(PCI): VCX=%s mString=%.2s lString=%.2s", hw, id, id + 2);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateFCode(PCI): HBA VCX[0]=%x VCX[1]=%x VCX[2]=%x VCX[3]=%x", adapter[0],
                 adapter[1], adapter[2], adapter[3]);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuValidateFCode(PCI): Buffer VCX[0]=%x VCX[1]=%x VCX[2]=%x VCX[3]= %x", id[0],
                 id[1], id[2], id[3]);
  bool allFour = strncmp(adapter, "22", 2) == 0 || strcmp(adapter, "2312") == 0 || strcmp(adapter, "2300") == 0 ||
                 strcmp(adapter, "2310") == 0;
  bool fits = allFour ? memcmp(adapter, id, 4) == 0 : adapter[1] == id[1];
  return fits ? ZDFU_BOOT_OK : ZDFU_BOOT_DEVICE_MISMATCH;
}

uint32_t zdfuUpdateImageFCode(uint32_t, uint32_t, uint8_t *image, size_t size, const char *hardwareType,
                              uint32_t offset) {
  const char *type = hardwareType ? hardwareType : "";
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuUpdateImageFCode: Updating FCode in common image...");
  zdfuLogMessage(ZDFU_LOG_DEBUG, "HBA's VCX Type: %s", type);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuUpdateImageFCode: HBA's Hardware Type: %s  %s offset=%d", type, NumberOf(type),
                 offset);
  uint8_t *pcir = DataStructure(image, size, offset);
  if (pcir) {
    size_t at = static_cast<size_t>(pcir - (image + offset));
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuUpdateImageFCode: vcx_lso=0x%x (%d)\n", static_cast<unsigned>(at + 6),
                   static_cast<int>(at + 6));
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuUpdateImageFCode: MSO 0x%x=0x%02x LSO 0x%x=0x%02x",
                   static_cast<unsigned>(at + 7), pcir[7], static_cast<unsigned>(at + 6), pcir[6]);
  }
  if (!StampDeviceId("zdfuUpdateImageFCode", image, size, type, offset)) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuUpdateImageFCode: Unknown hardware type (%s)!", type);
    return 1;
  }
  size_t at = static_cast<size_t>(pcir - (image + offset));
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuUpdateImageFCode: *MSOffset 0x%x=0x%02x LSO 0x%x=0x%02x",
                 static_cast<unsigned>(at + 7), pcir[7], static_cast<unsigned>(at + 6), pcir[6]);
  return ZDFU_BOOT_OK;
}

}  // extern "C"
