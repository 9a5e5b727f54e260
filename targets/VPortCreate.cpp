// Virtual port creation, deletion and listing.
#include "targets/VPortCreate.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "targets/QoSPreferences.h"
#include "targets/UserLists.h"
#include "targets/VPortRequest.h"
#include "targets/VirtualPorts.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr int kNotSupported = 7;
using hbacore::kNoDevice;
using hbacore::kMaintenanceMode;
constexpr int kNoMemory = 115;
constexpr int kCreateFailed = 280;
constexpr int kDeleteFailed = 281;
constexpr int kNotFound = 283;
constexpr int kNotFoundListed = 284;

const char kNoHba[] = "No compatible HBA(s) found in current system !";
const char kWwpnFmt[] = "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x";

VirtualCreateResult *g_createResult = nullptr;

std::string Wwpn(const uint8_t *w) {
  char b[32];
  snprintf(b, sizeof b, kWwpnFmt, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
  return b;
}

std::string StoredModel(const SDMDevice *d) { return std::string(sdm::Model(d), strnlen(sdm::Model(d), 32)); }

// The model as deletion and listing name it: trailing blanks dropped, "-S"
// for the boards that carry it.
std::string ShownModel(const SDMDevice *d) {
  char out[64] = {0};
  std::string m = StoredModel(d);
  StripEndWhiteSpace(m.c_str(), out);
  std::string s = out;
  if (isSUNHBA(d) && s.find("-S") == std::string::npos) s += "-S";
  return s;
}

// A failure message: the XML status block, or the print sink.
int Fail(int status, const std::string &msg) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, msg.c_str(), 0, 1, 1);
  else
    pafxPrint(msg.c_str());
  return status;
}

int Succeed(int status, const std::string &msg) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(0, nullptr, 0, 1, 1);
  else
    pafxPrint(msg.c_str());
  return status;
}

template <typename... A>
std::string Format(const char *fmt, A... args) {
  char b[256];
  snprintf(b, sizeof b, fmt, args...);
  return b;
}

bool InMaintenance(SDMDevice *d) {
  uint32_t inMode = 0;
  // A driver that supports the mode but cannot be asked refuses the change.
  return CoreCheckAdapterPortMaintenanceModeForWrite(d, &inMode) != 0 || inMode != 0;
}

std::string MaintenanceText(SDMDevice *d) {
  return Format("Command not supported when adapter port in maintenance mode (HBA %d - %s)!", d->Instance,
                StoredModel(d).c_str());
}

// A family without virtual ports: the refusal, or 0.
int Unsupported(SDMDevice *d, const std::string &model) {
  if (CoreDeviceFamilyHas(d, kTraitVirtualPorts)) return 0;
  return Fail(kNotSupported, Format("Option is not supported with current HBA %u (%s)!", d->Instance, model.c_str()));
}

// The end of a listing: the port asked for was not shown, or no port was.
int EndListing(SDMDevice *physical, bool all, int shown, const std::string &notFound) {
  if (!all) return Fail(kNotFoundListed, notFound);
  if (!shown) {
    std::string msg = Format("HBA %u does not have any virtual port!", physical->Instance);
    if (bXmlOutPut)
      XML_EmitStatusMessage(1, msg.c_str(), 0, 0, 1);
    else
      pafxPrint(msg.c_str());
    return kNotFound;
  }
  if (bXmlOutPut) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

const VirtualPortDisplays *gDisplays = nullptr;

void ReleaseVportInfo() {
  CoreFree(g_ptrVirtualPortInfoStruct);
  g_ptrVirtualPortInfoStruct = nullptr;
}

// Opens a snapshot of the adapter's virtual port answers for a run of
// look-ups by id, unless one is open already.
struct SnapshotScope {
  bool mine = !hbacore::VportSnapshotOpen();
  SnapshotScope() {
    if (mine) hbacore::BeginVportSnapshot();
  }
  ~SnapshotScope() {
    if (mine) hbacore::EndVportSnapshot();
  }
};

int DeleteOne(uint32_t instance, uint32_t vpId) {
  VirtualPortDeleteRequest r = {instance, 0, vpId};
  return DeleteVirtualPort(&r);
}

AdapterNode *PhysicalEntry(SDMDevice *physical) { return FindAdapterInAdapterListBySDMDevice(physical); }

void ClearSlot(SDMDevice *physical, uint32_t vpId) {
  AdapterNode *p = PhysicalEntry(physical);
  if (p && vpId < kVirtualPortSlots && p->WindowsVPortArray[vpId]) memset(p->WindowsVPortArray[vpId], 0, 8);
}

}  // namespace

