#include "flash/ImageComponentVersion.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "flash/ComponentVersions.h"
#include "flash/ComponentWalk.h"
#include "flash/FcImageComponents.h"

namespace {

const char kFn[] = "GetFlashImageComponentVersion";

void Print(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char *format, ...) {
  char line[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  pafxPrint(line);
}

void PrintBootVersions(const char *kind, const uint8_t *bios, const uint8_t *fcode, const uint8_t *efi) {
  Print("BIOS %sversion: %d.%d.%d", kind, bios[0], bios[1], bios[2]);
  Print("FCode %sversion: %d.%d.%d", kind, fcode[0], fcode[1], fcode[2]);
  Print("EFI %sversion: %d.%d.%d", kind, efi[0], efi[1], efi[2]);
}

using Reader = int (*)(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                       uint32_t imageLength);

// One region code of the report: its reader or check, the status of a
// failed check (0: the result is not a status), and the printed version.
struct ReportEntry {
  uint16_t code;
  const char *what;
  Reader read;
  int status;
  const char *label;
  const char *format;  // of the version's parts
  size_t slot;         // offset of the version in the record
  int parts;
};

#define SLOT(field) offsetof(SFlashComponentsVersion, field)
const ReportEntry kReport[] = {
    {0x01, "Firmware", GetRiscFirmwareVersionFromFlashImage, 0, "Firmware version", "%d", SLOT(RiscFwVersion), 3},
    {0x13, "Fw Preload Area", ValidateFwPreloadArea, COMPONENT_FW_PRELOAD, "Fw Preload Area version", "%02x",
     SLOT(FwPreloadVersion), 3},
    {0x9E, "Signature region", ValidateDovoSignatureRegion, COMPONENT_SIGNATURE_REGION, nullptr, nullptr, 0, 0},
    {0xBA, "FC Board Config", ValidateFcBoardConfig, COMPONENT_FC_BOARD_CONFIG, "FC Board Config version", "%02x",
     SLOT(FcBoardConfigVersion), 3},
    {0xCF, "PEP Board Config", ValidatePEPBoardConfig, COMPONENT_PEP_BOARD_CONFIG, "FEP Board Config version", "%02d",
     SLOT(PepBoardConfigVersion), 3},
    {0xD1, "PEP Firmware", GetPepFwVersion, 0, "PEP Firmware version", "%02d", SLOT(PepFwVersion), 4},
    {0xD2, "PEP SoftROM", GetPEPSoftROMVersion, 0, "PEP SoftROM version", "%02d", SLOT(PepSoftRomVersion), 4},
    {0xD3, "MPI Firmware", ValidateMpiFw, 0, "MPI Fw version", "%02d", SLOT(MpiFwVersion), 4},
    {0x101, "MPI SoftROM", ValidateMPISoftROM, 0, "MPI SoftROM version", "%02d", SLOT(MpiSoftRomVersion), 4},
    {0x102, "PCIe Serdes", ValidatePCIeSerdes, COMPONENT_PCIE_SERDES, "PCIe Serdes version", "%02d",
     SLOT(PcieSerdesVersion), 3},
    {0x103, "FC SoftROM", ValidateFcSoftROM, COMPONENT_FC_SOFTROM, "FC SoftROM version", "%02d", SLOT(FcSoftRomVersion),
     3},
};
#undef SLOT

// "label: p.p.p[.p]" with each part in the entry's format.
void PrintVersion(const ReportEntry &e, const SFlashComponentsVersion *record) {
  const uint8_t *v = reinterpret_cast<const uint8_t *>(record) + e.slot;
  char line[256];
  int at = snprintf(line, sizeof line, "%s: ", e.label);
  for (int i = 0; i < e.parts && at > 0 && static_cast<size_t>(at) + 1 < sizeof line; ++i) {
    if (i) line[at++] = '.';
    at += snprintf(line + at, sizeof line - static_cast<size_t>(at), e.format, v[i]);
  }
  pafxPrint(line);
}

}  // namespace

extern "C" {

int GetFlashImageComponentVersion(const ILT_Region_t *region, const uint8_t *image, SFlashComponentsVersion *rec,
                                  const SubSystemInfo *info, uint32_t imageLength) {
  if (!region) return 0;
  const uint16_t deviceId = info ? info->DeviceId : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: fcDeviceID = 0x%x", kFn, deviceId);
  Print("\nRegion Type=0x%X", region->regionType);
  Print("Region VerLen=0x%X", region->regionVerLen);
  Print("SwapModeCardType=0x%04X", region->swapModeCardType);
  if (!rec) return 0;
  const uint16_t code = region->regionType;
  if (code == flashcomponents::kBootCodeRegion || code == flashcomponents::kBootCodeExpansionRegion) {
    const bool expansion = code == flashcomponents::kBootCodeExpansionRegion;
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating Bootcode%s...", kFn, expansion ? " expansion" : "");
    GetFCBootCodeVersion(image, region, deviceId, rec, imageLength);
    if (expansion)
      PrintBootVersions("Exp. ", rec->BiosExpVersion, rec->FcodeExpVersion, rec->EfiExpVersion);
    else
      PrintBootVersions("", rec->BiosVersion, rec->FcodeVersion, rec->EfiVersion);
    return 0;
  }
  for (const ReportEntry &e : kReport) {
    if (e.code != code) continue;
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating %s...", kFn, e.what);
    const int passed = e.read(image, region, rec, imageLength);
    if (e.status && !passed) return e.status;
    if (e.status) PADMLogMessage(CORE_MSG_DEBUG, "%s: %s OK", kFn, e.what);
    if (e.label) PrintVersion(e, rec);
    return 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Unrecognized Image Type...", kFn);
  return 0;
}

}  // extern "C"
