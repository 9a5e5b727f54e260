#include "cnaflash/zdfu/ZdfuImageCheck.h"

#include <initializer_list>

#include "cnaflash/zdfu/ZdfuComponents.h"
#include "cnaflash/zdfu/ZdfuDevice.h"
#include "cnaflash/zdfu/ZdfuLayoutTable.h"
#include "cnaflash/zdfu/ZdfuPciHeaders.h"

namespace {

using Slot = ZdfuBootVersion ZdfuImageVersions::*;

// Where a reader records the version of one kind of image for a boot type.
struct BootSlot {
  uint32_t bootType;
  uint8_t codeType;
  Slot slot;
  const char *version;  // with one %02d.%02d
  const char *name;
};

struct BootReader {
  const char *prefix;
  const char *enter, *leave;  // leave: on every return, or (generic) on success only
  bool leaveAlways;
  const char *headerFailed;
  const char *lastImage;  // none for most readers
  const BootSlot *slots;
  size_t count;
};

#define ZV(field) &ZdfuImageVersions::field
const BootSlot kGenericSlots[] = {
    {0x8000, PCI_CODE_TYPE_BIOS, ZV(NicBios), "PxeBoot Version : %02d.%02d", "PXE NIC Boot"},
    {0x8000, PCI_CODE_TYPE_FCODE, ZV(NicFcode), "NIC Fcode Version : %02d.%02d", "FCode NIC Boot"},
    {0x8000, PCI_CODE_TYPE_EFI, ZV(NicEfi), "PxeBoot Version : %02d.%02d", "EFI NIC Boot"},
    {0x8001, PCI_CODE_TYPE_BIOS, ZV(FcBios), "Bios Version : %02d.%02d", "BIOS FC Boot"},
    {0x8001, PCI_CODE_TYPE_FCODE, ZV(FcFcode), "FC Fcode Version : %02d.%02d", "FCode FC Boot"},
    {0x8001, PCI_CODE_TYPE_EFI, ZV(FcEfi), "EFI Version : %02d.%02d", "EFI FC Boot"},
};
const BootSlot kK9TSlots[] = {
    {0x8020, PCI_CODE_TYPE_BIOS, ZV(NicBios), "PxeBoot Version : %02d.%02d", "NIC PXE Boot"},
    {0x8020, PCI_CODE_TYPE_PXE, ZV(NicBios), "PxeBoot Version : %02d.%02d", "NIC PXE Boot"},
    {0x8020, PCI_CODE_TYPE_FCODE, ZV(NicFcode), "NIC Fcode Version : %02d.%02d", "NIC FCode Boot"},
    {0x8020, PCI_CODE_TYPE_EFI, ZV(NicEfi), "PxeBoot Version : %02d.%02d", "NIC EFI Boot"},
    {0x8021, PCI_CODE_TYPE_BIOS, ZV(FcBios), "FCoE Bios Version : %02d.%02d", "FCoE Bios Boot"},
    {0x8021, PCI_CODE_TYPE_PXE, ZV(FcBios), "FCoE Bios Version : %02d.%02d", "FCoE Bios Boot"},
    {0x8021, PCI_CODE_TYPE_FCODE, ZV(FcFcode), "Fcode FCoE Version : %02d.%02d", "FCoE FCode Boot"},
    {0x8021, PCI_CODE_TYPE_EFI, ZV(FcEfi), "EFI Version : %02d.%02d", "FCoE EFI Boot"},
    {0x8022, PCI_CODE_TYPE_BIOS, ZV(IscsiBios), "UEFI Version : %02d.%02d", "ISCSI EFI Boot"},
    {0x8022, PCI_CODE_TYPE_PXE, ZV(IscsiBios), "UEFI Version : %02d.%02d", "ISCSI EFI Boot"},
    {0x8022, PCI_CODE_TYPE_FCODE, ZV(IscsiFcode), "iSCSI FCoE Version : %02d.%02d", "iSCSI FCoE Boot"},
    {0x8022, PCI_CODE_TYPE_EFI, ZV(IscsiEfi), "EFI Version : %02d.%02d", "FCoE EFI Boot"},
};
const BootSlot kOrviaSlots[] = {
    {0x8030, PCI_CODE_TYPE_BIOS, ZV(NicBios), "NIC PXE Boot Version : %02d.%02d", "NIC PXE Boot"},
    {0x8030, PCI_CODE_TYPE_PXE, ZV(NicBios), "PxeBoot Version : %02d.%02d", "NIC PXE Boot"},
    {0x8030, PCI_CODE_TYPE_FCODE, ZV(NicFcode), "NIC Fcode Version : %02d.%02d", "NIC FCode Boot"},
    {0x8030, PCI_CODE_TYPE_EFI, ZV(NicEfi), "NIC EFI Version : %02d.%02d", "NIC EFI Boot"},
    {0x8031, PCI_CODE_TYPE_BIOS, ZV(FcoeBios), "FCoE Bios Version : %02d.%02d", "FCoE Bios Boot"},
    {0x8031, PCI_CODE_TYPE_PXE, ZV(FcoeBios), "FCoE Bios Version : %02d.%02d", "FCoE Bios Boot"},
    {0x8031, PCI_CODE_TYPE_FCODE, ZV(FcoeFcode), "NIC Fcode Version : %02d.%02d", "NIC FCode Boot"},
    {0x8031, PCI_CODE_TYPE_EFI, ZV(FcoeEfi), "FCoE EFI Version : %02d.%02d", "FCoE EFI Boot"},
    {0x8032, PCI_CODE_TYPE_BIOS, ZV(IscsiBios), "ISCSI Bios Version : %02d.%02d", "ISCSI Bios Boot"},
    {0x8032, PCI_CODE_TYPE_PXE, ZV(IscsiBios), "UEFI Version : %02d.%02d", "ISCSI EFI Boot"},
    {0x8032, PCI_CODE_TYPE_FCODE, ZV(IscsiFcode), "NIC Fcode Version : %02d.%02d", "NIC FCode Boot"},
    {0x8032, PCI_CODE_TYPE_EFI, ZV(IscsiEfi), "iSCSI EFI Version : %02d.%02d", "iSCSI EFI Boot"},
    {0x2031, PCI_CODE_TYPE_BIOS, ZV(FcBios), "FC Bios Version : %02d.%02d", "FC Bios Boot"},
    {0x2031, PCI_CODE_TYPE_PXE, ZV(FcBios), "FC Bios Version : %02d.%02d", "FC Bios Boot"},
    {0x2031, PCI_CODE_TYPE_FCODE, ZV(FcFcode), "NIC Fcode Version : %02d.%02d", "NIC FCode Boot"},
    {0x2031, PCI_CODE_TYPE_EFI, ZV(FcEfi), "FCoE EFI Version : %02d.%02d", "FCoE EFI Boot"},
};
#undef ZV

const BootReader kGeneric = {"GetImageBootVersions: ", "GetImageBootVersions ENTER",
                             "GetImageBootVersions LEAVE ZDFU_STATUS_SUCCESSful.", false, "GetHeaderAndData FALSE",
                             nullptr, kGenericSlots, sizeof kGenericSlots / sizeof kGenericSlots[0]};
const BootReader kK9T = {"GetK9TImageBootVersions: ", "Enter", "GetK9TImageBootVersions OK.", true,
                         "GetHeaderAndData failed!", nullptr, kK9TSlots, sizeof kK9TSlots / sizeof kK9TSlots[0]};
const BootReader kOrvia = {"GetOrviaImageBootVersions: ", "Enter", "GetOrviaImageBootVersions OK.", true,
                           "GetHeaderAndData failed!", "IsThisLastImage TRUE. LAST IMAGE.", kOrviaSlots,
                           sizeof kOrviaSlots / sizeof kOrviaSlots[0]};

uint32_t ReadBootVersions(const BootReader &r, const uint8_t *chain, size_t size, ZdfuImageVersions *record,
                          uint32_t bootType) {
  const char *p = r.prefix;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", p, r.enter);
  uint32_t status = 0;
  size_t offset = 0;
  for (int number = 0;; ++number) {
    const uint8_t *image = chain ? chain + offset : nullptr;
    size_t left = size - offset;
    const PciRomHeader *header = nullptr;
    const PciDataStructure *data = nullptr;
    if (!image || offset >= size || !zdfuGetHeaderAndData(image, left, &header, &data) || !data) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", p, r.headerFailed);
      status = 3;
      break;
    }
    size_t length = zdfuGetImageLength(data);
    // The next image must lie inside the buffer and move the walk on.
    if (length == 0 || length > left) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", p, r.headerFailed);
      status = 3;
      break;
    }
    zdfuPrintDataStructure(image, data, number);
    const BootSlot *slot = nullptr;
    bool kindKnown = false;
    for (size_t i = 0; i < r.count; ++i) {
      if (r.slots[i].codeType != data->codeType) continue;
      kindKnown = true;
      if (r.slots[i].bootType == bootType) slot = &r.slots[i];
    }
    if (!kindKnown) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sUnknown Image", p);
      status = 2;
      break;
    }
    if (!slot) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%sInvalid BOOTCODE Type %04X", p, bootType);
      status = 4;
      break;
    }
    uint8_t major = static_cast<uint8_t>(data->codeRevision >> 8), minor = static_cast<uint8_t>(data->codeRevision);
    if (record) {
      (record->*slot->slot).major = major;
      (record->*slot->slot).minor = minor;
    }
    char format[96];
    snprintf(format, sizeof format, "%s%s", p, slot->version);
    zdfuLogMessage(ZDFU_LOG_DEBUG, format, major, minor);
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", p, slot->name);
    offset += length;
    if (zdfuIsLastImage(data)) {
      if (r.lastImage) zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", p, r.lastImage);
      break;
    }
  }
  if (r.leaveAlways || status == 0) zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", p, r.leave);
  return status;
}

