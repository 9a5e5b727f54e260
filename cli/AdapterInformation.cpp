// The adapter information report, PCI function and SerDes displays and the
// port readers.
#include "cli/AdapterInformation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/HbaGenInfo.h"
#include "cli/XmlPciSerdes.h"
#include "cnaflash/MultibootFirmware.h"
#include "core/AdapterList.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/LockdownModes.h"
#include "core/PortIdentity.h"
#include "flash/AdapterComponentsVersion.h"
#include "flash/ComponentVersionCompare.h"
#include "flash/FlashMemoBlock.h"
#include "flash/NvramCheck.h"
#include "output/AdapterAlias.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "output/XmlVersions.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

using hbacore::FormatLine;

namespace {

// Shows the properties of adapters and ports as labelled text lines, and several of the displays
// switch to the XML emitters when bXmlOutPut is set. Lookups by instance or WWPN and the all-ports
// loops work on the shared device list, which has to be filled beforehand because nothing here
// builds it. For text, a print helper writes the body and the calling display adds the closing
// separator. The small readers at the end query one port afresh and return a fixed fallback value
// or a status when that fails.
const char kSeparator[] =
    "--------------------------------------------------------------------------------";
// The number of an NVRAM variable as SDGetVariableValue takes it, not a speed. The status 135
// returned by GetAdapterFlashFirmwareVersion is unrelated.
const uint32_t kNvramMinimumSpeed = 135;

void Line(const std::string &text) { pafxPrint(text.c_str()); }

// Formats three version bytes, padding the last two to two digits: 1, 2, 15 gives "1.02.15". With
// naWhenZero three zero bytes count as no version; without it they print as "0.00.00".
std::string Triplet(const uint8_t *v, bool naWhenZero) {
  if (naWhenZero && !v[0] && !v[1] && !v[2]) return "N/A";
  return FormatLine("%d.%02d.%02d", v[0], v[1], v[2]);
}

// "010203" -> "01.02.03": pairs from the start, a dot after each of the
// first ceil((n - 1) / 3) pairs.
std::string Dotted(const char *text) {
  const size_t n = strlen(text);
  // Adding 2 before dividing by 3 rounds up: six characters give (5 + 2) / 3 = 2 dots. An empty or
  // one-character text gets none, and the test on n keeps n - 1 from wrapping at zero.
  const size_t dots = n > 1 ? (n - 1 + 2) / 3 : 0;
  std::string out;
  for (size_t i = 0, pair = 0; i < n; i += 2, ++pair) {
    // With an odd length the last piece is a single character, so "01020" becomes "01.02.0" and
    // the terminator is not copied.
    out.append(text + i, n - i >= 2 ? 2 : 1);
    if (pair < dots) out += '.';
  }
  return out;
}

// Takes the versions from one of two sources, chosen by a family trait. With the trait, the flash
// memo block supplies both lines; if it cannot be read, the image version is fetched as text
// instead and the family version becomes N/A. Without the trait only the image line is printed.
void PrintImageVersions(SDMDevice *device) {
  const char *image = "Flash Image Version            : ";
  const char *family = "Family Firmware Version        : ";
  if (CoreDeviceFamilyHas(device, kTraitMemoVersions)) {
    SFlashMemoBlock *memo = static_cast<SFlashMemoBlock *>(CoreZMalloc(sizeof(SFlashMemoBlock)));
    // When the allocation fails, neither version line appears in the report.
    if (!memo) return;
    if (GetAdapterFlashMemoBlock(device, memo) == 0) {
      Line(std::string(image) + Triplet(memo->MbiVersion, true));
      Line(std::string(family) + Triplet(memo->FfvVersion, true));
    } else {
      char text[64] = "";
      if (RetrieveMBIVersionFromAdapter(device, text, sizeof text) == 0) {
        text[sizeof text - 1] = 0;
        Line(std::string(image) + Dotted(text));
      } else {
        Line(std::string(image) + "N/A");
      }
      Line(std::string(family) + "N/A");
    }
    // Reached by the success and the fallback branch alike, so the block is released once on
    // either path.
    CoreFree(memo);
    return;
  }
  SFlashImageVersion versions;
  memset(&versions, 0, sizeof versions);
  if (getMBImageVersionInFirmwareFromAdapter(device, &versions) == 0) {
    // The three version bytes are picked by raw offset 72 in the record, so a change to the layout
    // of SFlashImageVersion would make this print other bytes without a compile error. Zeros are
    // shown as "0.00.00" here, unlike in the memo block branch.
    const uint8_t *v = reinterpret_cast<const uint8_t *>(&versions) + 72;
    Line(std::string(image) + Triplet(v, false));
  } else {
    Line(std::string(image) + "N/A");
  }
}

// The flag has a meaning only with status 0; for the other statuses it is ignored and the status
// alone picks the text.
const char *LockdownText(int status, uint8_t flag) {
  switch (status) {
    case 0: return flag ? "Enabled" : "Disabled";
    case 222: return "Unsupported Firmware";
    case 223: return "Unsupported driver";
    case 221: return "Unknown";
    default: return "N/A";
  }
}

// Clears the record before the driver call and returns true only for status 0. A null device gives
// false without a call or a log entry. Callers must not use the record after false; they
// substitute their own fallback.
bool ReadPortProperty(SDMDevice *device, HbaDevicePortProperty *property) {
  memset(property, 0, sizeof *property);
  if (!device) return false;
  const uint32_t status = SDGetHbaDevicePortProperty(device->DeviceHandle, 0, property);
  if (status == 0) return true;
  PADMLogMessage(CORE_MSG_DEBUG, "SDGetHbaDevicePortProperty on HBA %d failed (%x - %s)",
                 static_cast<int>(device->Instance), status, SDGetErrorString(status));
  return false;
}

}  // namespace

