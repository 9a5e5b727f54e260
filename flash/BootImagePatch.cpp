#include "flash/BootImagePatch.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CoreLog.h"
#include "flash/FlashBytes.h"

namespace {

const uint8_t kRomSignature[2] = {0x55, 0xAA};

bool HasRomSignature(const uint8_t *image) { return image[0] == kRomSignature[0] && image[1] == kRomSignature[1]; }

bool Contains(const char *text, const char *part) { return strstr(text, part) != nullptr; }

// The two-digit family rules look at the start of the device id text, so an
// unknown id such as "1234" is not taken for a member of the "23" family.
bool Family(const char *text, const char *two) { return strncmp(text, two, 2) == 0; }

bool InList(uint8_t code, const uint8_t *list, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (list[i] == code) return true;
  return false;
}

template <size_t N>
bool In(uint8_t code, const uint8_t (&list)[N]) {
  return InList(code, list, N);
}

// The first four characters of two texts equal (a shorter text ends the
// comparison with a difference unless both end together).
bool SameFour(const char *a, const char *b, bool ignoreCase) {
  for (int i = 0; i < 4; ++i) {
    char x = a[i], y = b[i];
    if (ignoreCase) {
      x = static_cast<char>(tolower(static_cast<unsigned char>(x)));
      y = static_cast<char>(tolower(static_cast<unsigned char>(y)));
    }
    if (x != y) return false;
    if (x == 0) return true;
  }
  return true;
}

bool InNames(const char *text, const char *const *names, size_t n, bool exact) {
  for (size_t i = 0; i < n; ++i) {
    if (exact ? strcmp(text, names[i]) == 0 : SameFour(text, names[i], false)) return true;
  }
  return false;
}

// The device id that the hexadecimal digits of a chip name spell after its
// "VCX" prefix ("VCX2A61" -> 0x2A61, "VCX2322S" -> 0x2322).
uint16_t DeviceIdOfChip(const char *chip) {
  const char *digits = strncmp(chip, "VCX", 3) == 0 ? chip + 3 : chip;
  char text[5] = {0};
  strncpy(text, digits, 4);
  return static_cast<uint16_t>(strtoul(text, nullptr, 16));
}

uint8_t *DataStructure(uint8_t *buffer, uint32_t offset) {
  return buffer + offset + flashbytes::Le16(buffer + offset + 0x18);
}

struct TypeCode {
  const char *chip;
  uint8_t code;
};

const TypeCode kBiosTypeCodes[] = {
    {"VCX2300", 0x15}, {"VCX2312", 0x1A}, {"VCX2322", 0x1D}, {"VCX2322S", 0x21}, {"VCX2422", 0x22},
    {"VCX2432", 0x25}, {"VCX6312", 0x1F}, {"VCX6322", 0x20}, {"VCX5422", 0x29}, {"VCX5432", 0x28},
    {"VCX2532", 0x2F}, {"VCX8432", 0x31}, {"VCX8001", 0x32}, {"VCX8021", 0x33}, {"VCX8031", 0x40},
    {"VCX2031", 0x40}, {"VCX8041", 0x41}, {"VCX8044", 0x44}, {"VCX2071", 0x40}, {"VCX2171", 0x40},
    {"VCX2271", 0x40}, {"VCX2371", 0x40}, {"VCX2871", 0x40}, {"VCX2971", 0x40}, {"VCX2261", 0x40},
    {"VCX2A61", 0x40}, {"VCX2081", 0x40}, {"VCX2181", 0x40}, {"VCX2281", 0x40}, {"VCX2381", 0x40},
    {"VCX2089", 0x40}, {"VCX2189", 0x40}, {"VCX2289", 0x40}, {"VCX2389", 0x40},
};

const TypeCode kIscsiTypeCodes[] = {
    {"VCX8021", 0x33}, {"VCX8022", 0x35}, {"VCX8032", 0x40}, {"VCX8042", 0x42},
};

const TypeCode *FindType(const TypeCode *table, size_t n, const char *chip) {
  for (size_t i = 0; i < n; ++i)
    if (strcmp(table[i].chip, chip) == 0) return &table[i];
  return nullptr;
}

// Steps common to both BIOS patches: model name, chip code, subsystem vendor.
void PatchBiosIdentity(uint8_t *image, uint32_t ssvid, const char *model, const char *chip) {
  memset(image + 0x44, 0, 19);
  size_t len = model ? strnlen(model, 17) : 0;
  if (len) memcpy(image + 0x44, model, len);
  image[0x44 + len] = ' ';
  const char *code = strstr(chip, "VCX") ? chip + 3 : chip;
  char four[9] = {0};
  strncpy(four, code, 8);
  memcpy(image + 9, four, 4);
  flashbytes::PutLe16(image + 0x20, static_cast<uint16_t>(ssvid));
}

// Which adapter type codes a common BIOS image may carry for an adapter;
// logRefusal tells whether a refusal of the matched rule is logged.

bool CommonBiosFits(const char *hw, uint8_t t, bool *logRefusal) {
  static const uint8_t r4[] = {0x1D, 0x1F, 0x20, 0x21, 0x31};
  static const uint8_t r6[] = {0x1D, 0x1F, 0x20, 0x21, 0x22, 0x25, 0x28, 0x29, 0x31};
  static const uint8_t r7[] = {0x1D, 0x1F, 0x20, 0x21, 0x22, 0x25, 0x28, 0x29};
  static const uint8_t r8[] = {0x1D, 0x1F, 0x20, 0x21, 0x22, 0x25, 0x28, 0x29, 0x2F, 0x31};
  static const uint8_t r9[] = {0x1D, 0x1F, 0x20, 0x21, 0x22, 0x25, 0x28, 0x29, 0x2F, 0x31, 0x32};
  static const uint8_t r11[] = {0x1D, 0x1F, 0x20, 0x21, 0x22, 0x25, 0x28, 0x29, 0x2F, 0x31, 0x32, 0x33, 0x40};
  static const uint8_t r12[] = {0x1D, 0x1F, 0x20, 0x21, 0x22, 0x25, 0x28, 0x29, 0x2F, 0x31, 0x32, 0x33};
  static const char *const k12[] = {"2071", "2171", "2271", "2371", "2871", "2971", "2261", "2A61",
                                    "2081", "2181", "2281", "2381", "2089", "2189", "2289", "2389"};
  *logRefusal = false;
  if (strcmp(hw, "2322S") == 0 || strcmp(hw, "2322s") == 0) return t == 0x21;
  if (strcmp(hw, "2322") == 0) return t == 0x1D || t == 0x1F;
  if (Family(hw, "23")) return t != 0x1F && t != 0x20;
  if (Family(hw, "24") || Family(hw, "54")) return !In(t, r4);
  if (Family(hw, "63")) return t == 0x1F || t == 0x20;
  if (Family(hw, "25")) return !In(t, r6);
  if (Family(hw, "84")) return !In(t, r7);
  if (Contains(hw, "8001")) return !In(t, r8);
  *logRefusal = true;
  if (Contains(hw, "8021") || Contains(hw, "8022")) return !In(t, r9);
  if (Contains(hw, "2031") || Contains(hw, "8031") || Contains(hw, "8032")) return true;
  if (Contains(hw, "8041") || Contains(hw, "8044") || Contains(hw, "8042")) return !In(t, r11);
  for (const char *name : k12)
    if (Contains(hw, name)) return !In(t, r12);
  *logRefusal = false;
  PADMLogMessage(CORE_MSG_DEBUG, "Validate: Unknown VCX %s", hw);
  return false;
}

const char *const kCommonEfi[] = {"2322", "2422", "2432", "6322", "5422", "5432", "2532", "8432",
                                  "8001", "8021", "8031", "2071", "2171", "2271", "2371", "2871",
                                  "2971", "2261", "2A61", "2081", "2281", "2089", "2289"};
const char *const kCommonFcode[] = {"2322", "2422", "2432", "6322", "5422", "5432", "2532", "8432",
                                    "8001", "8021", "8031", "8041", "8044", "2071", "2171", "2271",
                                    "2371", "2261", "2081", "2181", "2281", "2089", "2189", "2289"};
const char *const kEfiChips[] = {
    "VCX2422", "VCX2432", "VCX2322", "VCX2322S", "VCX6322", "VCX5422", "VCX5432", "VCX2532", "VCX8432",
    "VCX8001", "VCX8020", "VCX8021", "VCX8022", "VCX8030", "VCX8031", "VCX8032", "VCX2031", "VCX8040",
    "VCX8041", "VCX8042", "VCX8044", "VCX2071", "VCX2171", "VCX2271", "VCX2371", "VCX2871", "VCX2971",
    "VCX2261", "VCX2A61", "VCX2081", "VCX2181", "VCX2281", "VCX2381", "VCX2089", "VCX2189", "VCX2289",
    "VCX2389"};
const char *const kFcodeChips[] = {
    "VCX2422", "VCX2432", "VCX2322", "VCX2322S", "VCX6322", "VCX5422", "VCX5432", "VCX2532",
    "VCX8432", "VCX8001", "VCX8021", "VCX8022", "VCX8031", "VCX8032", "VCX8041", "VCX8042",
    "VCX8044", "VCX2071", "VCX2171", "VCX2271", "VCX2371", "VCX2031", "VCX2261", "VCX2081",
    "VCX2181", "VCX2281", "VCX2381", "VCX2089", "VCX2189", "VCX2289", "VCX2389"};

template <size_t N>
bool InChips(const char *chip, const char *const (&names)[N]) {
  return InNames(chip, names, N, true);
}

}  // namespace

