#include "cli/AllInfoReport.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_set>

#include "cli/AdapterStatusDisplays.h"
#include "cli/CongestionStatus.h"
#include "cli/EngineRun.h"
#include "cli/HbaGenInfo.h"
#include "cli/XmlAllInfo.h"
#include "cli/XmlHostInfo.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/VpdRecord.h"
#include "diag/ScmrProfileEngine.h"
#include "diag/SfpDisplays.h"
#include "nvram/BootViews.h"
#include "nvram/HbaParams.h"
#include "nvram/HbaParamsDisplay.h"
#include "nvram/UserParamTables.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "targets/BindMode.h"
#include "targets/BindingDisplay.h"
#include "targets/BindingList.h"
#include "targets/DriverFeatures.h"
#include "targets/LunDisplay.h"
#include "targets/SelectiveLun.h"
#include "targets/TargetDisplay.h"
#include "targets/UserLists.h"
#include "zduapi/src/common/src/utils.h"

namespace {

const char kNoAdapters[] = "No compatible HBA(s) found in current system !";
const char kHostFailure[] = "Unable to query host information!";
const std::string kSection(80, '-');
const std::string kLunLine(35, '-');

void Print(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char *format, ...) {
  char line[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  pafxPrint(line);
}

void Section(const char *title) {
  pafxPrint(kSection.c_str());
  pafxPrint(title);
}

const char *SpeedText(uint32_t speed) {
  switch (speed) {
    case 0x1: return "1 Gbps";
    case 0x2: return "2 Gbps";
    case 0x3: return "Auto";
    case 0x4: return "4 Gbps";
    case 0x8: return "8 Gbps";
    case 0x10: return "10 Gbps";
    case 0x16: return "16 Gbps";
    case 0x20: return "20 Gbps";
    case 0x32: return "32 Gbps";
    case 0x64: return "64 Gbps";
    case 0x128: return "128 Gbps";
    case 0x256: return "256 Gbps";
    default: return "Unknown";
  }
}

std::string WwnText(const uint8_t *w) { return hbacore::NameText(w, 8); }

// The binding sections are left out on a driver that has none: an ioctl
// "-k"/".k" driver of the hypervisor.
bool ShowsBindings(const SDMDevice *device) {
  const bool ioctl = isCurrDriverType(device, "ioctl");
  const bool k = isCurrDriverType(device, "-k") || isCurrDriverType(device, ".k");
  const bool vm = isCurrDriverType(device, "-vm") || isCurrDriverType(device, "vmw");
  return !ioctl || !k || !vm;
}

void TargetsSection(SDMDevice *device, bool bindings) {
  Section("\nTargets/LUNs Information\n");
  if (device->TargetList.count == 0) {
    Print("No fabric attached devices on selected HBA %u!", device->Instance);
    return;
  }
  uint32_t mode = 0;
  isBindByPortName(device, &mode);
  uint32_t index = 0;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
    PrintHBAHeader(device);
    if (bindings) {
      const bool bound = SearchPersistentDeviceInPersistentDeviceListByWWPN(sdm::PortWwn(t), sdm::NodeWwn(t)) ||
                         SearchPersistentDeviceInPersistentDeviceListByPortId(sdm::TgtPortId(t));
      t->TargetBindEnableFlag = bound ? 0 : 1;
    }
    if (index < device->TargetList.count) {
      SDGetDiscTargetProperty(device->DeviceHandle, 0, index, 0,
                              reinterpret_cast<DiscTargetProperty *>(t->DiscTargetProperty));
      PrintSingleTargetInformation(device, t, 1);
      ++index;
    }
    for (SDMLun *l = t->LunList.head; l; l = l->next) {
      pafxPrint(kLunLine.c_str());
      Print("LUN %d", l->LunID);
      pafxPrint(kLunLine.c_str());
      DisplayLunList(device, t, l);
    }
  }
}

}  // namespace

