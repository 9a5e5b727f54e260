#include "targets/LunDisplay.h"

#include <cstdio>
#include <cstring>

#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/VersionPredicates.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "targets/TargetLookup.h"
#include "targets/XmlTargetInfo.h"
#include "zduapi/src/common/src/utils.h"

using hbacore::FieldText;
using hbacore::LabelLine;

namespace {

enum : int { kShown = 0, kNoAdapter = 8, kNoLuns = 118, kNoTarget = 119 };
constexpr uint8_t kControllerType = 12;
constexpr size_t kWwulnField = 32;
constexpr int kPageLuns = 5;
constexpr int kPageTargets = 6;


bool isNamespace(const SDMLun *lun) { return (lun->LunFlags & 1) != 0; }

void logLun(const SDMLun *lun) {
  PADMLogMessage(CORE_MSG_DEBUG, "LUN Has Physical Path: 0x%x", lun->Reserved1);
  PADMLogMessage(CORE_MSG_DEBUG, "LUN Physical Path: 0x%x", lun->Reserved2);
  PADMLogMessage(CORE_MSG_DEBUG, "LUN is Current Path: 0x%x", lun->PathFlag);
  PADMLogMessage(CORE_MSG_DEBUG, "LUN Max logical block: %llu", static_cast<unsigned long long>(lun->LastLBA));
  PADMLogMessage(CORE_MSG_DEBUG, "Block Size: %u", lun->BlockLength);
  PADMLogMessage(CORE_MSG_DEBUG, "Device Type: %s", GetSCSIPeripheralType(getDeviceType(lun->InquiryData[0])));
}

void wwulnLine(const SDMLun *lun) {
  std::string text = hbacore::LunWwulnText(lun);
  LabelLine("WWULN", "%s", text.empty() ? "N/A" : text.c_str());
}

// The message of a missing target of the selectors.
void targetNotFound(const uint8_t *key, bool byWwpn) {
  hbacore::EngineMessage("Specified device not found (%s)!",
                         byWwpn ? hbacore::WwnText(key).c_str() : hbacore::PortIdText(key).c_str());
}


SDMTarget *findTarget(SDMDevice *d, const uint8_t *key, bool byWwpn) {
  if (!key) return nullptr;
  SDMTarget *t = byWwpn ? FindTargetInTargetListByWWPN(d, key) : FindTargetInTargetListByPortID(d, key);
  if (!t) targetNotFound(key, byWwpn);
  return t;
}

// All LUNs of one target of one port; a line of 80 '-' after the text
// listing when asked.
int targetLuns(SDMDevice *d, const uint8_t *key, bool byWwpn, bool trailer) {
  if (!d) return kNoAdapter;
  SDMTarget *t = findTarget(d, key, byWwpn);
  if (!t) return kNoTarget;
  if (bXmlOutPut) {
    XML_EmitLunInfo(d, t, nullptr, 1, 1, 1);
  } else {
    DisplayTargetLunList(d, t);
    if (trailer) hbacore::DashLine(80);
  }
  return kShown;
}

// One LUN of one target of one port.
int oneLun(SDMDevice *d, const uint8_t *key, bool byWwpn, uint32_t lunId) {
  if (!d) return kNoAdapter;
  SDMTarget *t = findTarget(d, key, byWwpn);
  if (!t) return kNoTarget;
  uint16_t want = static_cast<uint16_t>(lunId);
  for (SDMLun *l = t->LunList.head; l; l = l->next) {
    if (l->LunID != want) continue;
    if (bXmlOutPut) return XML_EmitSpecificLunInfo(d, t, l, 1, 1, 1);
    DisplayLunList(d, t, l);
    return kShown;
  }
  hbacore::EngineMessage("Unable to find the specified LUN (ID=%d)!", static_cast<int>(lunId));
  return kNoLuns;
}

// Every target of the port in text; the last target's result.
int portTargetsText(SDMDevice *d) {
  PrintHBAHeader(d);
  if (!d->TargetList.head) return kNoAdapter;
  int last = kShown, shown = 0;
  for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
    last = DisplayTargetLunList(d, t);
    hbacore::PagePause(++shown, kPageTargets, t->next == nullptr);
  }
  return last;
}

}  // namespace

namespace hbacore {

std::string LunSizeText(const SDMLun *lun) {
  if (getDeviceType(lun->InquiryData[0]) == kControllerType || lun->BlockLength < 1) return "";
  uint32_t size = CoreCalcLunSize(lun->LastLBA, lun->BlockLength);
  if (size == 0) return "";
  return MegabytesText(size);
}

std::string MegabytesText(uint32_t megabytes) {
  float mb = static_cast<float>(megabytes);
  char text[48];
  if (mb < 1000.0f)
    snprintf(text, sizeof text, "%.2f MB", static_cast<double>(mb));
  else
    snprintf(text, sizeof text, "%.2f GB", static_cast<double>(mb / 1024.0f));
  return text;
}

std::string LunWwulnText(const SDMLun *lun) {
  size_t n = lun->WWULNLength < kWwulnField ? lun->WWULNLength : kWwulnField;
  return NameText(lun->WWULN, n);
}

}  // namespace hbacore

