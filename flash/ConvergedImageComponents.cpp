/*
 * Checks the components of multiboot images for four converged adapter families and collects their
 * versions in the caller's record. A family's walk goes through ConvergedWalk, which copies fields
 * from the image's header and then hands each region it visits to that family's dispatcher. The
 * dispatcher picks a check from the family's table, and the boot code rows lead back to exported
 * functions here that run RunBootCheck with a constant description. Nothing mutable is shared
 * except the record, which is filled along the way, so it can hold data from an image that is
 * refused later.
 */
#include "flash/ConvergedImageComponents.h"

#include <cstring>

#include "core/CoreLog.h"
#include "flash/ComponentValidators.h"
#include "flash/ComponentVersions.h"
#include "flash/FlashBytes.h"
#include "flash/FlashChecksum.h"
#include "flash/PciRom.h"

namespace {

using flashcomponents::TableInImage;
using flashcomponents::WalkComponents;

using Entry = flashcomponents::DispatchEntry<SFlashImageVersion, uint16_t>;

// Takes the table by reference so that its row count stays part of the type; a row can be added to
// a table without a count to keep in step.
template <size_t N>
int Dispatch(const char *fn, const Entry (&table)[N], const ILT_Region_t *r, const uint8_t *image,
             SFlashImageVersion *v, uint16_t chipRev, uint32_t length) {
  return flashcomponents::DispatchRegion(fn, table, r, image, v, chipRev, length);
}

// A check that does not read the chip revision, as a dispatcher check.
template <int (*F)(const uint8_t *, const ILT_Region_t *, SFlashImageVersion *, uint32_t)>
int AnyRev(const uint8_t *i, const ILT_Region_t *r, SFlashImageVersion *v, uint16_t, uint32_t l) {
  return F(i, r, v, l);
}
// Risc32 and Risc16 run the same check and differ only in the firmware attribute they require. The
// Orvia and Tamra tables use this one for region 0x01 and Risc16 for region 0xA4.
int Risc32(const uint8_t *i, const ILT_Region_t *r, SFlashImageVersion *v, uint16_t, uint32_t l) {
  return ValidateRiscFirmwareImageGeneric(i, r, v, RISC_FW_ATTR_FC, l);
}
int Risc16(const uint8_t *i, const ILT_Region_t *r, SFlashImageVersion *v, uint16_t, uint32_t l) {
  return ValidateRiscFirmwareImageGeneric(i, r, v, RISC_FW_ATTR_FCOE, l);
}

// A boot code check bound to its boot code type.
template <int (*F)(const uint8_t *, const ILT_Region_t *, uint16_t, SFlashImageVersion *, uint32_t), uint16_t Type>
int Boot(const uint8_t *i, const ILT_Region_t *r, SFlashImageVersion *v, uint16_t, uint32_t l) {
  // The argument order changes here: a dispatcher check gets the record third and the chip
  // revision fourth, while a boot code check wants its type third and the record fourth. The chip
  // revision is dropped.
  return F(i, r, Type, v, l);
}

// A row ties a region code to its check and to the status that stands for its failure. Regions
// 0x40 and 0x41 share COMPONENT_MPI, so the status alone does not tell which of the two failed.
const Entry kEarliest[] = {
    {0x01, "FCoE firmware", AnyRev<ValidateRiscFirmwareImage>, COMPONENT_RISC_FIRMWARE},
    {0x07, "FCoE boot code", Boot<ValidateFCoEBootCode, 0x8001>, COMPONENT_BOOT_CODE},
    {0x2E, "NIC boot code", Boot<ValidateNICBootCode, 0x8000>, COMPONENT_NIC_BOOT_CODE},
    {0x40, "MPI firmware", AnyRev<ValidateMpiFirmwareImage>, COMPONENT_MPI},
    {0x41, "MPI configuration parameters", AnyRev<ValidateMpiConfigParamImage>, COMPONENT_MPI},
    {0x45, "EDC PHY firmware", AnyRev<ValidateEdcFirmwareImage>, COMPONENT_EDC_FIRMWARE},
};
// CRBinit, bootloader, pegtune and firmware stand here without the AnyRev wrapper because they
// take the chip revision themselves, which is why ValidateK9TImages must pass the real one. A row
// with a null check names a region that is known but not checked.
const Entry kK9T[] = {
    {0x07, "FCoE boot code", Boot<ValidateK9TFCoEBootCode, 0x8021>, COMPONENT_BOOT_CODE},
    {0x2E, "NIC boot code", Boot<ValidateK9TNICBootCode, 0x8020>, COMPONENT_NIC_BOOT_CODE},
    {0x4F, "iSCSI boot code", Boot<ValidateK9TiSCSIBootCode, 0x8022>, COMPONENT_BOOT_CODE},
    {0x70, "CRBinit", ValidateCRBinitImage, COMPONENT_CRBINIT},
    {0x71, "board config", nullptr, 0},
    {0x72, "bootloader", ValidateBootloaderImage, COMPONENT_BOOTLOADER},
    {0x73, "pegtune", ValidatePegtuneImage, COMPONENT_PEGTUNE},
    {0x74, "firmware", ValidateK9TFirmwareImage, COMPONENT_NIC_FIRMWARE},
    {0x97, "firmware", ValidateK9TFirmwareImage, COMPONENT_NIC_FIRMWARE},
    {0x81, nullptr, nullptr, 0},
};
// Each row goes through a wrapper that ignores the chip revision, so ValidateOrviaImages can pass
// 0 for it. A check that reads the revision could not simply be added here: it would see 0 until
// the dispatcher is given the real value.
const Entry kOrvia[] = {
    {0x01, "FC firmware", Risc32, COMPONENT_RISC_FIRMWARE},
    {0x07, "FC boot code", Boot<ValidateOrviaFCBootCode, 0x2031>, COMPONENT_NIC_BOOT_CODE},
    {0x2E, "NIC boot code", Boot<ValidateOrviaNICBootCode, 0x8030>, COMPONENT_NIC_BOOT_CODE},
    {0x4F, "iSCSI boot code", Boot<ValidateOrviaiSCSIBootCode, 0x8032>, COMPONENT_BOOT_CODE},
    {0x70, "CRBinit", AnyRev<ValidateCRBinitImageGeneric>, COMPONENT_CRBINIT},
    {0x72, "bootloader", AnyRev<ValidateBootloaderImageGeneric>, COMPONENT_BOOTLOADER},
    {0x73, "pegtune", AnyRev<ValidatePegtuneImageGeneric>, COMPONENT_PEGTUNE},
    {0x97, "NIC firmware", AnyRev<ValidateNicFirmwareImage>, COMPONENT_NIC_FIRMWARE},
    {0xA2, "FCoE boot code", Boot<ValidateOrviaFCoEBootCode, 0x8031>, COMPONENT_BOOT_CODE},
    {0xA4, "FCoE firmware", Risc16, COMPONENT_RISC_FIRMWARE},
};
// As for Orvia, no row reads the chip revision. There is no row for region 0x07, and the boot code
// types are this family's own: FCoE is 0x8044 here but 0x8031 in the Orvia table.
const Entry kTamra[] = {
    {0x01, "FC firmware", Risc32, COMPONENT_RISC_FIRMWARE},
    {0x2E, "NIC boot code", Boot<ValidateTamraNICBootCode, 0x8040>, COMPONENT_NIC_BOOT_CODE},
    {0x4F, "iSCSI boot code", Boot<ValidateTamraiSCSIBootCode, 0x8042>, COMPONENT_BOOT_CODE},
    {0x70, "CRBinit", AnyRev<ValidateCRBinitImageGeneric>, COMPONENT_CRBINIT},
    {0x72, "bootloader", AnyRev<ValidateBootloaderImageGeneric>, COMPONENT_BOOTLOADER},
    {0x73, "pegtune", AnyRev<ValidatePegtuneImageGeneric>, COMPONENT_PEGTUNE},
    {0x97, "NIC firmware", AnyRev<ValidateNicFirmwareImage>, COMPONENT_NIC_FIRMWARE},
    {0xA2, "FCoE boot code", Boot<ValidateTamraFCoEBootCode, 0x8044>, COMPONENT_BOOT_CODE},
    {0xA3, "mini-dump template", nullptr, 0},
    {0xA4, "FCoE firmware", Risc16, COMPONENT_RISC_FIRMWARE},
    {0xB1, "reset", nullptr, 0},
};

// The chain check of a boot code function kind.
using ChainCheck = int (*)(const uint8_t *image, size_t size, uint16_t deviceId);
using VersionWalk = int (*)(const uint8_t *component, SFlashImageVersion *record, uint16_t type, uint32_t length);

// What sets one boot code check apart from another: the PCI header check for the function kind,
// the family's version walk, the type given to that walk, and whether a flash layout table locator
// is looked for behind the chain.
struct BootCheck {
  const char *name;
  ChainCheck chain;
  VersionWalk walk;
  // An int rather than a uint16_t, so that -1 stays distinct from the types themselves, which run
  // up to 0x8044.
  int walkType;  // -1: the type handed in
  bool locator;
};

// Returns 1 for a valid component and 0 for a refused one, the reverse of the dispatchers, where 0
// means valid. The steps build on each other: the bounds test supplies the pointer and length that
// the header check, the version walk and the search for the chain's end all use.
int RunBootCheck(const BootCheck &b, const uint8_t *image, const ILT_Region_t *region, uint16_t type,
                 SFlashImageVersion *record, uint32_t imageLength) {
  const uint8_t *component = nullptr;
  uint32_t length = 0;
  if (!ILT_GetRegionComponent(image, region, imageLength, &component, &length)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: component lies outside the image", b.name);
    return 0;
  }
  if (!b.locator) PADMLogMessage(CORE_MSG_DEBUG, "%s: deviceID=0x%x", b.name, type);
  // The header check is given the type handed in, even where the version walk uses a fixed one.
  // ValidateNICBootCode called with type 0x8001 checks the headers against 0x8001 but walks the
  // versions with 0x8000.
  if (!b.chain(component, length, type)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: PCI header check failed", b.name);
    return 0;
  }
  // With walkType 0x8020 the walk gets 0x8020 whatever the caller passed; with -1 and a caller's
  // type of 0x8031 it gets 0x8031.
  const uint16_t walkType = b.walkType < 0 ? type : static_cast<uint16_t>(b.walkType);
  // A record is required: without one the component is refused even though its headers passed. The
  // test comes first so that the walk is not called with a null record.
  if (!record || b.walk(component, record, walkType, length) != BOOT_VERSIONS_OK) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Unable to get the image versions", b.name);
    return 0;
  }
  if (b.locator) {
    const uint8_t *end = GetBootCodeEnd(component, length);
    if (end) {
      // The offset is counted from the start of the image, not of the component, because the
      // locator sits behind the chain and is measured against the whole image. For a component at
      // 0x10000 with a chain of 0x8000 bytes it is 0x18000, and FLTDS_SIZE more bytes must fit
      // from there.
      const uint32_t at = static_cast<uint32_t>(end - image);
      // The bounds test has to stay on the left: it keeps ValidateFLTLocator from reading past the
      // end of the image.
      if (!flashbytes::InBounds(imageLength, at, FLTDS_SIZE) || !ValidateFLTLocator(end)) {
        PADMLogMessage(CORE_MSG_DEBUG, "%s: Unable to validate FLTDS.", b.name);
        return 0;
      }
    }
  }
  return 1;
}

