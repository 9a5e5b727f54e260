#include "flashcfg/ConvergedBoardConfig.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "core/SupportedAdapters.h"
#include "flash/FlashRegion.h"
#include "flashcfg/BoardConfigMac.h"
#include "flashcfg/FeatureConfig.h"
#include "flashcfg/PayloadFile.h"
#include "flashcfg/TableReport.h"
#include "flashcfg/TemplateDataFile.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;

constexpr uint32_t kBoardConfigRegion = 0x71;
constexpr uint32_t kK9TChecksumOffset = 0xFFC;
constexpr uint32_t kK9TMagicOffset = 0x128;
constexpr uint32_t kK9TMagic = 0x12345678;
constexpr uint32_t kK9TMemoryTypeOffset = 0x1F0;
constexpr uint32_t kK9TSubsystemIdOffsets[] = {0x17C, 0x194, 0x198, 0x19C, 0x1A0, 0x1A4, 0x1A8, 0x1AC};
constexpr uint32_t kK9TKeptSlots = 8;
constexpr uint32_t kOrviaChecksumOffset = 0x1C;
constexpr uint32_t kOrviaSsidOffset = 0x1800;
constexpr uint32_t kOrviaSsidCount = 8;
constexpr uint32_t kFcBoardConfigRegion = 0xBA;
// Subsystem vendor and device id in the chip property.
constexpr size_t kChipSubVendorId = 4;
constexpr size_t kChipSubsystemId = 6;

constexpr uint32_t kResetDisabled = 0x20000100;
constexpr uint32_t kWrittenRebootRequired = 201;
constexpr uint32_t kRegionTooShort = 0x20000066;
constexpr uint32_t kBadChecksum = 14;
constexpr uint32_t kWrongBoard = 5;
constexpr uint32_t kCorrupted = 13;
constexpr uint32_t kK9TWriteFailed = 470;
constexpr uint32_t kOrviaWriteFailed = 1801;
constexpr uint32_t kVirtualPort = 286;
constexpr uint32_t kUnsupportedHba = 121;

constexpr char kUpdateText[] = "Successful, please reboot for the change to take effect.";

using hbacore::PutLe32;

// The unsigned 32-bit sum of the whole words below size.
uint32_t WordSum(const uint8_t *buffer, uint32_t size) {
  uint32_t sum = 0;
  for (uint32_t at = 0; at + 4 <= size; at += 4) sum += sdm::Get32(buffer + at, 0);
  return sum;
}

const char *InstallationDir() {
  const char *dir = PADMGetInstallationDir();
  return dir ? dir : "";
}

struct RegionBuffer {
  uint8_t *data = nullptr;
  uint32_t size = 0;
  ~RegionBuffer() { CoreFree(data); }
};

// The checks shared by every operation on one port before its region is
// read: device, virtual port, chip family, support list.
// A device that is a physical port: 0, else 8 or 286 (reported).
uint32_t CheckPhysicalPort(SDMDevice *device) {
  if (!device) {
    fwtable::Failure("Adapter not found!");
    return 8;
  }
  if (isVirtualPortHBA(device)) {
    fwtable::Failure(FormatText("Option not supported with NPIV port (WWPN %s)!", fwtable::Wwpn(device).c_str()));
    return kVirtualPort;
  }
  return 0;
}

uint32_t CheckPort(SDMDevice *device, bool (*accepts)(int32_t), std::string &model) {
  if (uint32_t st = CheckPhysicalPort(device)) return st;
  model = fwtable::Model(device);
  if (!accepts(CoreGetVCXType(device))) {
    fwtable::Failure(FormatText("Option is not supported with current HBA %u (%s)!", device->Instance, model.c_str()));
    return kUnsupportedHba;
  }
  if (!isAdapterSupported(device, nullptr)) {
    fwtable::Failure(FormatText("Operation is not supported with current HBA %u (%s)!", device->Instance,
                                fwtable::StoredModel(device).c_str()));
    return 7;
  }
  return 0;
}