extern "C" {

void SetVirtualPortDisplays(const VirtualPortDisplays *displays) { gDisplays = displays; }

VirtualCreateResult *CreateVirtualPortAdapter(RemoteHBAVirtualPortInfo *request) {
  if (!request) return nullptr;
  if (!g_createResult) g_createResult = static_cast<VirtualCreateResult *>(CoreZMalloc(sizeof(VirtualCreateResult)));
  VirtualCreateResult *r = g_createResult;
  if (!r) return nullptr;
  SDMDevice *d = FindDeviceInDeviceListByDeviceNumber(request->Instance);
  if (!d) return r;
  hbacore::AdapterChangeLock lock(d);
  if (!lock.held()) {
    r->Status = kCreateFailed;
    return r;
  }
  uint32_t vpId = 0;
  uint32_t st = SDCreateVport(d->DeviceHandle, request->NodeWWN, request->PortWWN, request->Vsan, &vpId);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG,
                   "CreateVirtualPortAdapter: Error creating VPort from physical port instance %d - %s (0x%x - %s)!",
                   d->Instance, StoredModel(d).c_str(), st, SDGetErrorString(st));
    r->Status = st;
    return r;
  }
  VPORT_INFO *v = vpId < kVirtualPortSlots ? FindVPortByVPortID(request->Instance, vpId) : nullptr;
  if (!v) {
    // Not found again (or without a slot): the port must not stay on the
    // adapter unknown to the list.
    uint32_t del = SDDeleteVport(d->DeviceHandle, vpId);
    PADMLogMessage(CORE_MSG_DEBUG, "CreateVirtualPortAdapter: vPort id %u not found again, deleted (0x%x)", vpId, del);
    ReleaseVportInfo();
    r->vp_id = vpId;
    r->Status = kNotFound;
    return r;
  }
  request->vp_id = vpId;
  r->vp_id = vpId;
  r->Counter1 = v->Counter1;
  r->Counter2 = v->Counter2;
  r->Status = 0;
  ReleaseVportInfo();
  return r;
}

int AddNewvPortToAdapterList(SDMDevice *physical, RemoteHBAVirtualPortInfo *request) {
  if (!physical || !request) return kCreateFailed;
  PADMLogMessage(CORE_MSG_DEBUG, "AddNewvPortToAdapterList: ssvid=0x%x ssdid=0x%x",
                 SDGetVariableValue(physical->DeviceHandle, physical->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_VENDOR),
                 SDGetVariableValue(physical->DeviceHandle, physical->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_ID));
  AdapterNode *e = CreateNewAdapter();
  if (!e) return kCreateFailed;
  hbacore::FillAdapterEntryBasics(physical, e);
  e->Instance = physical->Instance;
  e->PortNumber = 0;
  e->Handle = physical->DeviceHandle;
  e->ConfigState = 0;
  e->ChipClass = CoreDeviceFamilyHas(physical, kTrait4GbOrNewer) ? 2 : 1;
  e->vPortId = static_cast<uint16_t>(request->vp_id & 0xFFFF);
  memcpy(e->WWNN, request->NodeWWN, 8);
  memcpy(e->WWPN, request->PortWWN, 8);
  GetStringWWN(e->WWPN, e->WWPNText, sizeof e->WWPNText);
  GetStringWWN(e->WWNN, e->WWNNText, sizeof e->WWNNText);
  snprintf(e->Model, sizeof e->Model, "%s", StoredModel(physical).c_str());
  GetSerialNo(physical, e->SerialNumber);
  GetAdapterDescription(physical, e->Description, sizeof e->Description);
  e->InterfaceType = 3;
  e->BoundVSANId = -1;
  int16_t current = QOS_BY_PRIORITY;
  IsQoSTypeChanged(physical, &current, QOS_BY_PRIORITY);
  if (current == QOS_BY_BANDWIDTH) {
    e->QoSType = QOS_BY_BANDWIDTH;
    e->QoSVal = 0;
  } else {
    e->QoSType = QOS_BY_PRIORITY;
    e->QoSVal = 1;
  }
  int s = AddAdapterToAdapterList(e);
  if (s != 0) {
    DeleteAdapter(e);
    return s;
  }
  AdapterNode *p = FindAdapterInAdapterListByWWN(sdm::Wwpn(physical));
  if (p && e->vPortId < kVirtualPortSlots && p->WindowsVPortArray[e->vPortId])
    memcpy(p->WindowsVPortArray[e->vPortId], e->WWPN, 8);
  SetQoSEnableState(e, "true", 1);
  return 0;
}

