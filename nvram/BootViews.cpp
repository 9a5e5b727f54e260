/*
 * Shows a port's boot-from-SAN settings and boot drives as text or, when bXmlOutPut is set, as
 * XML. Views that start from a device alone check it, read its current settings into a local
 * record and hand that record to printers that do not read the settings again; the NVMe drive view
 * fetches its own data instead. The global boot configuration mode steers the branches: 1 is the
 * legacy BIOS form, bit 2 the UEFI form and bit 4 adds NVMe. A view therefore follows whatever
 * mode was last set.
 */
#include "nvram/BootViews.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "nvram/BootNames.h"
#include "nvram/BootSettings.h"
#include "nvram/BootViewText.h"
#include "nvram/NVMeBootEditing.h"
#include "nvram/NVMeBootParams.h"
#include "nvram/NvramMessages.h"
#include "nvram/NvramVarAccess.h"
#include "nvram/XmlBoot.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using bootview::Print;
using hbacore::FormatText;

constexpr const char *kNoHba = "No compatible HBA(s) found in current system !";
using hbacore::kNoDevice;
constexpr uint32_t kUnsupported = 7, kNoBios = 99;

std::string Model(const SDMDevice *d) { return nvrammsg::Model(d); }

std::string NoBiosText(const SDMDevice *d) {
  return FormatText("Command aborted. Current HBA %u (%s) does not have ROM BIOS", d->Instance, Model(d).c_str());
}
std::string UnsupportedText(const SDMDevice *d) {
  return FormatText("Boot from SAN configuration is unsupported with current HBA (Instance %u)!", d->Instance);
}
std::string NoNVMeText(const SDMDevice *d) {
  return FormatText("Boot from SAN settings with NVMe devices is not supported with current HBA %u (%s)!",
                    d->Instance, Model(d).c_str());
}
std::string ReadFailedText(const SDMDevice *d) {
  return FormatText("Unable to retrieve HBA parameters of HBA %u (%s)!", d->Instance, Model(d).c_str());
}

uint32_t NoDevice() {
  Print("Adapter not found!");
  return kNoDevice;
}

uint32_t Refuse(uint32_t status, const std::string &text) {
  nvrammsg::Result(static_cast<int32_t>(status), text);
  return status;
}

// The port's current boot settings into a cleared record: the read's status.
int32_t ReadSettings(SDMDevice *d, HBAParamsInfo &record) {
  // GetBootDeviceInfo leaves some members unwritten, such as NVMeEnable and DisableBIOS on an IA64
  // host, or EnableFabricAssignBootLun on boards excluded from that feature. Clearing first makes
  // them read as 0 instead of stack leftovers. Mode 1 also refreshes the device's
  // DeviceCurrentNVRAM.
  memset(&record, 0, sizeof record);
  return GetBootDeviceInfo(d, &record, 1);
}

void Header(SDMDevice *d) {
  PrintHBAHeader(d);
  bootview::PrintSettingsHeader();
}

// The settings block: the switches by mode and, where the board shows it,
// the fabric-assigned boot LUN line.
void Settings(SDMDevice *d, const HBAParamsInfo *r, bool vendorCheck) {
  bootview::PrintSwitches(r);
  // Boards matching isMezzHBA never get the fabric line. Those matching the Brocade check lose it
  // only with vendorCheck, which PrintBootDeviceInfo passes as true and DisplayNVRAMBootSettings
  // as false.
  if (!isMezzHBA(d) && !(vendorCheck && isBrocadeFeatureUnSupportedAdapters(d))) bootview::PrintFabricLine(r);
}

void Drives(const HBAParamsInfo *r, uint32_t first, uint32_t last) {
  for (uint32_t n = first; n <= last; ++n) {
    const uint8_t *name = nullptr;
    uint16_t lun = 0;
    bootview::EntryOf(r, n, &name, &lun);
    bootview::PrintDrive(n, name, lun);
  }
}