// The whole region, at least handled bytes of it. Size query failures are
// returned silently, as is an allocation failure unless allocMessage.
uint32_t ReadRegion(SDMDevice *device, uint32_t region, uint32_t handled, const std::string &model,
                    bool allocMessage, RegionBuffer &out) {
  uint32_t st = GetOptionROMRegionSize(device, region, &out.size);
  if (st != 0) return st;
  out.data = static_cast<uint8_t *>(CoreZMalloc(out.size ? out.size : 1));
  if (!out.data) {
    if (allocMessage) fwtable::Failure("Unable to allocate memory!");
    return 115;
  }
  st = getHBAOptionROMInfos(device, out.data, out.size, region);
  if (st == 0 && out.size < handled) st = kRegionTooShort;  // smaller than the layout this code handles
  if (st != 0)
    fwtable::Failure(
        FormatText("Unable to retrieve firmware area data of this HBA %u (%s)!", device->Instance, model.c_str()));
  return st;
}

bool IsK9TType(int32_t v) { return CoreFamilyTraits(v)->areaKind == kAreaKindK9T; }
bool IsOrviaType(int32_t v) { return CoreFamilyTraits(v)->areaKind == kAreaKindOrvia; }
bool IsTamraType(int32_t v) { return CoreFamilyTraits(v)->areaKind == kAreaKindTamra; }

enum class K9TCheck { kSubsystemIds, kMagic };

struct K9TUpdate {
  bool (*accepts)(int32_t);
  uint32_t region;
  K9TCheck check;
  bool allocMessage;
};

uint32_t UpdateK9TLayout(SDMDevice *device, const char *path, const K9TUpdate &u) {
  std::string model;
  uint32_t st = CheckPort(device, u.accepts, model);
  if (st != 0) return st;
  st = fwtable::CheckInputFile(path);
  if (st != 0) return st;
  // The file is laid on the region as it is now, and no other process
  // changes the adapter until it is written.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    fwtable::Failure(hbacore::AdapterChangeLock::RefusalText());
    return kK9TWriteFailed;
  }
  RegionBuffer region;
  st = ReadRegion(device, u.region, kK9TBrdCfgSize, model, u.allocMessage, region);
  if (st != 0) return st;
  std::vector<uint8_t> flash(region.data, region.data + kK9TBrdCfgSize);
  st = updateBufferFromHex32File(device, path, region.data, region.size);
  if (st != 0) {
    fwtable::Failure(FormatText("Selected file has invalid data (%s)!", path));
    return st;
  }
  std::vector<uint8_t> image(region.data, region.data + kK9TBrdCfgSize);
  const uint32_t memoryType = sdm::Get32(&image[kK9TMemoryTypeOffset], 0);
  if (memoryType != sdm::Get32(&flash[kK9TMemoryTypeOffset], 0)) {
    CoreLogMessage(CORE_MSG_DEBUG, "[Debug] BrdCfg file for %s adapter.\n",
                   memoryType ? "DDR3 (27x27)" : "DDR2 (31x31)");
    fwtable::Failure(FormatText("Incorrect Board Config file for HBA %u (%s)!", device->Instance, model.c_str()));
    return kWrongBoard;
  }
  if (u.check == K9TCheck::kSubsystemIds) {
    for (uint32_t at : kK9TSubsystemIdOffsets) {
      if (sdm::Get32(&image[at], 0) != sdm::Get32(&flash[at], 0)) {
        fwtable::Failure(FormatText("Incorrect Board Config file for HBA %u (%s)!", device->Instance, model.c_str()));
        return kWrongBoard;
      }
    }
  } else if (sdm::Get32(&image[kK9TMagicOffset], 0) != kK9TMagic) {
    fwtable::Failure(FormatText("Selected file (%s) appears to be corrupted!", path));
    return kCorrupted;
  }
  PreserveBrdConfigData(image.data(), flash.data());
  memcpy(region.data, image.data(), kK9TBrdCfgSize);
  PutLe32(&image[kK9TChecksumOffset], ComputeBrdConfigChecksum(region.data, kK9TBrdCfgSize));
  memcpy(region.data, image.data(), kK9TBrdCfgSize);
  if (ValidateBrdConfigChecksum(region.data, kK9TBrdCfgSize) != 0) {
    fwtable::Failure(FormatText("Selected file has incorrect checksum (%s)!", path));
    return kBadChecksum;
  }
  fwtable::Progress(FormatText("Updating Board Config parameters of HBA %u - %s...", device->Instance, model.c_str()));
  st = AppUpdateOptionRomEx2(device, region.data, u.region, region.size, 0);
  if (st != 0 && st != kResetDisabled) {
    fwtable::Failure(FormatText("Unable to update %s of HBA %u. Error 0x%x (%s)!", "Board Config Parameters",
                                device->Instance, st, SDGetErrorString(st)));
    return kK9TWriteFailed;
  }
  fwtable::Success(kUpdateText, 1);
  return st == kResetDisabled ? kWrittenRebootRequired : 0;
}