int CreateVirtualPortHBA(SDMDevice *physical) {
  if (!physical) return Fail(kNoDevice, kNoHba);
  if (int s = Unsupported(physical, StoredModel(physical))) return s;
  if (InMaintenance(physical)) return Fail(kMaintenanceMode, MaintenanceText(physical));
  // One change of the adapter at a time: the name is drawn, the port made
  // and entered while no other process changes the adapter.
  hbacore::AdapterChangeLock lock(physical);
  if (!lock.held()) return Fail(kCreateFailed, hbacore::AdapterChangeLock::RefusalText());
  RemoteHBAVirtualPortInfo *req =
      static_cast<RemoteHBAVirtualPortInfo *>(CoreZMalloc(sizeof(RemoteHBAVirtualPortInfo)));
  if (!req) return Fail(kNoMemory, "Unable to allocate memory!");
  req->Instance = physical->Instance;
  req->Vsan = 0;
  uint8_t wwpn[8];
  int status = GenerateVPortWWN(physical, wwpn, 0);
  if (status != 0) {
    Fail(status, Format("Duplicate vPort %s (HBA %u - %s!", Wwpn(wwpn).c_str(), physical->Instance,
                        StoredModel(physical).c_str()));
  } else {
    const UserVPortOption *o = g_UserVPortOption;
    memcpy(req->PortWWN, o ? o->PortName : wwpn, 8);
    memcpy(req->NodeWWN, o ? o->NodeName : wwpn, 8);
    SetUpdateQoSListStatus(0);
    VirtualCreateResult *r = CreateVirtualPortAdapter(req);
    if (!r || r->Status != 0) {
      status = Fail(kCreateFailed, Format("Unable to create vPort %s of HBA %u (%s)!", Wwpn(req->PortWWN).c_str(),
                                          physical->Instance, StoredModel(physical).c_str()));
    } else {
      AddNewvPortToAdapterList(physical, req);
      status = Succeed(0, Format("New vPort %s of HBA %u was created successfully", Wwpn(req->PortWWN).c_str(),
                                 physical->Instance));
    }
  }
  SetUpdateQoSListStatus(1);
  CoreFree(req);
  return status;
}

int CmdLineCreateVirtualPortsHBA(SDMDevice *physical) {
  if (!physical || !g_UserVPortOption) return kCreateFailed;
  if (InMaintenance(physical)) return Fail(kMaintenanceMode, MaintenanceText(physical));
  int mode = PADMPreferenceGetKeyValue("node.hba.virtual.wwn.random", 0);
  SetMaxSupportedVPortsByDriver(physical, nullptr);
  int available = GetNumberOfAvailableVports(physical);
  if (g_UserVPortOption->iGenType == 1) {
    populateVPortWWNArray(sdm::Wwpn(physical), available <= 0 ? 1 : available, available, 2);
    return CreateVirtualPortHBA(physical);
  }
  int n = g_UserVPortOption->iMaxVports < available ? g_UserVPortOption->iMaxVports : available;
  int status = populateVPortWWNArray(sdm::Wwpn(physical), n, available, mode);
  if (n <= 0) return status;
  int32_t bytes[kVPortWWNSlots];
  memcpy(bytes, GetVPortWWNArray(), sizeof bytes);
  for (int i = 0; i < n && i < static_cast<int>(kVPortWWNSlots); i++) {
    if (bytes[i] < 0) continue;
    char text[16];
    snprintf(text, sizeof text, "%02x", static_cast<unsigned>(bytes[i]));
    status = ParseVportParameters(1, text);
    if (status == 0) status = CreateVirtualPortHBA(physical);
  }
  return status;
}