extern "C" {

// A failed step does not end the report: its line is left blank, shows a substitute or is missing,
// and printing goes on. The result reflects only the lockdown query at the end, so earlier
// failures do not show in it. The closing separator is left to the caller.
uint32_t PrintHBAInformation(SDMDevice *device) {
  if (!device) return 0;
  HostInformation *host = CreateNewHostInformation();
  if (host) GetHostInformation(host);
  Line(kSeparator);
  Line(FormatLine("Host Name                      : %.255s", host ? host->HostName : ""));
  if (host) DeleteHostInformation(host);

  char serial[32] = "";
  GetAdapterSerialNo(device, serial);
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *port = list ? list->head : nullptr; port; port = port->next) {
    char other[32] = "";
    GetAdapterSerialNo(port, other);
    // Ports count as belonging to the same adapter when their serial numbers are equal, so a card
    // with two physical ports gets two location lines. Virtual ports are left out.
    if (strcmp(other, serial) != 0 || isVirtualPortHBA(port)) continue;
    const uint16_t devfn = sdm::PciDevFn(port);
    // The device number sits in bits 3 to 7 of devfn and the function in bits 0 to 2: 0x0B gives
    // device 1, function 3.
    Line(FormatLine("PCI Location                   : PCI bus %d device %d function %d",
                    static_cast<uint8_t>(sdm::PciBus(port)), devfn >> 3 & 0x1F, devfn & 7));
  }
  updateModelStrForSingleBIOSHBA(device);
  Line(FormatLine("HBA Model                      : %s", hbacore::StoredModel(device).c_str()));
  Line(FormatLine("Device VCX ID                  : VCX%04x", sdm::DeviceId(device)));
  const int32_t vcx = CoreGetVCXType(device);
  if (CoreFamilyHas(vcx, kTraitChipRevisionShown))
    Line(FormatLine("Chip Revision                  : %s",
                    GetFCChipVersionMappingStr(static_cast<uint16_t>(GetAdapterChipRevision(device)), vcx)));
  char description[129] = "";
  GetAdapterDescription(device, description, sizeof description);
  description[sizeof description - 1] = 0;
  Line(FormatLine("HBA Description                : %s", description));
  char alias[260] = "";
  const int aliasLength = GetAdapterAlias(device, alias, 0, 0);
  alias[sizeof alias - 1] = 0;
  // The buffer is printed only when a nonzero length was returned; otherwise the alias stays
  // blank.
  Line(FormatLine("HBA Alias                      : %s", aliasLength ? alias : ""));
  // The second source is asked only when the first lookup left the text empty.
  if (!serial[0]) GetAdapterSerialNoFromAPIs(device, serial);
  serial[sizeof serial - 1] = 0;
  Line(FormatLine("Serial Number                  : %s", serial));
  char driver[256] = "";
  // The driver version comes from byte 152 of the node property already stored in the device
  // record, not from a new query, and is cut to 64 characters when printed.
  CleanStr(reinterpret_cast<const char *>(device->DeviceNodeProperty + 152), driver);
  Line(FormatLine("Driver Version                 : %.64s", driver));

  SFlashComponentsVersion components;
  memset(&components, 0, sizeof components);
  GetAdapterFlashComponentsVersion(device, &components);
  PrintAdapterFlashComponentsVersion(device, &components);
  PrintImageVersions(device);

  uint8_t flag = 0;
  const int lockdown = GetAdapterLockdownMode(device, 1, &flag);
  Line(FormatLine("Firmware Update Lockdown       : %s", LockdownText(lockdown, flag)));
  // This is the raw status of the lockdown query, so 222 or 223 can come back although the whole
  // report was printed.
  return static_cast<uint32_t>(lockdown);
}

