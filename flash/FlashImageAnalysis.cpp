#include "flash/FlashImageAnalysis.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/PortIdentity.h"
#include "flash/CardTypeList.h"
#include "flash/DualBankSteps.h"
#include "flash/FcImageComponents.h"
#include "flash/ImageComponentVersion.h"
#include "flash/ImageLayoutValidation.h"
#include "flash/PldmHeader.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

using hbacore::FormatText;

namespace {

const char kLine30[] = "==============================";
const char kLine22[] = "======================";

void Print(const std::string &text) { pafxPrint(text.c_str()); }

// The report that ends an analysis refused before the listing.
void ClosingReport(const std::string &text) {
  if (bXmlOutPut) {
    XML_EmitHBAHeaderFooter(nullptr, 0, 1);
    if (bAllHBA)
      XML_EmitStatusMessageNoRebootOption(1, text.c_str(), 0, 0);
    else
      XML_EmitStatusMessage(1, text.c_str(), 0, 0, 0);
  } else {
    Print(text);
  }
}

const char *ListHeading(int16_t type) {
  switch (type) {
    case 0: return "\n======== Common List (0x%X)=======";
    case 1: return "======== CardType List (0x%X)======";
    case 2: return "======== CardType List (0x%X)=========";
    case 4: return "======== EP Ombrel List (0x%X)======";
    default: return "======== Unknown List (0x%X)=======";
  }
}

void PrintTableDetail(const ILT_Header_t *t) {
  Print(kLine30);
  Print("Image Layout Table Info: ");
  Print(kLine30);
  uint32_t signature = 0;
  memcpy(&signature, t->signature, 4);
  Print(FormatText("Signature: 0x%X", signature));
  Print(FormatText("Table Version: 0x%X", t->tableVersion));
  Print(FormatText("Table Length: 0x%X", t->tableLength));
  Print(FormatText("Table CheckSum: 0x%X", t->tableChecksum));
  Print(FormatText("Number of Entries: %d", t->numberOfEntries));
  Print(FormatText("Number of Card Type: %d", ILT_CardType_Header_GetNumOfCardTypeList(t)));
  Print(FormatText("Image Version: %02d.%02d.%02d", t->imageVerMajor, t->imageVerMinor, t->imageVerSubMinor));
  const uint8_t *f = t->ffvVersion;
  if (f[0] | f[1] | f[2] | f[3])
    Print(FormatText("FFV Version: %02d.%02d.%02d.%02d", f[0], f[1], f[2], f[3]));
  else
    Print("FFV Version: N/A");
  Print(FormatText("Build Date: %02d/%02d/%04d", t->buildMonth, t->buildDay, t->buildYear));
  for (int i = 0; i + 2 <= static_cast<int>(t->numberOfEntries); ++i) {
    const ILT_Region_t *r = ILT_Region_GetRegionByIndex(t, static_cast<uint16_t>(i));
    if (!r) continue;
    Print(kLine22);
    Print(FormatText("Region Type: 0x%X", r->regionType));
    Print(FormatText("Version Length: 0x%X", r->regionVerLen));
    Print(FormatText("Version Major: %02d", r->regionVerMajor));
    Print(FormatText("Version Minor: %02d", r->regionVerMinor));
    Print(FormatText("Version Subminor: %02d", r->regionVerSubMinor));
    Print(FormatText("Offset Low: 0x%X", r->offsetLow));
    Print(FormatText("Offset Hi: 0x%X", r->offsetHigh));
    Print(FormatText("Size Low: 0x%X", r->sizeLow));
    Print(FormatText("Size Hi: 0x%X", r->sizeHigh));
    Print(FormatText("Version: %02d", r->regionVerSubMinor));
    Print(FormatText("SwapMode Card Type: 0x%04X", r->swapModeCardType));
    Print(FormatText("Chip Revision: 0x%X", r->chipRevision));
  }
}

}  // namespace