// The drive table of a port without a primary boot device: one separator,
// then every line but the last value line followed by the underline.
void ZeroFormDrives(const HBAParamsInfo *r, uint32_t last) {
  static const uint8_t kZero[8] = {0};
  constexpr const char *kUnderline = "-------------------------    ------";
  Print(bootview::kSeparator35);
  for (uint32_t n = 0; n <= last; ++n) {
    const uint8_t *name = nullptr;
    uint16_t lun = 0;
    bootview::EntryOf(r, n, &name, &lun);
    // Only the primary's name is replaced by zeros. Its LUN and the alternates' names and LUNs
    // still come from the record, so a configured alternate stays visible.
    if (n == 0) name = kZero;
    Print(FormatText("Drive %u WWPN                 LUN", n));
    Print(kUnderline);
    Print(FormatText("%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x     %4d", name[0], name[1], name[2], name[3], name[4],
                     name[5], name[6], name[7], lun));
    if (n != last) Print(kUnderline);
  }
}

// The last drive a mode shows: 3, or 7 in UEFI mode on a chip with eight
// boot entries.
uint32_t LastDrive(const SDMDevice *d) {
  return (GetBfsConfigMode() == 2 && CoreDeviceFamilyHas(d, kTraitNvmeBootDrives)) ? 7 : 3;
}

// The drive table of the FCP mappings; xmlTable false prints none in XML
// mode.
uint32_t DriveTable(SDMDevice *d, const HBAParamsInfo *r, bool xmlTable) {
  if (!d || !r) {
    Print(kNoHba);
    return kNoDevice;
  }
  const uint8_t mode = GetBfsConfigMode();
  if (mode == 1 && !CoreIsBiosAvailableWithAdapter(d)) {
    Print(NoBiosText(d));
    return kNoBios;
  }
  // The mode is compared whole, not by bit, so modes 4 and 6 end here with the no-device status
  // and nothing printed.
  if (mode != 1 && mode != 2) return kNoDevice;
  if (bXmlOutPut && !xmlTable) return 0;
  Header(d);
  Drives(r, 0, LastDrive(d));
  return 0;
}

// A refusal of a one-port view: the text, or in XML mode the placeholder
// element with the text in its status.
uint32_t ViewRefusal(SDMDevice *d, uint32_t status, const std::string &text) {
  if (bXmlOutPut)
    XML_PrintBootDeviceUnsupport(d, 1, 1, text.c_str(), 1);
  else
    Print(text);
  return status;
}

enum class OnePortView { Devices, Bios, FcpMapping };

// Common path of the three one-port views. Device, support and BIOS are checked before the
// settings are read, so a refused port is not read at all. Only the Devices view asks
// isAdapterSupported.
uint32_t OnePort(SDMDevice *d, OnePortView view) {
  if (!d) {
    if (bXmlOutPut)
      XML_EmitStatusMessage(1, "Adapter not found!", 0, 1, 1);
    else
      Print("Adapter not found!");
    return kNoDevice;
  }
  if (view == OnePortView::Devices && !isAdapterSupported(d, nullptr))
    return ViewRefusal(d, kUnsupported, UnsupportedText(d));
  // Bit 1 is never combined with the others: SetBfsConfigMode replaces mode 1 when 2 or 4 is set,
  // and setting 1 clears both. The test thus applies to legacy BIOS mode alone, and modes 2, 4 and
  // 6 skip it.
  if ((GetBfsConfigMode() & 1) && !CoreIsBiosAvailableWithAdapter(d)) return ViewRefusal(d, kNoBios, NoBiosText(d));
  HBAParamsInfo record;
  if (int32_t st = ReadSettings(d, record)) {
    const std::string text =
        FormatText("Unable to retrieve HBA parameters of HBA WWPN %s!", nvrammsg::Wwpn(d).c_str());
    ViewRefusal(d, static_cast<uint32_t>(st), text);
    return static_cast<uint32_t>(st);
  }
  // The XML form is the same for all three views; the view argument selects only among the text
  // printers below.
  if (bXmlOutPut) {
    XML_EmitMainHeader();
    XML_PrintBootDeviceInfo(d, &record, nullptr, 0, 1);
    XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
    return 0;
  }
  switch (view) {
    case OnePortView::Devices: PrintBootDeviceInfo(d, &record, nullptr); return 0;
    case OnePortView::Bios: return PrintAdapterBootParams(d, &record);
    case OnePortView::FcpMapping: return PrintAdapterFCPBootDriveMapping(d, &record);
  }
  return 0;
}

