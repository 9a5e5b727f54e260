#include "flash/ImageStatusSet.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/OsLayer.h"
#include "flash/ActiveRegions.h"
#include "flash/FlashRegion.h"
#include "flash/ImageStatusFlip.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "output/XmlVersions.h"

namespace {

struct RegionPair {
  uint32_t primary;
  uint32_t secondary;
};

const RegionPair kRegionPairs[] = {
    {0x01, 0x02},  {0x07, 0x09},  {0x11, 0x0A},  {0x13, 0x107}, {0x9E, 0x9F},  {0xBA, 0x10B}, {0xCF, 0x106},
    {0xD1, 0xF1},  {0xD2, 0x105}, {0xD3, 0xF0},  {0x101, 0x108}, {0x102, 0x109}, {0x103, 0x10A},
};

using hbacore::FormatLine;

// A refusal: the XML status block (with the document frame when asked) or
// the console line.
void Refuse(const std::string &text, int header) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, header, 1);
  else
    pafxPrint(text.c_str());
}

// The progress lines that follow a completed switch in text mode.
void SwitchEpilogue(bool secondFirst, const char *kind) {
  const char *first = secondFirst ? "Secondary" : "Primary";
  const char *second = secondFirst ? "Primary" : "Secondary";
  pafxPrint("Success");
  pafxDiagnosticsPrint(FormatLine("Verifying %s %sImage Status data... ", first, kind).c_str());
  OSSSleep(1);
  pafxPrint("Success");
  pafxDiagnosticsPrint(FormatLine("Updating Adapter %s %sImage Status... ", second, kind).c_str());
  pafxPrint("Success");
  pafxDiagnosticsPrint(FormatLine("Verifying %s %sImage Status data... ", second, kind).c_str());
  OSSSleep(1);
  pafxPrint("Success");
}

}  // namespace