uint32_t UpdateOrviaLayout(SDMDevice *device, const char *path, bool (*accepts)(int32_t)) {
  std::string model;
  uint32_t st = CheckPort(device, accepts, model);
  if (st != 0) return st;
  st = fwtable::CheckInputFile(path);
  if (st != 0) return st;
  // As above: read, laid over and written under the adapter's lock.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    fwtable::Failure(hbacore::AdapterChangeLock::RefusalText());
    return kOrviaWriteFailed;
  }
  RegionBuffer region;
  st = ReadRegion(device, kBoardConfigRegion, kOrviaBrdCfgSize, model, true, region);
  if (st != 0) return st;
  std::vector<uint8_t> flash(region.data, region.data + kOrviaBrdCfgSize);
  st = updateOrviaBoardConfigBuffer(device, path, region.data, region.size, kBoardConfigRegion);
  if (st != 0) {
    fwtable::Failure(FormatText("Selected file has invalid data (%s)!", path));
    return st;
  }
  std::vector<uint8_t> image(region.data, region.data + kOrviaBrdCfgSize);
  for (uint32_t i = 0; i < kOrviaSsidCount; ++i) {
    const uint32_t at = kOrviaSsidOffset + 4 * i;
    if (sdm::Get32(&image[at], 0) != sdm::Get32(&flash[at], 0)) {
      fwtable::Failure(FormatText("Incorrect Board Config file for HBA %u (%s)!", device->Instance, model.c_str()));
      return kWrongBoard;
    }
  }
  PreserveBrdConfigData_orvia(image.data(), flash.data());
  const int portIndex = static_cast<uint8_t>(GetPortIndex(device) - 1);
  uint8_t mac[6];
  PrintMacAddresses_orvia(image.data(), portIndex);
  GetENodeMacAddress_orvia(mac, image.data(), portIndex);
  PrintENodeMacAddress(mac);
  memcpy(region.data, image.data(), kOrviaBrdCfgSize);
  PutLe32(&image[kOrviaChecksumOffset],
          ComputeFeatureConfigAreaChecksum(region.data, kOrviaBrdCfgSize, kOrviaChecksumOffset));
  memcpy(region.data, image.data(), kOrviaBrdCfgSize);
  if (ValidateOrviaBrdConfigChecksum(region.data, kOrviaBrdCfgSize, kOrviaChecksumOffset) != 0) {
    fwtable::Failure(FormatText("Selected file has incorrect checksum (%s)!", path));
    return kBadChecksum;
  }
  fwtable::Progress(FormatText("Updating Board Config parameters of HBA %u - %s...", device->Instance, model.c_str()));
  st = AppUpdateOptionRomEx2(device, region.data, kBoardConfigRegion, region.size, 0);
  if (st != 0 && st != kResetDisabled) {
    fwtable::Failure(FormatText("Unable to update %s of HBA %u. Error 0x%x (%s)!", "Board Config Parameters",
                                device->Instance, st, SDGetErrorString(st)));
    return kOrviaWriteFailed;
  }
  fwtable::Success("Success", 1);
  return 0;
}

}  // namespace