// The UEFI settings with the FC drive table (text or XML).
uint32_t FcUefiView(SDMDevice *d, const HBAParamsInfo *r) {
  if (bXmlOutPut) return static_cast<uint32_t>(XML_PrintBootFromSANParametersAndDriveMapping(d, r, 1, 1));
  // The settings block comes first and its failure ends the view: in mode 1 a port without BIOS
  // returns 99 with no drive table.
  if (uint32_t st = DisplayNVRAMBootSettings(d, r)) return st;
  return DisplayNVRAMBootDeviceEntries(d, r);
}

// The UEFI settings with the NVMe view (text or XML).
uint32_t NVMeUefiView(SDMDevice *d, const HBAParamsInfo *r) {
  if (bXmlOutPut) return static_cast<uint32_t>(XML_PrintNVMeBootFromSANParametersAndDriveMapping(d, r, 1, 1));
  if (uint32_t st = DisplayNVRAMBootSettings(d, r)) return st;
  return DisplayNvmeBootDriveMapping(d);
}

std::string Hex16(const uint8_t *id) {
  std::string out;
  for (int i = 0; i < 16; ++i) out += FormatText("%02x", id[i]);
  return out;
}

std::string NameLine(const char *label, int i, const uint8_t *w) {
  return FormatText("Storage %d %s: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", i, label, w[0], w[1], w[2], w[3], w[4],
                    w[5], w[6], w[7]);
}

}  // namespace