// The earliest adapter and K9T fix the type for the version walk here, so the type a caller passes
// affects only the header check and the log.
const BootCheck kNicBoot = {"ValidateNICBootCode", ValidateNICPciHeaders, GetImageVersions, 0x8000, true};
const BootCheck kFCoEBoot = {"ValidateFCoEBootCode", ValidateFCoEPciHeaders, GetImageVersions, 0x8001, true};
const BootCheck kK9TNicBoot = {"ValidateK9TNICBootCode", ValidateNICPciHeaders, GetK9TImageVersions, 0x8020, true};
const BootCheck kK9TFCoEBoot = {"ValidateK9TFCoEBootCode", ValidateFCoEPciHeaders, GetK9TImageVersions, 0x8021, true};
const BootCheck kK9TiSCSIBoot = {"ValidateK9TiSCSIBootCode", ValidateiSCSIPciHeaders, GetK9TImageVersions, 0x8022,
                                 true};
// The one K9T check that does not look for a locator.
const BootCheck kK9TPartition = {"ValidateK9TNICPartition", ValidateNICPartitionPciHeaders, GetK9TImageVersions, 0x8023,
                                 false};
// For Orvia and Tamra the walk type comes from the caller. In a dispatched check that is the
// constant bound in the table row, such as 0x8030 for the Orvia NIC boot code, so a wrong constant
// there would also misdirect the version walk.
const BootCheck kOrviaNicBoot = {"ValidateOrviaNICBootCode", ValidateNICPciHeaders, GetOrviaImageVersions, -1, false};
const BootCheck kOrviaFCoEBoot = {"ValidateOrviaFCoEBootCode", ValidateFCoEPciHeaders, GetOrviaImageVersions, -1,
                                  false};