// How a boot-code validator checks its chain.
enum class Headers { kNic, kFcoe, kIscsi, kNicPartition };
enum class Locator { kChecked, kLocatedOnly, kNone };

struct BootCodeCheck {
  Headers headers;
  const BootReader *reader;
  uint32_t bootType;
  Locator locator;
  const char *headersFailed, *versionsFailed, *locatorFailed;
};

int CheckBootCode(const BootCodeCheck &c, const uint8_t *image, size_t size, const ILT_Region_t *region,
                  uint16_t deviceId, ZdfuImageVersions *record) {
  const uint8_t *chain = nullptr;
  size_t length = 0;
  if (!zdfuGetComponent(image, size, region, &chain, &length)) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s", c.headersFailed);
    return 0;
  }
  int headers = 0;
  switch (c.headers) {
    case Headers::kNic: headers = zdfuValidateNICPciHeaders(chain, length, deviceId); break;
    case Headers::kFcoe: headers = zdfuValidateFCoEPciHeaders(chain, length, deviceId); break;
    case Headers::kIscsi: headers = zdfuValidateiSCSIPciHeaders(chain, length, deviceId); break;
    case Headers::kNicPartition: headers = zdfuValidateNICPartitionPciHeaders(chain, length, deviceId); break;
  }
  if (!headers) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s", c.headersFailed);
    return 0;
  }
  if (ReadBootVersions(*c.reader, chain, length, record, c.bootType) != 0) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s", c.versionsFailed);
    return 0;
  }
  if (c.locator == Locator::kNone) return 1;
  const uint8_t *end = zdfuGetBootCodeEnd(chain, length);
  size_t after = end ? static_cast<size_t>(chain + length - end) : 0;
  // A chain that fills its component carries no locator.
  if (c.locator == Locator::kChecked && after >= ZDFU_FLT_LOCATOR_SIZE && !zdfuValidateFLTLocator(end, after)) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s", c.locatorFailed);
    return 0;
  }
  return 1;
}