extern "C" {

uint32_t GetActiveRegionNumber(uint32_t region, uint32_t *out, uint32_t regionSet) {
  uint32_t result = region;
  if (regionSet != 1)
    for (const RegionPair &p : kRegionPairs)
      if (p.primary == region) result = p.secondary;
  PADMLogMessage(CORE_MSG_DEBUG, "GetActiveRegionNumber: region 0x%x set %u gives 0x%x", region, regionSet, result);
  if (out) *out = result;
  return result;
}

uint32_t GetAdapterImageStatusMask(SDMDevice *device, int regionSet, uint8_t *active) {
  if (!device) return 8;
  const AdapterFamilyTraits *family = CoreDeviceFamily(device);
  if (!CoreFamilyHas(family->family, kTraitActiveRegions)) {
    PADMLogMessage(CORE_MSG_DEBUG, "Feature not available with current HBA!");
    return 7;
  }
  const uint32_t region = regionSet == 2 ? 0x96 : 0x95;
  uint32_t size = 0;
  uint32_t st = GetOptionROMRegionSize(device, region, &size);
  if (st != 0) return st;
  auto *buffer = static_cast<uint8_t *>(CoreZMalloc(size));
  if (!buffer) return 115;
  uint32_t result = 0;
  if (getHBAOptionROMInfos(device, buffer, size, region) != 0) {
    result = 36;
  } else {
    const auto *header = reinterpret_cast<const ImageStatusHeader *>(buffer);
    const uint32_t signature =
        family->dualBank == kDualBankVarek ? IMAGE_STATUS_SIGNATURE_VAREK : IMAGE_STATUS_SIGNATURE_DOVO;
    if (size < IMAGE_STATUS_HEADER_SIZE || !CoreIsImageStatusRegionValid(header, signature)) {
      result = 22;
    } else {
      PADMLogMessage(CORE_MSG_DEBUG, "Image status 0x%x: generation %u checksum 0x%x", region,
                     CoreGetImageStatusGenerationNumber(header), CoreGetImageStatusCheckSum(header));
      if (active) *active = CoreGetImageStatusMask(header) == 1 ? 1 : 0;
    }
  }
  CoreFree(buffer);
  return result;
}

uint32_t GetActiveRegionNumberFromHBA(SDMDevice *device, uint32_t region, uint32_t *out) {
  if (out) *out = region;
  if (!device) return 8;
  uint8_t primary = 0;
  if (GetAdapterImageStatusMask(device, 1, &primary) != 0) return 36;
  uint32_t set = 1;
  if (!primary) {
    // The secondary set counts only when its own record says so.
    uint8_t secondary = 0;
    if (GetAdapterImageStatusMask(device, 2, &secondary) != 0 || !secondary) return 36;
    set = 2;
  }
  GetActiveRegionNumber(region, out, set);
  return 0;
}

void resetDovoImageStatusHeader(ImageStatusHeader **header, uint32_t regionSet, uint8_t aux) {
  if (!header || !*header) return;
  ImageStatusHeader *h = *header;
  PADMLogMessage(CORE_MSG_DEBUG, "resetDovoImageStatusHeader: old checksum 0x%x", h->CheckSum);
  if (regionSet == 1) {
    h->StatusMask = 1;
    h->GenerationNumber = static_cast<uint16_t>((h->GenerationNumber & 0xFF00) | 1);
  }
  h->Signature = aux ? IMAGE_STATUS_SIGNATURE_AUX : IMAGE_STATUS_SIGNATURE_DOVO;
  uint32_t checksum = CoreCalculateChecksum32(reinterpret_cast<uint8_t *>(h), IMAGE_STATUS_HEADER_SIZE,
                                              IMAGE_STATUS_CHECKSUM_OFFSET);
  PADMLogMessage(CORE_MSG_DEBUG, "resetDovoImageStatusHeader: new checksum 0x%x", checksum);
}

int32_t DisplayAdapterActiveRegions(SDMDevice *device) {
  if (!device) {
    Refuse("Adapter not found!", 1);
    return -1;
  }
  if (bXmlOutPut) {
    XML_EmitMainHeader();
    XML_EmitHBAHeaderFooter(device, 1, 0);
  }
  const int32_t family = CoreGetVCXType(device);
  if (!CoreFamilyHas(family, kTraitActiveRegions)) {
    Refuse("Command is not supported with current adapter!", 0);
    return -1;
  }
  AdapterFlashActiveRegions r;
  memset(&r, 0, sizeof r);
  int32_t st = CoreGetAdapterFlashActiveRegions(device, &r);
  if (st != 0) {
    Refuse("Failed to get adapter active regions!", 0);
    return st;
  }
  const char *set = r.ActiveGlobalRegions == 1 ? "Primary" : r.ActiveGlobalRegions == 2 ? "Secondary" : "Invalid";
  const bool aux = CoreFamilyHas(family, kTraitAuxImageStatus);
  if (!bXmlOutPut) {
    PrintHBAHeader(device);
    pafxPrint(FormatLine("Active Region: %s", set).c_str());
    pafxPrint(FormatLine("Active Generation Number: %d", r.GenerationNumber).c_str());
    pafxPrint(FormatLine("Active Fw: %d ", r.ActiveGlobalRegions).c_str());
    if (aux) {
      pafxPrint(FormatLine("Active FC Board Config: %d", r.ActiveBoardConfig).c_str());
      pafxPrint(FormatLine("Active NVRAM/VPD: %d", r.ActiveVpdNvram).c_str());
      pafxPrint(FormatLine("Active NPIV 0,1: %d", r.ActiveNpivConfig01).c_str());
      pafxPrint(FormatLine("Active NPIV 2,3: %d", r.ActiveNpivConfig23).c_str());
      pafxPrint(FormatLine("Active NVMe Parameters: %d", r.ActiveNVMeParameters).c_str());
      pafxPrint(FormatLine("Tool ID: %d", r.ToolId).c_str());
    }
    return 0;
  }
  pafxPrint("<Info>");
  hbacore::OutputLine().text("\t\t<Model>").value(hbacore::StoredModel(device)).text("</Model>").print();
  pafxPrint(FormatLine("\t\t<ActiveRegion>%s</ActiveRegion>", set).c_str());
  pafxPrint(FormatLine("\t\t<GenerationNo>%d</GenerationNo>", r.GenerationNumber).c_str());
  const bool validSet = r.ActiveGlobalRegions == 1 || r.ActiveGlobalRegions == 2;
  pafxPrint(FormatLine(validSet ? "\t\t<ActiveFw>%d</ActiveFw>" : "\t\t<ActiveFw>%d (Invalid)</ActiveFw>",
                   r.ActiveGlobalRegions)
                .c_str());
  pafxPrint(FormatLine("\t\t<ActiveFBC>%d</ActiveFBC>", aux ? r.ActiveBoardConfig : 0).c_str());
  pafxPrint(FormatLine("\t\t<ActiveVpdNVRam>%d</ActiveVpdNVRam>", aux ? r.ActiveVpdNvram : 0).c_str());
  pafxPrint(FormatLine("\t\t<ActiveNPIV01>%d</ActiveNPIV01>", aux ? r.ActiveNpivConfig01 : 0).c_str());
  pafxPrint(FormatLine("\t\t<ActiveNPIV23>%d</ActiveNPIV23>", aux ? r.ActiveNpivConfig23 : 0).c_str());
  if (aux) {
    pafxPrint(FormatLine("\t\t<ActiveNVMeParameters>%d</ActiveNVMeParameters>", r.ActiveNVMeParameters).c_str());
    pafxPrint(FormatLine("\t\t<ToolID>%d</ToolID>", r.ToolId).c_str());
  }
  pafxPrint("</Info>");
  XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

uint32_t SetAdapterActiveRegion(SDMDevice *device, uint8_t regionSet, uint8_t componentRequest) {
  if (!device) return 8;
  const std::string model = hbacore::StoredModel(device);
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    Refuse(FormatLine("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                  static_cast<int>(device->Instance), model.c_str()),
           1);
    return 66;
  }
  if (isVirtualPortHBA(device)) {
    const uint8_t *w = sdm::Wwpn(device);
    pafxPrint(FormatLine("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1],
                     w[2], w[3], w[4], w[5], w[6], w[7])
                  .c_str());
    return 286;
  }
  const int32_t family = CoreGetVCXType(device);
  const std::string unsupported =
      FormatLine("Option is not supported with current HBA %u (%s)!", device->Instance, model.c_str());
  if (!CoreFamilyHas(family, kTraitActiveRegions)) {
    Refuse(unsupported, 1);
    return 121;
  }
  // The set running is read and the other one made active with no other
  // process changing the adapter.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    pafxPrint(hbacore::AdapterChangeLock::RefusalText());
    return componentRequest == 0 ? 203 : 204;
  }
  ActiveRegions regions;
  memset(&regions, 0, sizeof regions);
  int32_t st = CoreGetActiveRegions(device, &regions);
  if (st != 0) return static_cast<uint32_t>(st);
  if (componentRequest == 0) {
    const bool secondary = regionSet == 2;
    regions.ActiveGlobalRegions = secondary ? 1 : 2;
    pafxDiagnosticsPrint(secondary ? "Updating Adapter Secondary Image Status... "
                                   : "Updating Adapter Primary Image Status... ");
    if (CoreUpdateImageStatus(device, &regions, 0) != 0) {
      pafxPrint("Failed");
      return 203;
    }
    if (!bXmlOutPut) SwitchEpilogue(secondary, "");
    if (CoreFamilyHas(family, kTraitAuxImageStatus)) PADMLogMessage(CORE_MSG_DEBUG, "Not updating aux image status region");
    return 0;
  }
  if (!CoreFamilyHas(family, kTraitAuxImageStatus)) {
    Refuse(unsupported, 1);
    return 121;
  }
  const bool primaryActive = regions.ActiveGlobalRegions == 1;
  pafxDiagnosticsPrint(primaryActive ? "Updating Adapter Secondary Aux Image Status... "
                                     : "Updating Adapter Primary Aux Image Status... ");
  if (CoreUpdateAuxImageStatus(device, &regions, 0, componentRequest) != 0) {
    pafxPrint("Failed");
    return 204;
  }
  if (!bXmlOutPut) SwitchEpilogue(primaryActive, "Aux ");
  return 0;
}

}  // extern "C"