uint32_t DisplayHBAGeneralInformation(uint32_t instance) {
  SDMDevice *port = FindDeviceInDeviceListByDeviceNumber(instance);
  if (!port) {
    const std::string text = FormatLine("Unable to locate the specified HBA (Instance %u)!", instance);
    if (bXmlOutPut) XML_EmitStatusMessage(1, text.c_str(), 0, 1, 1);
    else Line(text);
    return 8;
  }
  if (bXmlOutPut) return static_cast<uint32_t>(XML_EmitHBAInformation(port, 1, 1));
  const uint32_t result = PrintHBAInformation(port);
  Line(kSeparator);
  return result;
}

int DisplayAllHBAGeneralInfo(void) {
  // Emitted before the list is checked, so the message for an empty list follows the header just
  // as the port elements do.
  if (bXmlOutPut) XML_EmitMainHeader();
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    if (bXmlOutPut) XML_EmitStatusMessage(1, "No compatible HBA(s) found in current system !", 0, 0, 1);
    else Line("No compatible HBA(s) found in current system !");
    return 8;
  }
  for (SDMDevice *port = list->head; port; port = port->next) {
    // Skipped ports also skip the menu pause below.
    if (isFCOeHBA(port)) continue;
    if (bXmlOutPut) XML_EmitHBAGenInfo(port, 0, 1);
    else PrintHBAGenInfos(port);
    // In menu mode the loop waits after each port shown, the last one included.
    if (bMenu) {
      pafxDiagnosticsPrint("\n\t\tPress <Enter> to continue: ");
      PAFX_GetEnterKeystroke();
    }
  }
  if (bXmlOutPut) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  else Line(kSeparator);
  // Results of the single reports are not collected; once the list has a port, the function
  // returns 0.
  return 0;
}

// The report of one port found by the caller, or the refusal text.
static int GeneralInfoOf(SDMDevice *port, const std::string &notFound) {
  if (!port) {
    if (bXmlOutPut) XML_EmitStatusMessage(1, notFound.c_str(), 0, 1, 1);
    else Line(notFound);
    return 8;
  }
  if (bXmlOutPut) return XML_EmitHBAGenInfo(port, 1, 1);
  const int result = PrintHBAGenInfos(port);
  Line(kSeparator);
  return result;
}

int DisplayHBAGeneralInfoByDevWWPN(const uint8_t *wwpn) {
  // The refusal text is built before the lookup result is examined, even if the port exists. A
  // null wwpn therefore needs eight readable bytes, and these zeros make the message show
  // 00:00:00:00:00:00:00:00.
  static const uint8_t kNone[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t *w = wwpn ? wwpn : kNone;
  return GeneralInfoOf(wwpn ? FindDeviceInDeviceListByDeviceWWPN(wwpn) : nullptr,
                       FormatLine("Adapter not found (WWPN=%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1], w[2],
                                  w[3], w[4], w[5], w[6], w[7]));
}

int DisplayHBAGeneralInfoByDevNum(uint32_t instance) {
  return GeneralInfoOf(FindDeviceInDeviceListByDeviceNumber(instance),
                       FormatLine("Unable to locate the specified HBA (Instance %u)!", instance));
}

int DisplayAdapterPCIFunctionNumber(SDMDevice *device) {
  if (!device) return -1;
  CorePciProperty *pci = static_cast<CorePciProperty *>(CoreZMalloc(sizeof(CorePciProperty)));
  // Keeps 0 when the allocation or the read fails; the line is still printed and the result is
  // still 0, so the caller cannot tell this from a real function 0.
  unsigned function = 0;
  if (pci && CoreGetAdapterPCIProperty(device, pci) == 0) function = pci->PciFunction;
  CoreFree(pci);
  printf("%u\n", function);
  return 0;
}

int DisplayAdapterPCIFunction(SDMDevice *device) {
  if (!device) {
    Line("No compatible HBA(s) found in current system !");
    return 8;
  }
  PrintHBAHeader(device);
  CorePciProperty *pci = static_cast<CorePciProperty *>(CoreZMalloc(sizeof(CorePciProperty)));
  if (!pci) return 8;
  // On failure only the port header has been printed, and this status tells the caller why the
  // record is missing.
  const int status = CoreGetAdapterPCIProperty(device, pci);
  if (status == 0) {
    PadmPrint(0, "Device ID                      : 0x%04x\n", pci->DeviceId);
    PadmPrint(0, "Chip Type                      : 0x%04x\n", pci->ChipType);
    PadmPrint(0, "PCI Bus Number                 : %d\n", pci->PciBus);
    PadmPrint(0, "PCI Device Number              : %d\n", pci->PciDevice);
    PadmPrint(0, "PCI Function Number            : %d\n", pci->PciFunction);
  }
  CoreFree(pci);
  return status;
}

int DisplayAllAdaptersPCIFunction(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    Line("No compatible HBA(s) found in current system !");
    return 8;
  }
  int result = 0;
  // A failing port does not stop the loop, and its status is replaced by that of the next port: a
  // failure followed by a success returns 0.
  for (SDMDevice *port = list->head; port; port = port->next) result = DisplayAdapterPCIFunction(port);
  return result;
}