const BootCodeCheck kNicBootCode = {Headers::kNic, &kGeneric, 0x8000, Locator::kChecked,
                                    "ValidateNICBootCode: ValidateNICPciHeaders Failed!",
                                    "ValidateNICBootCode: GetImageBootVersions Failed!",
                                    "ValidateNICBootCode: Unable to validate FLTDS."};
const BootCodeCheck kFcoeBootCode = {Headers::kFcoe, &kGeneric, 0x8001, Locator::kChecked,
                                     "ValidateBootCode: ValidateAllPciHeaders Failed!",
                                     "ValidateBootCode: GetImageBootVersions Failed!",
                                     "ValidateBootCode: Unable to validate FLTDS."};
const BootCodeCheck kK9TNicBootCode = {Headers::kNic, &kK9T, 0x8020, Locator::kChecked,
                                       "ValidateK9TNICBootCode: ValidateNICPciHeaders Failed!",
                                       "ValidateK9TNICBootCode: GetK9TImageBootVersions Failed!",
                                       "ValidateK9TNICBootCode: Unable to validate FLTDS."};
const BootCodeCheck kK9TNicPartition = {Headers::kNicPartition, &kK9T, 0x8023, Locator::kLocatedOnly,
                                        "ValidateK9TNICPartition: ValidateAllPciHeaders Failed!",
                                        "ValidateK9TNICPartition: GetK9TImageBootVersions Failed!", nullptr};
