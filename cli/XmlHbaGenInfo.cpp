// The GeneralInfo element of one port in the engine's two XML formats.
#include <cstring>
#include <string>

#include "cli/GenInfoFields.h"
#include "cli/HbaGenInfo.h"
#include "core/AdapterList.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CnaMacAddress.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/DriverCaps.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "core/VersionPredicates.h"
#include "core/ZdCalls.h"
#include "diag/BoardTemperature.h"
#include "diag/CongestionWords.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

using hbacore::NameText;
using hbacore::OutputLine;

namespace {

enum : size_t { kTopology = 13, kPortSpeed = 52, kSupportedSpeed = 64 };
enum : size_t { kSubVendor = 4, kSubSystem = 6, kPcieLinkCap = 12, kPcieLinkStat = 14 };
enum : size_t { kNvmeHostInfoSize = 512, kHostNqnAt = 16 };

std::string Text(const char *field, size_t size) { return std::string(field, strnlen(field, size)); }

void Attr(const char *name, const std::string &value) {
  OutputLine().text("\t\t%s=\"", name).value(value).text("\"").print();
}

void NumberAttr(const char *format, long long value) { OutputLine().text(format, value).print(); }

std::string Serial(SDMDevice *device) {
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  if (!serial[0]) GetAdapterSerialNoFromAPIs(device, serial);
  serial[sizeof serial - 1] = 0;
  return serial;
}

std::string Status(SDMDevice *device) {
  char status[33] = {0};
  GetAdapterStatus(device, status, 32);
  return status;
}

const char *ConnectionMode(uint8_t topology) {
  return topology == 1 ? "Point To Point" : topology == 2 ? "Loop" : "Unknown";
}
const char *PortType(uint8_t topology) { return topology == 1 ? "NPort" : topology == 2 ? "NLPort" : "Unidentified"; }

// The element's first lines: the port, the host's NVMe identity (the host
// NQN only in format 1: format 2 writes the one it queries afresh) and the
// model.
void IdentityLines(SDMDevice *device, bool format2) {
  if (!format2) Attr("HostNQN", hbacore::HostNqnText(device));
  Attr("HostID", hbacore::HostIdText(device));
}

void NameLines(SDMDevice *device) {
  Attr("WWNN", NameText(sdm::Wwnn(device), 8));
  Attr("WWPN", NameText(sdm::Wwpn(device), 8));
  if (isFCoECNA(device)) {
    uint8_t mac[6] = {0};
    GetDeviceMacAddress(device, mac);
    Attr("MACAddress", NameText(mac, 6));
  }
  Attr("PortID", NameText(sdm::PortId(device), 3));
}

void FirstVersionLine(SDMDevice *device, int32_t family, const std::string &bios) {
  if (isHostSystemType("ia64") && CoreFamilyHas(family, kTrait4GbOrNewer))
    Attr("EFIVersion", hbacore::EfiVersionText(device));
  else if (!isHostSystemType("ia64") && isFcodeVersion(bios.c_str()))
    Attr("FCodeVersion", bios);
  else
    Attr("BIOSVersion", bios);
}

void PciLocation(SDMDevice *device) {
  const uint16_t devfn = sdm::PciDevFn(device);
  NumberAttr("\t\tPCIBus=\"%lld\"", sdm::PciBus(device));
  NumberAttr("\t\tPCIDevice=\"%lld\"", (devfn >> 3) & 0x1F);
  NumberAttr("\t\tPCIFunction=\"%lld\"", devfn & 7);
}

void SubsystemLines(SDMDevice *device) {
  if (PADMPreferenceGetKeyValue("node.hba.subsystem.display.enable", 0) == 0) return;
  OutputLine().text("\t\tSubsystemVendorID=\"0x%04x\"", sdm::Get16(device->DeviceChipProperty, kSubVendor)).print();
  OutputLine().text("\t\tSubsystemDeviceID=\"0x%04x\"", sdm::Get16(device->DeviceChipProperty, kSubSystem)).print();
}

void Format1(SDMDevice *device) {
  const int32_t family = CoreGetVCXType(device);
  const std::string bios = hbacore::BiosText(device);
  const std::string firmware = hbacore::FirmwareText(device);
  OutputLine().text("\t\t<GeneralInfo Port=\"%u\"", device->Instance).print();
  IdentityLines(device, false);
  updateModelStrForSingleBIOSHBA(device);
  Attr("Model", hbacore::DisplayModel(device));
  NameLines(device);
  Attr("SerialNumber", Serial(device));
  Attr("DriverVersion", Text(hbacore::DriverVersionOf(device), 32));
  const bool twoByteFCode = CoreFamilyHas(family, kTrait4GbOrNewer) != 0;
  if (isHostSystemType("ia64") && twoByteFCode) {
    Attr("EFIVersion", hbacore::EfiVersionText(device));
    Attr("FirmwareVersion", firmware);
    Attr("OptionROMBiosVersion", bios);
    Attr("OptionROMFCodeVersion", hbacore::FCodeVersionText(device, twoByteFCode));
    Attr("OptionROMEFIVersion", hbacore::EfiVersionText(device));
    Attr("OptionROMFirmwareVersion", hbacore::FlashFirmwareVersionText(device));
  } else {
    FirstVersionLine(device, family, bios);
    Attr("FirmwareVersion", firmware);
    Attr("OptionROMBiosVersion", bios);
    if (!CoreFamilyHas(family, kTraitFlashVersionsXml)) {
      Attr("OptionROMFCodeVersion", "N/A");
      Attr("OptionROMEFIVersion", "N/A");
      Attr("OptionROMFirmwareVersion", "N/A");
    } else {
      Attr("OptionROMFCodeVersion", hbacore::FCodeVersionText(device, twoByteFCode));
      Attr("OptionROMEFIVersion", hbacore::EfiVersionText(device));
      if (twoByteFCode) Attr("OptionROMFirmwareVersion", hbacore::FlashFirmwareVersionText(device));
    }
  }
  NumberAttr("\t\tTargetCount=\"%lld\"", device->TargetList.count);
  PciLocation(device);
  const uint8_t topology = device->DevicePortProperty[kTopology];
  Attr("ActualConnectionMode", ConnectionMode(topology));
  Attr("ActualDataRate", hbacore::DataRateText(sdm::Get32(device->DevicePortProperty, kPortSpeed), false));
  Attr("PortType", PortType(topology));
  SubsystemLines(device);
  OutputLine().text("\t\tStatus=\"").value(Status(device)).text("\" />").print();
}

std::string Temperature(SDMDevice *device, int32_t family) {
  const bool read = (CoreFamilyHas(family, kTraitTemperatureOnRuvok) && isRuvokHBA(device)) ||
                    CoreFamilyHas(family, kTraitTemperatureXml);
  if (!read) return "N/A";
  alignas(8) uint8_t buffer[64] = {0};
  BoardTemperatureInfo *record = reinterpret_cast<BoardTemperatureInfo *>(buffer);
  switch (GetAdapterAsicBoardTemperature(device, record)) {
    case 0: {
      char text[32];
      snprintf(text, sizeof text, "%d.%d", record->Temperature, record->TemperatureFraction);
      return text;
    }
    case 115: return "Memory Error";
    case 121: return "Unsupported Hardware";
    case 603: return "Firmware mailbox failed";
    case 604: return "Firmware mailbox unsupported";
    default: return "Unknown";
  }
}

void CongestionLines(SDMDevice *device) {
  const bool v2 = CoreIsDriverWithSanCongMgmtV2Support(device) != 0;
  if (CheckFeatureSupport(device, kFeatureCongestionMgmt) == 1) {
    const uint32_t mode = CoreGetSanCongMgmtFabricConnectionMode(device);
    const hbacore::PortCongestion c = hbacore::CongestionOf(device);
    if (v2) {
      Attr("CongestionCurrentState", hbacore::CongestionStateWord(c.currentState));
      Attr("CongestionSeverity", hbacore::SeverityWord(c.severity));
      Attr("LinkIntegrityEvents", mode ? (c.linkIntegrityEvents ? "Yes" : "No") : "Unknown");
      Attr("DeliveryNotificationEvents", mode ? (c.deliveryEvents ? "Yes" : "No") : "Unknown");
      NumberAttr("\t\tSecondsSinceLastEvent=\"%lld\"", c.secondsSinceEvent);
    } else {
      // One attribute holds every event that is set.
      Attr("LastEventNotification", c.events == 0 ? std::string("Clear") : hbacore::EventWords(c.events, ", "));
      NumberAttr("\t\tSecondsSinceLastEvent=\"%lld\"", c.secondsSinceEvent);
      Attr("LinkIntegrityEventType", hbacore::LinkIntegrityTypeWord(c.linkIntegrityType));
      NumberAttr("\t\tLinkIntegrityThreshold=\"%lld\"", c.linkIntegrityThreshold);
      Attr("DeliveryReasonCode", hbacore::DeliveryReasonWord(c.deliveryReason));
      Attr("CongestionEventType", hbacore::CongestionTypeWord(c.congestionType));
      NumberAttr("\t\tCongestionEventPeriod=\"%lld\"", c.congestionPeriod);
      Attr("CongestionSeverity", hbacore::SeverityWord(c.severity));
    }
    Attr("FabricConnectionFlags", hbacore::FabricFlagsWord(CoreGetSanCongMgmtFabricConnectionMode(device)));
  } else if (v2) {
    Attr("CurrentState", "N/A");
    Attr("CongestionSeverity", "N/A");
    Attr("SecondsSinceLastEvent", "0");
    Attr("FabricConnectionFlags", "N/A");
  } else {
    Attr("LastEventNotification", "N/A");
    Attr("SecondsSinceLastEvent", "0");
    Attr("LinkIntegrityEventType", "N/A");
    Attr("LinkIntegrityThreshold", "0");
    Attr("DeliveryReasonCode", "N/A");
    Attr("CongestionEventType", "N/A");
    Attr("CongestionEventPeriod", "N/A");
    Attr("CongestionSeverity", "N/A");
    Attr("FabricConnectionFlags", "N/A");
  }
}

void Format2(SDMDevice *device) {
  const int32_t family = CoreGetVCXType(device);
  const std::string bios = hbacore::BiosText(device);
  OutputLine().text("\t\t<GeneralInfo Instance=\"%d\"", static_cast<int>(device->Instance)).print();
  IdentityLines(device, true);
  updateModelStrForSingleBIOSHBA(device);
  const std::string model = hbacore::DisplayModel(device);
  Attr("HBAModel", model);
  char description[129] = {0};
  GetAdapterDescription(device, description, 128);
  description[sizeof description - 1] = 0;
  Attr("Description", description);
  OutputLine().text("\t\tHBAID=\"%u-", device->Instance).value(model).text("\"").print();
  Attr("HBAAlias", hbacore::AliasText(device, 0));
  if (isVirtualPortHBA(device))
    NumberAttr("\t\tVirtualPort=\"%lld\"", GetVirtualPortID(device));
  else
    NumberAttr("\t\tHBAPort=\"%lld\"", GetPortIndex(device));
  Attr("PortAlias", hbacore::AliasText(device, 1));
  NameLines(device);
  if (uint8_t *host = static_cast<uint8_t *>(CoreZMalloc(kNvmeHostInfoSize))) {
    const uint32_t status = ZdCall(SDGetNVMeHostInfo, device->DeviceHandle, 0u, host, 0u);
    const char *nqn = reinterpret_cast<const char *>(host + kHostNqnAt);
    Attr("HostNQN", status == 0 ? Text(nqn, kNvmeHostInfoSize - kHostNqnAt) : std::string());
    CoreFree(host);
  }
  Attr("PrincipalFabricWNN", hbacore::PrincipalFabricText(device));
  Attr("AdjacentFabricWNN", hbacore::AdjacentFabricText(device));
  Attr("SerialNumber", Serial(device));
  Attr("DriverVersion", Text(hbacore::DriverVersionOf(device), 32));
  FirstVersionLine(device, family, bios);
  Attr("RunningFirmwareVersion", hbacore::FirmwareText(device));
  const bool mpiFamily = isVarekHBA(device) > 0 || isSarnickHBA(device) > 0;
  Attr("RunningMPIFirmwareVersion", mpiFamily ? hbacore::RunningMpiVersionText(device) : "N/A");
  Attr("RunningPEPFirmwareVersion", mpiFamily ? hbacore::RunningPepVersionText(device) : "N/A");
  if (CoreFamilyHas(family, kTraitFlashVersionsXml)) {
    const bool later = CoreFamilyHas(family, kTrait4GbOrNewer) != 0;
    Attr("FlashBiosVersion", bios);
    Attr("FlashFCodeVersion", hbacore::FCodeVersionText(device, later));
    Attr("FlashEFIVersion", hbacore::EfiVersionText(device));
    if (later) Attr("FlashFirmwareVersion", hbacore::FlashFirmwareVersionText(device));
    Attr("FlashMPIFirmwareVersion", mpiFamily ? hbacore::FlashMpiVersionText(device) : "N/A");
    Attr("FlashPEPFirmwareVersion", mpiFamily ? hbacore::FlashPepVersionText(device) : "N/A");
  }
  PciLocation(device);
  const uint8_t topology = device->DevicePortProperty[kTopology];
  Attr("ActualConnectionMode", ConnectionMode(topology));
  Attr("ActualDataRate", hbacore::DataRateText(sdm::Get32(device->DevicePortProperty, kPortSpeed), false));
  const uint8_t speeds = device->DevicePortProperty[kSupportedSpeed];
  PADMLogMessage(CORE_MSG_DEBUG, "Supported Speed=0x%x", speeds);
  Attr("supportedSpeed", hbacore::SupportedSpeedBits(speeds));
  if (CoreFamilyHas(family, kTraitChipRevisionShown)) {
    char chip[129] = {0};
    GetVCXModelName(sdm::DeviceId(device), chip, 128);
    Attr("ChipModelName", chip);
    Attr("ChipRevision", GetFCChipVersionMappingStr(sdm::ChipRevision(device), family));
  }
  NumberAttr("\t\tTargetCount=\"%lld\"", device->TargetList.count);
  Attr("PortType", PortType(topology));
  SubsystemLines(device);
  if (isPCIExpressHBA(device)) {
    const uint16_t cap = sdm::Get16(device->DeviceChipProperty, kPcieLinkCap);
    const uint16_t stat = sdm::Get16(device->DeviceChipProperty, kPcieLinkStat);
    char text[64];
    GetPCIWidthString((cap >> 4) & 0x3F, text);
    Attr("PCIeMaxBusWidth", text);
    GetPCISpeedString(cap & 0xF, text);
    Attr("PCIeMaxBusSpeed", text);
    GetPCIWidthString((stat >> 4) & 0x3F, text);
    Attr("PCIeNegotiatedWidth", text);
    GetPCISpeedString(stat & 0xF, text);
    Attr("PCIeNegotiatedSpeed", text);
  }
  Attr("HBATemperature", Temperature(device, family));
  CongestionLines(device);
  Attr("ConfigLockdown", hbacore::LockdownText(device, 0, false));
  Attr("FWUpdateLockdown", hbacore::LockdownText(device, 1, false));
  Attr("MpiLockdown", hbacore::LockdownText(device, 2, false));
  OutputLine().text("\t\tStatus=\"").value(Status(device)).text("\" />").print();
}

int Emit(SDMDevice *device, int mainFlag, int hbaFlag, bool format2) {
  if (!device) return 8;
  GetHBADevicePortStatus(device);
  hbacore::XmlResultFrame frame(format2, nullptr, mainFlag, hbaFlag);
  if (format2)
    Format2(device);
  else
    Format1(device);
  return 0;
}

}  // namespace

extern "C" {

int XML_EmitHBAGenInfo(SDMDevice *device, int mainFlag, int hbaFlag) {
  if (bXmlOutPut2) return XML_2_EmitHBAGenInfo(device, mainFlag, hbaFlag);
  return Emit(device, mainFlag, hbaFlag, false);
}

int XML_2_EmitHBAGenInfo(SDMDevice *device, int mainFlag, int hbaFlag) {
  return Emit(device, mainFlag, hbaFlag, true);
}

}  // extern "C"
