// Transceiver module firmware: identity, image checks and the load.
#include "diag/SfpModuleFirmware.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/AdapterChangeLock.h"
#include "core/AdapterList.h"
#include "core/AdapterPredicates.h"
#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "diag/SfpData.h"
#include "flash/OnlineActivation.h"
#include "nvram/BootFromSan.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

#define SFPFW_LOG(...) PADMLogMessage(CORE_MSG_DEBUG, __VA_ARGS__)

using hbacore::kNoDevice;
constexpr int kNotSupported = 7;
using hbacore::kMaintenanceMode;
constexpr int kVirtualPort = 286;
constexpr int kBootFromSan = 136;
constexpr int kDriverWithout = 120;
constexpr int kSessionRunning = 525;
constexpr int kLoadFailed = 274;
constexpr int kBadChecksum = 276;
constexpr int kUnsupportedFile = 277;
constexpr int kNotCompatible = 278;
constexpr int kNotAvailable = 136;
constexpr unsigned kSessionAdviceMinutes = 12;

// Module record fields.
constexpr size_t kVendorName = 20, kPartNumber = 40, kRevision = 56, kSerial = 68, kDateCode = 84;
constexpr size_t kSfpVersion = 149, kMcuVersion = 249, kDspVersion = 251;

// Module image header fields.
constexpr size_t kProductId = 0, kImagePartNumber = 20, kDataLength = 36, kBootVersion = 40, kChecksum = 41;
constexpr size_t kStartAddress = 56, kInstanceLength = 60, kImageType = 64;
constexpr char kProduct[] = "SFP-64GFC-SW-CREDO";
constexpr size_t kPartCompared = 12;

// Finisar header fields.
constexpr size_t kFinisarVendor = 73, kFinisarOui = 94, kFinisarPart = 124, kFinisarPartCompared = 8;

const char *const kAccelinkParts[] = {"KXLV318-240-C-ZP", "KXLV318-240-E-ZP"};
constexpr char kFinisarBranded[] = "GVNB3217K6DRT-ZP";
constexpr size_t kPartSize = 16;

// Messages are formatted by the library's one text formatter.
const auto &Format = hbacore::FormatText;

std::string Field(const uint8_t *record, size_t at, size_t size) {
  size_t n = 0;
  while (n < size && record[at + n]) ++n;
  return std::string(reinterpret_cast<const char *>(record + at), n);
}

using hbacore::Be32;

// The update's messages: the print sink in text mode; in XML mode a status
// element, for some rows only when the caller opened the document.
void Show(const std::string &text, int status, int header, int footer, bool always) {
  if (!bXmlOutPut) {
    pafxPrint(text.c_str());
    return;
  }
  if (always || header) XML_EmitStatusMessage(status, status ? text.c_str() : nullptr, 0, header, footer);
}

std::string HbaText(const SDMDevice *device) {
  return Format("HBA %u (%s)", static_cast<unsigned>(device->Instance), hbacore::DisplayModel(device).c_str());
}

// The text of a failed load by the module's two mailbox words.
std::string LoadFailure(const SDMDevice *device, uint32_t mbx1, uint32_t mbx2) {
  const std::string hba = HbaText(device);
  if (mbx1 == 1) return "SFP firmware update failed for " + hba + ". SFP module not present!";
  if (mbx1 == 2) return "SFP firmware update failed for " + hba + ". Cannot allocate IOCB buffer!";
  if (mbx1 == 0x74) {
    switch (mbx2) {
      case 0: return "SFP firmware update for " + hba + " failed to enter download mode!";
      case 1: return "SFP firmware update for " + hba + " failed to start process!";
      case 2: return "SFP firmware update for " + hba + " failed with frame checksum!";
      case 4: return "SFP firmware update for " + hba + " failed to exit download!";
      case 5: return "SFP firmware does not match the installed SFP of " + hba + "!";
      case 6: return "SFP firmware update not supported for " + hba + "!";
      default: break;
    }
  }
  return "SFP firmware update failed for " + hba + "!";
}

void LogModule(const uint8_t *r) {
  SFPFW_LOG("SFP Identifier: 0x%02x", r[0]);
  SFPFW_LOG("SFP Vendor Name: %s", Field(r, kVendorName, 16).c_str());
  SFPFW_LOG("SFP Part Number: %s", Field(r, kPartNumber, 16).c_str());
  SFPFW_LOG("SFP Revision: %s", Field(r, kRevision, 4).c_str());
  SFPFW_LOG("SFP Serial Number: %s", Field(r, kSerial, 16).c_str());
  SFPFW_LOG("SFP Date Code: %s", Field(r, kDateCode, 8).c_str());
  SFPFW_LOG("SFP Firmware Version: %02x.%02x", r[kSfpVersion], r[kSfpVersion + 1]);
  SFPFW_LOG("SFP MCU Firmware Version: %02x.%02x", r[kMcuVersion], r[kMcuVersion + 1]);
  SFPFW_LOG("SFP DSP Firmware Version: %02x.%02x.%02x", r[kDspVersion], r[kDspVersion + 1], r[kDspVersion + 2]);
}