extern "C" {

void AllInfoForThisOneDevice(SDMDevice *device) {
  if (!device) {
    pafxPrint("Adapter not found!");
    return;
  }
  const time_t start = time(nullptr);
  char when[64] = "";
  ctime_r(&start, when);
  Print("Time and date:\t\t\t%s", when);
  const bool bindings = ShowsBindings(device);
  if (bindings) {
    uint32_t mode = 0;
    isBindByPortName(device, &mode);
    GetPersistentDeviceListSpecificHBA(device, 0);
    PrintPersistentDeviceList();
  }
  Section("\nHBA General Information\n");
  PrintHBAGenInfos(device);
  pafxPrint(kSection.c_str());
  Section("\nHBA Flash Conponent Information \n");
  DisplayAdapterFlashComponentsVersion(device, 0, 0);
  pafxPrint(kSection.c_str());
  Section("\nHBA VPD Information\n");
  GetHBAVPDData(device);
  pafxPrint(kSection.c_str());
  if (!isVCX2431(device)) {
    Section("\nHBA Parameters Information\n");
    HBAParamsInfo params;
    memset(&params, 0, sizeof params);
    char buffer[512] = {0};
    GetHBAParamsInfo(device, &params, buffer, 1);
    PrintHBAParamsInfo(device, &params, 1);
    pafxPrint(kSection.c_str());
  }
  if (bindings) {
    Section("\nDriver Settings Information \n");
    GetHBAFeatureList(device);
    pafxPrint(kSection.c_str());
  }
  TargetsSection(device, bindings);
  pafxPrint(kSection.c_str());
  if (bindings) {
    Section("\nTarget Persistent Binding Information\n");
    DisplayTargetPersistBinding(device);
    Section("\nSelective LUN Mapping Information\n");
    if (device->TargetList.count != 0)
      for (SDMTarget *t = device->TargetList.head; t; t = t->next) DisplaySelectiveLunsThisOneTarget(device, t);
  }
  ViewSingleAdapterBootDevices(device);
  DisplayDMIGenHBA(device, 0, 0);
  DisplayDMIDetailsHBA(device, 0, 0);
  FreePersistentDeviceList();
  Section("\nHSCM Configuration\n");
  DisplayAdapterSANCongMgmtOption(device, 1);
  Section("\nHSCM Status - HBA port\n");
  DisplayAdapterSanCongMgmtStatus(device);
  Section("\nHSCM Status - Storage Devices\n");
  ListAdapterSanCongMgmtSlowDevices(device, 1);
  Print("Elapsed Time: %ld seconds...", static_cast<long>(time(nullptr) - start));
}

void AllInfo(SDMDevice *device) {
  ShowHostInfo();
  DisplayZendarDevices();
  if (device) {
    if (!isFCOeHBA(device)) AllInfoForThisOneDevice(device);
    return;
  }
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next) {
    if (isFCOeHBA(d)) continue;
    AllInfoForThisOneDevice(d);
    if (bMenu) {
      pafxDiagnosticsPrint("\n\t\tPress <Enter> to continue: ");
      PAFX_GetEnterKeystroke();
    }
  }
}

int DisplayAllInformation(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (list && list->head) {
    if (bXmlOutPut)
      XML_EmitAllInfo(nullptr, 1);
    else
      AllInfo(nullptr);
    return 0;
  }
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, kNoAdapters, 0, 1, 1);
  else
    pafxPrint(kNoAdapters);
  return 8;
}

static int ReportOf(SDMDevice *device, const char *missing) {
  if (!device) {
    if (bXmlOutPut)
      XML_EmitStatusMessage(1, missing, 0, 1, 1);
    else
      pafxPrint(missing);
    return 8;
  }
  if (bXmlOutPut) {
    XML_EmitAllInfo(device, 1);
    return 0;
  }
  DisplayVersion();
  ShowHostInfo();
  DisplayZendarDevices();
  AllInfoForThisOneDevice(device);
  return 0;
}

int DisplayAllInformationByDevWWPN(const uint8_t *wwpn) {
  if (!wwpn) return 8;
  char missing[96];
  snprintf(missing, sizeof missing, "Adapter not found (WWPN=%s)!", WwnText(wwpn).c_str());
  return ReportOf(FindDeviceInDeviceListByDeviceWWPN(wwpn), missing);
}