extern "C" {

uint8_t getPerQualType(uint8_t peripheral) { return static_cast<uint8_t>(peripheral >> 5); }
uint8_t getDeviceType(uint8_t peripheral) { return static_cast<uint8_t>(peripheral & 0x1F); }

const char *getLUNTypeString(uint8_t deviceType) {
  static const char *const kNames[] = {
      "SBC-2 Direct access block device (e.g. magnetic disk)",
      "SSC-2 Sequential-access device (e.g. magnetic tape)",
      "SSC Printer device",
      "PC-2 Processor device",
      "SBC Write-once device (e.g. some optical disks)",
      "MMC-4 CD/DVD device",
      "Scanner device (obsolete)",
      "SBC Optical memory device (e.g. some optical disks)",
      "SMC-2 Medium changer device  (e.g. jukeboxes)",
      "Communications device (obsolete)",
      "Obsolete",
      "Obsolete",
      "SCC-2 Storage array controller device (e.g. RAID)",
      "SES Enclosure services device",
      "RBC Simplified direct-access device (e.g. magnetic disk)",
      "OCRW Optical card reader/writer device",
      "BCC Bridge Controller Commands",
      "OSD Object-based Storage Device",
  };
  uint8_t type = deviceType & 0x1F;
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : "Unknown";
}

int RetrieveFirstLUNOfTarget(const SDMTarget *target) {
  if (!target) return kNoTarget;
  if (!target->LunList.head) return kNoLuns;
  return target->LunList.head->LunID;
}

void DisplayLunInfo(const SDMLun *lun, int shortForm) {
  if (!lun) return;
  LabelLine("Product Vendor", "%s", FieldText(lun->InquiryData + 8, 8).c_str());
  LabelLine("Product ID", "%s", FieldText(lun->InquiryData + 16, 16).c_str());
  LabelLine("Product Revision", "%s",
            (isNamespace(lun) ? FieldText(lun->NvmeLunRevision, 8) : FieldText(lun->InquiryData + 32, 4)).c_str());
  if (isNamespace(lun))
    LabelLine("Namespace ID", "%u", lun->LunID);
  else
    LabelLine("LUN ID", "%d", lun->LunID);
  logLun(lun);
  if (!shortForm) {
    std::string size = hbacore::LunSizeText(lun);
    LabelLine("Size", "%s", size.empty() ? "Unknown" : size.c_str());
    LabelLine("Type", "%s", getLUNTypeString(getDeviceType(lun->InquiryData[0])));
  }
  wwulnLine(lun);
  if (!isLinux24Kernel()) LabelLine("OS LUN Name", "%s", FieldText(lun->OSDeviceName, sizeof lun->OSDeviceName).c_str());
}

void DisplayLunList(SDMDevice *, SDMTarget *, const SDMLun *lun) {
  DisplayLunInfo(lun, 0);
  hbacore::DashLine(60);
}

void DisplayTargetLUNHeader(const SDMTarget *target) {
  if (!target) return;
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayTargetLUNHeader: TargetFlags=0x%x PortType=%d", target->TargetFlags,
                 sdm::PortType(target));
  hbacore::EnginePrint("Target WWPN %s PortID %s", hbacore::WwnText(sdm::PortWwn(target)).c_str(),
                       hbacore::PortIdText(sdm::TgtPortId(target)).c_str());
  hbacore::EnginePrint("Storage Type %s", (target->TargetFlags & kSdmTgtNvme) ? "NVME" : "FCP");
  const uint8_t *secure = target->SecurePortInfo;
  bool own = memcmp(secure, sdm::TgtPortId(target), 3) == 0 && memcmp(secure + 4, sdm::PortWwn(target), 8) == 0;
  hbacore::EnginePrint("Secure Mode %s", own ? "Enabled" : "Disabled");
  hbacore::DashLine(60);
}

int DisplayTargetLunList(SDMDevice *device, SDMTarget *target) {
  if (!device) {
    hbacore::EngineMessage("No compatible HBA(s) found in current system !");
    return kNoAdapter;
  }
  if (!target) {
    hbacore::EngineMessage("No fabric attached devices on selected HBA %u!", device->Instance);
    return kNoTarget;
  }
  if (target->LunList.count == 0) {
    hbacore::EngineMessage("Current target (%s) has no LUN(s)!", hbacore::WwnText(sdm::PortWwn(target)).c_str());
    return kNoLuns;
  }
  DisplayTargetLUNHeader(target);
  int shown = 0;
  for (SDMLun *l = target->LunList.head; l; l = l->next) {
    DisplayLunList(device, target, l);
    hbacore::PagePause(++shown, kPageLuns, l->next == nullptr);
  }
  return kShown;
}