// The file whole, or kSfpFileUnreadable.
int ReadImage(const char *path, uint8_t **image, size_t *length) {
  int32_t size = 0;
  *image = nullptr;
  if (CoreReadFileToBuffer(image, path, &size) != 0 || !*image || size < 0) {
    free(*image);
    *image = nullptr;
    return kSfpFileUnreadable;
  }
  *length = static_cast<size_t>(size);
  return 0;
}

// A validator over a file: no path -1, unreadable -18, else the check.
int ValidateFile(const char *path, const char *installed, int skip,
                 int (*check)(const uint8_t *, size_t, const char *, int)) {
  if (!path) return kSfpFileRefused;
  uint8_t *image = nullptr;
  size_t length = 0;
  if (ReadImage(path, &image, &length) != 0) return kSfpFileUnreadable;
  const int result = check(image, length, installed, skip);
  free(image);
  return result;
}

// The installed part number cut to its 16 characters (empty for none).
std::string Installed(const char *installed) {
  return installed ? std::string(installed, strnlen(installed, kPartSize)) : std::string();
}

int FinisarGate(uint8_t vendor, const char *installed) {
  if (vendor != SFP_VENDOR_FINISAR) return kSfpVendorUnsupported;
  if (installed && strncasecmp(Installed(installed).c_str(), kFinisarBranded, kPartSize) != 0)
    return kSfpVendorUnsupported;
  return 0;
}

int PartNumberMatch(const uint8_t *field, const char *installed, size_t compared, int skip) {
  if (!installed) return skip ? 0 : kSfpFileRefused;
  const std::string part = Installed(installed);
  return strncasecmp(reinterpret_cast<const char *>(field), part.c_str(), compared) == 0 ? 0 : kSfpFileRefused;
}

}  // namespace