const BootCodeCheck kK9TIscsiBootCode = {Headers::kIscsi, &kK9T, 0x8022, Locator::kChecked,
                                         "ValidateK9TiSCSIBootCode: ValidateAllPciHeaders Failed!",
                                         "ValidateK9TiSCSIBootCode: GetK9TImageBootVersions Failed!",
                                         "ValidateK9TiSCSIBootCode: Unable to validate FLTDS."};
const BootCodeCheck kK9TFcoeBootCode = {Headers::kFcoe, &kK9T, 0x8021, Locator::kChecked,
                                        "ValidateK9TFCoEBootCode: ValidateFCoEPciHeaders Failed!",
                                        "ValidateK9TFCoEBootCode: GetK9TImageBootVersions Failed!",
                                        "ValidateK9TFCoEBootCode: Unable to validate FLTDS."};
const BootCodeCheck kOrviaNicBootCode = {Headers::kNic, &kOrvia, 0x8030, Locator::kNone,
                                         "ValidateK9TNICBootCode: ValidateNICPciHeaders Failed!",
                                         "ValidateK9TNICBootCode: GetOrviaImageBootVersions Failed!", nullptr};
const BootCodeCheck kOrviaFcBootCode = {Headers::kNic, &kOrvia, 0x8031, Locator::kNone,
                                        "ValidateK9TNICBootCode: ValidateNICPciHeaders Failed!",
                                        "ValidateK9TNICBootCode: GetOrviaImageBootVersions Failed!", nullptr};
const BootCodeCheck kOrviaIscsiBootCode = {Headers::kIscsi, &kOrvia, 0x8032, Locator::kNone,
                                           "ValidateK9TiSCSIBootCode: ValidateAllPciHeaders Failed!",
                                           "ValidateK9TiSCSIBootCode: GetOrviaImageBootVersions Failed!", nullptr};
const BootCodeCheck kOrviaFcoeBootCode = {Headers::kFcoe, &kOrvia, 0x8031, Locator::kNone,
                                          "ValidateK9TFCoEBootCode: ValidateFCoEPciHeaders Failed!",
                                          "ValidateK9TFCoEBootCode: GetOrviaImageBootVersions Failed!", nullptr};

// One region of a family's dispatcher.
typedef int (*ComponentCheck)(const uint8_t *image, size_t size, const ILT_Region_t *region, uint32_t parameter,
                              ZdfuImageVersions *record);

int RiscCheck(const uint8_t *i, size_t s, const ILT_Region_t *r, uint32_t attributes, ZdfuImageVersions *v) {
  return zdfuValidateRiscFirmwareImage(i, s, r, v, attributes);
}
int MpiCheck(const uint8_t *i, size_t s, const ILT_Region_t *r, uint32_t, ZdfuImageVersions *v) {
  return zdfuValidateMpiFirmwareImage(i, s, r, v);
}
int MpiCfgCheck(const uint8_t *i, size_t s, const ILT_Region_t *r, uint32_t, ZdfuImageVersions *v) {
  return zdfuValidateMpiConfigParamImage(i, s, r, v);
}
int EdcCheck(const uint8_t *i, size_t s, const ILT_Region_t *r, uint32_t, ZdfuImageVersions *v) {
  return zdfuValidateEdcFirmwareImage(i, s, r, v);
}
int CRBinitCheck(const uint8_t *i, size_t s, const ILT_Region_t *r, uint32_t, ZdfuImageVersions *v) {
  return zdfuValidateCRBinitImage(i, s, r, v);
}
int BootloaderCheck(const uint8_t *i, size_t s, const ILT_Region_t *r, uint32_t, ZdfuImageVersions *v) {
  return zdfuValidateBootloaderImage(i, s, r, v);
}
int PegtuneCheck(const uint8_t *i, size_t s, const ILT_Region_t *r, uint32_t, ZdfuImageVersions *v) {
  return zdfuValidatePegtuneImage(i, s, r, v);
}
int K9TFirmwareCheck(const uint8_t *i, size_t s, const ILT_Region_t *r, uint32_t, ZdfuImageVersions *v) {
  return zdfuValidateK9TFirmwareImage(i, s, r, v);
}
template <const BootCodeCheck &C>
int BootCheck(const uint8_t *i, size_t s, const ILT_Region_t *r, uint32_t deviceId, ZdfuImageVersions *v) {
  return CheckBootCode(C, i, s, r, static_cast<uint16_t>(deviceId), v);
}