void DisplayLunQoSInfo(const SDMLun *lun, uint32_t qos) {
  if (!lun) return;
  LabelLine("Product Vendor", "%s", FieldText(lun->InquiryData + 8, 8).c_str());
  LabelLine("Product ID", "%s", FieldText(lun->InquiryData + 16, 16).c_str());
  LabelLine("Product Revision", "%s", FieldText(lun->InquiryData + 32, 4).c_str());
  logLun(lun);
  LabelLine("LUN ID", "%d", lun->LunID);
  wwulnLine(lun);
  LabelLine("LUN QOS", "%d", static_cast<int>(qos & 0xFF));
}

int DisplaySingleHBAAllLunsByWWPN(const uint8_t *wwpn) {
  SDMDevice *d = hbacore::PortByWwpn(wwpn);
  if (!d) return kNoAdapter;
  if (bXmlOutPut) return XML_EmitLunInfo(d, nullptr, nullptr, 1, 1, 1);
  if (!d->TargetList.head) {
    hbacore::EngineMessage("LUN(s) not available or offline (HBA WWPN=%s)!", hbacore::WwnText(wwpn).c_str());
    return kNoLuns;
  }
  return portTargetsText(d);
}

int DisplaySingleHBAAllLunsByDevNum(uint32_t instance) {
  SDMDevice *d = hbacore::PortByNumber(instance);
  if (!d) return kNoAdapter;
  if (bXmlOutPut) return XML_EmitLunInfo(d, nullptr, nullptr, 1, 1, 1);
  if (d->TargetList.count == 0) {
    hbacore::EngineMessage("No fabric attached devices on selected HBA %u!", instance);
    return kNoLuns;
  }
  return portTargetsText(d);
}

int DisplayALLHBAsAllTargetsAllLuns(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "HBA_LUN_LIST_Display_SelectedALLHBAsLuns: <entry>\n");
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (isFCOeHBA(d)) continue;
    DisplaySingleHBAAllLunsByDevNum(d->Instance);
    hbacore::MenuPause();
  }
  PADMLogMessage(CORE_MSG_DEBUG, "HBA_LUN_LIST_Display_SelectedALLHBAsLuns: <exit>\n");
  return -8;
}

int DisplaySingleHBASingleTargetAllLunsByWWPNAndTargetPortID(const uint8_t *wwpn, const uint8_t *portId) {
  return targetLuns(hbacore::PortByWwpn(wwpn), portId, false, false);
}

int DisplaySingleHBASingleTargetAllLunsByWWPNAndTargetWWPN(const uint8_t *wwpn, const uint8_t *targetWwpn) {
  return targetLuns(hbacore::PortByWwpn(wwpn), targetWwpn, true, true);
}

int DisplaySingleHBASingleTargetAllLunsByDevNumAndTargetPortID(uint32_t instance, const uint8_t *portId) {
  return targetLuns(hbacore::PortByNumber(instance), portId, false, true);
}

int DisplaySingleHBASingleTargetAllLunsByDevNumAndTargetWWPN(uint32_t instance, const uint8_t *targetWwpn) {
  return targetLuns(hbacore::PortByNumber(instance), targetWwpn, true, false);
}

int DisplaySingleHBASingleTargetSingleLunsByDevWWPNAndTargetPortID(const uint8_t *wwpn, const uint8_t *portId,
                                                                    uint32_t lunId) {
  return oneLun(hbacore::PortByWwpn(wwpn), portId, false, lunId);
}

int DisplaySingleHBASingleTargetSingleLunsByDevWWPNAndTargetWWPN(const uint8_t *wwpn, const uint8_t *targetWwpn,
                                                                  uint32_t lunId) {
  return oneLun(hbacore::PortByWwpn(wwpn), targetWwpn, true, lunId);
}

int DisplaySingleHBASingleTargetSingleLunsByDevNumAndTargetPortID(uint32_t instance, const uint8_t *portId,
                                                                   uint32_t lunId) {
  return oneLun(hbacore::PortByNumber(instance), portId, false, lunId);
}

int DisplaySingleHBASingleTargetSingleLunsByDevNumAndTargetWWPN(uint32_t instance, const uint8_t *targetWwpn,
                                                                 uint32_t lunId) {
  return oneLun(hbacore::PortByNumber(instance), targetWwpn, true, lunId);
}

}  // extern "C"