int DeleteVirtualPort(VirtualPortDeleteRequest *request) {
  SDMDevice *d = request ? FindDeviceInDeviceListByDeviceNumber(request->Instance) : nullptr;
  if (!d) return kDeleteFailed;
  hbacore::AdapterChangeLock lock(d);
  if (!lock.held()) return kDeleteFailed;
  uint32_t st = SDDeleteVport(d->DeviceHandle, request->vp_id);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "DeleteVirtualPort: HBA %u vPort id %u (0x%x - %s)", request->Instance,
                   request->vp_id, st, SDGetErrorString(st));
    return kDeleteFailed;
  }
  return 0;
}

int DeleteVirtualPortHBA(SDMDevice *physical) {
  if (!physical) return Fail(kNoDevice, kNoHba);
  if (InMaintenance(physical)) return Fail(kMaintenanceMode, MaintenanceText(physical));
  if (int s = Unsupported(physical, StoredModel(physical))) return s;
  const UserVPortOption *o = g_UserVPortOption;
  if (!o) return kNoDevice;
  // The ports are found and deleted while no other process changes the
  // adapter.
  hbacore::AdapterChangeLock lock(physical);
  if (!lock.held()) return Fail(kDeleteFailed, hbacore::AdapterChangeLock::RefusalText());
  const std::string model = ShownModel(physical);
  if (o->iGenType == 1) {
    const uint8_t *w = o->PortName;
    SDMDevice *vdev = FindDeviceInDeviceListByDeviceWWPN(w);
    AdapterNode *entry = vdev ? FindAdapterInAdapterListByWWN(sdm::Wwpn(vdev)) : nullptr;
    VPORT_INFO *info = entry ? FindVPortByVPortID(physical->Instance, entry->vPortId) : nullptr;
    // The id must name this very port on this physical port.
    if (info && memcmp(info->PortWWN, w, 8) != 0) {
      ReleaseVportInfo();
      info = nullptr;
    }
    if (!info)
      return Fail(kNotFound, Format("Specified vPort %s does not exist (HBA %u)!", Wwpn(w).c_str(), physical->Instance));
    uint32_t vpId = info->vp_id;
    ReleaseVportInfo();
    int s = DeleteOne(physical->Instance, vpId);
    if (s == 0) s = DeleteAdapterNodeFromAdapterList(entry);
    if (s != 0)
      return Fail(kDeleteFailed, Format("Unable to delete vPort %s of HBA %u (%s)!", Wwpn(w).c_str(),
                                        physical->Instance, model.c_str()));
    ClearSlot(physical, vpId);
    return Succeed(0, Format("Configuration changed, vPort %s of HBA %u has been deleted.", Wwpn(w).c_str(),
                             physical->Instance));
  }
  // Every virtual port the adapter holds for the port, whether or not
  // discovery listed it (the ports beyond the instances discovered, those
  // made since): a list that cannot be had whole deletes nothing. A port
  // the adapter list holds is deleted when it is selected; one it does not
  // hold could not be left out, and goes.
  std::vector<VPORT_INFO> held;
  if (!hbacore::VirtualPortsOfPort(physical, held))
    return Fail(kDeleteFailed, Format("Unable to delete selected virtual port(s) of HBA %u (%s)!", physical->Instance,
                                      model.c_str()));
  int deleted = 0, failed = 0, status = 0;
  for (const VPORT_INFO &v : held) {
    AdapterNode *entry = IsWwpnValid(v.PortWWN) ? FindAdapterInAdapterListByWWN(v.PortWWN) : nullptr;
    if (entry && entry->ConfigState != 1) continue;
    if (DeleteOne(physical->Instance, v.vp_id) != 0) {
      failed++;
      continue;
    }
    deleted++;
    if (entry) status = DeleteAdapterNodeFromAdapterList(entry);
  }
  if (failed)
    return Fail(kDeleteFailed, Format("Unable to delete selected virtual port(s) of HBA %u (%s)!", physical->Instance,
                                      model.c_str()));
  if (deleted)
    return Succeed(status, Format("Configuration changed, %d vPort(s) of HBA %u - %s have been deleted.", deleted,
                                  physical->Instance, model.c_str()));
  return Fail(kNoDevice, Format("No virtual port(s) of HBA %u - %s were selected!", physical->Instance, model.c_str()));
}