uint32_t DisplayAdapterSerdesParams(SDMDevice *device) {
  // The mode is tested before the null check, so in XML mode a null device is passed on to the
  // emitter too.
  if (bXmlOutPut) return static_cast<uint32_t>(XML_EmitReadAdaptersSerdesParams(device));
  if (!device) {
    Line("No compatible HBA(s) found in current system !");
    return 8;
  }
  const std::string model = hbacore::DisplayModel(device);
  uint8_t text[256];
  memset(text, 0, sizeof text);
  const uint32_t status = SDReadSerdesParams(device->DeviceHandle, text, sizeof text);
  if (status) {
    PADMLogMessage(CORE_MSG_DEBUG, "DisplayAdapterSerdesParams: SDReadSerdesParams return 0x%lx (%s)",
                   static_cast<unsigned long>(status), SDGetErrorString(status));
    // The user sees the instance and model, while the driver's status goes only to the debug log;
    // the function returns 700 in its place.
    Line(FormatLine("Unable to read serdes parameter of adapter instance %u (%s)", device->Instance, model.c_str()));
    return 700;
  }
  // The parameters come as text; they are always terminated here.
  text[sizeof text - 1] = 0;
  Line(reinterpret_cast<const char *>(text));
  return 0;
}

uint8_t GetAdapterPortState(SDMDevice *device) {
  HbaDevicePortProperty property;
  // The fallback 3 is returned like a reading, so callers cannot distinguish a failed read from a
  // port that reports 3.
  const uint8_t state = ReadPortProperty(device, &property) ? property.PortState : 3;
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterPortState: portState=0x%x", state);
  return state;
}

uint8_t GetAdapterConnectionMode(SDMDevice *device) {
  HbaDevicePortProperty property;
  // As with the port state, the fallback 2 looks the same as a mode of 2 read from the port.
  const uint8_t mode = ReadPortProperty(device, &property) ? property.Topology : 2;
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterConnectionMode: Connection Mode=0x%x", mode);
  return mode;
}

uint32_t GetAdapterFlashFirmwareVersion(SDMDevice *device, char *out, size_t size) {
  if (!device) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterFlashFirmwareVersion: %s", "Adapter not found!");
    return 8;
  }
  HbaDeviceNodeProperty node;
  memset(&node, 0, sizeof node);
  const uint32_t status = SDGetHbaDeviceNodeProperty(device->DeviceHandle, 0, &node);
  if (status) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterFlashFirmwareVersion: Error %x (%s)", status,
                   SDGetErrorString(status));
    return 135;
  }
  // Bit 0 of the flags decides whether the version bytes are used. When it is set, zero bytes give
  // "0.00.00"; "N/A" appears only when it is clear, and that still counts as success.
  const std::string text = node.OptionRomFlags & 1 ? Triplet(node.FlashFwVersion, false) : "N/A";
  // Checked after the query, so a missing buffer still costs a driver call.
  if (!out || size == 0) return 135;
  // Always terminated, cut to the buffer.
  snprintf(out, size, "%s", text.c_str());
  return 0;
}

uint32_t GetAdapterMinSupportedSpeed(SDMDevice *device) {
  if (!device) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterMinSupportedSpeed: HBA %u", device->Instance);
  const uint32_t size = CoreDeviceFamily(device)->nvramSize;
  // This is the record's own buffer, not a copy: the read below replaces the NVRAM contents other
  // code sees through the device. It must hold at least the family's nvramSize bytes.
  uint8_t *image = device->DeviceCurrentNVRAM;
  uint32_t speed = 0;
  // The order matters: the image is validated only after a successful read, and the variable is
  // looked up only in a valid image. If either test fails, speed stays 0.
  if (SDGetNVRam(device->DeviceHandle, 0, SD_NVRAM_CURRENT, image, size) == 0 && CoreIsValidNvram(device, image, size))
    speed = SDGetVariableValue(device->DeviceHandle, image, kNvramMinimumSpeed);
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterMinSupportedSpeed: variable %u = %u", kNvramMinimumSpeed, speed);
  return speed;
}

}  // extern "C"