extern "C" {

uint32_t ComputeBrdConfigChecksum(uint8_t *buffer, uint32_t size) {
  if (size >= kK9TChecksumOffset + 4) PutLe32(buffer + kK9TChecksumOffset, 0);
  return 0u - WordSum(buffer, size);
}

uint32_t ValidateBrdConfigChecksum(uint8_t *buffer, uint32_t size) {
  if (size < kK9TChecksumOffset + 4) return WordSum(buffer, size);  // no checksum word to keep
  uint8_t *word = buffer + kK9TChecksumOffset;
  const uint32_t stored = sdm::Get32(word, 0);
  if (stored == 0) return 0;
  const uint32_t sum = WordSum(buffer, size);
  PutLe32(word, stored - sum);  // the two's complement of the other words
  return sum;
}

uint32_t ValidateOrviaBrdConfigChecksum(uint8_t *buffer, uint32_t size, uint32_t offset) {
  const uint32_t stored = sdm::Get32(buffer + offset, 0);
  PutLe32(buffer + offset, 0);
  const uint32_t checksum = 0u - WordSum(buffer, size);
  PutLe32(buffer + offset, checksum);
  return checksum == stored ? 0 : kBadChecksum;
}

void PreserveBrdConfigData(uint8_t *newImage, const uint8_t *flashImage) {
  for (uint32_t n = 0; n < kK9TKeptSlots; ++n) {
    const uint8_t *s = flashImage + kK9TMacSlotArea + kMacSlotSize * n;
    CoreLogMessage(CORE_MSG_DEBUG, "PreserveBrdConfigData: slot %u: %02x %02x %02x %02x %02x %02x %02x %02x", n, s[0],
                   s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
  }
  memcpy(newImage + kK9TMacSlotArea, flashImage + kK9TMacSlotArea, kMacSlotSize * kK9TKeptSlots);
}

void PreserveBrdConfigData_orvia(uint8_t *newImage, const uint8_t *flashImage) {
  memcpy(newImage + kOrviaMacSlotArea, flashImage + kOrviaMacSlotArea, kMacSlotSize * kMacSlotCount);
}

uint32_t UpdateAdapterBrdCfgFromDatFile(SDMDevice *device, const char *path) {
  return UpdateK9TLayout(device, path, {IsK9TType, kBoardConfigRegion, K9TCheck::kSubsystemIds, false});
}

uint32_t UpdateK9TAdapterBrdCfgFromDatFile(SDMDevice *device, const char *path) {
  return UpdateK9TLayout(device, path, {IsK9TType, kBoardConfigRegion, K9TCheck::kMagic, false});
}

uint32_t UpdateAdapterFeatureConfigFromDatFile(SDMDevice *device, const char *path) {
  return UpdateK9TLayout(device, path, {IsOrviaType, kFeatureCfgRegion, K9TCheck::kSubsystemIds, true});
}

uint32_t UpdateOrviaAdapterBrdCfgFromDatFile(SDMDevice *device, const char *path) {
  return UpdateOrviaLayout(device, path, IsOrviaType);
}

uint32_t UpdateTamraAdapterBrdCfgFromDatFile(SDMDevice *device, const char *path) {
  return UpdateOrviaLayout(device, path, IsTamraType);
}

uint32_t updateOrviaBoardConfigBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size,
                                      uint32_t region) {
  if (!device) return 8;
  CoreLogMessage(CORE_MSG_DEBUG, "updateOrviaBoardConfigBuffer: region 0x%x, chip revision %u", region,
                 static_cast<unsigned>(sdm::ChipRevision(device)));
  return FwAreaCompileFile(path, FWAREA_KEYWORDS_TABLE_B, buffer, size, nullptr, nullptr, nullptr);
}

uint32_t SaveBrdCfgDataToFile(SDMDevice *device, const char *outputPath) {
  if (!device) return 8;
  if (!isAdapterSupported(device, nullptr)) return 7;
  const int32_t vcx = CoreGetVCXType(device);
  if (!IsK9TType(vcx)) {
    CoreLogMessage(CORE_MSG_DEBUG, "ERROR_OPTION_UNSUPPORTED_HBA");
    return kUnsupportedHba;
  }
  const std::string model = fwtable::Model(device);
  RegionBuffer region;
  uint32_t st = GetOptionROMRegionSize(device, kBoardConfigRegion, &region.size);
  if (st != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "SaveBrdCfgDataToFile: Unable to get current firmware area of HBA instance %d!",
                   static_cast<int>(device->Instance));
    return st;
  }
  region.data = static_cast<uint8_t *>(CoreZMalloc(region.size ? region.size : 1));
  if (!region.data) return 115;
  st = getHBAOptionROMInfos(device, region.data, region.size, kBoardConfigRegion);
  if (st != 0) return st;
  const uint16_t ssdid = sdm::Get16(device->DeviceChipProperty, kChipSubsystemId);
  const uint16_t ssvid = sdm::Get16(device->DeviceChipProperty, kChipSubVendorId);
  char templatePath[256] = {0};
  const int found = FindBrdCfgTemplateDir(templatePath, ssdid, ssvid, static_cast<uint32_t>(vcx), sizeof templatePath);
  if (found != 0) return static_cast<uint32_t>(found);
  fwtable::Progress(FormatText("Saving current MPI config table of HBA %u - %s to %s...", device->Instance,
                               model.c_str(), outputPath));
  return WriteMpiBufferToFile(region.data, templatePath, outputPath, ssdid, ssvid, region.size);
}