struct RegionRule {
  uint16_t region;
  ComponentCheck check;  // none: accepted; with a name, logged as not checked
  uint32_t parameter;
  const char *name;  // none: accepted silently
  int failure;
  const char *validating, *ok;  // texts other than "validating <name>" and "<name> OK"
};

struct Dispatcher {
  const char *prefix;
  const RegionRule *rules;
  size_t count;
  const char *unrecognized;  // level 2 and 0; none: the Brenlow log and -2
};

const RegionRule kBrenlowRules[] = {
    {0x01, RiscCheck, 8, "UNCPMPRESSED_FW_FCOE", -9, nullptr, nullptr},
    {0x07, BootCheck<kFcoeBootCode>, 0x8001, "BOOT_CODE_FCOE", -8, nullptr, nullptr},
    {0x2E, BootCheck<kNicBootCode>, 0x8000, "NIC_BOOT_CODE_FCOE", -5, nullptr, nullptr},
    {0x40, MpiCheck, 0, "MPI_RISC_FW_FCOE", -6, nullptr, nullptr},
    {0x41, MpiCfgCheck, 0, "MPI_CONFIG_PARAMS", -6, nullptr, nullptr},
    {0x45, EdcCheck, 0, "EDC_PHY_FW_FCOE", -7, nullptr, nullptr},
};
const RegionRule kK9TRules[] = {
    {0x07, BootCheck<kK9TFcoeBootCode>, 0x8021, "K9T_BOOT_CODE_FCOE", -8, nullptr, nullptr},
    {0x2E, BootCheck<kK9TNicBootCode>, 0x8020, "K9T_BOOT_CODE_NIC", -5, nullptr, nullptr},
    {0x4F, BootCheck<kK9TIscsiBootCode>, 0x8022, "K9T_BOOT_CODE_ISCSI", -8, nullptr, nullptr},
    {0x70, CRBinitCheck, 0, "REGION_K9T_CRBINIT", -12, "validating REGION_K9T_CRBINIT...", nullptr},
    {0x71, nullptr, 0, "K9T_BOARD_CONFIG", 0, "validating K9T_BOARD_CONFIG...", nullptr},
    {0x72, BootloaderCheck, 0, "K9T_BOOTLOADER", -10, nullptr, nullptr},
    {0x73, PegtuneCheck, 0, "K9T_PEGTUNE", -11, nullptr, nullptr},
    {0x74, K9TFirmwareCheck, 0, "K9T_FW_IMAGE", -13, nullptr, nullptr},
    {0x97, K9TFirmwareCheck, 0, "K9T_C0_FW_IMAGE", -13, "validating K9T B1 FW image...", nullptr},
    {0x81, nullptr, 0, nullptr, 0, nullptr, nullptr},
};
const RegionRule kOrviaRules[] = {
    {0x01, RiscCheck, 32, "OPT_ROM_REGION_ORVIA_FW_IMAGE_FC", -13, nullptr, nullptr},
    {0x07, BootCheck<kOrviaFcBootCode>, 0x2031, "OPT_ROM_REGION_ORVIA_BOOT_CODE_FC", -8, nullptr, nullptr},
    {0x2E, BootCheck<kOrviaNicBootCode>, 0x8030, "OPT_ROM_REGION_ORVIA_BOOT_CODE_NIC", -5, nullptr, nullptr},
    {0x4F, BootCheck<kOrviaIscsiBootCode>, 0x8032, "OPT_ROM_REGION_ORVIA_BOOT_CODE_ISCSI", -8, nullptr, nullptr},
    {0x70, CRBinitCheck, 0, "OPT_ROM_REGION_ORVIA_CRBINIT", -12, nullptr, nullptr},
    {0x72, BootloaderCheck, 0, "OPT_ROM_REGION_ORVIA_BOOTLOADER", -10, nullptr, nullptr},
    {0x73, PegtuneCheck, 0, "OPT_ROM_REGION_ORVIA_PEGTUNE", -11, nullptr, nullptr},
    {0x97, K9TFirmwareCheck, 0, "OPT_ROM_REGION_ORVIA_FW_IMAGE", -13, nullptr, nullptr},
    {0xA2, BootCheck<kOrviaFcoeBootCode>, 0x8031, "OPT_ROM_REGION_ORVIA_BOOT_CODE_FCOE", -8, nullptr, nullptr},
    {0xA4, RiscCheck, 16, "OPT_ROM_REGION_ORVIA_FW_IMAGE_FCOE", -13, nullptr, nullptr},
    {0x14, nullptr, 0, nullptr, 0, nullptr, nullptr},
    {0x16, nullptr, 0, nullptr, 0, nullptr, nullptr},
    {0x81, nullptr, 0, nullptr, 0, nullptr, nullptr},
};
const RegionRule kTamraRules[] = {
    {0x2E, BootCheck<kOrviaNicBootCode>, 0x8040, "OPT_ROM_REGION_TAMRA_BOOT_CODE_NIC", -5, nullptr, nullptr},
    {0x4F, BootCheck<kOrviaIscsiBootCode>, 0x8042, "OPT_ROM_REGION_TAMRA_BOOT_CODE_ISCSI", -8, nullptr, nullptr},
    {0x70, CRBinitCheck, 0, "OPT_ROM_REGION_TAMRA_CRBINIT", -12, nullptr, nullptr},
    {0x71, nullptr, 0, "OPT_ROM_REGION_TAMRA_BOARD_CONFIG", 0, nullptr, nullptr},
    {0x72, BootloaderCheck, 0, "OPT_ROM_REGION_TAMRA_BOOTLOADER", -10, nullptr, nullptr},
    {0x73, PegtuneCheck, 0, "OPT_ROM_REGION_TAMRA_PEGTUNE", -11, nullptr, nullptr},
    {0x97, K9TFirmwareCheck, 0, "OPT_ROM_REGION_TAMRA_FW_IMAGE", -13, nullptr, nullptr},
    {0xA2, BootCheck<kOrviaFcoeBootCode>, 0x8041, "OPT_ROM_REGION_TAMRA_BOOT_CODE_FCOE", -8, nullptr, nullptr},
    {0x81, nullptr, 0, nullptr, 0, nullptr, nullptr},
    {0xA3, nullptr, 0, nullptr, 0, nullptr, nullptr},
    {0xB1, nullptr, 0, nullptr, 0, nullptr, nullptr},
};

