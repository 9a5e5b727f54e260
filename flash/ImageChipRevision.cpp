#include "flash/ImageChipRevision.h"

#include <algorithm>
#include <iterator>

#include "core/CoreLog.h"
#include "flash/FlashChecksum.h"

namespace {

// Components that fit every chip revision (sorted).
constexpr uint16_t kAnyRevision[] = {
    0x00,  0x01,  0x07,  0x11,  0x13,  0x14,  0x16,  0x2E,  0x4F,  0x66,  0x72,
    0x73,  0x95,  0x96,  0x9E,  0xA2,  0xA4,  0xBA,  0xCF,  0xD1,  0xD2,  0xD3,
    0xD4,  0xD6,  0xE1,  0xE5,  0x101, 0x102, 0x103, 0x10C, 0x10E, 0x110, 0x112,
};

enum : uint16_t {
  kCrbInit = 0x70,
  kFirmwareRev54 = 0x74,
  kFirmwareRev58On = 0x97,
  kMiniDumpTemplate = 0xA3,
  kResetSequence = 0xB1,
  kPepFirmware = 0xD1,
};

constexpr uint16_t kRev54 = 0x54;
constexpr uint16_t kLastRevBefore97 = 0x57;

int RuleFor(uint16_t code, uint16_t entry, uint16_t adapter) {
  switch (code) {
    case kCrbInit:
      if (entry == 0) return ILT_CHIPREV_FITS;
      if (adapter == 0) return ILT_CHIPREV_CRB_ADAPTER_UNKNOWN;
      return entry == adapter ? ILT_CHIPREV_FITS : ILT_CHIPREV_MISMATCH;
    case kFirmwareRev54:
      if (entry == 0) return adapter == kRev54 ? ILT_CHIPREV_FITS : ILT_CHIPREV_FIRMWARE_REFUSED;
      if (adapter != kRev54) return ILT_CHIPREV_MISMATCH;
      return entry == kRev54 ? ILT_CHIPREV_FITS : ILT_CHIPREV_FIRMWARE_REFUSED;
    case kFirmwareRev58On:
      if (entry == 0) return ILT_CHIPREV_FITS;
      if (adapter <= kLastRevBefore97) return ILT_CHIPREV_FIRMWARE_REFUSED;
      return entry == adapter ? ILT_CHIPREV_FITS : ILT_CHIPREV_MISMATCH;
    case kMiniDumpTemplate:
      return entry == 0 ? ILT_CHIPREV_FITS : ILT_CHIPREV_MINIDUMP_REFUSED;
    case kResetSequence:
      return entry == 0 ? ILT_CHIPREV_FITS : ILT_CHIPREV_RESET_REFUSED;
    default:
      return ILT_CHIPREV_MISMATCH;
  }
}

bool HasRule(uint16_t code) {
  return code == kCrbInit || code == kFirmwareRev54 || code == kFirmwareRev58On || code == kMiniDumpTemplate ||
         code == kResetSequence;
}

}  // namespace

extern "C" {

int ValidateImageChipRevision(const ILT_Region_t *region, uint16_t adapterChipRev) {
  CoreLogMessage(CORE_MSG_DEBUG, "ValidateImageChipRevision: Adapter chip revision=0x%x", adapterChipRev);
  if (!region) {
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateImageChipRevision: Region No=0x%x Ret=%d", 0, ILT_CHIPREV_MISMATCH);
    return ILT_CHIPREV_MISMATCH;
  }
  const uint16_t code = region->regionType;
  const uint16_t entryRev = region->chipRevision;
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateImageChipRevision: Region No=0x%x Image chipRev=0x%x", code, entryRev);
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateImageChipRevision: SwapModeCardType=0x%x", region->swapModeCardType);
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateImageChipRevision: Region low=0x%x, hi=0x%x", region->offsetLow,
                 region->offsetHigh);
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateImageChipRevision: Region offset=0x%x len=0x%x",
                 HLPR_GetDoubleWord(region->offsetLow, region->offsetHigh),
                 HLPR_GetDoubleWord(region->sizeLow, region->sizeHigh));

  int result;
  if (std::binary_search(std::begin(kAnyRevision), std::end(kAnyRevision), code)) {
    if (code == kPepFirmware) {
      const uint16_t mask = region->swapModeCardType;
      PADMLogMessage(CORE_MSG_DEBUG, "ValidateImageChipRevision: %s",
                     mask <= 1 ? "Varek PEP OP Firmware" : mask == 2 ? "Sarnick PEP OP Firmware" : "Unknown OP Firmware");
    }
    result = ILT_CHIPREV_FITS;
  } else {
    if (HasRule(code))
      PADMLogMessage(CORE_MSG_DEBUG, "ValidateImageChipRevision: Region No=0x%x Image chipRev=0x%x", code, entryRev);
    result = RuleFor(code, entryRev, adapterChipRev);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateImageChipRevision: Region No=0x%x Ret=%d", code, result);
  return result;
}

}  // extern "C"
