#include "cli/XmlTargetInfo.h"

#include <string>

#include "cli/EngineServices.h"
#include "cli/XmlFrame.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/VersionPredicates.h"
#include "targets/DisplayText.h"
#include "targets/LunDisplay.h"
#include "targets/TargetDisplay.h"
#include "targets/TargetLinkSpeed.h"
#include "targets/TargetLookup.h"
#include "targets/UdevNames.h"

using hbacore::FieldText;
using hbacore::OutputLine;
using hbacore::TargetView;

namespace {

constexpr int kNoDevice = 8;
constexpr int kNotSupported = 121;
constexpr uint16_t kNoLoopId = 255;

// One attribute line: fixed text around an escaped value.
void attr(const char *open, const std::string &value, const char *close = "\"") {
  OutputLine().text("%s", open).value(value).text("%s", close).print();
}

void lunElementHead(const SDMLun *lun, bool namespaceId) {
  OutputLine().text(namespaceId ? "\t<Namespace ID=\"%d\"" : "\t<LUN ID=\"%d\"", lun->LunID).print();
  std::string wwuln = hbacore::LunWwulnText(lun);
  OutputLine().text("\t\tWWULN=\"%s\"", wwuln.empty() ? "Unknown" : wwuln.c_str()).print();
}

void inquiryAttrs(const SDMLun *lun, bool nvmeRevision) {
  attr("\t\tVendor=\"", FieldText(lun->InquiryData + 8, 8));
  attr("\t\tProduct=\"", FieldText(lun->InquiryData + 16, 16));
  attr("\t\tRevision=\"", nvmeRevision ? FieldText(lun->NvmeLunRevision, 8) : FieldText(lun->InquiryData + 32, 4));
}

template <typename EachLun>
void targetsOfPort(SDMDevice *device, EachLun eachLun) {
  for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
    XML_EmitTargetHeader(t);
    for (SDMLun *l = t->LunList.head; l; l = l->next) eachLun(device, t, l);
    XML_EmitTargetFooter();
  }
}

// The walk shared by the LUN and persistent-name elements.
template <typename EachLun>
int lunWalk(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap, int targetWrap,
            EachLun eachLun) {
  if (!device && !target) {
    if (lun) return 1;
    if (mainWrap) XML_EmitMainHeader();
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
      XML_EmitHBAHeader(d);
      targetsOfPort(d, eachLun);
      XML_EmitHBAFooter(d);
    }
  } else if (target && !lun) {
    if (!device) return 1;
    if (mainWrap) XML_EmitMainHeader();
    if (targetWrap) XML_EmitTargetHeader(target);
    for (SDMLun *l = target->LunList.head; l; l = l->next) eachLun(device, target, l);
    if (targetWrap) XML_EmitTargetFooter();
  } else if (target) {
    if (mainWrap) XML_EmitMainHeader();
    if (hbaWrap) XML_EmitHBAHeader(device);
    if (targetWrap) XML_EmitTargetHeader(target);
    eachLun(device, target, lun);
    if (targetWrap) XML_EmitTargetFooter();
    if (hbaWrap) XML_EmitHBAFooter(device);
  } else {
    if (mainWrap) XML_EmitMainHeader();
    if (hbaWrap) XML_EmitHBAHeader(device);
    targetsOfPort(device, eachLun);
    if (hbaWrap) XML_EmitHBAFooter(device);
  }
  if (mainWrap) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

}  // namespace