extern "C" {

int ReadImageComponents(const ILT_Header_t *table, SFlashComponentsVersion *record, const SubSystemInfo *info,
                        uint32_t imageLength) {
  if (!table) return 0;
  memcpy(record->MbiVersion, &table->imageVerMajor, 3);
  Print(FormatText("MBI Version: %02d.%02d.%02d", table->imageVerMajor, table->imageVerMinor,
                   table->imageVerSubMinor));
  memcpy(record->FfvVersion, table->ffvVersion, 4);
  const uint8_t *f = table->ffvVersion;
  Print(FormatText("FFV Version: %02d.%02d.%02d.%02d", f[0], f[1], f[2], f[3]));
  record->BuildMonth = table->buildMonth;
  record->BuildDay = table->buildDay;
  record->BuildYear = table->buildYear;
  Print(FormatText("Image Build Date: %04d%02d%02d", table->buildYear, table->buildMonth, table->buildDay));
  // Every region entry is listed: the index is as wide as the entry count.
  int count = 0;
  const uint8_t *image = reinterpret_cast<const uint8_t *>(table);
  for (int i = 0; i + 2 <= static_cast<int>(table->numberOfEntries); ++i) {
    const ILT_Region_t *r = ILT_Region_GetRegionByIndex(table, static_cast<uint16_t>(i));
    if (r && GetFlashImageComponentVersion(r, image, record, info, imageLength) == 0) ++count;
  }
  return count;
}

int ReadFlashImageILT(const ILT_Header_t *table, const SubSystemInfo *info, SFlashComponentsVersion *record,
                      int detail, uint32_t imageLength) {
  if (!table) return ANALYSIS_NOT_IN_TABLE;
  if (!ILT_Header_CompareSignature(table)) return ILT_STATUS_BAD_SIGNATURE;
  Print(kLine30);
  Print("Flash Image Info: ");
  Print(kLine30);
  ReadImageComponents(table, record, info, imageLength);
  if (!detail)
    return ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(table, info->DeviceId, info->SubDeviceId,
                                                           info->SubVendorId) == -1
               ? ANALYSIS_NOT_IN_TABLE
               : 0;
  PrintTableDetail(table);
  int result = ANALYSIS_NOT_IN_TABLE;
  const uint16_t lists = ILT_CardType_Header_GetNumOfCardTypeList(table);
  for (uint16_t i = 0; i < lists; ++i) {
    const ILT_CardTypeList_t *list = ILT_CardTypeList_GetCardTypeListByIndex(table, i);
    if (!list) continue;
    const int16_t type = static_cast<int16_t>(list->cardType);
    Print(FormatText(ListHeading(type), static_cast<unsigned>(static_cast<uint16_t>(type))));
    Print("\n");
    const auto *e = reinterpret_cast<const ILT_CardTypeList_Entry_t *>(list + 1);
    for (uint16_t n = 0; n < list->noEntriesInList; ++n, ++e) {
      Print(FormatText("Vendor ID: 0x%04X", e->vendorID));
      Print(FormatText("Device ID: 0x%04X", e->deviceID));
      Print(FormatText("Subsystem Vendor ID: 0x%04X", e->ssvid));
      Print(FormatText("Subsystem Device ID: 0x%04X\n", e->ssdid));
      if (e->ssdid == info->SubDeviceId && e->ssvid == info->SubVendorId) result = 0;
    }
  }
  return result;
}

int AnalyzeFlashImageFile(SDMDevice *device, const char *path, int detail) {
  if (!device) return ANALYSIS_NO_DEVICE;
  char model[33] = {0};
  memcpy(model, sdm::Model(device), 32);
  SubSystemInfo info{};
  info.SubVendorId = sdm::Get16(device->DeviceChipProperty, 4);
  info.SubDeviceId = sdm::Get16(device->DeviceChipProperty, 6);
  info.Instance = device->Instance;
  info.DeviceId = sdm::DeviceId(device);
  info.ChipRevision = static_cast<uint16_t>(GetAdapterChipRevision(device));
  memcpy(info.Model, model, sizeof info.Model);

  long size = 0;
  const int sizeStatus = getFileSize(path, &size);
  if (sizeStatus != 0 || size <= 0) return sizeStatus;
  FILE *file = CoreOpenRegularStream(path, "rb", 0);
  if (!file) return sizeStatus;
  if (static_cast<unsigned long>(size) > 0x7FFFFFFFul) {
    Print(FormatText("Selected file (%s) appears to be corrupted!", path));
    fclose(file);
    return ANALYSIS_CORRUPTED;
  }
  // No image is larger than the adapter's flash: a larger file is refused
  // unread, and so is any file when the flash's size cannot be had.
  std::vector<hbacore::RegionEntry> layout;
  if (hbacore::ReadRegionLayout(device, layout) != hbacore::LayoutRead::kOk || layout.empty()) {
    ClosingReport(FormatText("Unable to validate flash layout tables of HBA %u (%s)!", device->Instance, model));
    fclose(file);
    return ANALYSIS_CORRUPTED;
  }
  if (static_cast<uint64_t>(size) > hbacore::ImageFileLimit(layout, true)) {
    ClosingReport(FormatText("Incorrect flash image for HBA %u (%s)(ssdid=0x%x ssvid=0x%x)!", device->Instance, model,
                             info.SubDeviceId, info.SubVendorId));
    fclose(file);
    return ANALYSIS_INCOMPATIBLE;
  }
  std::vector<uint8_t> buffer;
  try {
    buffer.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc &) {
    ClosingReport("Unable to allocate memory for read buffer!");
    fclose(file);
    return ANALYSIS_NO_MEMORY;
  }
  const size_t got = fread(buffer.data(), 1, buffer.size(), file);
  fclose(file);
  if (got != buffer.size()) {
    Print(FormatText("Selected file (%s) appears to be corrupted!", path));
    return ANALYSIS_CORRUPTED;
  }
  uint32_t offset = 0, length = static_cast<uint32_t>(buffer.size());
  if (CoreIsPLDMFwImage(buffer.data(), length)) {
    // A package whose header does not end inside the file holds no image.
    if (CoreLocatePLDMFlashImage(buffer.data(), length, &offset, &length) != 0) return PLDM_STATUS_INVALID_IMAGE;
  }
  if (!CoreDeviceFamilyHas(device, kTraitImageAnalysis)) {
    ClosingReport(FormatText("Unsupported option with current HBA %u (%s)", device->Instance, model));
    return ANALYSIS_UNSUPPORTED;
  }
  if (!bXmlOutPut) pafxDiagnosticsPrint("Analyzing flash image file..., ");
  std::vector<uint8_t> copy;
  try {
    copy.assign(buffer.begin() + offset, buffer.begin() + offset + length);
  } catch (const std::bad_alloc &) {
    return ANALYSIS_NO_MEMORY;
  }
  buffer.clear();
  buffer.shrink_to_fit();
  const auto *table = reinterpret_cast<const ILT_Header_t *>(copy.data());
  const uint8_t dualBank = CoreDeviceFamily(device)->dualBank;
  int check = 0;
  if (dualBank == kDualBankVarek)
    check = ValidateVarekILTImageHeader(info.SubDeviceId, info.SubVendorId, table, length, info.ChipRevision);
  else if (dualBank == kDualBankDovo)
    check = ValidateDovoILTImageHeader(info.SubDeviceId, info.SubVendorId, table, length, info.ChipRevision);
  else
    // The table is read in place below: it must lie inside the file.
    check = length < sizeof(ILT_Header_t) ? ILT_STATUS_BUFFER_TOO_SMALL : ILT_ValidateImageBounds(table, length);
  if (check != 0) return check;
  const int cardType =
      ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(table, info.DeviceId, info.SubDeviceId, info.SubVendorId);
  if (cardType == -1) {
    if (!bXmlOutPut) {
      Print("Done.");
      Print(FormatText("Unable to find matching card type of flash image file %s!", path));
    }
    // No list names the adapter: the image does not fit it.
    return ANALYSIS_INCOMPATIBLE;
  }
  if (!bXmlOutPut) Print("Done");
  SFlashComponentsVersion versions{};
  PADMLogMessage(CORE_MSG_DEBUG, "AnalyzeFlashImageFile: entries %u, components %d, images for card type %d",
                 table->numberOfEntries, ValidateGenericImageComponents(copy.data(), &versions, &info, length),
                 HowManyImagesForCardTypeGeneric(table, static_cast<uint16_t>(cardType), info.ChipRevision));
  versions = SFlashComponentsVersion{};
  const int result = ReadFlashImageILT(table, &info, &versions, detail, length);
  if (result == 0) {
    if (!bXmlOutPut)
      Print(FormatText("Flash image file %s is compatible with HBA %u (%s)", path, device->Instance, model));
    return ANALYSIS_COMPATIBLE;
  }
  if (result == ANALYSIS_NOT_IN_TABLE) {
    if (!bXmlOutPut)
      Print(FormatText("Flash image file %s is incompatible with HBA %u (%s)!", path, device->Instance, model));
    return ANALYSIS_INCOMPATIBLE;
  }
  if (!bXmlOutPut) Print(FormatText("Invalid file %s. Unable to validate signature!", path));
  return result;
}

}  // extern "C"