int DeletevPortInAdapterList(AdapterNode *entry) {
  const UserVPortOption *o = g_UserVPortOption;
  if (!entry || !o) return kNoDevice;
  SDMDevice *dev = FindDeviceInDeviceListByAdapterEntry(entry);
  std::string model = dev ? ShownModel(dev) : std::string(entry->Model, strnlen(entry->Model, sizeof entry->Model));
  // The ports are deleted while no other process changes the adapter (the
  // entry's instance is its physical port's).
  SDMDevice *owner = FindDeviceInDeviceListByDeviceNumber(entry->Instance);
  hbacore::AdapterChangeLock lock(owner);
  if (owner && !lock.held()) return Fail(kDeleteFailed, hbacore::AdapterChangeLock::RefusalText());
  if (o->iGenType == 1) {
    if (!FindAdapterInAdapterList(entry))
      return Fail(kNotFound, Format("Specified vPort %s does not exist (HBA %u)!", Wwpn(o->PortName).c_str(),
                                    entry->Instance));
    if (memcmp(entry->WWPN, o->PortName, 8) != 0) return kNoDevice;
    uint8_t w[8];
    memcpy(w, entry->WWPN, 8);
    uint32_t instance = entry->Instance;
    int s = DeleteOne(instance, entry->vPortId);
    if (s != 0)
      return Fail(kDeleteFailed, Format("Unable to delete vPort %s of HBA %u (%s)!", Wwpn(w).c_str(), instance,
                                        model.c_str()));
    s = DeleteAdapterNodeFromAdapterList(entry);
    return Succeed(s, Format("Configuration changed, vPort %s of HBA %u has been deleted.", Wwpn(w).c_str(), instance));
  }
  int deleted = 0, failed = 0, status = kNoDevice;
  for (uint32_t slot = 0; slot < kVirtualPortSlots; slot++) {
    const uint8_t *w = entry->WindowsVPortArray[slot];
    if (!w || !IsWwpnValid(w)) continue;
    SDMDevice *vdev = FindDeviceInDeviceListByDeviceWWPN(w);
    if (!vdev) continue;
    AdapterNode *ventry = FindAdapterInAdapterListByWWN(w);
    if (DeleteOne(vdev->Instance, slot) != 0) {
      failed++;
      continue;
    }
    status = ventry ? DeleteAdapterNodeFromAdapterList(ventry) : 0;
    deleted++;
  }
  if (failed)
    return Fail(kDeleteFailed, Format("Unable to delete selected virtual port(s) of HBA %u (%s)!", entry->Instance,
                                      model.c_str()));
  return Succeed(status, Format("Configuration changed, %d vPort(s) of HBA %u - %s have been deleted.", deleted,
                                entry->Instance, model.c_str()));
}

int CmdLineDeleteVirtualPortHBA(SDMDevice *physical) {
  if (!physical || !g_UserVPortOption) return kNoDevice;
  if (InMaintenance(physical)) return Fail(kMaintenanceMode, MaintenanceText(physical));
  int s;
  if (g_UserVPortOption->iGenType == 1) {
    AdapterNode *e = FindAdapterInAdapterListByWWN(g_UserVPortOption->PortName);
    if (!e) return 0;
    s = UpdateAdapterEntryNodeInAdapterList(e, 1, 0);
  } else {
    s = UpdateAllAdapterEntryNodesInAdapterList(physical, 1);
  }
  return s != 0 ? s : DeleteVirtualPortHBA(physical);
}

int PrintVirtualPortInfo(const AdapterNode *entry, int) {
  if (!entry) return kNoDevice;
  char line[256];
  memset(line, '-', 80);
  line[80] = '\0';
  pafxPrint(line);
  auto put = [&](const std::string &t) { pafxPrint(t.c_str()); };
  put(Format("HBA Instance                   : %u", entry->Instance));
  put(Format("HBA Model                      : %.32s", entry->Model));
  put(Format("HBA Description                : %.128s", entry->Description));
  put(Format("Virtual Port                   : %d", entry->vPortId));
  put("Node Name                      : " + Wwpn(entry->WWNN));
  put("Port Name                      : " + Wwpn(entry->WWPN));
  put(Format("Port ID                        : %02x:%02x:%02x", entry->PortId[0], entry->PortId[1], entry->PortId[2]));
  put(Format("Serial Number                  : %.32s", entry->SerialNumber));
  return 0;
}