extern "C" {

// A port counts as configured when its primary name is not all zero. Without one, mode 1 shows
// drives 0 to 3 in the zero form. In the other modes the chip must have kTraitNvmeBootDrives and
// NVMeEnable must be 0 before drives 0 to 7 are shown; otherwise a single message replaces the
// table.
void PrintBootDeviceInfo(SDMDevice *device, const HBAParamsInfo *r, void *) {
  if (!device || !r) {
    Print(kNoHba);
    return;
  }
  Header(device);
  Settings(device, r, true);
  const uint8_t mode = GetBfsConfigMode();
  if (!bootnames::IsZeroName(r->BootPortName)) {
    // On an IA64 host GetBootDeviceInfo decodes the primary device alone, so only drive 0 has data
    // to show.
    Drives(r, 0, g_bIsIA64Host ? 0 : LastDrive(device));
    return;
  }
  if (mode == 1) {
    ZeroFormDrives(r, 3);
    return;
  }
  if (!CoreDeviceFamilyHas(device, kTraitNvmeBootDrives)) {
    Print(FormatText("Option is not supported with current HBA %u (%s)!", device->Instance, Model(device).c_str()));
    return;
  }
  if (r->NVMeEnable) {
    Print("Selected functionality is not available with this version.");
    return;
  }
  ZeroFormDrives(r, 7);
}

uint32_t DisplayNVRAMBootSettings(SDMDevice *device, const HBAParamsInfo *r) {
  if (!device || !r) {
    Print(kNoHba);
    return kNoDevice;
  }
  Header(device);
  if (GetBfsConfigMode() == 1) {
    if (!CoreIsBiosAvailableWithAdapter(device)) {
      Print(NoBiosText(device));
      return kNoBios;
    }
  } else {
    // The NVMe switch goes to the debug log here; DisplayNvmeBootDriveMapping is what prints it to
    // the user.
    CoreLogMessage(CORE_MSG_DEBUG, "FC NVME                 : %s", bootview::OnOff(r->NVMeEnable));
  }
  Settings(device, r, false);
  Print(bootview::kSeparator35);
  return 0;
}

uint32_t DisplayNVRAMBootDeviceEntries(SDMDevice *device, const HBAParamsInfo *r) {
  // With xmlTable false, XML mode gets status 0 and no table once the mode checks pass.
  return DriveTable(device, r, false);
}

uint32_t PrintAdapterFCPBootDriveMapping(SDMDevice *device, const HBAParamsInfo *r) {
  return DriveTable(device, r, true);
}

uint32_t ViewSingleAdapterBootDevices(SDMDevice *device) { return OnePort(device, OnePortView::Devices); }
uint32_t DisplayAdapterBiosBootParams(SDMDevice *device) { return OnePort(device, OnePortView::Bios); }
uint32_t DisplayFCPBootDriveMapping(SDMDevice *device) { return OnePort(device, OnePortView::FcpMapping); }

uint32_t DisplayAdapterFCPBootSettings(SDMDevice *device) {
  if (!device) return NoDevice();
  // A mode without bit 2 is turned away silently and before the read, unlike a null device, which
  // prints a message.
  if (!(GetBfsConfigMode() & 2)) return kNoDevice;
  HBAParamsInfo record;
  if (int32_t st = ReadSettings(device, record)) return Refuse(static_cast<uint32_t>(st), ReadFailedText(device));
  return FcUefiView(device, &record);
}

uint32_t DisplayAdapterBfsParameters(SDMDevice *device) {
  if (!device) return NoDevice();
  HBAParamsInfo record;
  const int32_t read = ReadSettings(device, record);
  const uint8_t mode = GetBfsConfigMode();
  // The mode is judged before the read status, so mode 1 or 4 yields 7 even when the read failed
  // too. Mode 2 goes on to the FC view. Mode 6, reached by setting 2 and then 4, goes to the NVMe
  // view if the chip has the trait and yields 7 if not.
  if (!(mode & 2)) return Refuse(kUnsupported, UnsupportedText(device));
  // Settings that could not be read are not shown in either form.
  if (read != 0) return Refuse(static_cast<uint32_t>(read), ReadFailedText(device));
  if (!(mode & 4)) return FcUefiView(device, &record);
  if (!CoreDeviceFamilyHas(device, kTraitNvmeBootDrives)) return Refuse(kUnsupported, NoNVMeText(device));
  return NVMeUefiView(device, &record);
}

// A failed read is reported as 90, whatever status it gave. Past that point the result is 0 on
// every path: a port without EFI or NVMe boot support gets its text but no error status, and the
// status of the view itself is dropped.
uint32_t DisplayAdapterUEFIBootSettings(SDMDevice *device) {
  if (!device) return NoDevice();
  HBAParamsInfo record;
  if (ReadSettings(device, record) != 0) return Refuse(90, ReadFailedText(device));
  if (!CoreIsEfiAvailableWithAdapter(device)) {
    nvrammsg::Line(UnsupportedText(device));
    return 0;
  }
  if (GetBfsConfigMode() & 4) {
    if (!CoreDeviceFamilyHas(device, kTraitNvmeBootDrives)) {
      nvrammsg::Line(NoNVMeText(device));
      return 0;
    }
    NVMeUefiView(device, &record);
    return 0;
  }
  FcUefiView(device, &record);
  return 0;
}

uint32_t DisplayNvmeBootDriveMapping(SDMDevice *device) {
  if (!device) return NoDevice();
  if (!CoreDeviceFamilyHas(device, kTraitNvmeBootDrives)) {
    Print(NoNVMeText(device));
    return kUnsupported;
  }
  uint32_t nvmeEnable = 0;
  if (SDGetNVRam(device->DeviceHandle, 0, SD_NVRAM_INITIAL, device->DeviceCurrentNVRAM, kSdmNvramSize) == 0)
    nvmeEnable = nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarNVMeEnable);
  else
    Print(ReadFailedText(device));
  std::unique_ptr<FcNVMeBootParams> block(new (std::nothrow) FcNVMeBootParams());
  if (!block) return kNoDevice;
  const uint32_t st = GetNVMeBootDeviceEntries(device, block.get());
  if (st == 88)
    Print(FormatText("No boot configuration found on HBA %u (%s)!", device->Instance, Model(device).c_str()));
  // Status 88 has printed its message by now and is returned like other failures. XML mode and
  // ports without EFI also stop here, with the entries fetched but not printed.
  if (st != 0 || bXmlOutPut || !CoreIsEfiAvailableWithAdapter(device)) return st;
  uint8_t info[512] = {0};
  std::string hostNqn, hostId;
  // The code takes the host ID from bytes 0 to 15 and the NQN from byte 16 on. The 256-byte bound
  // ends at byte 272 of 512, so an unterminated NQN cannot run past the buffer. If the call fails,
  // both strings stay empty.
  if (SDGetNVMeHostInfo(device->DeviceHandle, 0, info, sizeof info) == 0) {
    hostNqn.assign(reinterpret_cast<const char *>(info + 16), strnlen(reinterpret_cast<const char *>(info + 16), 256));
    hostId = Hex16(info);
  }
  // A boot block with a valid signature overrides the host values fetched above; without one those
  // are shown.
  if (isValidNVMeParamsSignature(block->Signature)) {
    hostNqn.assign(block->HostNQN, strnlen(block->HostNQN, sizeof block->HostNQN));
    hostId = Hex16(block->HostID);
  }
  const std::string dashes(49, '-');
  Print(FormatText("FC NVME                 : %s", bootview::OnOff(nvmeEnable)));
  Print("Host NQN                : " + hostNqn);
  Print("Host ID                 : " + hostId);
  Print(dashes);
  for (int i = 0; i < 8; ++i) {
    const FcNVMeBootEntry &e = block->BootEntry[i];
    Print(FormatText("Storage %d               : %s", i, bootview::OnOff(e.TargetFlags)));
    Print(NameLine("WWPN          ", i, e.TargetWWPN));
    Print(NameLine("WWNN          ", i, e.TargetWWNN));
    // The NQN is appended with a bounded length because a name filling the whole field would have
    // no terminator for a %s to stop at.
    Print(FormatText("Storage %d NQN           : ", i) +
          std::string(e.TargetNQN, strnlen(e.TargetNQN, sizeof e.TargetNQN)));
    Print(FormatText("Storage %d Controller ID : %x", i, e.TargetCtrlID));
    Print(FormatText("Storage %d Namespace ID  : %d", i, static_cast<int>(e.TargetNSID)));
    Print(dashes);
  }
  return st;
}