const Dispatcher kBrenlow = {"ValidateImages: ", kBrenlowRules, sizeof kBrenlowRules / sizeof kBrenlowRules[0],
                             nullptr};
const Dispatcher kK9TDispatch = {"ValidateK9TImages: ", kK9TRules, sizeof kK9TRules / sizeof kK9TRules[0],
                                 "Unrecognized Image Region Type... 0x%x"};
const Dispatcher kOrviaDispatch = {"zdfuValidateOrviaImages: ", kOrviaRules, sizeof kOrviaRules / sizeof kOrviaRules[0],
                                   "Unrecognized Image Region Type... 0x%x"};
const Dispatcher kTamraDispatch = {"zdfuValidateTamraImages: ", kTamraRules, sizeof kTamraRules / sizeof kTamraRules[0],
                                   "Unrecognized Image Region Type... 0x%x"};

int Dispatch(const Dispatcher &d, const ILT_Region_t *region, const uint8_t *image, size_t size,
             ZdfuImageVersions *record) {
  if (!region) return -2;
  const char *p = d.prefix;
  for (size_t i = 0; i < d.count; ++i) {
    const RegionRule &rule = d.rules[i];
    if (rule.region != region->regionType) continue;
    if (!rule.name) return 0;
    if (rule.validating) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s", p, rule.validating);
    } else {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%svalidating %s", p, rule.name);
    }
    if (rule.check && !rule.check(image, size, region, rule.parameter, record)) return rule.failure;
    zdfuLogMessage(ZDFU_LOG_DEBUG, "%s%s OK", p, rule.name);
    return 0;
  }
  if (!d.unrecognized) {
    zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateImages: Unrecognized Image Type...");
    return -2;
  }
  char format[96];
  snprintf(format, sizeof format, "%s%s", p, d.unrecognized);
  zdfuLogMessage(ZDFU_LOG_WARNING, format, region->regionType);
  return 0;
}

