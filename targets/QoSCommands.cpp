#include "targets/QoSCommands.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/AdapterList.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LineReader.h"
#include "core/PortIdentity.h"
#include "output/DisplayText.h"
#include "output/XmlFrame.h"
#include "targets/QoSPreferences.h"
#include "targets/QoSValidate.h"
#include "targets/UserVsans.h"
#include "targets/VirtualPorts.h"
#include "targets/XmlVirtualFabric.h"
#include "zduapi/src/common/src/utils.h"

namespace {

enum : int {
  kDone = 0,
  kMaintenanceMode = 66,
  kNotVirtual = 282,
  kNoVport = 283,
  kLocked = 291,
  kEnableFailed = 370,
  kLockFailed = 371,
  kSpeedOutOfRange = 377,
  kAboveLimit = 378,
  kQoSDisabled = 379,
  kOtherFailure = 381,
  kNoFabric = 410,
};

uint32_t LinkSpeedOf(const SDMDevice *d) {
  return d ? ConvertPortSpeedToDecimal(sdm::Get32(d->DevicePortProperty, 52)) : 0;
}

bool RefuseMaintenance(SDMDevice *device) {
  if (CoreIsAdapterPortInMaintenanceMode(device) != 1) return false;
  hbacore::EngineMessage("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                         static_cast<int>(device->Instance), hbacore::StoredModel(device).c_str());
  return true;
}

// One request's report: a line, or in XML an HBA element around the status.
void Report(int status, const std::string &text) {
  if (!bXmlOutPut) {
    pafxPrint(text.c_str());
    return;
  }
  XML_EmitHBAHeaderFooter(nullptr, 1, 0);
  XML_EmitStatusMessage(status == kDone ? 0 : 1, status == kDone ? nullptr : text.c_str(), 0, 0, 0);
  XML_EmitHBAHeaderFooter(nullptr, 0, 1);
}

std::string Format(const char *format, const uint8_t *wwpn) {
  char text[512];
  snprintf(text, sizeof text, format, hbacore::WwnText(wwpn).c_str());
  return text;
}

// Reports a failed request; true when the run goes on. The status may become
// the general failure.
bool ReportFailure(int &status, const UservPortQoS *r) {
  const uint8_t *w = r->PortName;
  switch (status) {
    case kNotVirtual: Report(status, Format("Specified WWPN=%s is not a virtual port!", w)); return false;
    case kNoVport: Report(status, Format("Unable to find maching vPort %s!", w)); return false;
    case kLocked:
      Report(status, Format("Unable to update vPort %s.  The selected vPort is currently locked!", w));
      return true;
    case kEnableFailed: Report(status, Format("Failed to update QoS enable state of vPort %s!", w)); return true;
    case kLockFailed: Report(status, Format("Failed to update QoS locked state of vPort %s!", w)); return true;
    case kSpeedOutOfRange: {
      char text[256];
      snprintf(text, sizeof text,
               "Unable to update vPort %s.  The new QoS bandwidth speed (%.02f %s) is out of range!",
               hbacore::WwnText(w).c_str(), static_cast<double>(r->Value), r->SpeedUnit == 1 ? "Mbps" : "Gbps");
      Report(status, text);
      return false;
    }
    case kAboveLimit:
      Report(status, Format("Unable to update vPort %s.  The new QoS value exceeds the maximum QoS limit!", w));
      return false;
    case kQoSDisabled: Report(status, Format("QoS settings of vPort %s is currently disabled!", w)); return true;
    default: {
      status = kOtherFailure;
      char text[512];
      snprintf(text, sizeof text,
               "Unable to set HBA QoS of vPort WWPN: %s (Error=%d).\nPossible causes are:\n    1. Incorrect/old "
               "Firmware Preload Table is loaded for the specific adapter type.\n    2. The current O/S does not "
               "support MSI-X!\n    3. Insufficient system resources to support QoS!",
               hbacore::WwnText(w).c_str(), kOtherFailure);
      Report(status, text);
      return true;
    }
  }
}

// Reads one decimal choice; false on a read error (reported).
bool ReadChoice(long &choice) {
  char line[64];
  if (!hbacore::ReadLinePiece(stdin, line)) {
    pafxPrint("\n\tError : Read error encountered!\n");
    return false;
  }
  choice = strtol(line, nullptr, 10);
  return true;
}

int Invalid() {
  pafxPrint("\n\tError : Invalid Selection...\n");
  return 0;
}

void StateLine(const char *format, const QoSvPortEntry *e) {
  char text[160];
  snprintf(text, sizeof text, format, GetWwpn(e->WWPN));
  pafxPrint(text);
}

void Menu(const char *text) {
  fputs(text, stdout);
  fflush(stdout);
}

// The bandwidth share of an unlocked, enabled virtual port.
int ChooseBandwidth(QoSvPortEntry *e, QoSvPortList *list, AdapterNode *entry) {
  printf("\n  Enter Bandwidth Percent [0-%d]: ", list->MaxRemainingPercentageBW);
  fflush(stdout);
  long value = 0;
  if (!ReadChoice(value)) return 0;
  int taken = 0;
  if (SetPercentBwFor(e, list, static_cast<int16_t>(value), &taken) != 0) {
    pafxPrint("\n\tError :  Can't allocate the bandwidth\n");
    return 0;
  }
  StateLine("\n  Adapter : %s  is currently UNLOCKED\n\n", e);
  Menu("  1. LOCK and apply new setting\n  2. Return to Previous Menu with new value (apply setting later)\n\n"
       "  Enter Selection : ");
  long choice = 0;
  if (!ReadChoice(choice)) return 0;
  if (choice == 2) return 1;
  if (choice != 1) return Invalid();
  CommitChangesToAdapterList();
  entry = FindAdapterInAdapterListByWWN(e->WWPN);
  if (!entry) return 1;
  SDMDevice *vport = FindDeviceInDeviceListByDeviceWWPN(entry->WWPN);
  int st = SetvPortQoS(vport, entry->QoSType, entry->QoSSettingLock, entry->QoSSettingEnable, entry->QoSVal);
  if (st == 0) {
    UpdateQoSForVPortsPerHBA(FindDeviceInDeviceListByDeviceWWPN(list->physicalWwpn), e->QoSType);
    SetQoSLockState(entry, "true", 1);
  } else if (st == kQoSDisabled) {
    char text[128];
    snprintf(text, sizeof text, "\n\tError : QoS settings is currently disabled with selected virtual port %d\n",
             e->vPortId);
    pafxPrint(text);
  } else {
    pafxPrint("\n\tError : Failed to LOCK...\n");
  }
  return 1;
}

char g_portText[256];

void Append(size_t &used, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Append(size_t &used, const char *format, ...) {
  if (used >= sizeof g_portText - 1) return;
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(g_portText + used, sizeof g_portText - used, format, ap);
  va_end(ap);
  if (n > 0) used = std::min(sizeof g_portText - 1, used + static_cast<size_t>(n));
}

}  // namespace

extern "C" {

float GetQoSMaxBandwidthMbps(uint32_t linkSpeed) {
  switch (linkSpeed) {
    case 20: return 21544.96f;
    case 10: return 10772.48f;
    case 16: return 14366.72f;
    default: return static_cast<float>(static_cast<double>(linkSpeed) * 1.0625 * 1024.0);
  }
}

int ValidateQoSvPortUpdateOptions(SDMDevice *device, UservPortQoS *r, int *changed) {
  int unused = 0;
  if (!changed) changed = &unused;
  if (!r) return kNoVport;
  SDMDevice *vport = FindDeviceInDeviceListByDeviceWWPN(r->PortName);
  if (!vport) return kNoVport;
  if (!isVirtualPortHBA(vport)) return kNotVirtual;
  AdapterNode *entry = FindAdapterInAdapterListBySDMDevice(vport);
  if (!entry) return kNoVport;
  // Ids 0 to 14 carry QoS; the limit itself is refused too.
  if (entry->vPortId >= GetMaxVportsSupportQOS(entry->Instance)) return kQoSDisabled;
  if (r->QoSKind == -1) {
    PADMLogMessage(CORE_MSG_DEBUG, "ValidateQoSvPortUpdateOptions: Not setting anything!");
    return kDone;
  }
  if (r->QoSKind != entry->QoSType) *changed = 1;
  if (r->QoSKind == QOS_BY_BANDWIDTH) {
    if (r->BandwidthKind == QOS_BW_SPEED && r->Value != 0.0f) {
      if (r->Value < 0.0f) return kSpeedOutOfRange;
      float gbps;
      if (r->SpeedUnit == QOS_BW_SPEED_GBPS)
        gbps = r->Value;
      else if (r->SpeedUnit == QOS_BW_SPEED_MBPS)
        gbps = r->Value * 0.0009765625f;
      else
        return kSpeedOutOfRange;
      const uint32_t vportSpeed = LinkSpeedOf(vport);
      if (gbps * 1024.0f > GetQoSMaxBandwidthMbps(vportSpeed)) return kSpeedOutOfRange;
      float present = entry->QoSType == QOS_BY_BANDWIDTH ? PercentageToSpeed(entry->QoSVal, LinkSpeedOf(device)) : 0.0f;
      int percentage = gbps == present ? entry->QoSVal : SpeedToPercentage(vportSpeed, gbps);
      if (static_cast<uint16_t>(percentage) > 100) return kSpeedOutOfRange;
      r->Value = static_cast<float>(percentage);
    }
    r->BandwidthKind = QOS_BW_PERCENTAGE;
  }
  char state[16];
  if (GetQoSLockState(entry, state, 1) == 1 && r->Lock != 0) {
    if (r->QoSKind != 0 && r->QoSKind != 1) return kDone;
    r->QoSKind = -1;
    r->BandwidthKind = -1;
    r->Value = 0.0f;
    return kLocked;
  }
  return ValidateQoSTypeAndValue(r->PortName, r->QoSKind, static_cast<int16_t>(r->Value), changed);
}

int UpdateVirtualPorts(SDMDevice *device) {
  if (!device) return kDone;
  if (RefuseMaintenance(device)) return kMaintenanceMode;
  if (bXmlOutPut) XML_EmitMainHeader();
  int status = kDone, changed = 0;
  for (UservPortQoS *r = GetUserQoSvPortList(); r; r = r->next) {
    status = ValidateQoSvPortUpdateOptions(device, r, &changed);
    if (status == kDone) {
      status = SetvPortQoS(FindDeviceInDeviceListByDeviceWWPN(r->PortName), r->QoSKind, r->Lock, r->Enable,
                           static_cast<int16_t>(r->Value));
      if (status == kDone && changed) status = UpdateQoSForVPortsPerHBA(device, r->QoSKind);
      // Only a run that completed is reported as updated.
      if (status == kDone) {
        Report(kDone, Format("Successfully updated QoS Settings for vPort WWPN: %s", r->PortName));
        continue;
      }
    }
    if (!ReportFailure(status, r)) break;
  }
  if (bXmlOutPut) XML_EmitMainFooter();
  FreeParsingvPortList();
  return status;
}

int UpdateVirtualFabrics(SDMDevice *device) {
  if (!device) return kDone;
  if (RefuseMaintenance(device)) return kMaintenanceMode;
  if (bXmlOutPut) {
    XML_EmitMainHeader();
    XML_EmitHBAHeaderFooter(device, 1, 0);
  }
  int status = kDone;
  for (UserVSANEntry *r = g_ParsingVSANList; r; r = r->next) {
    char text[96];
    if (!DoesVSANExist(r->VsanId)) {
      snprintf(text, sizeof text, "Virtual Fabric %d does not exist!", r->VsanId);
      if (bXmlOutPut) {
        XML_EmitVirtualFabricHeaderFooter(r->VsanId, 1, 1);
        XML_EmitStatusMessage(1, text, 0, 0, 0);
      } else {
        pafxPrint(text);
      }
      status = kNoFabric;
      break;
    }
    status = AddUserVSANParameters(r->VsanId, r->Qos, nullptr, 2);
    if (status != kDone) continue;
    snprintf(text, sizeof text, "VF QoS Priority Settings completed with good status for VF %d", r->VsanId);
    if (bXmlOutPut) {
      XML_EmitVirtualFabricHeaderFooter(r->VsanId, 1, 1);
      XML_EmitStatusMessage(0, text, 1, 0, 0);
    } else {
      pafxPrint(text);
    }
  }
  FreeParsingvSANList();
  if (bXmlOutPut) {
    XML_EmitHBAHeaderFooter(nullptr, 0, 1);
    XML_EmitMainFooter();
  }
  return status;
}

int SelectAndSetBandwidth(int listIndex, int position) {
  if (listIndex < 0 || listIndex >= static_cast<int>(kQoSMasterListSize)) return 0;
  QoSvPortList *list = masterList.index[listIndex];
  if (!list || position < 0 || position >= list->NumOfVirtualPorts) return 0;
  QoSvPortEntry *e = list->head;
  for (int i = 0; e && i < position; ++i) e = e->next;
  if (!e) return 0;
  list->current = e;
  AdapterNode *entry = FindAdapterInAdapterListByWWN(e->WWPN);
  const bool locked = IsVirtualPortLocked(e) != 0, enabled = IsVirtualPortEnabled(e) != 0;
  long choice = 0;
  if (locked && !enabled) {
    StateLine("\n  Adapter : %s  is currently LOCKED and DISABLED\n", e);
    Menu("  1. Enable and Unlock vPort\n  2. Enable vPort\n  3. Unlock vPort\n  4. Return\n\n  Enter Selection : ");
    if (!ReadChoice(choice)) return 0;
    if (choice < 1 || choice > 4) return Invalid();
    if (choice == 1) {
      SetQoSLockState(entry, "false", 1);
      SetQoSEnableState(entry, "true", 1);
    } else if (choice == 2) {
      SetQoSEnableState(entry, "true", 1);
    } else if (choice == 3) {
      SetQoSLockState(entry, "false", 1);
      UnlockVirtualPort(e, list);
    }
    return 1;
  }
  if (!locked && !enabled) {
    StateLine("\n  Adapter : %s  is currently UNLOCKED and DISABLED\n", e);
    Menu("  1. Enable vPort\n  2. Return\n\n  Enter Selection : ");
    if (!ReadChoice(choice)) return 0;
    if (choice < 1 || choice > 2) return Invalid();
    if (choice == 1) SetQoSEnableState(entry, "true", 1);
    return 1;
  }
  if (locked) {
    StateLine("\n  Adapter : %s  is currently LOCKED and ENABLED\n ", e);
    Menu("  1. Unlock vPort\n  2. Disable vPort\n  3. Return\n\n  Enter Selection : ");
    if (!ReadChoice(choice)) return 0;
    if (choice < 1 || choice > 3) return Invalid();
    if (choice == 1) SetQoSLockState(entry, "false", 1);
    if (choice == 2) SetQoSEnableState(entry, "false", 1);
    return 1;
  }
  return ChooseBandwidth(e, list, entry);
}

const char *PrintQoSType(const QoSvPortEntry *e) {
  if (e && e->QoSType == 0) return "[Priority]";
  if (e && (e->QoSType == 1 || e->QoSType == 2)) return "[BW]";
  return "[Unspecified]";
}

const char *PrintBwType(const QoSvPortEntry *e) {
  if (e && e->QoSBwType == QOS_BW_PERCENTAGE) return "[Percent]";
  if (e && e->QoSBwType == QOS_BW_SPEED) return "[Rate]";
  return "[Unspecified]";
}

const char *PrintPriorityLevel(const QoSvPortEntry *e) {
  if (!e) return "[Unspecified]";
  switch (e->QoSVal) {
    case 5: return "[High]";
    case 3: return "[Medium]";
    case 1: return "[Low]";
    default: return "[Unspecified]";
  }
}

const char *PrintLock(const QoSvPortEntry *e) {
  if (!e) return "[Unknown]";
  return e->QoSSettingLock ? "[QoSSettingLock]" : "[Unlocked]";
}

const char *PrintEnable(const QoSvPortEntry *e) {
  if (!e) return "[Unknown]";
  return e->QoSSettingEnable ? "[QoSSettingEnable]" : "[Diabled]";
}

const char *GetVirtualPortStr(const QoSvPortEntry *e) {
  if (!e) return " ";
  size_t used = 0;
  g_portText[0] = '\0';
  if (e->QoSType == QOS_BY_PRIORITY) {
    Append(used, " %s %s %s", PrintQoSType(e), PrintPriorityLevel(e), PrintEnable(e));
    return g_portText;
  }
  if (e->QoSType != QOS_BY_BANDWIDTH) return " ";
  Append(used, " %s %s", PrintQoSType(e), PrintBwType(e));
  if (e->QoSBwType == QOS_BW_PERCENTAGE)
    Append(used, " [%d%%]", e->QoSVal);
  else if (e->QoSBwType == QOS_BW_SPEED)
    Append(used, " [%1.02f Gbps]", static_cast<double>(PercentageToSpeed(e->QoSVal, e->PortSpeed)));
  else
    Append(used, " [X]");
  Append(used, " %s %s\n    ", PrintEnable(e), PrintLock(e));
  for (int v = e->QoSVal; v > 0 && used < sizeof g_portText - 1; v -= 2) g_portText[used++] = '\xFE';
  g_portText[used] = '\0';
  return g_portText;
}

}  // extern "C"
