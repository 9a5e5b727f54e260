/*
 * Builds the XML report of one adapter port or of the host's ports by calling the section emitters
 * of other modules in a fixed order. The entry points choose one of two output formats and lead to
 * OnePort, which walks the device's targets and their LUNs and passes one parameter record from
 * the HBA parameter section on to the boot section. AllInfo adds the loop over devices and, on
 * request, the document header and closing status. The second format wraps more sections in
 * elements of their own and is the one with a congestion section.
 */
#include "cli/XmlAllInfo.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/HbaGenInfo.h"
#include "cli/XmlHostInfo.h"
#include "cli/XmlPciSerdes.h"
#include "cli/XmlVpd.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/SupportedAdapters.h"
#include "diag/CongestionWords.h"
#include "diag/SfpDisplays.h"
#include "flash/HscmFeature.h"
#include "nvram/BootSettings.h"
#include "nvram/HbaParams.h"
#include "nvram/XmlBoot.h"
#include "nvram/XmlHbaParams.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "targets/DriverFeatures.h"
#include "targets/UserLists.h"
#include "targets/XmlBinding.h"
#include "targets/XmlFeatureList.h"
#include "targets/XmlTargetInfo.h"
#include "zduapi/src/common/src/utils.h"

using hbacore::NameText;
using hbacore::OutputLine;