const BootCheck kOrviaiSCSIBoot = {"ValidateOrviaiSCSIBootCode", ValidateiSCSIPciHeaders, GetOrviaImageVersions, -1,
                                   false};
// FC boot code shares the FCoE header check and the Orvia version walk; only the type passed in,
// 0x2031 against 0x8031 in the table, separates the two.
const BootCheck kOrviaFCBoot = {"ValidateOrviaFCBootCode", ValidateFCoEPciHeaders, GetOrviaImageVersions, -1, false};
const BootCheck kTamraNicBoot = {"ValidateTamraNICBootCode", ValidateNICPciHeaders, GetTamraImageVersions, -1, false};
const BootCheck kTamraFCoEBoot = {"ValidateTamraFCoEBootCode", ValidateFCoEPciHeaders, GetTamraImageVersions, -1,
                                  false};
const BootCheck kTamraiSCSIBoot = {"ValidateTamraiSCSIBootCode", ValidateiSCSIPciHeaders, GetTamraImageVersions, -1,
                                   false};

void CopyMbiVersion(const ILT_Header_t *t, SFlashImageVersion *v) {
  v->MultibootNew[0] = t->imageVerMajor;
  v->MultibootNew[1] = t->imageVerMinor;
  v->MultibootNew[2] = t->imageVerSubMinor;
}