extern "C" {

void XML_EmitPrintSingleTargetInfo(SDMDevice *device, SDMTarget *target, int detail) {
  if (!device || !target) return;
  TargetView v(target);
  bool online = v.online();
  uint16_t id = sdm::TargetId(target);
  char type[64];
  GetDeviceTypeStr(target, type, sizeof type);
  if (detail) {
    OutputLine().text(online ? "\t\t<Info Path=\"%x\"" : "\t\t<Info Path=\"0x%x\"", sdm::BusNumber(target)).print();
    OutputLine().text(online ? "\t\tID=\"%x\"" : "\t\tID=\"%d\"", id <= 254 ? id : 0).print();
    attr("\t\tVendor=\"", v.vendor());
  } else {
    attr("\t\t<Info Vendor=\"", v.vendor());
  }
  attr("\t\tProductID=\"", v.product());
  if (online) {
    attr("\t\tRevision=\"", v.revision());
    attr("\t\tStorageNQN=\"", v.nvmePresentation() ? v.nqn() : std::string("N/A"));
    OutputLine().text("\t\tStorageCtlrId=\"0x%04x\"", v.controllerId()).print();
    uint32_t n = target->TargetSerialNumberLength;
    attr("\t\tSerialNumber=\"", static_cast<int32_t>(n) > 0 ? FieldText(target->TargetSerialNumber, n < 64 ? n : 64)
                                                              : std::string());
  } else {
    attr("\t\tRevision=\"", v.nvmeInfo() ? FieldText(target->NvmeTargetInfo + 64, 8)
                                         : FieldText(target->InquiryData + 32, 4));
  }
  if (detail) {
    if (target->TargetLoopID == kNoLoopId)
      OutputLine().text("\t\tDeviceID=\"N/A\"").print();
    else
      OutputLine().text("\t\tDeviceID=\"0x%02x\"", target->TargetLoopID).print();
    OutputLine().text("\t\tPortID=\"%s\"", hbacore::NameText(sdm::TgtPortId(target), 3).c_str()).print();
    OutputLine().text("\t\tLunCount=\"%d\"", static_cast<int>(target->LunList.count)).print();
    attr("\t\tType=\"", type);
  } else if (CoreGetVCXType(device) > 9) {
    uint32_t factor = 0;
    if (!online)
      OutputLine().text("\t\tMaxTargetLinkSpeed=\"N/A\"").print();
    else if (GetFCTargetLinkSpeed(device, target, &factor) == 0)
      OutputLine().text("\t\tIntelligentInterleaveFactor=\"%x\"", factor).print();
    else
      OutputLine().text("\t\tIntelligentInterleaveFactor=\"N/A\"").print();
  }
  const char *status = online ? "Online" : (target->TargetMultipathControl & 0x40) ? "Unconfigured" : "Offline";
  OutputLine().text("\t\tDeviceStatus=\"%s\" />", status).print();
}

int XML_EmitSingleTargetInfo(SDMDevice *device, SDMTarget *target, int mainWrap, int hbaWrap, int targetWrap,
                             int detail) {
  if (!device) return kNoDevice;
  if (mainWrap) XML_EmitMainHeader();
  if (hbaWrap) XML_EmitHBAHeaderFooter(device, 1, 0);
  if (targetWrap) XML_EmitTargetHeader(target);
  XML_EmitPrintSingleTargetInfo(device, target, detail);
  if (targetWrap) XML_EmitTargetFooter();
  if (hbaWrap) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (mainWrap) XML_EmitMainFooter();
  return 0;
}

int XML_EmitDeviceTargetInfo(SDMDevice *device, void *, int mainWrap, int hbaWrap, int targetWrap, int statusWrap,
                             int detail) {
  if (!device) {
    XML_EmitStatusMessage(1, "No compatible HBA(s) found in current system !", 0, mainWrap, mainWrap);
    return kNoDevice;
  }
  int32_t vcx = CoreGetVCXType(device);
  if (!detail && vcx != 10 && vcx != 11 && vcx != 12 && vcx != 15) {
    char text[160];
    snprintf(text, sizeof text, "Option is not supported with current HBA %u (%s)!", device->Instance,
             hbacore::DisplayModel(device).c_str());
    XML_EmitStatusMessage(1, text, 0, mainWrap, mainWrap);
    return kNotSupported;
  }
  if (mainWrap) XML_EmitMainHeader();
  if (hbaWrap) XML_EmitHBAHeaderFooter(device, 1, 0);
  uint32_t position = 0;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next, ++position) {
    if (position < device->TargetList.count) hbacore::RefreshDiscTarget(device, t, position);
    if (targetWrap) XML_EmitTargetHeader(t);
    XML_EmitPrintSingleTargetInfo(device, t, detail);
    if (targetWrap) XML_EmitTargetFooter();
  }
  if (hbaWrap) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (statusWrap) XML_EmitStatusMessage(0, nullptr, 0, 0, 0);
  if (mainWrap) XML_EmitMainFooter();
  return 0;
}