namespace {

// The LUN masking, binding and driver feature sections are left out on an
// ioctl "-k"/".k" driver of the hypervisor, which has none of them.
bool Skipped(const SDMDevice *device) {
  // Three conditions must hold together: "ioctl", one of the two k marks, and one of "-vm" or
  // "vmw". A driver matching "ioctl" and "-k" but neither of the last two keeps its sections.
  return isCurrDriverType(device, "ioctl") && (isCurrDriverType(device, "-k") || isCurrDriverType(device, ".k")) &&
         (isCurrDriverType(device, "-vm") || isCurrDriverType(device, "vmw"));
}

// Terminal echo back on after the report, without running a command.
void EchoOn() {
  if (!isatty(STDIN_FILENO)) return;
  struct termios t;
  // Leaves the terminal alone when its settings cannot be read or echo is on already.
  if (tcgetattr(STDIN_FILENO, &t) != 0 || (t.c_lflag & ECHO)) return;
  t.c_lflag |= ECHO;
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

void Features(SDMDevice *device, bool format2) {
  const uint32_t instance = device->Instance;
  FeatureResult **list = GetFeatures(&instance);
  // The conditional picks a function and then calls it, so both emitters must keep the same
  // signature. A null list or an empty first slot prints nothing.
  if (list && *list) (format2 ? XML_2_EmitHBAFeatureList : XML_EmitHBAFeatureList)(device, list, 0, 0);
}

// The boot settings of a port the supported-adapter list enables, read
// into the record that held the HBA parameters; else the placeholder.
void Boot(SDMDevice *device, HBAParamsInfo &params, bool format2) {
  if (isAdapterSupported(device, nullptr)) {
    // This overwrites the HBA parameters in the record, so Boot has to run after the parameter
    // section has been printed.
    GetBootDeviceInfo(device, &params, 1);
    (format2 ? XML_2_PrintBootDeviceInfo : XML_PrintBootDeviceInfo)(device, &params, nullptr, 0, 0);
    return;
  }
  if (!format2) {
    XML_PrintBootDeviceUnsupport(device, 0, 0, nullptr, 0);
    return;
  }
  // In the second format the placeholder gets its enclosing element here, while the supported case
  // leaves the output to the emitter alone.
  pafxPrint("<BootDeviceInfo>");
  XML_2_PrintBootDeviceUnsupport(device, 0, 0, nullptr, 0);
  pafxPrint("</BootDeviceInfo>");
}

void Dmi(SDMDevice *device) {
  pafxPrint("<DMI>");
  DisplayDMIGenHBA(device, 0, 0);
  DisplayDMIDetailsHBA(device, 0, 0);
  pafxPrint("</DMI>");
}

// Congestion members of the discovered-target record beyond the state.
uint16_t EventFlags(const SDMTarget *t) { return sdm::Get16(t->DiscTargetProperty, 30); }
// These readers use fixed positions in DiscTargetProperty, up to a 32-bit value at 44, and must
// follow any change in that layout.
uint16_t LinkIntegrityType(const SDMTarget *t) { return sdm::Get16(t->DiscTargetProperty, 32); }
uint32_t LinkIntegrityThreshold(const SDMTarget *t) { return sdm::Get32(t->DiscTargetProperty, 36); }
uint16_t DeliveryReason(const SDMTarget *t) { return sdm::Get16(t->DiscTargetProperty, 40); }
uint16_t PeerCongestionType(const SDMTarget *t) { return sdm::Get16(t->DiscTargetProperty, 42); }
uint32_t PeerCongestionPeriod(const SDMTarget *t) { return sdm::Get32(t->DiscTargetProperty, 44); }

const char *DeliveryReasonWord(uint16_t reason) {
  static const char *const kWords[] = {"Unknown", "Timeout", "Unable to Route"};
  // The reason is unsigned, so one comparison covers the range: 2 gives "Unable to Route", 3 and
  // above give "Reserved".
  return reason < sizeof kWords / sizeof *kWords ? kWords[reason] : "Reserved";
}

// One congested target's element. The last events stand in one LastEvent
// attribute, joined by ", ", so that no attribute is written twice.
void CongestedTarget(const SDMTarget *t, bool v2) {
  // The start tag stays open across the following print calls and is closed by the "/>" of the
  // last attribute, so an early return in between would leave broken XML.
  OutputLine().text("\t\t<CongestedTarget WWPN=\"%s\"", NameText(sdm::PortWwn(t), 8).c_str()).print();
  const uint8_t state = sdm::CongestionState(t);
  OutputLine()
      .text("\t\tCongestionCurrentState=\"%s\"",
            !v2 ? "Slow" : state == 0 ? "Healthy" : state == 1 ? "Congested" : "Unknown")
      .print();
  const uint16_t flags = EventFlags(t);
  std::string events;
  const struct {
    uint16_t flag;
    const char *word;
  } kEvents[] = {{2, "Delivery"}, {4, "Link Integrity"}, {8, v2 ? "Peer Congestion" : "Link Integrity"}};
  // In the second version flags of 6 match 2 and 4 and give "Delivery, Link Integrity".
  for (const auto &e : kEvents)
    if (flags & e.flag) events += (events.empty() ? "" : ", ") + std::string(e.word);
  // Zero flags can occur here in the second version, where targets are selected by state and not
  // by flags.
  if (flags == 0) events = "Clear";
  // A value such as 1 is non-zero but matches no word, so the attribute is left out.
  if (!events.empty()) OutputLine().text("\t\tLastEvent=\"%s\"", events.c_str()).print();
  OutputLine().text("\t\tSecondsSinceLastEvent=\"%u\"", sdm::SecondsSinceEvent(t)).print();
  OutputLine().text("\t\tLinkIntegrityEventType=\"%s\"", hbacore::LinkIntegrityTypeWord(LinkIntegrityType(t))).print();
  OutputLine().text("\t\tLinkIntegrityThreshold=\"%u\"", LinkIntegrityThreshold(t)).print();
  OutputLine().text("\t\tDeliveryReasonCode=\"%s\"", DeliveryReasonWord(DeliveryReason(t))).print();
  PADMLogMessage(CORE_MSG_DEBUG, "SANCongestionTargetInfo: Peer Congestion Event Type 0x%x", PeerCongestionType(t));
  OutputLine().text("\t\tPeerCongestionEventType=\"%s\"", hbacore::CongestionTypeWord(PeerCongestionType(t))).print();
  OutputLine().text("\t\tPeerCongestionEventPeriod=\"%u\"/>", PeerCongestionPeriod(t)).print();
}

void Congestion(SDMDevice *device) {
  pafxPrint("\t<CongestionInfo>");
  if (!CoreDeviceFamilyHas(device, kTraitHscm)) {
    pafxPrint("Feature not supported");
  } else if (!CoreIsHSCMFeatureEnabled(device)) {
    pafxPrint("HSCM Feature is currently disabled");
  } else {
    PADMLogMessage(CORE_MSG_DEBUG, "XML_2_EmitAllInfoForThisOneDevice: ScmRdfFabricConnection=0x%x",
                   CoreGetSanCongMgmtFabricConnectionMode(device));
    const bool v2 = CoreIsDriverWithSanCongMgmtV2Support(device) != 0;
    // Version 2 support is tested first and decides how targets are judged. With neither version
    // supported, the element stays empty.
    if (v2 || CoreIsDriverWithSanCongMgmtSupport(device)) {
      bool listed = false;
      for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
        // Version 2 skips targets whose state is 0, the older version those without event flags.
        if (v2 ? sdm::CongestionState(t) == 0 : EventFlags(t) == 0) continue;
        listed = true;
        CongestedTarget(t, v2);
      }
      if (!listed) pafxPrint("Congestion not detected");
    }
  }
  pafxPrint("\t</CongestionInfo>");
}

void OnePort(SDMDevice *device, bool format2) {
  const bool skip = Skipped(device);
  HBAParamsInfo params;
  // The record is on the stack and the result of GetHBAParamsInfo is not checked, so clearing it
  // keeps unfilled members from holding leftover stack data.
  memset(&params, 0, sizeof params);
  if (!format2) {
    XML_EmitHBAHeader(device);
    XML_EmitHBAGenInfo(device, 0, 0);
    XML_EmitHbaFlashComponentsVersion(device, 0, 0);
    XML_EmitHbaVPDInfo(device, 0, 0);
    GetHBAParamsInfo(device, &params, nullptr, 1);
    XML_EmitHbaParametersSettingInfo(device, &params, 1, 0, 0);
    for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
      XML_EmitTargetHeader(t);
      XML_EmitSingleTargetInfo(device, t, 0, 0, 0, 1);
      for (SDMLun *l = t->LunList.head; l; l = l->next) XML_EmitSpecificLunInfo(device, t, l, 0, 0, 0);
      // The first format puts the LUN selection inside each target's element; the second collects
      // it in a separate section, with another pass over the targets.
      if (!skip) XML_EmitSelectiveLunsThisOneTarget(device, t);
      XML_EmitTargetFooter();
    }
    if (!skip) XML_EmitTargetPersistBinding(device, 0, 0);
    Boot(device, params, false);
    if (!skip) Features(device, false);
    Dmi(device);
    XML_EmitHBAFooter(device);
    // Only this branch turns echo back on; the second format returns without touching the
    // terminal.
    EchoOn();
    return;
  }
  XML_2_EmitHBAHeader(device);
  pafxPrint("<Information>");
  XML_EmitHBAGenInfo(device, 0, 0);
  pafxPrint("</Information>");
  XML_EmitHbaFlashComponentsVersion(device, 0, 0);
  XML_2_EmitHbaVPDInfo(device, 0, 0);
  GetHBAParamsInfo(device, &params, nullptr, 1);
  pafxPrint("<Parameters>");
  XML_2_EmitHbaParametersSettingInfo(device, &params, 1, 0, 0);
  pafxPrint("</Parameters>");
  pafxPrint("<TargetList>");
  for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
    XML_2_EmitTargetHeader(t);
    XML_EmitSingleTargetInfo(device, t, 0, 0, 0, 1);
    pafxPrint("<LUNList>");
    for (SDMLun *l = t->LunList.head; l; l = l->next) XML_EmitSpecificLunInfo(device, t, l, 0, 0, 0);
    pafxPrint("</LUNList>");
    XML_2_EmitTargetFooter();
  }
  pafxPrint("</TargetList>");
  if (!skip) {
    XML_2_EmitTargetPersistBinding(device, 0, 0);
    pafxPrint("<SelectiveLUN>");
    // The section element is printed even when the target list is empty, as the loop then simply
    // does not run.
    for (SDMTarget *t = device->TargetList.head; t; t = t->next) XML_2_EmitSelectiveLunsThisOneTarget(device, t, 0);
    pafxPrint("</SelectiveLUN>");
  }
  Boot(device, params, true);
  if (!skip) Features(device, true);
  Dmi(device);
  Congestion(device);
  XML_2_EmitHBAFooter(device);
}