int DisplayAllInformationByDevNum(uint32_t instance) {
  char missing[96];
  snprintf(missing, sizeof missing, "Unable to locate the specified HBA (Instance %u)!", instance);
  return ReportOf(FindDeviceInDeviceListByDeviceNumber(instance), missing);
}

int DisplayZendarDevices(void) {
  if (bXmlOutPut) return 0;
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    pafxPrint(kNoAdapters);
    return 8;
  }
  // Adapters are told apart by serial number, letter case ignored; the
  // ports of one adapter need not stand next to each other.
  std::unordered_set<std::string> serials;
  std::string previous;
  for (SDMDevice *d = list->head; d; d = d->next) {
    const std::string model = hbacore::DisplayModel(d);
    char serial[32] = {0};
    GetAdapterSerialNo(d, serial);
    std::string key(serial);
    for (char &c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    char status[32] = {0};
    const uint32_t failed = GetAdapterStatus(d, status, sizeof status);
    const bool virt = isVirtualPortHBA(d);
    const unsigned number = virt ? GetVirtualPortID(d) : GetPortIndex(d);
    const char *speed = failed ? "" : SpeedText(sdm::Get32(d->DevicePortProperty, 52));
    if (key != previous) Print("HBA Model %s (SN %s):", model.c_str(), serial);
    serials.insert(key);
    const std::string wwpn = WwnText(sdm::Wwpn(d));
    if (virt)
      Print("  vPort %2d WWPN %s (HBA instance %2u) %s %s", number, wwpn.c_str(), d->Instance, status, speed);
    else if (isFCOeHBA(d))
      pafxPrint("  FCoE Engine");
    else
      Print("  Port  %2d WWPN %s (HBA instance %2u) %s %s", number, wwpn.c_str(), d->Instance, status, speed);
    previous = key;
  }
  pafxPrint(kSection.c_str());
  Print("Total Zendar HBA(s) : %u\n", static_cast<unsigned>(serials.size()));
  PADMLogMessage(CORE_MSG_DEBUG, "Total adapter with dual port : %d", static_cast<int>(serials.size()));
  return 0;
}

void ShowHostInfo(void) {
  if (bXmlOutPut == 1) {
    XML_EmitSysGenInfo(1);
    return;
  }
  HostInformation *host = CreateNewHostInformation();
  if (!host || GetHostInformation(host) != 0) {
    pafxPrint(kHostFailure);
    DeleteHostInformation(host);
    return;
  }
  pafxPrint(kSection.c_str());
  Print("Host Name                      : %s", host->HostName);
  Print("OS Type                        : %s", host->HostSystemType);
  Print("OS Version                     : %s", host->OSVersion);
  Print("FO API Version                 : %s", host->FailoverApiVersion);
  Print("SDM API Version                : %s", host->AdapterLibraryVersion);
  pafxPrint(kSection.c_str());
  DeleteHostInformation(host);
}

int GetHostInfo(char *hostName, char *osType, char *osVersion, size_t size) {
  HostInformation *host = CreateNewHostInformation();
  if (!host) {
    pafxPrint(kHostFailure);
    return 115;
  }
  GetHostInformation(host);
  if (hostName && size) snprintf(hostName, size, "%s", host->HostName);
  if (osType && size) snprintf(osType, size, "%s", host->HostSystemType);
  if (osVersion && size) snprintf(osVersion, size, "%s", host->OSVersion);
  DeleteHostInformation(host);
  return 0;
}

