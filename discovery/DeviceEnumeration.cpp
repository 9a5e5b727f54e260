// Device enumeration at initialisation: tear-down, core restart, discovery,
// and the four stages that turn the device database into the local device
// list and the adapter list.
#include "core/DeviceEnumeration.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/AdapterList.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/CoreStrings.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "core/SupportedAdapters.h"
#include "core/UpdateRecords.h"
#include "core/VpdRecord.h"
#include "core/VersionPredicates.h"
#include "targets/VirtualPorts.h"

namespace {

using hbacore::CopyDeviceRecord;
using hbacore::InterfaceTypeOf;

// A chain of working copies linked through next and previous.
struct Chain {
  SDMDevice *head = nullptr;
  SDMDevice *tail = nullptr;
  uint32_t count = 0;

  void append(SDMDevice *d) {
    d->next = nullptr;
    d->prev = tail;
    if (tail)
      tail->next = d;
    else
      head = d;
    tail = d;
    count++;
  }
  void insertBefore(SDMDevice *at, SDMDevice *d) {
    d->next = at;
    d->prev = at->prev;
    if (at->prev)
      at->prev->next = d;
    else
      head = d;
    at->prev = d;
    count++;
  }
  void release() {
    CloneFreePADMDeviceList(head);
    head = tail = nullptr;
    count = 0;
  }
};

bool ZeroName(const uint8_t *w) {
  for (int i = 0; i < 8; i++)
    if (w[i]) return false;
  return true;
}

void LogRecord(const char *who, const SDMDevice *d) {
  const uint8_t *w = sdm::Wwpn(d);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: HBA %d %s %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", who, d->Instance,
                 sdm::Model(d), w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

// Targets whose INQUIRY product identification begins "RVT4" are arrays that
// report the wrong peripheral type.
void ApplyArrayQuirk(SDMDevice *record) {
  for (SDMTarget *t = record->TargetList.head; t; t = t->next) {
    if (memcmp(t->InquiryData + 16, "RVT4", 4) != 0) continue;
    t->TargetType = 12;
    for (SDMLun *l = t->LunList.head; l; l = l->next) l->InquiryData[0] = 0;
  }
}

void FreeVportInfo(VPORT_INFO *v) {
  if (v) CoreFree(v);
  g_ptrVirtualPortInfoStruct = nullptr;
}

void NormaliseQoS(SDMDevice *v, const SDMDevice *record, int inconsistent) {
  if (!CoreDeviceFamilyHas(v, kTraitVportQos)) return;
  if (inconsistent) {
    v->QoSType = 1;
    v->QoSVal = record->QoSVal > 100 ? 100 : record->QoSVal;
  } else {
    v->QoSType = record->QoSType;
    uint32_t cap = record->QoSType == 0 ? 5 : 100;
    v->QoSVal = record->QoSVal > cap ? cap : record->QoSVal;
  }
}

}  // namespace

extern "C" {

uint8_t g_ResourcesDeallocated = 0;

int UpdatePhysicalPortNumbers(int) { return 0; }

int FindLocationInList(const SDMDevice *listed, const SDMDevice *candidate, int vmware) {
  if (!listed || !candidate) return 0;
  // Records sort by the texts of their port ids (virtual ports) or WWPNs.
  if (vmware && (isVirtualPortHBA(listed) || isVirtualPortHBA(candidate)))
    return hbacore::CompareHexTexts(sdm::PortId(listed), sdm::PortId(candidate), 3);
  return hbacore::CompareHexTexts(sdm::Wwpn(listed), sdm::Wwpn(candidate), 8);
}

SDMDevice *SortAdapterList(SDMDeviceList *database) {
  int disable45 = PADMPreferenceGetKeyValue("node.hba.zda45xx.support.disable", 0);
  int targetMode = PADMPreferenceGetKeyValue("node.hba.subsystem.targetmode.enable", 0);
  int vmware = DetectLinuxVmWareDriver();
  PADMLogMessage(CORE_MSG_DEBUG, "SortAdapterList: bIsVMwareDriver=%d", vmware);
  Chain out;
  if (!database || !database->head) return nullptr;

  for (SDMDevice *rec = database->head; rec; rec = rec->next) {
    const int32_t code = CoreGetVCXType(rec);
    if (ZeroName(sdm::Wwpn(rec)) && ZeroName(sdm::Wwnn(rec))) {
      PADMLogMessage(CORE_MSG_DEBUG, "SortAdapterList: Skipping HBA=%d (wwnn and wwpn all zero)", rec->Instance);
      continue;
    }
    bool excluded = (CoreFamilyHas(code, kTrait1Gb) && disable45) ||
                    (CoreFamilyHas(code, kTraitTargetModeEp) && isTargetModeEP(rec) && targetMode == 0);
    PADMLogMessage(CORE_MSG_DEBUG, "SortAdapterList: ssvid=0x%x ssdid=0x%x", hbacore::SubVendorOf(rec),
                   hbacore::SubSystemOf(rec));
    if (excluded) continue;
    char serial[32];
    GetSerialNo(rec, serial);
    ApplyArrayQuirk(rec);
    SDMDevice *copy = CopyDeviceRecord(rec);
    if (!copy) {
      PADMLogMessage(CORE_MSG_DEBUG, "SortAdapterList: Unable to allocate memory!");
      out.release();
      return nullptr;
    }
    AdapterNode *node = CreateNewAdapter();
    if (node) {
      hbacore::FillAdapterEntryBasics(copy, node);
      node->EnableStatus = 1;
      node->PortNumber = GetAdapterPciPhysicalPortNumber(copy);
      if (InterfaceTypeOf(copy) == 1) SetMaxSupportedVPortsByDriver(copy, hbacore::DriverVersionOf(copy));
    }
    if (InterfaceTypeOf(copy) != 1) {
      DeleteAdapter(node);
      CoreFree(copy);
      continue;
    }
    if (node) {
      const bool slotsOk = hbacore::AllocateSlots(node);
      SDMDevice *vports[kVirtualPortSlots];
      if (vmware && slotsOk) FindVMwareVirtualPorts(copy, serial, vports);
      for (uint32_t i = 0; i < kVirtualPortSlots && slotsOk; i++) {
        const uint8_t *w = nullptr;
        VPORT_INFO *info = nullptr;
        if (!vmware) {
          info = FindVPortByVPortID(copy->Instance, i);
          if (info && IsWwpnValid(info->PortWWN)) w = info->PortWWN;
        } else {
          SDMDevice *v = vports[i];
          if (v && IsWwpnValid(sdm::Wwpn(v))) w = sdm::Wwpn(v);
        }
        if (w) {
          memcpy(node->WindowsVPortArray[i], w, 8);
          PADMLogMessage(CORE_MSG_DEBUG,
                         "SortAdapterList: vPort slot %d wwpn %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", i, w[0], w[1],
                         w[2], w[3], w[4], w[5], w[6], w[7]);
        }
        if (!vmware) FreeVportInfo(info);
      }
      if (AddAdapterToAdapterList(node) != 0) {
        DeleteAdapter(node);
        node = nullptr;
      }
    }
    if (node) {
      for (uint32_t i = 0; i < kVirtualPortSlots; i++) {
        const uint8_t *w = node->WindowsVPortArray[i];
        if (!w || !IsWwpnValid(w)) continue;
        SDMDevice *vrec = FindSDMAPIAdapterByWWPN(w);
        if (!vrec) continue;
        AdapterNode *vnode = CreateNewAdapter();
        if (!vnode) continue;
        if (CreateAdapterEntryFromSDMDevice(vrec, vnode) == 0 && AddAdapterToAdapterList(vnode) == 0) {
          PADMLogMessage(CORE_MSG_DEBUG, "SortAdapterList:: Adding vPort %d %s vid=%d...\n", vrec->Instance,
                         vnode->WWPNText, vnode->vPortId);
        } else {
          DeleteAdapter(vnode);
        }
      }
    }
    SDMDevice *at = out.head;
    while (at && FindLocationInList(at, copy, vmware) <= 0) at = at->next;
    if (at)
      out.insertBefore(at, copy);
    else
      out.append(copy);
  }
  return out.head;
}

SDMDevice *AddVirtualPortsToAdapterList(SDMDevice *physical) {
  PADMLogMessage(CORE_MSG_DEBUG, "AddVirtualPortsToAdapterList: Enter");
  int vmware = DetectLinuxVmWareDriver();
  PADMLogMessage(CORE_MSG_DEBUG, "AddVirtualPortsToAdapterList: bIsVMwareDriver=%d", vmware);
  Chain out;
  uint32_t physicalCount = 0;
  for (SDMDevice *p = physical; p; p = p->next) {
    SDMDevice *c = CopyDeviceRecord(p);
    if (!c) {
      PADMLogMessage(CORE_MSG_DEBUG, "AddVirtualPortsToAdapterList: Unable to allocate memory!");
      out.release();
      return nullptr;
    }
    physicalCount++;
    char serial[32];
    GetSerialNo(c, serial);
    FindAndUpdateAdapterInAdapterListBySDMDevice(c);
    out.append(c);
    if (isFCOeHBA(c) || isVirtualPortHBA(c)) continue;
    int inconsistent = DetectQoSTypeInconsistenciesPerHBA(c);
    AdapterNode *entry = FindAdapterInAdapterListBySDMDevice(c);
    if (!CoreDeviceFamilyHas(c, kTraitVirtualPortSlots) || !entry) continue;
    SDMDevice *vports[kVirtualPortSlots];
    if (vmware) FindVMwareVirtualPorts(c, serial, vports);
    for (uint32_t i = 0; i < kVirtualPortSlots; i++) {
      const SDMDevice *rec = nullptr;
      if (!vmware) {
        const uint8_t *w = entry->WindowsVPortArray[i];
        if (!w || !IsWwpnValid(w)) continue;
        rec = FindSDMAPIAdapterByWWPN(w);
      } else {
        const SDMDevice *v = vports[i];
        if (v && IsWwpnValid(sdm::Wwpn(v))) rec = v;
      }
      if (!rec) continue;
      SDMDevice *v = CopyDeviceRecord(rec);
      if (!v) continue;
      if (!vmware) NormaliseQoS(v, rec, inconsistent);
      if (isVirtualPortHBA(v)) {
        out.append(v);
        FindAndUpdateAdapterInAdapterListBySDMDevice(v);
      } else {
        FindAndUpdateAdapterInAdapterListBySDMDevice(v);
        CoreFree(v);
      }
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "AddVirtualPortsToAdapterList: Total number of HBAs=%d", physicalCount);
  return out.head;
}

SDMDevice *BuildPADMDeviceList(SDMDevice *chain) {
  Chain out;
  for (SDMDevice *r = chain; r; r = r->next) {
    SDMDevice *n = CopyDeviceRecord(r);
    if (!n) {
      PADMLogMessage(CORE_MSG_DEBUG, "BuildPADMDeviceList: Unable to allocate memory!");
      out.release();
      return nullptr;
    }
    char s[32];
    GetAdapterSerialNo(n, s);
    SDMDevice *at = out.head;
    while (at) {
      char t[32];
      GetAdapterSerialNo(at, t);
      if (strcmp(t, s) > 0) break;
      at = at->next;
    }
    if (at)
      out.insertBefore(at, n);
    else
      out.append(n);
  }
  RemoveAllAdaptersFromAdapterList();
  InitAdapterList();
  BuildAdapterEntryList(out.head);
  return out.head;
}

void *BuildPADMDevices(void) {
  hbacore::BeginVportSnapshot();
  UpdatePhysicalPortNumbers(0);
  SDMDeviceList *db = GetDeviceList();
  SDMDevice *P, *V, *L;
  {
    // The three stages ask each port's VPD for its serial number, and
    // nothing writes it meanwhile: it is read once.
    hbacore::VpdSnapshot vpd;
    P = SortAdapterList(db);
    PADMLogMessage(CORE_MSG_DEBUG, "BuildPADMDevices: pDeviceList: *Total=%d", db->count);
    for (SDMDevice *d = db->head; d; d = d->next) LogRecord("BuildPADMDevices", d);
    V = AddVirtualPortsToAdapterList(P);
    L = BuildPADMDeviceList(V);
  }

  SDMDeviceList *mine = GetMyDeviceList();
  while (L) {
    SDMDevice *n = L->next;
    L->next = nullptr;
    L->prev = mine->tail;
    if (mine->tail)
      mine->tail->next = L;
    else
      mine->head = L;
    mine->tail = L;
    mine->count++;
    LogRecord("BuildPADMDevices", L);
    L = n;
  }

  PADMLogMessage(CORE_MSG_DEBUG, "BuildPADMDevices: Running house keeping on local adapter list....");
  for (SDMDevice *d = mine->head; d; d = d->next) {
    if (!isVirtualPortHBA(d)) {
      updateModelStrForSingleBIOSHBA(d);
      UpdateAdapterEntryList(d);
    }
    if (isSingleBIOSChipOEM(d) == 12) UpdateHBAVersionForOEM(d);
    PADMLogMessage(CORE_MSG_DEBUG, "BuildPADMDevices: Adjusting QoS settings...");
    AddjustVirtualPortsQoS(d);
  }
  if (PADMPreferenceGetKeyValue("node.hba.virtual.vf.enable", 0)) CreateUservSANs();
  // The records an update cut on its way, or an NVMe boot configuration
  // commit cut between its two writes, left are settled before the command
  // reads the adapter.
  hbacore::SettleLeftRecordsAtStart(mine);

  CloneFreePADMDeviceList(P);
  CloneFreePADMDeviceList(V);
  hbacore::EndVportSnapshot();
  return nullptr;
}

int PADMReinitializeDevices(void) {
  pafxDiagnosticsPrint("Refreshing...\n");
  PADMLogMessage(CORE_MSG_DEBUG, "PADMReinitializeDevices: Enter...");
  if (g_ResourcesDeallocated == 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "PADMReinitializeDevices: Shutting Down...");
    OSSStopCorePollingLoop();
    CoreUninitialize();
    FreeMyDeviceList(1);
    PADMUnInitializeLogFile();
    g_ResourcesDeallocated = 1;
  }
  CorePreInitialize();
  CoreInitialize();
  PADMLogMessage(CORE_MSG_DEBUG, "PADMReinitializeDevices: CoreInitialize completed.");
  CoreInitializeDevices();
  PADMLogMessage(CORE_MSG_DEBUG, "PADMReinitializeDevices: CoreInitializeDevices completed.");
  OSSPostInitializeDevices();
  PADMLogMessage(CORE_MSG_DEBUG, "PADMReinitializeDevices: OSSPostInitializeDevices completed.");
  getHostSystemType();
  PADMLogMessage(CORE_MSG_DEBUG, "PADMReinitializeDevices: getHostSystemType completed.");
  PADMGetFabricScanningOption();
  PADMLogMessage(CORE_MSG_DEBUG, "PADMReinitializeDevices: PADMGetFabricScanningOption completed.");
  BuildPADMDevices();
  PADMLogMessage(CORE_MSG_DEBUG, "PADMReinitializeDevices: BuildPADMDevices completed.");
  CoreInitializeTargets();
  PADMLogMessage(CORE_MSG_DEBUG, "PADMReinitializeDevices: CoreInitializeTargets completed.");
  g_ResourcesDeallocated = 0;
  pafxDiagnosticsPrint("Done.");
  return 0;
}

}  // extern "C"