int ListVirtualPortsHBA(SDMDevice *physical) {
  if (!physical) return Fail(kNoDevice, "Adapter not found!");
  if (int s = Unsupported(physical, ShownModel(physical))) return s;
  int vf = PADMPreferenceGetKeyValue("node.hba.virtual.vf.enable", 0);
  AdapterNode *p = PhysicalEntry(physical);
  const UserVPortOption *o = g_UserVPortOption;
  bool all = !o || o->iGenType != 1;
  char serial[32];
  GetSerialNo(physical, serial);
  int shown = 0;
  if (all && bXmlOutPut) XML_EmitMainHeader();
  for (uint32_t s = 0; p && s < kVirtualPortSlots; s++) {
    const uint8_t *w = p->WindowsVPortArray[s];
    if (!w || !IsWwpnValid(w)) continue;
    AdapterNode *v = FindAdapterInAdapterListByWWN(w);
    if (!v || v->ConfigState != 1) continue;
    if (!all) {
      SDMDevice *vd = FindDeviceInDeviceListByDeviceWWPN(w);
      char vs[32] = {0};
      if (vd) GetSerialNo(vd, vs);
      if (memcmp(w, o->PortName, 8) != 0 && !(vd && striscmp(vs, serial) == 0)) continue;
    }
    if (bXmlOutPut) {
      if (gDisplays) gDisplays->virtualPortElement(v, all ? 0 : 1, 1);
    } else {
      PrintVirtualPortInfo(v, vf);
    }
    shown++;
    if (!all) return 0;
  }
  return EndListing(physical, all, shown,
                    all ? "" : Format("Specified vPort %s does not exist (HBA %u)!", Wwpn(o->PortName).c_str(),
                                      physical->Instance));
}

int ListVirtualPortsHBA_1(SDMDevice *physical) {
  if (!physical) return Fail(kNoDevice, "Adapter not found!");
  if (int s = Unsupported(physical, ShownModel(physical))) return s;
  const UserVPortOption *o = g_UserVPortOption;
  bool all = !o || o->iGenType != 1;
  int shown = 0;
  SnapshotScope snapshot;
  if (all && bXmlOutPut) XML_EmitMainHeader();
  for (uint32_t id = 0; id < kVirtualPortSlots; id++) {
    VPORT_INFO *info = FindVPortByVPortID(physical->Instance, id);
    if (!info) continue;
    uint8_t w[8];
    memcpy(w, info->PortWWN, 8);
    ReleaseVportInfo();
    SDMDevice *vd = FindDeviceInDeviceListByDeviceWWPN(w);
    if (!vd || (!all && memcmp(w, o->PortName, 8) != 0)) continue;
    if (gDisplays && bXmlOutPut)
      gDisplays->genInfoElement(vd, all ? 0 : 1, 1);
    else if (gDisplays)
      gDisplays->genInfoText(vd);
    shown++;
    if (!all) return 0;
  }
  return EndListing(physical, all, shown,
                    all ? "" : Format("Virtual port (%s) not found on this HBA (Instance %d)!",
                                      Wwpn(o->PortName).c_str(), physical->Instance));
}

int CmdLineListVirtualPortsHBA(SDMDevice *physical) {
  if (!physical) return kNoDevice;
  int s;
  if (g_UserVPortOption && g_UserVPortOption->iGenType == 1) {
    AdapterNode *e = FindAdapterInAdapterListByWWN(g_UserVPortOption->PortName);
    if (!e) return 0;
    s = UpdateAdapterEntryNodeInAdapterList(e, 1, 0);
  } else {
    s = UpdateAllAdapterEntryNodesInAdapterList(physical, 1);
  }
  return s != 0 ? s : ListVirtualPortsHBA(physical);
}

int16_t GetvPortBindingState(const AdapterNode *entry) { return entry ? entry->BoundVSANId : -1; }

int UpdatevPortBoundvSANId(const AdapterNode *entry, uint16_t vsan) {
  if (!entry || !GetAdapterList()->head) return -1;
  for (AdapterNode *e = GetAdapterList()->head; e; e = e->next) {
    if (memcmp(e->WWNN, entry->WWNN, 8) == 0 && memcmp(e->WWPN, entry->WWPN, 8) == 0) {
      e->BoundVSANId = static_cast<int16_t>(vsan);
      return 0;
    }
  }
  return -1;
}

}  // extern "C"