int IsConfigChanged(SDMDevice *device, const HBAParamsInfo *current) {
  if (!device || !current) return 0;
  const HBAParamsInfo &p = *current;
  auto differs = [](const UserParamEntry &row, uint32_t value) {
    return row.Value != -1 && static_cast<uint32_t>(row.Value) != value;
  };
  const int lumenfly = isLumenflyAdapter(device);
  if (lumenfly == 1 || lumenfly == 2) {
    for (const UserParamEntry &row : User_NVRam_Entry) {
      if (striscmp(row.Name, "EnableBIOS") == 0 && differs(row, p.DisableBIOS)) return 1;
      if (lumenfly == 1 && striscmp(row.Name, "EnableExtendedLogging") == 0 && differs(row, p.EnableExtendedLogging))
        return 1;
    }
    return 0;
  }
  const int32_t family = CoreGetVCXType(device);
  struct Rule {
    const char *name;
    uint32_t value;
    bool counts;
  };
  // The user's EnableBIOS and EnableHSCM are kept inverted, as the
  // adapter's DisableBIOS and DisableSCM.
  const Rule rules[] = {
      {"DataRate", p.DataRate, true},
      {"ConnectionOption", p.ConnetionOptions, true},
      {"EnableFCTape", p.EnableFibreChannelTapeSupport, true},
      {"MaximumLunsPerTarget", p.MaxLunsPerTarget, true},
      {"EnableHardLoopID", p.EnableHardLoopId, true},
      {"HardLoopID", p.HardLoopId, true},
      {"FrameSize", p.FrameSize, true},
      {"EnableLipReset", p.EnableLipReset, true},
      {"EnableLipFullLogin", p.EnableLipFullLogin, true},
      {"EnableTargetReset", p.EnableTargetReset, true},
      {"EnableExtendedLogging", p.EnableExtendedLogging, CoreGetVCX4GbType(device) == 0},
      {"ResetDelay", p.LoopResetDelay, true},
      {"LoginRetryCount", p.LoginRetryCount, true},
      {"LinkDownTimeout", p.LinkDownTimeout, true},
      {"PortDownRetryCount", p.PortDownRetryCount, true},
      {"ExecutionThrottle", p.ExecutionThrottle, true},
      {"OperationMode", p.OperationMode, true},
      {"InterruptDelayTimer", p.InterruptDelayTimer, CoreFamilyHas(family, kTraitInterruptDelayCounted) != 0},
      {"EnableBIOS", p.DisableBIOS, true},
      {"EnableReceiveOutOfOrderFrame", p.RecvOutOfOrderDataBit, CoreFamilyHas(family, kTrait8GbOrNewer) != 0},
      {"DescendingLoopIDSearch", p.DescendingLoopIDSearch, true},
      {"EnableLR", p.EnableLRBit, true},
      {"EnableSelectableBoot", p.EnableSelectableBoot, true},
      {"EnableFabricAssignWWN", p.EnableFabricAssignWWN, CoreFamilyHas(family, kTrait8GbOrNewer) != 0},
      {"EnableFabricAssignBootLun", p.EnableFabricAssignBootLun, Get4GbAnd8GbVCXType(device) > 0},
      {"EnableDPort", p.EnableDPort, true},
      {"EnableDistanceSupport", p.EnableDistanceSupport, true},
      {"EnableMinSpeed", p.MinSpeed, true},
      {"PreferFCP", p.PreferFCP, true},
      {"EnableHSCM", p.DisableSCM, true},
      {"VirtualLane", p.EnableVirtualLane, true},
      {"EnableSelectiveLogin", p.EnableSelectiveLogin, true},
      {"EnableSelectiveLUN", p.EnableSelectiveLUN, true},
      {"ForceWorldLogin", p.ForceWorldLogin, true},
      {"NVMeEnable", p.NVMeEnable, true},
      {"PortDisable", p.PortDisableState, true},
      {"FabricPriority", p.EnableFabricPriority, true},
  };
  for (const UserParamEntry &row : User_NVRam_Entry) {
    PADMMenuLogMessage(CORE_MSG_DEBUG, "CommitChangesMenu: NVRAM %s Alias %s Value %d\n", row.Name, row.Alias,
                       row.Value);
    for (const Rule &r : rules)
      if (striscmp(row.Name, r.name) == 0 && r.counts && differs(row, r.value)) return 1;
  }
  return 0;
}

}  // extern "C"