void AllInfo(SDMDevice *device, int main, bool format2) {
  // With main at zero neither the header nor the closing status is printed, which leaves bare port
  // elements for a caller that supplies its own frame.
  if (main) {
    (format2 ? XML_2_EmitMainHeader : XML_EmitMainHeader)();
    (format2 ? XML_2_EmitSysGenInfo : XML_EmitSysGenInfo)(0);
  }
  if (device) {
    // A single FCoE device yields no port element, yet the header and status still appear when
    // main is set.
    if (!isFCOeHBA(device)) OnePort(device, format2);
  } else {
    SDMDeviceList *list = GetMyDeviceList();
    // A null device list is treated like an empty one.
    for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next)
      if (!isFCOeHBA(d)) OnePort(d, format2);
  }
  if (!main) return;
  if (format2)
    XML_2_EmitSuccessTrailer();
  else
    XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
}

}  // namespace

extern "C" {

void XML_EmitAllInfo(SDMDevice *device, int main) {
  // The global format switch overrides this entry point, whereas XML_2_EmitAllInfo uses the second
  // format whatever the switch says.
  if (bXmlOutPut2) return XML_2_EmitAllInfo(device, main);
  AllInfo(device, main, false);
}

void XML_2_EmitAllInfo(SDMDevice *device, int main) { AllInfo(device, main, true); }

void XML_EmitAllInfoForThisOneDevice(SDMDevice *device) {
  if (bXmlOutPut2) return XML_2_EmitAllInfoForThisOneDevice(device);
  // Null prints nothing here, unlike in AllInfo, where it stands for the whole device list. The
  // FCoE test of AllInfo is not applied on this path either, so the caller decides which devices
  // to pass.
  if (device) OnePort(device, false);
}

void XML_2_EmitAllInfoForThisOneDevice(SDMDevice *device) {
  if (device) OnePort(device, true);
}

}  // extern "C"