uint32_t ViewAllAdaptersAllBootDevices(void) {
  // The XML header is written once for the whole list and the closing status once after the loop,
  // so each port in between adds just its own element.
  if (bXmlOutPut) XML_EmitMainHeader();
  uint32_t result = 0;
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next) {
    // The continue also skips the menu pause, whereas an unsupported port or one whose read failed
    // still waits for Enter.
    if (isVirtualPortHBA(d) || isFCoECNA(d)) {
      nvrammsg::Line(FormatText("Ignored virtual HBA (%s)!", nvrammsg::Wwpn(d).c_str()));
      continue;
    }
    if (!isAdapterSupported(d, nullptr)) {
      nvrammsg::Line(FormatText("Unsupported HBA %u (%s)!", d->Instance, Model(d).c_str()));
    } else {
      HBAParamsInfo record;
      result = static_cast<uint32_t>(ReadSettings(d, record));
      if (result != 0)
        nvrammsg::Line(ReadFailedText(d));
      else if (bXmlOutPut)
        XML_PrintBootDeviceInfo(d, &record, nullptr, 0, 1);
      else
        PrintBootDeviceInfo(d, &record, nullptr);
    }
    if (bMenu) {
      pafxDiagnosticsPrint("\n\t\tPress <Enter> to continue: ");
      PAFX_GetEnterKeystroke();
    }
  }
  if (bXmlOutPut) {
    if (result != 0)
      XML_EmitStatusMessage(1, kNoHba, 0, 0, 1);
    else
      XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  }
  return result;
}

}  // extern "C"