const Dispatcher *FamilyDispatcher(uint32_t deviceId) {
  if (zdfuIsBrenlowDevice(deviceId)) return &kBrenlow;
  if (zdfuIsK9TDevice(deviceId)) return &kK9TDispatch;
  if (zdfuIsOrviaDevice(deviceId)) return &kOrviaDispatch;
  if (zdfuIsTamraDevice(deviceId)) return &kTamraDispatch;
  return nullptr;
}

void StoreImageVersion(const ILT_Header_t *h, ZdfuImageVersions *record) {
  if (!record) return;
  record->Image.major = h->imageVerMajor;
  record->Image.minor = h->imageVerMinor;
  record->Image.subMinor = h->imageVerSubMinor;
}

}  // namespace

extern "C" {

uint32_t zdfuGetImageBootVersions(const uint8_t *chain, size_t size, ZdfuImageVersions *record, uint32_t bootType) {
  return ReadBootVersions(kGeneric, chain, size, record, bootType);
}
uint32_t zdfuGetK9TImageBootVersions(const uint8_t *chain, size_t size, ZdfuImageVersions *record,
                                     uint32_t bootType) {
  return ReadBootVersions(kK9T, chain, size, record, bootType);
}
uint32_t zdfuGetOrviaImageBootVersions(const uint8_t *chain, size_t size, ZdfuImageVersions *record,
                                       uint32_t bootType) {
  return ReadBootVersions(kOrvia, chain, size, record, bootType);
}

#define ZDFU_BOOT_VALIDATOR(name, check)                                                                   \
  int name(const uint8_t *image, size_t size, const ILT_Region_t *region, uint16_t deviceId,               \
           ZdfuImageVersions *record) {                                                                    \
    return CheckBootCode(check, image, size, region, deviceId, record);                                    \
  }
ZDFU_BOOT_VALIDATOR(zdfuValidateNICBootCode, kNicBootCode)
ZDFU_BOOT_VALIDATOR(zdfuValidateFCoEBootCode, kFcoeBootCode)
ZDFU_BOOT_VALIDATOR(zdfuValidateK9TNICBootCode, kK9TNicBootCode)
ZDFU_BOOT_VALIDATOR(zdfuValidateK9TNICPartition, kK9TNicPartition)
ZDFU_BOOT_VALIDATOR(zdfuValidateK9TiSCSIBootCode, kK9TIscsiBootCode)
ZDFU_BOOT_VALIDATOR(zdfuValidateK9TFCoEBootCode, kK9TFcoeBootCode)
ZDFU_BOOT_VALIDATOR(zdfuValidateOrviaNICBootCode, kOrviaNicBootCode)
ZDFU_BOOT_VALIDATOR(zdfuValidateOrviaFCBootCode, kOrviaFcBootCode)
ZDFU_BOOT_VALIDATOR(zdfuValidateOrviaiSCSIBootCode, kOrviaIscsiBootCode)
ZDFU_BOOT_VALIDATOR(zdfuValidateOrviaFCoEBootCode, kOrviaFcoeBootCode)
#undef ZDFU_BOOT_VALIDATOR

int zdfuValidateImages(const ILT_Region_t *region, const uint8_t *image, size_t size, ZdfuImageVersions *record) {
  return Dispatch(kBrenlow, region, image, size, record);
}
int zdfuValidateK9TImages(const ILT_Region_t *region, const uint8_t *image, size_t size, ZdfuImageVersions *record) {
  return Dispatch(kK9TDispatch, region, image, size, record);
}
int zdfuValidateOrviaImages(const ILT_Region_t *region, const uint8_t *image, size_t size,
                            ZdfuImageVersions *record) {
  return Dispatch(kOrviaDispatch, region, image, size, record);
}
int zdfuValidateTamraImages(const ILT_Region_t *region, const uint8_t *image, size_t size,
                            ZdfuImageVersions *record) {
  return Dispatch(kTamraDispatch, region, image, size, record);
}

int zdfuValidateImageComponents(uint32_t deviceId, uint16_t chipRevision, const uint8_t *image, size_t size,
                                int cardType, ZdfuImageVersions *record) {
  if (!image || size < sizeof(ILT_Header_t)) return -1;
  const ILT_Header_t *h = reinterpret_cast<const ILT_Header_t *>(image);
  StoreImageVersion(h, record);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateImageComponents: for cardtype %d, mbi version=%2.2x.%2.2x.%2.2x", cardType,
                 h->imageVerMajor, h->imageVerMinor, h->imageVerSubMinor);
  const Dispatcher *dispatcher = FamilyDispatcher(deviceId);
  uint16_t card = static_cast<uint16_t>(cardType < 0 ? 0 : cardType);
  int count = 0;
  for (uint32_t i = 0; i + 1 < h->numberOfEntries; ++i) {
    const ILT_Region_t *r = zdfuILT_Region_GetRegionByIndex(h, size, static_cast<uint16_t>(i));
    if (!r) {
      count = -1;
      continue;
    }
    if ((r->chipRevision != 0 && r->chipRevision != chipRevision) || !zdfuCardTypeCompare(r->swapModeCardType, card))
      continue;
    int status = dispatcher ? Dispatch(*dispatcher, r, image, size, record) : 2;
    if (status != 0) {
      zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateImageComponents: Validated failed with error %u",
                     static_cast<unsigned>(status));
      return -1;
    }
    ++count;
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "ValidateImageComponents: Validated %d images for cardtype %d", count, cardType);
  return count;
}