// Kept apart from the version copy because not every family takes the date: the walks of the
// earliest adapter and K9T leave the record's build date untouched.
void CopyBuildDate(const ILT_Header_t *t, SFlashImageVersion *v) {
  v->BuildMonth = t->buildMonth;
  v->BuildDay = t->buildDay;
  v->BuildYear = t->buildYear;
}

// The walk of one converged family: header fields, then the entries.
template <class Visit>
int ConvergedWalk(const char *fn, const uint8_t *image, int16_t cardType, SFlashImageVersion *v,
                  const uint16_t *chipRevFilter, uint32_t imageLength, bool ffvAndDate, bool date, Visit dispatch) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s: for cardtype %d", fn, cardType);
  // A missing image answers 0, which reads as no components validated, while a missing record or a
  // table outside the image answers with an error status. A caller should therefore compare the
  // result with the count it expects.
  if (!image) return 0;
  // This must come before the cast below, since every header field read after it relies on the
  // table lying inside the image.
  if (!v || !TableInImage(image, imageLength)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: the image layout table does not lie inside the image", fn);
    return COMPONENT_WALK_BAD_INPUT;
  }
  const ILT_Header_t *t = reinterpret_cast<const ILT_Header_t *>(image);
  CopyMbiVersion(t, v);
  if (ffvAndDate) {
    // The table's major, minor, subminor, build go to record bytes 1, 2, 4, 3.
    v->FfvNew[0] = t->ffvVersion[0];
    v->FfvNew[1] = t->ffvVersion[1];
    v->FfvNew[3] = t->ffvVersion[2];
    v->FfvNew[2] = t->ffvVersion[3];
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Flash Image Version: %02d.%02d.%02d", fn, t->imageVerMajor, t->imageVerMinor,
                   t->imageVerSubMinor);
    PADMLogMessage(CORE_MSG_DEBUG, "%s: FFV Version: %02d.%02d.%02d.%02d", fn, t->ffvVersion[0], t->ffvVersion[1],
                   t->ffvVersion[2], t->ffvVersion[3]);
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Flash Image Build Date: %02d/%02d/%02d", fn, t->buildMonth, t->buildDay,
                   t->buildYear);
  }
  // Either flag is enough for the date. Orvia sets both, while Tamra sets only the second and so
  // gets the date without the FFV version.
  if (ffvAndDate || date) CopyBuildDate(t, v);
  // The header fields are already in the record at this point and stay there when a component
  // fails. A null chipRevFilter means the walk is given no revision to select entries by.
  const int result = WalkComponents(fn, image, cardType, true, chipRevFilter, dispatch);
  if (result >= 0) PADMLogMessage(CORE_MSG_DEBUG, "%s: Validated %d images for cardtype %d", fn, result, cardType);
  return result;
}

}  // namespace