extern "C" {

int isCommonBIOSImage(const uint8_t *buffer, uint32_t offset) {
  const uint8_t *m = buffer + offset + 0x40;
  PADMLogMessage(CORE_MSG_DEBUG, "isCommonBIOSImage: Offset=%d %c%c%c%c", offset, m[0], m[1], m[2], m[3]);
  return memcmp(m, "MODL", 4) == 0 ? 1 : 0;
}

int ComputeChecksum(int store, uint8_t *buffer, uint32_t offset) {
  uint8_t *image = buffer + offset;
  uint32_t length = static_cast<uint32_t>(image[2]) * 512u;
  if (length < 2) {
    PADMLogMessage(CORE_MSG_DEBUG, "ComputeChecksum: image length is 0");
    return 0;
  }
  uint8_t sum = 0;
  for (uint32_t i = 0; i < length - 2; ++i) sum = static_cast<uint8_t>(sum + image[i]);
  uint8_t right = static_cast<uint8_t>(0u - sum);
  PADMLogMessage(CORE_MSG_DEBUG, "ComputeChecksum: length=0x%x checksum=0x%02x stored=0x%02x", length, right,
                 image[length - 1]);
  if (store) image[length - 1] = right;
  return image[length - 1] == right ? 1 : 0;
}

int Validate(const uint8_t *buffer, const char *hardware, uint32_t offset) {
  const uint8_t *image = buffer + offset;
  PADMLogMessage(CORE_MSG_DEBUG, "Validate: hw=%s chip=%c%c%c%c", hardware, image[9], image[10], image[11],
                 image[12]);
  if (!isCommonBIOSImage(buffer, offset)) {
    PADMLogMessage(CORE_MSG_DEBUG, "Validate: Standard BIOS file detected.");
    char code[5] = {0};
    memcpy(code, image + 9, 4);
    return SameFour(code, hardware, false) ? BOOT_IMAGE_OK : BOOT_IMAGE_SSID_MISMATCH;
  }
  uint8_t t = image[0x14];
  PADMLogMessage(CORE_MSG_DEBUG, "Validate: Common BIOS file detected (hw=%s hba_code=%X)", hardware, t);
  bool logRefusal = false;
  if (!CommonBiosFits(hardware, t, &logRefusal)) {
    if (logRefusal)
      PADMLogMessage(CORE_MSG_DEBUG, "Validate: ERROR_INVALID_SSID %s ADAPTER_TYPE_CODE_OFFSET 0X%X", hardware, t);
    return BOOT_IMAGE_SSID_MISMATCH;
  }
  return ComputeChecksum(0, const_cast<uint8_t *>(buffer), offset) ? BOOT_IMAGE_OK : BOOT_IMAGE_BAD_CHECKSUM;
}

int UpdateImage(uint32_t, uint32_t ssvid, uint8_t *buffer, const char *model, const char *chip, uint32_t offset) {
  uint8_t *image = buffer + offset;
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateImage: Updating BIOS image with offset=0x%x  (%d)...", offset, offset);
  // The chip is looked up first: an unknown one leaves the image as it was.
  const TypeCode *type = FindType(kBiosTypeCodes, sizeof kBiosTypeCodes / sizeof kBiosTypeCodes[0], chip);
  if (!type) {
    CoreLogMessage(CORE_MSG_ERROR, "UpdateImage: Unknown hardware type (%s)!", chip);
    return BOOT_IMAGE_UNKNOWN_HARDWARE;
  }
  PatchBiosIdentity(image, ssvid, model, chip);
  image[0x14] = type->code;
  flashbytes::PutLe16(image + 0x2A, DeviceIdOfChip(chip));
  return BOOT_IMAGE_OK;
}

int UpdateiSCSIImage(uint32_t, uint32_t ssvid, uint8_t *buffer, const char *model, const char *chip,
                     uint32_t offset) {
  uint8_t *image = buffer + offset;
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateiSCSIImage: Updating BIOS image with offset=0x%x  (%d)...", offset, offset);
  const TypeCode *type = FindType(kIscsiTypeCodes, sizeof kIscsiTypeCodes / sizeof kIscsiTypeCodes[0], chip);
  if (!type) {
    CoreLogMessage(CORE_MSG_ERROR, "UpdateiSCSIImage: Unknown hardware type (%s)!", chip);
    return BOOT_IMAGE_UNKNOWN_HARDWARE;
  }
  PatchBiosIdentity(image, ssvid, model, chip);
  image[0x14] = type->code;
  flashbytes::PutLe16(image + 0x2A, DeviceIdOfChip(chip));
  return BOOT_IMAGE_OK;
}

int isBIOSImage(const uint8_t *buffer, uint32_t size, uint32_t offset) {
  if (!buffer || size != 0x20000 || offset >= size) return 0;
  // The checksum must be computable inside the buffer.
  if (static_cast<uint64_t>(buffer[offset + 2]) * 512u > size - offset) return 0;
  return ComputeChecksum(0, const_cast<uint8_t *>(buffer), offset);
}

int isCommonEFIImage(const uint8_t *, const char *hardware) {
  return InNames(hardware, kCommonEfi, sizeof kCommonEfi / sizeof kCommonEfi[0], false) ? 1 : 0;
}

int isCommonFCodeImage(const uint8_t *, const char *hardware) {
  return InNames(hardware, kCommonFcode, sizeof kCommonFcode / sizeof kCommonFcode[0], false) ? 1 : 0;
}

int ValidateEFI(const uint8_t *buffer, const char *hardware, uint32_t offset) {
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateEFI: hw=%s", hardware);
  const uint8_t *image = buffer + offset;
  if (!HasRomSignature(image)) return BOOT_IMAGE_NO_SIGNATURE;
  const uint8_t *pcir = DataStructure(const_cast<uint8_t *>(buffer), offset);
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateEFI: image device id %02x%02x hw=%s", pcir[7], pcir[6], hardware);
  return BOOT_IMAGE_OK;
}

int UpdateImageEFI(uint32_t, uint32_t, uint8_t *buffer, const char *chip, uint32_t offset) {
  uint8_t *pcir = DataStructure(buffer, offset);
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateImageEFI: current device id 0x%02x%02x", pcir[7], pcir[6]);
  if (!InChips(chip, kEfiChips)) {
    CoreLogMessage(CORE_MSG_ERROR, "UpdateImageEFI: Unknown hardware type (%s)!", chip);
    return BOOT_IMAGE_UNKNOWN_HARDWARE;
  }
  flashbytes::PutLe16(pcir + 6, DeviceIdOfChip(chip));
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateImageEFI: ssdid[0x%x]=0x%02x", 7, pcir[7]);
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateImageEFI: ssdid[0x%x]=0x%02x", 6, pcir[6]);
  return BOOT_IMAGE_OK;
}

int validateFCode(const uint8_t *buffer, const char *hardware, int sbus, uint32_t offset) {
  if (sbus) {
    if (hardware[1] != static_cast<char>(buffer[0x18039])) return BOOT_IMAGE_DEVICE_MISMATCH;
    if (strncmp(hardware, "23", 2) == 0 && hardware[0] != static_cast<char>(buffer[0x18038]))
      return BOOT_IMAGE_DEVICE_MISMATCH;
    return buffer[0] == 0xF1 ? BOOT_IMAGE_OK : BOOT_IMAGE_NO_SIGNATURE;
  }
  const uint8_t *image = buffer + offset;
  if (!HasRomSignature(image)) return BOOT_IMAGE_NO_SIGNATURE;
  const uint8_t *pcir = DataStructure(const_cast<uint8_t *>(buffer), offset);
  char id[5];
  snprintf(id, sizeof id, "%02x%02x", pcir[7], pcir[6]);
  PADMLogMessage(CORE_MSG_DEBUG, "validateFCode: image device id %s hw=%s", id, hardware);
  if (strncmp(hardware, "22", 2) == 0 || strcmp(hardware, "2312") == 0 || strcmp(hardware, "2300") == 0)
    return SameFour(id, hardware, true) ? BOOT_IMAGE_OK : BOOT_IMAGE_DEVICE_MISMATCH;
  static const char *const kRaised[] = {"2031", "2261", "2071", "2081", "2181", "2281",
                                        "2381", "2089", "2189", "2289", "2389"};
  if (InNames(hardware, kRaised, sizeof kRaised / sizeof kRaised[0], true)) {
    char raised[5];
    memcpy(raised, hardware, 5);
    raised[1] = static_cast<char>(raised[1] + 4);
    if (SameFour(id, raised, true)) return BOOT_IMAGE_OK;
  }
  if (hardware[0] == 0) return BOOT_IMAGE_DEVICE_MISMATCH;
  return tolower(static_cast<unsigned char>(id[1])) == tolower(static_cast<unsigned char>(hardware[1]))
             ? BOOT_IMAGE_OK
             : BOOT_IMAGE_DEVICE_MISMATCH;
}

int updateImageFCode(uint32_t, uint32_t, uint8_t *buffer, const char *chip, uint32_t offset) {
  uint8_t *pcir = DataStructure(buffer, offset);
  if (!InChips(chip, kFcodeChips)) {
    CoreLogMessage(CORE_MSG_ERROR, "updateImageFCode: Unknown hardware type (%s)!", chip);
    return BOOT_IMAGE_UNKNOWN_HARDWARE;
  }
  uint16_t current = flashbytes::Le16(pcir + 6);
  uint16_t id = DeviceIdOfChip(chip);
  bool keep = (strcmp(chip, "VCX2071") == 0 && current == 0x2471) ||
              (strcmp(chip, "VCX2031") == 0 && current == 0x2431) ||
              (strcmp(chip, "VCX2261") == 0 && current == 0x2661);
  if (!keep) flashbytes::PutLe16(pcir + 6, id);
  PADMLogMessage(CORE_MSG_DEBUG, "updateImageFCode: MSO 0x%x=0x%02x LSO 0x%x=0x%02x", 7, pcir[7], 6, pcir[6]);
  return BOOT_IMAGE_OK;
}

}  // extern "C"
