#include "cli/HbaGenInfo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/CongestionStatus.h"
#include "cli/GenInfoFields.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CnaMacAddress.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "core/VersionPredicates.h"
#include "core/ZdCalls.h"
#include "diag/BoardTemperature.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "output/XmlVersions.h"
#include "platform/zarudevo/zarudevo.h"
#include "targets/VPortCreate.h"
#include "zduapi/src/common/src/utils.h"

using hbacore::NameText;
using hbacore::OutputLine;

namespace {

// Port property layout.
enum : size_t { kTopology = 13, kPortSpeed = 52, kSupportedSpeed = 64 };
// Chip property layout.
enum : size_t { kSubVendor = 4, kSubSystem = 6, kPcieLinkCap = 12, kPcieLinkStat = 14 };

// One display line, formatted into 256 bytes.
template <typename... Args>
void Line(const char *format, Args... args) {
  pafxPrint(hbacore::FormatLine(format, args...).c_str());
}

void Separator() { pafxPrint(std::string(80, '-').c_str()); }

std::string Text(const char *field, size_t size) { return std::string(field, strnlen(field, size)); }

void NameLine(const char *label, const uint8_t *w) {
  Line("%s%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", label, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

// The supported speeds by chip family; families without a rule of their own
// read "Unknown".
std::string SupportedSpeedText(SDMDevice *device, int32_t family) {
  const bool driverSpeeds = isDriverWithSupportedSpeed(device) != 0;
  const uint8_t bits = device->DevicePortProperty[kSupportedSpeed];
  switch (CoreFamilyTraits(family)->speeds) {
    case kSpeeds1Gb: return "1 Gbps";
    case kSpeeds2Gb: return "1 2 Gbps";
    case kSpeedsOnly2Gb: return "2 Gbps";
    case kSpeeds4Gb: return isZXM4GAdapter(device) ? "1 2 Gbps" : "1 2 4 Gbps";
    case kSpeeds8Gb: return "2 4 8 Gbps";
    case kSpeedsOnly4Gb: return "4 Gbps";
    case kSpeeds10Gb: return "10 Gbps";
    case kSpeedsUnknown: return "Unknown";
    case kSpeeds16Gb: {
      std::string text = "4 8 16 Gbps";
      if (is16GN4FCOnlyHBA(device)) text = "8 16 Gbps";
      if (isZebrinHBA(device)) text = "16 Gbps";
      return text;
    }
    case kSpeeds32Gb: {
      if (driverSpeeds) return hbacore::SupportedSpeedBits(bits);
      PADMLogMessage(CORE_MSG_DEBUG, "PrintHBAGenInfos: Driver without supported speed information");
      PADMLogMessage(CORE_MSG_DEBUG, "PrintHBAGenInfos: Using the default supported speeds");
      std::string text = "4 8 16 Gbps";
      if (isVarek32GHBA(device) || isSarnick32GHBA(device)) text = "8 16 32 Gbps";
      if (isMezz32GHBA(device)) text = hbacore::SubSystemOf(device) == 0x029B ? "32 Gbps" : "16 32 Gbps";
      if (isMezz16GHBA(device)) text = "16 Gbps";
      return text;
    }
    case kSpeedsConverged16Gb: return driverSpeeds ? hbacore::SupportedSpeedBits(bits) : "4 8 16 Gbps";
    case kSpeeds64Gb:
      if (driverSpeeds) return hbacore::SupportedSpeedBits(bits);
      return CoreIsDovo(device) ? "16 32 64 Gbps" : "4 8 16 Gbps";
    default: {
      if (!driverSpeeds) return "Unknown";
      static const char *const kWords[] = {"8 ", "16 ", "32 ", "64 "};
      std::string text;
      for (uint8_t bit = 4; bit < 8; ++bit)
        if (GetSupportedDataRateSetting(device, bit)) text += kWords[bit - 4];
      return text + "Gbps";
    }
  }
}

// The temperature line's value; false when the family shows no line.
bool TemperatureText(SDMDevice *device, int32_t family, std::string *text) {
  if (!CoreFamilyHas(family, kTrait8GbOrNewer)) return false;
  const bool read = (CoreFamilyHas(family, kTraitTemperatureOnRuvok) && isRuvokHBA(device)) ||
                    CoreFamilyHas(family, kTraitTemperatureShown);
  if (!read) {
    *text = "N/A";
    return true;
  }
  alignas(8) uint8_t buffer[64] = {0};
  BoardTemperatureInfo *record = reinterpret_cast<BoardTemperatureInfo *>(buffer);
  switch (GetAdapterAsicBoardTemperature(device, record)) {
    case 0: {
      char value[16];
      snprintf(value, sizeof value, "%d ", static_cast<int>(record->Temperature));
      *text = value;
      break;
    }
    case 115: *text = "Unknown (Memory Error)"; break;
    case 121: *text = "Unsupported Hardware"; break;
    case 603: *text = "Firmware mailbox failed"; break;
    case 604: *text = "Firmware mailbox unsupported"; break;
    default: *text = "Unknown"; break;
  }
  return true;
}

void RefreshProperties(SDMDevice *device) {
  HbaDeviceNodeProperty node;
  memset(&node, 0, sizeof node);
  uint32_t status = ZdCall(SDGetHbaDeviceNodeProperty, device->DeviceHandle, 0u, &node);
  if (status == 0)
    memcpy(device->DeviceNodeProperty, &node, sizeof node);
  else
    PADMLogMessage(CORE_MSG_DEBUG, "PrintHBAGenInfos: SDGetHbaDeviceNodeProperty() return 0x%x (%s)", status,
                   SDGetErrorString(status));
  HbaDevicePortProperty port;
  memset(&port, 0, sizeof port);
  status = ZdCall(SDGetHbaDevicePortProperty, device->DeviceHandle, 0u, &port);
  if (status == 0)
    memcpy(device->DevicePortProperty, &port, sizeof port);
  else
    PADMLogMessage(CORE_MSG_DEBUG, "PrintHBAGenInfos: SDGetHbaDevicePortProperty() return 0x%x (%s)", status,
                   SDGetErrorString(status));
}

void BootCodeLine(SDMDevice *device) {
  char bios[64];
  snprintf(bios, sizeof bios, "%s", hbacore::BiosText(device).c_str());
  getVersion(bios);
  if (isHostSystemType("ia64")) {
    if (Get4GbAnd8GbVCXType(device) >= 1)
      Line("EFI Version                    : %s", hbacore::EfiVersionText(device).c_str());
    else
      Line("BIOS Version                   : %s", bios);
  } else if (isFcodeVersion(bios)) {
    Line("FCode Version                  : %s", bios);
  } else {
    Line("BIOS Version                   : %s", bios);
  }
}

void FlashVersionLines(SDMDevice *device, int32_t family) {
  const bool pep = CoreFamilyHas(family, kTraitPep) != 0;
  if (pep) {
    Line("Running MPI Firmware Version   : %s", hbacore::RunningMpiVersionText(device).c_str());
    Line("Running PEP Firmware Version   : %s", hbacore::RunningPepVersionText(device).c_str());
  }
  if (!CoreFamilyHas(family, kTraitFlashVersions)) return;
  char bios[64];
  snprintf(bios, sizeof bios, "%s", hbacore::BiosText(device).c_str());
  getVersion(bios);
  // This line alone is held to 63 characters.
  Line("Flash BIOS Version             : %.30s", bios);
  Line("Flash FCode Version            : %s",
       hbacore::FCodeVersionText(device, Get4GbAnd8GbVCXType(device) >= 1).c_str());
  Line("Flash EFI Version              : %s", hbacore::EfiVersionText(device).c_str());
  if (CoreFamilyHas(family, kTrait4GbOrNewer))
    Line("Flash Firmware Version         : %s", hbacore::FlashFirmwareVersionText(device).c_str());
  if (pep) {
    Line("Flash MPI Firmware Version     : %s", hbacore::FlashMpiVersionText(device).c_str());
    Line("Flash PEP Firmware Version     : %s", hbacore::FlashPepVersionText(device).c_str());
  }
}

void LogFirmwareProperty(SDMDevice *device) {
  HbaDeviceFirmwareProperty firmware;
  memset(&firmware, 0, sizeof firmware);
  const uint32_t status = ZdCall(SDGetHbaDeviceFirmwareProperty, device->DeviceHandle, &firmware);
  if (status != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "PrintHBAGenInfos: SDGetHbaDeviceFirmwareProperty() return 0x%x (%s)", status,
                   SDGetErrorString(status));
    return;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "PrintHBAGenInfos: Firmware attributes=0x%x 0x%x 0x%x 0x%x",
                 firmware.Attributes[0], firmware.Attributes[1], firmware.Attributes[2], firmware.Attributes[3]);
}

void PciLines(SDMDevice *device) {
  const uint16_t devfn = sdm::PciDevFn(device);
  Line("PCI Bus Number                 : %d", sdm::PciBus(device));
  Line("PCI Device Number              : %d", (devfn >> 3) & 0x1F);
  Line("PCI Function Number            : %d", devfn & 7);
  Line("PCI Device ID                  : 0x%04x", sdm::DeviceId(device));
  Line("Subsystem Device ID            : 0x%04x", sdm::Get16(device->DeviceChipProperty, kSubSystem));
  Line("Subsystem Vendor ID            : 0x%04x", sdm::Get16(device->DeviceChipProperty, kSubVendor));
  if (PADMPreferenceGetKeyValue("node.hba.subsystem.display.enable", 0) != 0)
    Line("VCX Chip Revision              : 0x%x", sdm::ChipRevision(device));
  if (!isPCIExpressHBA(device)) return;
  const uint16_t cap = sdm::Get16(device->DeviceChipProperty, kPcieLinkCap);
  const uint16_t stat = sdm::Get16(device->DeviceChipProperty, kPcieLinkStat);
  char text[64];
  GetPCIWidthString((cap >> 4) & 0x3F, text);
  Line("PCIe Max Bus Width             : %s", text);
  GetPCIWidthString((stat >> 4) & 0x3F, text);
  Line("PCIe Negotiated Width          : %s", text);
  GetPCISpeedString(cap & 0xF, text);
  Line("PCIe Max Bus Speed             : %s", text);
  GetPCISpeedString(stat & 0xF, text);
  Line("PCIe Negotiated Speed          : %s", text);
}

}  // namespace

extern "C" {

int PrintHBAGenInfos(SDMDevice *device) {
  if (!device) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "PrintHBAGenInfos: HBA %u port %u (%s) WWPN %s", device->Instance,
                 GetPortIndex(device), hbacore::StoredModel(device).c_str(), NameText(sdm::Wwpn(device), 8).c_str());
  PADMLogMessage(CORE_MSG_DEBUG, "PrintHBAGenInfos: running firmware %s, flash firmware %s",
                 hbacore::FirmwareText(device).c_str(), hbacore::FlashFirmwareVersionText(device).c_str());
  RefreshProperties(device);
  HostInformation *host = CreateNewHostInformation();
  if (host) GetHostInformation(host);
  const int32_t family = CoreGetVCXType(device);

  Separator();
  Line("Host Name                      : %.255s", host ? host->HostName : "");
  if (host) DeleteHostInformation(host);
  Line("Host NQN                       : %s", hbacore::HostNqnText(device).c_str());
  Line("Host ID                        : %s", hbacore::HostIdText(device).c_str());
  Line("HBA Instance                   : %u", device->Instance);
  updateModelStrForSingleBIOSHBA(device);
  const std::string model = hbacore::StoredModel(device);
  Line("HBA Model                      : %s", model.c_str());
  char description[129] = {0};
  GetAdapterDescription(device, description, sizeof description);
  description[sizeof description - 1] = 0;
  Line("HBA Description                : %s", description);
  Line("HBA ID                         : %d-%s", static_cast<int>(device->Instance), model.c_str());
  Line("HBA Alias                      : %s", hbacore::AliasText(device, 0).c_str());
  if (isVirtualPortHBA(device))
    Line("Virtual Port                   : %d", static_cast<int>(GetVirtualPortID(device)));
  else
    Line("HBA Port                       : %d", static_cast<int>(static_cast<uint16_t>(GetPortIndex(device))));
  Line("Port Alias                     : %s", hbacore::AliasText(device, 1).c_str());
  NameLine("Node Name                      : ", sdm::Wwnn(device));
  NameLine("Port Name                      : ", sdm::Wwpn(device));
  if (CoreFamilyHas(family, kTraitEnodeMac)) {
    uint8_t mac[6] = {0};
    GetDeviceMacAddress(device, mac);
    Line("ENode MAC Address              : %02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
         mac[5]);
  }
  const uint8_t *id = sdm::PortId(device);
  Line("Port ID                        : %02x:%02x:%02x", id[0], id[1], id[2]);
  Line("Principal Fabric WWN           : %s", hbacore::PrincipalFabricText(device).c_str());
  Line("Adjacent Fabric WWN            : %s", hbacore::AdjacentFabricText(device).c_str());
  const AdapterNode *entry = FindAdapterInAdapterListBySDMDevice(device);
  Line("Serial Number                  : %.31s",
       entry ? Text(entry->SerialNumber, sizeof entry->SerialNumber).c_str() : "Unknown");
  Line("Driver Version                 : %.63s",
       hbacore::CleanField(hbacore::DriverVersionOf(device), 32).c_str());
  BootCodeLine(device);
  Line("Running Firmware Version       : %s", hbacore::FirmwareText(device).c_str());
  FlashVersionLines(device, family);
  LogFirmwareProperty(device);

  const uint8_t topology = device->DevicePortProperty[kTopology];
  Line("Actual Connection Mode         : %s",
       topology == 1 ? "Point to Point" : topology == 2 ? "Loop" : "Unknown");
  Line("Actual Data Rate               : %s", hbacore::DataRateText(sdm::Get32(device->DevicePortProperty, kPortSpeed), true));
  Line("Supported Speed(s)             : %s", SupportedSpeedText(device, family).c_str());
  char chip[129] = {0};
  GetVCXModelName(sdm::DeviceId(device), chip, 128);
  Line("Chip Model Name                : %s", chip);
  if (CoreFamilyHas(family, kTraitChipRevisionShown))
    Line("Chip Revision                  : %s", GetFCChipVersionMappingStr(sdm::ChipRevision(device), family));
  Line("PortType (Topology)            : %s", topology == 1 ? "NPort" : topology == 2 ? "NLPort" : "Unidentified");
  Line("Target Count                   : %d", static_cast<int>(device->TargetList.count));
  PciLines(device);
  std::string temperature;
  if (TemperatureText(device, family, &temperature))
    Line("HBA Temperature (C)            : %s", temperature.c_str());
  DisplayAdapterSCMInfo(device);
  Line("Config Lockdown                : %s", hbacore::LockdownText(device, 0, true));
  Line("Firmware Update Lockdown       : %s", hbacore::LockdownText(device, 1, true));
  Line("MPI Lockdown                   : %s", hbacore::LockdownText(device, 2, true));
  char status[33] = {0};
  GetAdapterStatus(device, status, 32);
  Line("HBA Status                     : %s", status);
  return 0;
}

int XML_EmitVirtualPortInfo(const AdapterNode *entry, int mainFlag, int hbaFlag) {
  SDMDevice *device = entry ? FindDeviceInDeviceListByDeviceNumber(entry->Instance) : nullptr;
  if (!device) {
    XML_EmitStatusMessage(1, "No compatible HBA(s) found in current system !", 0, mainFlag, mainFlag);
    return 8;
  }
  if (mainFlag) XML_EmitMainHeader();
  if (hbaFlag) XML_EmitHBAHeaderFooter(nullptr, 1, 0);
  OutputLine().text(bXmlOutPut2 ? "\t\t<GeneralInfo Instance=\"%u\"" : "\t\t<GeneralInfo Port=\"%u\"", entry->Instance).print();
  GetHBADevicePortStatus(device);
  OutputLine().text("\t\tModel=\"").value(Text(entry->Model, sizeof entry->Model)).text("\"").print();
  OutputLine().text("\t\tDescription=\"").value(Text(entry->Description, sizeof entry->Description)).text("\"").print();
  OutputLine().text("\t\tVirtualPort=\"%d\"", entry->vPortId).print();
  OutputLine().text("\t\tWWNN=\"%s\"", NameText(entry->WWNN, 8).c_str()).print();
  OutputLine().text("\t\tWWPN=\"%s\"", NameText(entry->WWPN, 8).c_str()).print();
  OutputLine().text("\t\tPortID=\"%s\"", NameText(entry->PortId, 3).c_str()).print();
  OutputLine().text("\t\tSerialNumber=\"").value(Text(entry->SerialNumber, sizeof entry->SerialNumber)).text("\"").print();
  OutputLine().text("\t\tBoundVF=\"%d\"/>", entry->BoundVSANId).print();
  if (hbaFlag) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (mainFlag) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

}  // extern "C"

namespace {

// The virtual port listings of targets/ show their ports with these displays.
constexpr VirtualPortDisplays kVirtualPortDisplays = {XML_EmitVirtualPortInfo, XML_EmitHBAGenInfo, PrintHBAGenInfos};
const bool kVirtualPortDisplaysHooked = (SetVirtualPortDisplays(&kVirtualPortDisplays), true);

}  // namespace