extern "C" {

int ValidateImages(const ILT_Region_t *region, const uint8_t *image, SFlashImageVersion *record, uint32_t imageLength) {
  return Dispatch("ValidateImages", kEarliest, region, image, record, 0, imageLength);
}
int ValidateK9TImages(const ILT_Region_t *region, const uint8_t *image, SFlashImageVersion *record, uint16_t chipRev,
                      uint32_t imageLength) {
  return Dispatch("ValidateK9TImages", kK9T, region, image, record, chipRev, imageLength);
}
int ValidateOrviaImages(const ILT_Region_t *region, const uint8_t *image, SFlashImageVersion *record,
                        uint32_t imageLength) {
  return Dispatch("ValidateOrviaImages", kOrvia, region, image, record, 0, imageLength);
}
int ValidateTamraImages(const ILT_Region_t *region, const uint8_t *image, SFlashImageVersion *record,
                        uint32_t imageLength) {
  // The guard covers only this log line, which reads the region type; the region is passed on to
  // the dispatcher either way.
  if (region) PADMLogMessage(CORE_MSG_DEBUG, "ValidateTamraImages: region = 0x%x", region->regionType);
  return Dispatch("ValidateTamraImages", kTamra, region, image, record, 0, imageLength);
}

int ValidateImageComponents(const uint8_t *image, uint16_t, int16_t cardType, SFlashImageVersion *record,
                            uint32_t imageLength) {
  return ConvergedWalk("ValidateImageComponents", image, cardType, record, nullptr, imageLength, false, false,
                       [&](const ILT_Region_t *r) { return ValidateImages(r, image, record, imageLength); });
}

// The chip revision goes to the component checks here and not to the walk as a filter; Orvia and
// Tamra do the opposite.
int ValidateK9TImageComponents(const uint8_t *image, uint16_t, int16_t cardType, SFlashImageVersion *record,
                               uint16_t chipRev, uint32_t imageLength) {
  return ConvergedWalk(
      "ValidateK9TImageComponents", image, cardType, record, nullptr, imageLength, false, false,
      [&](const ILT_Region_t *r) { return ValidateK9TImages(r, image, record, chipRev, imageLength); });
}

// The walk gets the address of the chipRev parameter, which is valid because the walk finishes
// before this function returns. The dispatcher does not get the revision.
int ValidateOrviaImageComponents(const uint8_t *image, uint16_t, int16_t cardType, SFlashImageVersion *record,
                                 uint16_t chipRev, uint32_t imageLength) {
  return ConvergedWalk("ValidateOrviaImageComponents", image, cardType, record, &chipRev, imageLength, true, true,
                       [&](const ILT_Region_t *r) { return ValidateOrviaImages(r, image, record, imageLength); });
}

int ValidateTamraImageComponents(const uint8_t *image, uint16_t, int16_t cardType, SFlashImageVersion *record,
                                 uint16_t chipRev, uint32_t imageLength) {
  return ConvergedWalk("ValidateTamraImageComponents", image, cardType, record, &chipRev, imageLength, false, true,
                       [&](const ILT_Region_t *r) { return ValidateTamraImages(r, image, record, imageLength); });
}

// This and the boot code checks below only choose a description for RunBootCheck, so a change to
// the steps belongs there and a change for one family belongs in its constant.
int ValidateNICBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                        SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kNicBoot, image, region, bootCodeType, record, imageLength);
}
int ValidateFCoEBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                         SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kFCoEBoot, image, region, bootCodeType, record, imageLength);
}
int ValidateK9TNICBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                           SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kK9TNicBoot, image, region, bootCodeType, record, imageLength);
}
int ValidateK9TFCoEBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                            SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kK9TFCoEBoot, image, region, bootCodeType, record, imageLength);
}
int ValidateK9TiSCSIBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                             SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kK9TiSCSIBoot, image, region, bootCodeType, record, imageLength);
}
int ValidateK9TNICPartition(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                            SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kK9TPartition, image, region, bootCodeType, record, imageLength);
}
int ValidateOrviaNICBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                             SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kOrviaNicBoot, image, region, bootCodeType, record, imageLength);
}
int ValidateOrviaFCoEBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                              SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kOrviaFCoEBoot, image, region, bootCodeType, record, imageLength);
}
int ValidateOrviaiSCSIBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                               SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kOrviaiSCSIBoot, image, region, bootCodeType, record, imageLength);
}
int ValidateOrviaFCBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                            SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kOrviaFCBoot, image, region, bootCodeType, record, imageLength);
}
int ValidateTamraNICBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                             SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kTamraNicBoot, image, region, bootCodeType, record, imageLength);
}
int ValidateTamraFCoEBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                              SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kTamraFCoEBoot, image, region, bootCodeType, record, imageLength);
}
int ValidateTamraiSCSIBootCode(const uint8_t *image, const ILT_Region_t *region, uint16_t bootCodeType,
                               SFlashImageVersion *record, uint32_t imageLength) {
  return RunBootCheck(kTamraiSCSIBoot, image, region, bootCodeType, record, imageLength);
}

int ValidateRiscFirmwareGeneric(const uint8_t *firmware, uint32_t length, SFlashImageVersion *record,
                                uint32_t supported) {
  // Starts as invalid, and a single path below changes it, so a null file, an unreadable header
  // and a mismatch all give the same answer.
  int result = RISC_FILE_INVALID;
  RiscFirmwareHeader header;
  // The header is uninitialised until GetFirmwareHeader succeeds, so everything that reads it has
  // to stay inside this block.
  if (firmware && GetFirmwareHeader(&header, firmware, length)) {
    // The version is stored before the attribute and the text are compared, so a file answered
    // with RISC_FILE_INVALID can still have changed the record.
    if (record) GetRiscVersion(record, &header);
    PrintFirmwareHeader(&header);
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateRiscFirmwareGeneric: supported_value=0x%x", supported);
    // Eight bytes are compared, without a terminator, so only bytes 85 to 92 matter and whatever
    // follows the word is accepted.
    if (GetRiscHeaderWord(&header, 32) == supported && memcmp(header.bytes + 85, "Firmware", 8) == 0)
      result = RISC_FILE_VALID;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "ValidateRiscFirmwareGeneric: returns %d", result);
  return result;
}

}  // extern "C"