uint32_t SaveAdapterBrdCfgToDatFile(SDMDevice *device, const char *outputPath) {
  if (!device) {
    fwtable::Failure("No compatible HBA(s) found in current system !");
    return 8;
  }
  const std::string model = fwtable::Model(device);
  if (isVirtualPortHBA(device)) {
    fwtable::Failure(FormatText("Ignored virtual HBA (%s)!", fwtable::Wwpn(device).c_str()));
    return kVirtualPort;
  }
  const uint32_t st = SaveBrdCfgDataToFile(device, outputPath);
  const unsigned instance = device->Instance;
  switch (st) {
    case 0:
      if (bXmlOutPut) XML_EmitStatusMessage(0, nullptr, 0, 1, 1);
      break;
    case 1: fwtable::Failure("Cannot open default/template file!"); break;
    case 7:
      fwtable::Failure(FormatText("Option is not supported with current HBA %u (%s)!", instance, model.c_str()));
      break;
    case 11:
      fwtable::Failure(FormatText("Incorrect file for HBA %u (%s) (ssvid or ssvid)!", instance, model.c_str()));
      break;
    case 15: fwtable::Failure(FormatText("Selected file has invalid data (%s)!", outputPath)); break;
    case 115: fwtable::Failure("Unable to allocate memory!"); break;
    case 194:
      fwtable::Failure(
          FormatText("Unable to find Board Config template file for HBA %u (%s)!", instance, model.c_str()));
      break;
    default:
      fwtable::Failure(FormatText("Unable to save MPI config settings of HBA %u (%s)!", instance, outputPath));
      break;
  }
  return st;
}

uint32_t SaveOrviaAdapterBrdCfgToDatFile(SDMDevice *device, const char *outputPath, uint32_t region) {
  if (uint32_t st = CheckPhysicalPort(device)) return st;
  const uint32_t ssdid = SDGetVariableValue(device->DeviceHandle, device->DeviceInitialNVRAM, SD_NVRAM_VAR_SUBSYSTEM_ID);
  const uint32_t ssvid =
      SDGetVariableValue(device->DeviceHandle, device->DeviceInitialNVRAM, SD_NVRAM_VAR_SUBSYSTEM_VENDOR);
  const std::string model = fwtable::Model(device);
  const unsigned instance = device->Instance;
  if (!IsOrviaType(CoreGetVCXType(device))) {
    fwtable::Failure(FormatText("Option is not supported with current HBA %u (%s)!", instance, model.c_str()));
    return kUnsupportedHba;
  }
  if (!isAdapterSupported(device, nullptr)) {
    fwtable::Failure(FormatText("Operation is not supported with current HBA %u (%s)!", instance,
                                fwtable::StoredModel(device).c_str()));
    return 7;
  }
  if (region != kBoardConfigRegion && region != kFcBoardConfigRegion) {
    fwtable::Failure(FormatText("Incorrect region number for HBA instance %u - %s!", instance, model.c_str()));
    return 35;
  }
  RegionBuffer buffer;
  uint32_t st = GetOptionROMRegionSize(device, region, &buffer.size);
  if (st != 0) return st;
  if (buffer.size == 0) return 0;
  buffer.data = static_cast<uint8_t *>(CoreZMalloc(buffer.size));
  if (!buffer.data) {
    fwtable::Failure("Unable to allocate memory!");
    return 115;
  }
  st = getHBAOptionROMInfos(device, buffer.data, buffer.size, region);
  if (st != 0) {
    fwtable::Failure(
        FormatText("Unable to retrieve firmware area data of this HBA %u (%s)!", instance, model.c_str()));
    return st;
  }
  fwtable::Progress(FormatText("Saving current Board Config parameters of HBA %u - %s to %s...", instance,
                               model.c_str(), outputPath));
  const std::string templatePath =
      FormatText("%s/%s/%s_%s", InstallationDir(), "data", "default",
                 region == kBoardConfigRegion ? "bcf_cna_orvia.dat" : "serdes_table_orvia.dat");
  st = WriteMpiBufferToFile(buffer.data, templatePath.c_str(), outputPath, ssdid, ssvid, buffer.size);
  if (st == 0) {
    fwtable::Success(FormatText("Current board config of HBA instance %u (%s) has been saved as %s!", instance,
                                model.c_str(), outputPath),
                     1);
  } else if (st == 1) {
    fwtable::Failure(
        FormatText("Unable to find Board Config template file for HBA %u (%s)!", instance, model.c_str()));
  } else {
    fwtable::Failure(FormatText("Unable to save current board config of HBA %u (%s) to the specific file!", instance,
                                model.c_str()));
  }
  return st;
}

}  // extern "C"