uint32_t zdfuGetImageFWVersions(const uint8_t *image, size_t size, ZdfuImageVersions *record) {
  if (!image) return ZDFU_STATUS_MISSING_ARGUMENT;
  if (size < sizeof(ILT_Header_t)) return ZDFU_STATUS_MALFORMED_INPUT;
  const ILT_Header_t *h = reinterpret_cast<const ILT_Header_t *>(image);
  uint32_t chip = 0x8000;  // the first device id of the chip the image is for
  for (uint32_t id : {0x8020u, 0x8030u, 0x8040u}) {
    if (zdfuILT_CardTypeList_SearchSignatureInDefaultCardList(image, size, id, 0xFFFF, 0xFFFF)) {
      chip = id;
      break;
    }
  }
  StoreImageVersion(h, record);
  const Dispatcher *dispatcher = FamilyDispatcher(chip);
  uint32_t status = 0;
  for (uint32_t i = 0; i + 1 < h->numberOfEntries; ++i) {
    const ILT_Region_t *r = zdfuILT_Region_GetRegionByIndex(h, size, static_cast<uint16_t>(i));
    if (!r) continue;
    if (chip == 0x8000) {
      if (r->regionType == 0x40) {
        if (record) {
          record->MpiFirmware.major = r->regionVerMajor;
          record->MpiFirmware.minor = r->regionVerMinor;
          record->MpiFirmware.subMinor = r->regionVerSubMinor;
        }
        zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetImageFWVersions() NewMpiFwVersion=[%u.%u.%u]", r->regionVerMajor,
                       r->regionVerMinor, r->regionVerSubMinor);
      } else {
        zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetImageFWVersions: Unknown DeviceID %x", chip);
        status = ZDFU_STATUS_UNSUPPORTED_DEVICE;
      }
    } else if (Dispatch(*dispatcher, r, image, size, record) != 0) {
      status = ZDFU_STATUS_MALFORMED_INPUT;
    }
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetImageFWVersions: complete with status=%u", status);
  return status;
}

}  // extern "C"