extern "C" {

int CoreGetSFPModuleInfo(SDMDevice *device, uint8_t *record, uint32_t flags) {
  if (!device) return -1;
  if (CoreIsAdapterPortInMaintenanceMode(device)) return -24;
  auto *page = static_cast<uint8_t *>(calloc(1, kSfpImageBytes));
  if (!page) return -17;
  const uint32_t status = SDGetSFPData(device->DeviceHandle, 0, page, kSfpImageBytes);
  if (status != 0) {
    SFPFW_LOG("CoreGetSFPModuleInfo: SDGetSFPData failed (0x%x)", status);
    free(page);
    return -1;
  }
  uint8_t module[kSfpModuleRecordSize] = {};
  if (flags & 0x3) memcpy(module, page, kSfpModuleRecordSize);
  free(page);
  CoreHexDump(module, kSfpModuleRecordSize);
  if (!record) return -1;
  memcpy(record, module, kSfpModuleRecordSize);
  LogModule(module);
  return 0;
}

int CompareDataCheckSum(uint32_t stored, uint32_t computed) { return stored == computed ? 1 : 0; }

int SfpFirmwareVendorGate(uint8_t vendor, const char *installed) {
  if (vendor != SFP_VENDOR_ACCELINK) return kSfpVendorUnsupported;
  if (!installed) return 0;
  const std::string part = Installed(installed);
  for (const char *branded : kAccelinkParts)
    if (part.size() == kPartSize && strncasecmp(part.c_str(), branded, kPartSize) == 0) return 0;
  return kSfpVendorUnsupported;
}

int SfpFirmwareImageCheck(const uint8_t *image, size_t length, const char *installed, int skipPartNumber) {
  if (!image || length <= kSfpImageHeaderSize || length > UINT32_MAX) return kSfpFileRefused;
  SFPFW_LOG("SFP image product id: %s", Field(image, kProductId, 20).c_str());
  SFPFW_LOG("SFP image part number: %s", Field(image, kImagePartNumber, 16).c_str());
  SFPFW_LOG("SFP image data length: %u, boot firmware version 0x%02x", Be32(image + kDataLength),
            image[kBootVersion]);
  SFPFW_LOG("SFP image start address 0x%x, instance length %u, type 0x%02x", Be32(image + kStartAddress),
            Be32(image + kInstanceLength), image[kImageType]);
  if (strncasecmp(reinterpret_cast<const char *>(image + kProductId), kProduct, sizeof kProduct - 1) != 0)
    return kSfpFileRefused;
  const uint32_t stored = Be32(image + kChecksum);
  const uint32_t computed =
      GetCRC32Sum(image + kSfpImageHeaderSize, static_cast<uint32_t>(length - kSfpImageHeaderSize));
  SFPFW_LOG("SFP image checksum: stored 0x%08x, computed 0x%08x", stored, computed);
  if (!CompareDataCheckSum(stored, computed)) return kSfpFileBadChecksum;
  return PartNumberMatch(image + kImagePartNumber, installed, kPartCompared, skipPartNumber);
}

int CoreValidateSFPFirmwareFile(const char *path, uint8_t vendor, const char *installed, int skipPartNumber) {
  const int gate = SfpFirmwareVendorGate(vendor, installed);
  if (gate != 0) return gate;
  return ValidateFile(path, installed, skipPartNumber, SfpFirmwareImageCheck);
}

int FinisarFirmwareImageCheck(const uint8_t *image, size_t length, const char *installed, int skipPartNumber) {
  if (!image || length < kFinisarHeaderSize) return kSfpFileRefused;
  SFPFW_LOG("Finisar image vendor: %.9s, OUI: %.10s, part number: %.10s",
            reinterpret_cast<const char *>(image + kFinisarVendor), reinterpret_cast<const char *>(image + kFinisarOui),
            reinterpret_cast<const char *>(image + kFinisarPart));
  if (strncasecmp(reinterpret_cast<const char *>(image + kFinisarVendor), "FINISAR", 7) != 0 ||
      strncasecmp(reinterpret_cast<const char *>(image + kFinisarOui), "00-90-65", 8) != 0)
    return kSfpFileRefused;
  return PartNumberMatch(image + kFinisarPart, installed, kFinisarPartCompared, skipPartNumber);
}

int CoreValidateFiniSarSFPFirmwareFile(const char *path, uint8_t vendor, const char *installed,
                                       int skipPartNumber) {
  const int gate = FinisarGate(vendor, installed);
  if (gate != 0) return gate;
  return ValidateFile(path, installed, skipPartNumber, FinisarFirmwareImageCheck);
}

int SfpModuleFirmwareUpdate(SDMDevice *device, const char *path, uint8_t vendor, int mainHeader, int mainFooter) {
  if (!device) return kNoDevice;
  const std::string model = hbacore::DisplayModel(device);
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    Show(Format("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                static_cast<int>(device->Instance), model.c_str()),
         1, mainHeader, mainFooter, true);
    return kMaintenanceMode;
  }
  if (isVirtualPortHBA(device)) {
    const uint8_t *w = sdm::Wwpn(device);
    Show(Format("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1],
                w[2], w[3], w[4], w[5], w[6], w[7]),
         1, mainHeader, mainFooter, true);
    return kVirtualPort;
  }
  if (IsConfigureToBootFromSAN(device, 0)) {
    Show("This command is supported only in non Boot-from-SAN (BFS) configuration", 1, mainHeader, mainFooter,
         false);
    return kBootFromSan;
  }
  if (!CoreIsDriverWithSFPFirmwareUpdateSupport(device)) {
    Show("Feature is unsupported with current driver!", 1, mainHeader, mainFooter, true);
    return kDriverWithout;
  }

  // The image is read first, checked once the module is known, and sent
  // from the same buffer: neither the change lock nor the flash session is
  // held while the file is read, and a file that cannot be read, or is not
  // an image for this module, never opens a session.
  uint8_t *raw = nullptr;
  size_t length = 0;
  const int read = path ? ReadImage(path, &raw, &length) : kSfpFileRefused;
  std::unique_ptr<uint8_t, void (*)(void *)> image(raw, free);
  // No other process changes the adapter from the read of the module's
  // identity to the end of the load.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    Show(hbacore::AdapterChangeLock::RefusalText(), 1, mainHeader, mainFooter, false);
    return kLoadFailed;
  }
  if (!CoreDeviceFamilyHas(device, kTraitSfpFirmware) || !is64GbAdapter(device)) {
    Show(Format("Option is not supported with current HBA %u (%s)!", static_cast<unsigned>(device->Instance),
                model.c_str()),
         1, mainHeader, mainFooter, true);
    return kNotSupported;
  }
  uint8_t module[kSfpModuleRecordSize] = {};
  int result = CoreGetSFPModuleInfo(device, module, 1);
  if (result != 0) return result;
  const std::string vendorName = Field(module, kVendorName, 16);
  const uint8_t installedKind = vendorName.find("WTD") != std::string::npos ? 2 : 1;
  const std::string installed = Field(module, kPartNumber, kPartSize);
  LogModule(module);
  int check = SfpFirmwareVendorGate(vendor, installed.c_str());
  if (check == 0) check = read;
  if (check == 0) check = SfpFirmwareImageCheck(image.get(), length, installed.c_str(), 0);
  if (check != 0) {
    if (check == kSfpVendorUnsupported && vendor == installedKind) {
      Show("Unsupported SFP firmware file!", 1, mainHeader, mainFooter, false);
      return kUnsupportedFile;
    }
    if (check == kSfpVendorUnsupported) {
      Show("The SFP firmware file is not compatible with the current sfp transceiver!", 1, mainHeader, mainFooter,
           false);
      return kNotCompatible;
    }
    if (check == kSfpFileBadChecksum) {
      Show("The SFP firmware file has bad checksum!", 1, mainHeader, mainFooter, false);
      return kBadChecksum;
    }
    Show("The SFP firmware file is not compatible with the current sfp transceiver!", 1, mainHeader, mainFooter,
         false);
    return kUnsupportedFile;
  }

  // The session: a start that is refused leaves the session to its owner.
  uint32_t token = 0;
  const uint32_t start = SDStartFlashUpdate(device->DeviceHandle, 0, &token);
  SFPFW_LOG("SfpModuleFirmwareUpdate: SDStartFlashUpdate return 0x%x", start);
  if (start == SD_STATUS_SESSION_OPEN) {
    if (bXmlOutPut) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
    const std::string text = Format("SFP firmware update session in progress, please wait %u minutes and try again.",
                                    kSessionAdviceMinutes);
    if (bXmlOutPut && bAllHBA)
      XML_EmitStatusMessageNoRebootOption(1, text.c_str(), mainHeader, mainFooter);
    else
      Show(text, 1, mainHeader, mainFooter, true);
    return kSessionRunning;
  }
  if (start != 0) {
    Show(LoadFailure(device, 0, 0), 1, mainHeader, mainFooter, false);
    return kLoadFailed;
  }

  const uint32_t options = ((static_cast<uint32_t>(vendor) >> 1) & 0x7F) | 0xC000;
  SFPFW_LOG("SfpModuleFirmwareUpdate: options 0x%x, buffer size %zu", options, length);
  UpdateFlashAccessAdapterEntry(device, token);
  if (!bXmlOutPut) pafxPrint("SFP firmware upgrade in progress, please wait...");
  uint32_t mailbox[SD_SFP_MAILBOX_WORDS] = {};
  const uint32_t load =
      SDLoadSFPFirmware(device->DeviceHandle, 0, image.get(), static_cast<uint32_t>(length), options, mailbox);
  SFPFW_LOG("SfpModuleFirmwareUpdate: SDLoadSFPFirmware return 0x%x (mailbox 0x%x)", load, mailbox[0]);
  if (load != 0) {
    Show(LoadFailure(device, mailbox[0] & 0xFFFF, mailbox[0] >> 16), 1, mainHeader, mainFooter, false);
    result = kLoadFailed;
  } else {
    Show("SFP firmware upgrade complete", 0, mainHeader, mainFooter, false);
  }
  image.reset();

  SFPFW_LOG("SfpModuleFirmwareUpdate: Stopping Flash Update process...");
  const uint32_t end = hbacore::EndFlashUpdateSession(device->DeviceHandle, token);
  if (end == 0) {
    token = 0;
    UpdateFlashAccessAdapterEntry(device, 0);
  } else {
    SFPFW_LOG("SfpModuleFirmwareUpdate: SDEndFlashUpdate return 0x%x (result %d)", end, result);
  }
  return result;
}

int DisplaySfpModuleInformation(SDMDevice *device, int statusFlag, int mainFooter) {
  if (!device) return kNoDevice;
  uint8_t module[kSfpModuleRecordSize] = {};
  if (CoreGetSFPModuleInfo(device, module, 1) != 0) {
    if (!bXmlOutPut)
      pafxPrint("Unsupported SFP firmware file!");
    else if (statusFlag)
      XML_EmitStatusMessage(1, "Unsupported SFP firmware file!", 0, 0, mainFooter);
    return kUnsupportedFile;
  }
  LogModule(module);
  return 0;
}

int UpgradeSFPModuleFirmware(SDMDevice *device) { return device ? kNotAvailable : kNoDevice; }

}  // extern "C"
