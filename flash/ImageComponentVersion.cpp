#include "flash/ImageComponentVersion.h"

#include <cstdarg>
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

// Runs a component check; 0 when it passes, else status.
int Checked(const char *what, int passed, int status) {
  if (!passed) return status;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: %s OK", kFn, what);
  return 0;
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
  const uint8_t *v = nullptr;
  int status = 0;
  switch (region->regionType) {
    case 0x07:
    case 0x11: {
      const bool expansion = region->regionType == flashcomponents::kBootCodeExpansionRegion;
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating Bootcode%s...", kFn, expansion ? " expansion" : "");
      GetFCBootCodeVersion(image, region, deviceId, rec, imageLength);
      if (expansion) PrintBootVersions("Exp. ", rec->BiosExpVersion, rec->FcodeExpVersion, rec->EfiExpVersion);
      else PrintBootVersions("", rec->BiosVersion, rec->FcodeVersion, rec->EfiVersion);
      break;
    }
    case 0x01:
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating Firmware...", kFn);
      GetRiscFirmwareVersionFromFlashImage(image, region, rec, imageLength);
      v = rec->RiscFwVersion;
      Print("Firmware version: %d.%d.%d", v[0], v[1], v[2]);
      break;
    case 0x13:
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating Fw Preload Area...", kFn);
      status = Checked("Fw Preload Area", ValidateFwPreloadArea(image, region, rec, imageLength),
                       COMPONENT_FW_PRELOAD);
      v = rec->FwPreloadVersion;
      if (!status) Print("Fw Preload Area version: %02x.%02x.%02x", v[0], v[1], v[2]);
      break;
    case 0x9E:
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating Signature region...", kFn);
      status = Checked("Signature region", ValidateDovoSignatureRegion(image, region, rec, imageLength),
                       COMPONENT_SIGNATURE_REGION);
      break;
    case 0xBA:
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating FC Board Config...", kFn);
      status = Checked("FC Board Config", ValidateFcBoardConfig(image, region, rec, imageLength),
                       COMPONENT_FC_BOARD_CONFIG);
      v = rec->FcBoardConfigVersion;
      if (!status) Print("FC Board Config version: %02x.%02x.%02x", v[0], v[1], v[2]);
      break;
    case 0xCF:
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating PEP Board Config...", kFn);
      status = Checked("PEP Board Config", ValidatePEPBoardConfig(image, region, rec, imageLength),
                       COMPONENT_PEP_BOARD_CONFIG);
      v = rec->PepBoardConfigVersion;
      if (!status) Print("FEP Board Config version: %02d.%02d.%02d", v[0], v[1], v[2]);
      break;
    case 0xD1:
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating PEP Firmware...", kFn);
      GetPepFwVersion(image, region, rec, imageLength);
      v = rec->PepFwVersion;
      Print("PEP Firmware version: %02d.%02d.%02d.%02d", v[0], v[1], v[2], v[3]);
      break;
    case 0xD2:
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating PEP SoftROM...", kFn);
      GetPEPSoftROMVersion(image, region, rec, imageLength);
      v = rec->PepSoftRomVersion;
      Print("PEP SoftROM version: %02d.%02d.%02d.%02d", v[0], v[1], v[2], v[3]);
      break;
    case 0xD3:
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating MPI Firmware...", kFn);
      ValidateMpiFw(image, region, rec, imageLength);
      v = rec->MpiFwVersion;
      Print("MPI Fw version: %02d.%02d.%02d.%02d", v[0], v[1], v[2], v[3]);
      break;
    case 0x101:
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating MPI SoftROM...", kFn);
      ValidateMPISoftROM(image, region, rec, imageLength);
      v = rec->MpiSoftRomVersion;
      Print("MPI SoftROM version: %02d.%02d.%02d.%02d", v[0], v[1], v[2], v[3]);
      break;
    case 0x102:
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating PCIe Serdes...", kFn);
      status = Checked("PCIe Serdes", ValidatePCIeSerdes(image, region, rec, imageLength), COMPONENT_PCIE_SERDES);
      v = rec->PcieSerdesVersion;
      if (!status) Print("PCIe Serdes version: %02d.%02d.%02d", v[0], v[1], v[2]);
      break;
    case 0x103:
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating FC SoftROM...", kFn);
      status = Checked("FC SoftROM", ValidateFcSoftROM(image, region, rec, imageLength), COMPONENT_FC_SOFTROM);
      v = rec->FcSoftRomVersion;
      if (!status) Print("FC SoftROM version: %02d.%02d.%02d", v[0], v[1], v[2]);
      break;
    default:
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Unrecognized Image Type...", kFn);
      break;
  }
  return status;
}

}  // extern "C"