void XML_EmitOnlyThisLunInfo(SDMDevice *, SDMTarget *, SDMLun *lun) {
  if (!lun) return;
  bool ns = (lun->LunFlags & 1) != 0;
  lunElementHead(lun, ns);
  inquiryAttrs(lun, ns);
  std::string size = hbacore::LunSizeText(lun);
  if (size.empty())
    OutputLine().text("\t\tSize= \"Unknown\"").print();
  else
    OutputLine().text("\t\tSize=\"%s\"", size.c_str()).print();
  const char *type = getLUNTypeString(getDeviceType(lun->InquiryData[0]));
  if (isLinux24Kernel()) {
    OutputLine().text("\t\tType=\"%s\"/>", type).print();
    return;
  }
  OutputLine().text("\t\tType=\"%s\"", type).print();
  attr("\t\tOSLunName=\"", FieldText(lun->OSDeviceName, sizeof lun->OSDeviceName), "\"/>");
}

int XML_EmitLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap, int targetWrap) {
  return lunWalk(device, target, lun, mainWrap, hbaWrap, targetWrap, XML_EmitOnlyThisLunInfo);
}

int XML_EmitSpecificLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap,
                            int targetWrap) {
  if (mainWrap) XML_EmitMainHeader();
  if (hbaWrap) XML_EmitHBAHeader(device);
  if (targetWrap) XML_EmitTargetHeader(target);
  XML_EmitOnlyThisLunInfo(device, target, lun);
  if (targetWrap) XML_EmitTargetFooter();
  if (hbaWrap) XML_EmitHBAFooter(device);
  if (mainWrap) XML_EmitMainFooter();
  return 0;
}

void XML_EmitOnlyThisLunUdevInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun) {
  if (!device || !target || !lun) return;
  lunElementHead(lun, false);
  inquiryAttrs(lun, false);
  attr("\t\tOS_LUN_Name=\"", isLinux24Kernel() ? std::string("N/A")
                                                : FieldText(lun->OSDeviceName, sizeof lun->OSDeviceName));
  std::string names = "Unsupported";
  if (IsSupportedUDevLunType(lun)) {
    char buffer[253] = {0};
    names = GetUdevLunName(device, sdm::TargetId(target), lun->LunID, buffer) == 0
                ? FieldText(buffer, sizeof buffer)
                : std::string("N/A");
  }
  attr("\t\tPersistent_LUN_Name=\"", names, "\"/>");
}

int XML_EmitUdevLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap,
                        int targetWrap) {
  if (device && !target) lun = nullptr;
  return lunWalk(device, target, lun, mainWrap, hbaWrap, targetWrap, XML_EmitOnlyThisLunUdevInfo);
}

int XML_EmitSANCongestionTargetInfo(SDMDevice *device, SDMTarget *target) {
  bool v2 = device && CoreIsDriverWithSanCongMgmtV2Support(device);
  XML_EmitTargetHeader(target);
  if (!target) {
    XML_EmitTargetFooter();
    return 0;
  }
  TargetView v(target);
  attr("\t\t<Vendor>", v.vendor(), "</Vendor>");
  attr("\t\t<ProductID>", v.product(), "</ProductID>");
  attr("\t\t<Revision>", v.revision(), "</Revision>");
  attr("\t\t<StorageNQN>", v.nvmePresentation() ? v.nqn() : std::string("N/A"), "</StorageNQN>");
  OutputLine().text("\t\t<StorageCtrlId>0x%x</StorageCtrlId>", v.controllerId()).print();
  uint32_t n = target->TargetSerialNumberLength;
  std::string serial = v.nvmePresentation() ? FieldText(target->NvmeTargetInfo + 4, 20)
                       : static_cast<int32_t>(n) > 0 ? FieldText(target->TargetSerialNumber, n < 64 ? n : 64)
                                                     : std::string();
  attr("\t\t<SerialNumber>", serial, "</SerialNumber>");
  OutputLine().text("\t\t<HscmStatus>").print();
  if (v2) {
    uint8_t s = v.congestionState();
    OutputLine()
        .text("\t\t\t<CongestionCurrentState>%s</CongestionCurrentState>",
              s == 0 ? "Healthy" : s == 1 ? "Congested" : "Unknown")
        .print();
  }
  OutputLine().text("\t\t\t<LinkIntegrityEvents>%s</LinkIntegrityEvents>", v.linkIntegrityEvents() ? "Yes" : "No").print();
  OutputLine().text("\t\t\t<SecondsSinceLastEvent>%u</SecondsSinceLastEvent>", v.secondsSinceEvent()).print();
  OutputLine().text("\t\t</HscmStatus>").print();
  XML_EmitTargetFooter();
  return 0;
}

}  // extern "C"
