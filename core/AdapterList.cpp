// The engine's adapter list and its entries.
#include "core/AdapterList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CnaMacAddress.h"
#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/PortIdentity.h"
#include "core/TextCopy.h"

namespace {

AdapterNodeList g_adapterList = {0, nullptr, nullptr};

bool SameNames(const AdapterNode *e, const uint8_t *wwnn, const uint8_t *wwpn) {
  return memcmp(e->WWNN, wwnn, 8) == 0 && memcmp(e->WWPN, wwpn, 8) == 0;
}

void WwnText(const uint8_t *w, char *out, size_t size) { hbacore::HexText(out, size, w, 8, false, '\0'); }

// The slot buffers: 8 bytes each, handed out from blocks of many taken from
// CoreZMalloc (a port of the 16 Gb families and above has 126 of them, made
// again at every rebuild of the list) and kept for the process: a freed slot
// waits, chained through its first bytes, for the next one asked for. A slot
// of a block's is told by its address; one allocated by itself (as a caller
// may put in an entry) is freed by itself.
struct SlotPool {
  static constexpr size_t kSlotsPerBlock = 512;
  std::vector<uint8_t *> blocks;  // each kSlotsPerBlock slots, in address order
  uint8_t *current = nullptr;     // the block slots are taken from
  size_t used = kSlotsPerBlock;   // of the current block
  uint8_t *spare = nullptr;
  std::mutex mutex;

  // The block that holds `slot`, or null when none does.
  const uint8_t *blockOf(const uint8_t *slot) const {
    auto after = std::upper_bound(blocks.begin(), blocks.end(), slot, std::less<const uint8_t *>());
    if (after == blocks.begin()) return nullptr;
    const uint8_t *block = *(after - 1);
    return std::less<const uint8_t *>()(slot, block + kSlotsPerBlock * 8) ? block : nullptr;
  }
};
// Never destroyed: an entry may give its slots back while the process ends.
SlotPool &g_slots = *new SlotPool;
static_assert(sizeof(uint8_t *) <= 8, "a spare slot holds the link to the next");

// (Both with g_slots.mutex held.) `block` is the block the caller's
// previous slot came from (null at first): an entry's slots mostly share one,
// so it is looked up again only when the slot lies outside it.
void FreeSlot(uint8_t *slot, const uint8_t *&block) {
  const std::less<const uint8_t *> before;
  if (!block || before(slot, block) || !before(slot, block + SlotPool::kSlotsPerBlock * 8)) {
    const uint8_t *found = g_slots.blockOf(slot);
    if (!found) {
      CoreFree(slot);
      return;
    }
    block = found;
  }
  memcpy(slot, &g_slots.spare, sizeof g_slots.spare);
  g_slots.spare = slot;
}

// A cleared 8-byte slot buffer, or null when none can be allocated.
uint8_t *NewSlot() {
  if (uint8_t *slot = g_slots.spare) {
    memcpy(&g_slots.spare, slot, sizeof g_slots.spare);
    memset(slot, 0, 8);
    return slot;
  }
  if (g_slots.used == SlotPool::kSlotsPerBlock) {
    auto *block = static_cast<uint8_t *>(CoreZMalloc(SlotPool::kSlotsPerBlock * 8));
    if (!block) return nullptr;
    try {
      g_slots.blocks.insert(std::upper_bound(g_slots.blocks.begin(), g_slots.blocks.end(), block,
                                             std::less<const uint8_t *>()),
                            block);
    } catch (const std::bad_alloc &) {
      CoreFree(block);
      return nullptr;
    }
    g_slots.current = block;
    g_slots.used = 0;
  }
  return g_slots.current + 8 * g_slots.used++;
}

void FreeSlots(AdapterNode *e) {
  std::lock_guard<std::mutex> guard(g_slots.mutex);
  const uint8_t *block = nullptr;
  for (uint32_t i = 0; i < kVirtualPortSlots; i++) {
    if (e->WindowsVPortArray[i]) FreeSlot(e->WindowsVPortArray[i], block);
    e->WindowsVPortArray[i] = nullptr;
  }
}

bool AllocSlots(AdapterNode *e) {
  std::lock_guard<std::mutex> guard(g_slots.mutex);
  for (uint32_t i = 0; i < kVirtualPortSlots; i++) {
    if (!e->WindowsVPortArray[i]) e->WindowsVPortArray[i] = NewSlot();
    if (!e->WindowsVPortArray[i]) return false;
  }
  return true;
}

void LogSlot(const char *who, uint32_t index, const uint8_t *w) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Updating adapter entry VPort Array[%d] with WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x",
                 who, index, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

void Unlink(AdapterNode *e) {
  if (e->prev)
    e->prev->next = e->next;
  else
    g_adapterList.head = e->next;
  if (e->next)
    e->next->prev = e->prev;
  else
    g_adapterList.tail = e->prev;
  e->next = e->prev = nullptr;
  g_adapterList.count--;
}

// Virtual port entries of a physical port, through its slots.
template <typename Fn>
void ForEachVirtualEntry(SDMDevice *record, Fn fn) {
  AdapterNode *p = FindAdapterInAdapterListBySDMDevice(record);
  if (!p) return;
  for (uint32_t i = 0; i < kVirtualPortSlots; i++) {
    const uint8_t *w = p->WindowsVPortArray[i];
    if (!w || !IsWwpnValid(w)) continue;
    AdapterNode *v = FindAdapterInAdapterListByWWN(w);
    if (v && !fn(i, v)) return;
  }
}

}  // namespace

extern "C" {

int g_localConfigChange = 0;
int g_singleRefreshRequest = 0;

AdapterNodeList *GetAdapterList(void) { return &g_adapterList; }
uint32_t GetCountOfEntryInAdapterList(void) { return g_adapterList.count; }

void InitAdapterList(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "InitAdapterList: Enter...");
  g_adapterList = {0, nullptr, nullptr};
  PADMLogMessage(CORE_MSG_DEBUG, "InitAdapterList: Exit...");
}

AdapterNode *CreateNewAdapter(void) { return static_cast<AdapterNode *>(CoreZMalloc(sizeof(AdapterNode))); }

int DeleteAdapter(AdapterNode *entry) {
  if (!entry) return 8;
  FreeSlots(entry);
  CoreFree(entry);
  return 0;
}

int RemoveAllAdaptersFromAdapterList(void) {
  AdapterNode *e = g_adapterList.head;
  while (e) {
    AdapterNode *n = e->next;
    PADMLogMessage(CORE_MSG_DEBUG, "RemoveAllAdaptersFromAdapterList: Freeing HBA %d", e->Instance);
    DeleteAdapter(e);
    e = n;
  }
  InitAdapterList();
  return 0;
}

AdapterNode *FindAdapterInAdapterList(AdapterNode *entry) {
  if (!entry) return nullptr;
  for (AdapterNode *e = g_adapterList.head; e; e = e->next)
    if (SameNames(e, entry->WWNN, entry->WWPN)) return entry;
  return nullptr;
}

int AddNewAdapterToAdapterList(AdapterNode *entry) {
  PADMLogMessage(CORE_MSG_DEBUG, "AddNewAdapterToAdapterList: Enter...");
  int result = -1;
  if (entry && !FindAdapterInAdapterList(entry)) {
    AdapterNode *copy = CreateNewAdapter();
    if (copy) {
      *copy = *entry;  // takes over the slot buffers
      memset(entry->WindowsVPortArray, 0, sizeof entry->WindowsVPortArray);
      copy->next = nullptr;
      copy->prev = g_adapterList.tail;
      if (g_adapterList.tail)
        g_adapterList.tail->next = copy;
      else
        g_adapterList.head = copy;
      g_adapterList.tail = copy;
      g_adapterList.count++;
      PADMLogMessage(CORE_MSG_DEBUG, "AddNewAdapterToAdapterList: instance=%d model=%s interface=%d", copy->Instance,
                     copy->Model, copy->InterfaceType);
      result = 0;
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "AddNewAdapterToAdapterList: Exit %d", result);
  return result;
}

int FindLocationInAdapterEntryList(const AdapterNode *listed, const AdapterNode *candidate) {
  if (!listed || !candidate) return 0;
  bool physical = listed->InterfaceType != 3 && candidate->InterfaceType != 3;
  bool reversed = physical && ((isK9TAdapter(listed) && isK9TAdapter(candidate)) ||
                               (isOrviaAdapter(listed) && isOrviaAdapter(candidate)));
  // Entries sort by the texts of their WWPNs.
  int r = reversed ? hbacore::CompareHexTexts(candidate->WWPN, listed->WWPN, 8)
                   : hbacore::CompareHexTexts(listed->WWPN, candidate->WWPN, 8);
  PADMLogMessage(CORE_MSG_DEBUG, "FindLocationInAdapterEntryList: returns %d", r);
  return r;
}

int AddAdapterToAdapterList(AdapterNode *entry) {
  PADMLogMessage(CORE_MSG_DEBUG, "AddAdapterToAdapterList: Enter...");
  int result = -1;
  if (entry && !FindAdapterInAdapterList(entry)) {
    const uint8_t *w = entry->WWPN;
    PADMLogMessage(CORE_MSG_DEBUG,
                   "AddAdapterToAdapterList: instance=%d model=%s interface=%d wwpn=%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x",
                   entry->Instance, entry->Model, entry->InterfaceType, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    AdapterNode *at = g_adapterList.head;
    while (at && FindLocationInAdapterEntryList(at, entry) <= 0) at = at->next;
    if (at) {
      entry->next = at;
      entry->prev = at->prev;
      if (at->prev)
        at->prev->next = entry;
      else
        g_adapterList.head = entry;
      at->prev = entry;
    } else {
      entry->next = nullptr;
      entry->prev = g_adapterList.tail;
      if (g_adapterList.tail)
        g_adapterList.tail->next = entry;
      else
        g_adapterList.head = entry;
      g_adapterList.tail = entry;
    }
    g_adapterList.count++;
    result = 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "AddAdapterToAdapterList:  exit %d", result);
  return result;
}

int DeleteAdapterNodeFromAdapterList(const AdapterNode *entry) {
  if (!entry || !g_adapterList.head) return -1;
  for (AdapterNode *e = g_adapterList.head; e; e = e->next) {
    if (!SameNames(e, entry->WWNN, entry->WWPN)) continue;
    const uint8_t *w = e->WWPN;
    PADMLogMessage(CORE_MSG_DEBUG,
                   "DeleteAdapterNodeFromAdapterList: Found %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x instance %d vid %d",
                   w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], e->Instance, e->vPortId);
    Unlink(e);
    DeleteAdapter(e);
    return 0;
  }
  return -1;
}

// ---- lookups ----

AdapterNode *FindAdapterInAdapterListBySDMDevice(const SDMDevice *record) {
  if (!record) return nullptr;
  for (AdapterNode *e = g_adapterList.head; e; e = e->next)
    if (SameNames(e, sdm::Wwnn(record), sdm::Wwpn(record))) return e;
  return nullptr;
}

AdapterNode *FindAdapterInAdapterListByWWN(const uint8_t *wwn) {
  if (!wwn) return nullptr;
  for (AdapterNode *e = g_adapterList.head; e; e = e->next)
    if (memcmp(e->WWPN, wwn, 8) == 0) return e;
  return nullptr;
}

AdapterNode *FindVirtualPortInAdapterListByVPortID(uint16_t id) {
  for (AdapterNode *e = g_adapterList.head; e; e = e->next)
    if (e->vPortId == id && e->InterfaceType == 3) return e;
  return nullptr;
}

AdapterNode *FindPhysicalAdapterEntryByVirtualPortInAdapterList(const AdapterNode *entry) {
  if (!entry) return nullptr;
  PADMLogMessage(CORE_MSG_DEBUG, "Instance=%d vPort SN=%s interface=%d", entry->Instance, entry->SerialNumber,
                 entry->InterfaceType);
  for (AdapterNode *e = g_adapterList.head; e; e = e->next) {
    PADMLogMessage(CORE_MSG_DEBUG, "Instance=%d List  SN=%s interface=%d", e->Instance, e->SerialNumber,
                   e->InterfaceType);
    if (strncmp(e->SerialNumber, entry->SerialNumber, sizeof e->SerialNumber) == 0 && e->InterfaceType != 3) return e;
  }
  return nullptr;
}

SDMDevice *FindPhysicalPortByVirtualPortInAdapterList(const AdapterNode *entry) {
  AdapterNode *p = FindPhysicalAdapterEntryByVirtualPortInAdapterList(entry);
  return p ? FindSDMAPIAdapterByWWPN(p->WWPN) : nullptr;
}

AdapterNode *FindAndUpdateAdapterInAdapterListBySDMDevice(SDMDevice *record) {
  if (!record) return nullptr;
  char serial[32];
  GetAdapterSerialNo(record, serial);
  for (AdapterNode *e = g_adapterList.head; e; e = e->next) {
    if (strncmp(e->SerialNumber, serial, sizeof e->SerialNumber) != 0) continue;
    if (!SameNames(e, sdm::Wwnn(record), sdm::Wwpn(record))) continue;
    e->PortNumber = GetPortIndex(record);
    if (isVirtualPortHBA(record)) e->vPortId = GetVirtualPortID(record);
    return e;
  }
  return nullptr;
}

// ---- filling and updating ----

}  // extern "C"

namespace hbacore {

void FillAdapterEntryBasics(SDMDevice *record, AdapterNode *entry) {
  bool vmware = hbacore::DriverVersionHas(record, "-vm") || hbacore::DriverVersionHas(record, "vmw");
  uint32_t maxQoS = CoreVirtualPorts()->maxQoSPorts(record);
  int32_t code = CoreGetVCXType(record);
  PADMLogMessage(CORE_MSG_DEBUG, "CreateAdapterEntryFromSDMDevice: HBA %d vcx=%d vmware=%d", record->Instance, code,
                 vmware ? 1 : 0);

  entry->Instance = record->Instance;
  entry->VendorId = sdm::Get16(record->DeviceChipProperty, 0);
  entry->SSDID = hbacore::SubSystemOf(record);
  entry->SSVID = hbacore::SubVendorOf(record);
  entry->DeviceId = sdm::DeviceId(record);
  entry->ChipRevision = sdm::ChipRevision(record);
  entry->Handle = record->DeviceHandle;
  entry->BeaconState = record->BeaconStatus;
  entry->EnableStatus = 0;
  entry->ConfigState = 0;
  entry->ChipClass = CoreFamilyHas(code, kTrait4GbOrNewer) ? 2 : 1;
  GetSerialNo(record, entry->SerialNumber);
  memcpy(entry->WWNN, sdm::Wwnn(record), 8);
  memcpy(entry->WWPN, sdm::Wwpn(record), 8);
  memcpy(entry->PortId, sdm::PortId(record), 3);
  uint16_t devfn = sdm::PciDevFn(record);
  entry->PciBusNumber = static_cast<uint8_t>(sdm::PciBus(record));
  entry->PciDeviceNumber = static_cast<uint8_t>((devfn >> 3) & 0x1F);
  entry->PciFunctionNumber = static_cast<uint8_t>(devfn & 0x7);
  entry->PortNumber = hbacore::PhysPortNumberOf(record);
  WwnText(entry->WWNN, entry->WWNNText, sizeof entry->WWNNText);
  WwnText(entry->WWPN, entry->WWPNText, sizeof entry->WWPNText);
  std::string model(sdm::Model(record), strnlen(sdm::Model(record), 32));
  if (isSUNHBA(record) && model.find("-S") == std::string::npos) model += "-S";
  hbacore::CopyText(entry->Model, sizeof entry->Model, model);

  if (isVirtualPortHBA(record)) {
    entry->PortSpeed = ConvertPortSpeedToDecimal(sdm::Get32(record->DevicePortProperty, 52));
    entry->vPortId = GetVirtualPortID(record);
    entry->QoSType = static_cast<int16_t>(record->QoSType);
    entry->QoSVal = entry->vPortId < maxQoS ? static_cast<int16_t>(record->QoSVal) : 0;
  }
  if (isFCoECNA(record)) GetDeviceMacAddress(record, entry->MacAddress);
  entry->QoSSettingLock = 0;
  entry->QoSSettingEnable = 0;
  entry->BoundVSANId = -1;
  entry->InterfaceType = hbacore::InterfaceTypeOf(record);

  GetHBADevicePortStatus(record);
  GetAdapterStatus(record, entry->Status, sizeof entry->Status);
}

bool AllocateSlots(AdapterNode *entry) { return AllocSlots(entry); }

}  // namespace hbacore

extern "C" {

int CreateAdapterEntryFromSDMDevice(SDMDevice *record, AdapterNode *entry) {
  if (!record) return 8;
  if (!entry) return 0;
  hbacore::FillAdapterEntryBasics(record, entry);
  bool vmware = hbacore::DriverVersionHas(record, "-vm") || hbacore::DriverVersionHas(record, "vmw");
  if (CoreDeviceFamilyHas(record, kTraitVirtualPortSlots)) {
    if (!AllocSlots(entry)) {
      FreeSlots(entry);
      return 0;
    }
    if (!isVirtualPortHBA(record)) {
      SDMDevice *vports[kVirtualPortSlots];
      const CoreVirtualPortAnswers *vp = CoreVirtualPorts();
      if (vmware) vp->vmwarePorts(record, entry->SerialNumber, vports);
      for (uint32_t i = 0; i < kVirtualPortSlots; i++) {
        if (vmware) {
          SDMDevice *v = vports[i];
          if (v && IsWwpnValid(sdm::Wwpn(v))) {
            memcpy(entry->WindowsVPortArray[i], sdm::Wwpn(v), 8);
            LogSlot("CreateAdapterEntryFromSDMDevice", i, entry->WindowsVPortArray[i]);
          }
        } else {
          uint8_t wwpn[8];
          uint32_t vpId = 0;
          if (vp->portOfSlot(record->Instance, i, wwpn, &vpId) && IsWwpnValid(wwpn)) {
            memcpy(entry->WindowsVPortArray[i], wwpn, 8);
            LogSlot("CreateAdapterEntryFromSDMDevice", i, entry->WindowsVPortArray[i]);
          }
        }
      }
    }
  }
  return 0;
}

int UpdateAdapterEntryList(SDMDevice *record) {
  if (!record) return 8;
  AdapterNode *e = FindAdapterInAdapterListBySDMDevice(record);
  if (!e) return 8;
  if (isVirtualPortHBA(record)) {
    e->vPortId = GetVirtualPortID(record);
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterEntryList: HBA instance %d vPort Id=%d", record->Instance, e->vPortId);
  }
  UpdateAdapterEntryInAdapterList(e);
  return 0;
}

AdapterNode *UpdateAdapterEntryInAdapterList(const AdapterNode *entry) {
  if (!entry) return nullptr;
  for (AdapterNode *e = g_adapterList.head; e; e = e->next) {
    if (strncmp(e->SerialNumber, entry->SerialNumber, sizeof e->SerialNumber) != 0) continue;
    if (!SameNames(e, entry->WWNN, entry->WWPN)) continue;
    e->QoSSettingEnable = entry->QoSSettingEnable;
    e->QoSSettingLock = entry->QoSSettingLock;
    e->QoSType = entry->QoSType;
    e->QoSBandwidthType = entry->QoSBandwidthType;
    e->QoSVal = entry->QoSVal;
    e->PortNumber = entry->PortNumber;
    e->vPortId = entry->vPortId;
    const uint8_t *w = e->WWPN;
    PADMLogMessage(CORE_MSG_DEBUG,
                   "UpdateAdapterEntryInAdapterList: Updating wwpn %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x physical port=%d",
                   w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], e->PortNumber);
    return e;
  }
  return nullptr;
}

AdapterNode *UpdatePhysicalAdapterEntryByVirtualPortInAdapterList(const AdapterNode *entry) {
  if (!entry) return nullptr;
  for (AdapterNode *e = g_adapterList.head; e; e = e->next) {
    if (e->InterfaceType != 1) continue;
    if (strncmp(e->SerialNumber, entry->SerialNumber, sizeof e->SerialNumber) != 0) continue;
    if (memcmp(e->PortId, entry->PortId, 2) != 0) continue;
    e->QoSType = entry->QoSType;
    e->QoSBandwidthType = entry->QoSBandwidthType;
    e->QoSVal = entry->QoSType != 1 ? 1 : 0;
    PADMLogMessage(CORE_MSG_DEBUG,
                   "UpdatePhysicalAdapterEntryByVirtualPortInAdapterList: Updating PhyPort %s QoS type=%d Val=%d",
                   e->WWPNText, e->QoSType, e->QoSVal);
    return e;
  }
  return nullptr;
}

int UpdateAdapterEntryNodeInAdapterList(const AdapterNode *entry, uint8_t value, int set) {
  if (!entry) return 8;
  for (AdapterNode *e = g_adapterList.head; e; e = e->next) {
    if (strncmp(e->SerialNumber, entry->SerialNumber, sizeof e->SerialNumber) != 0) continue;
    if (!SameNames(e, entry->WWNN, entry->WWPN)) continue;
    if (e != entry) {
      AdapterNode *next = e->next, *prev = e->prev;
      *e = *entry;
      e->next = next;
      e->prev = prev;
    }
    if (set)
      e->ConfigState = value;
    else
      e->ConfigState = e->ConfigState == 0 ? 1 : 0;
    break;
  }
  return 0;
}

int UpdateAllAdapterEntryNodesInAdapterList(SDMDevice *record, uint8_t value) {
  if (!record) return 8;
  int result = 0;
  if (hbacore::InterfaceTypeOf(record) != 1) return 0;
  ForEachVirtualEntry(record, [&](uint32_t i, AdapterNode *v) {
    const uint8_t *w = v->WWPN;
    PADMLogMessage(CORE_MSG_DEBUG,
                   "UpdateAllAdapterEntryNodesInAdapterList: vport %d wwpn=%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x ival=%d",
                   i, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], value);
    result = UpdateAdapterEntryNodeInAdapterList(v, value, 1);
    return true;
  });
  return result;
}

int CheckAdapterEntryConfigStatusInAdapterList(SDMDevice *record) {
  int r = 0;
  ForEachVirtualEntry(record, [&](uint32_t, AdapterNode *v) {
    if (v->ConfigState == 1) r = 1;
    return r == 0;
  });
  return r;
}

int CheckvPortConfigStatusInAdapterList(SDMDevice *record, uint8_t state) {
  if (!record) return 8;
  PADMLogMessage(CORE_MSG_DEBUG, "CheckvPortConfigStatusInAdapterList: iCfgState=%d", state);
  int r = 0;
  ForEachVirtualEntry(record, [&](uint32_t, AdapterNode *v) {
    if (v->ConfigState != state) r = 1;
    return r == 0;
  });
  return r;
}

int UpdatePhysicalAdapterEntryVportArray(SDMDevice *record, AdapterNode *entry) {
  if (!record) return 8;
  if (isVirtualPortHBA(record)) return 286;
  if (!entry) return 8;
  const CoreVirtualPortAnswers *vp = CoreVirtualPorts();
  for (uint32_t i = 0; i < kVirtualPortSlots; i++) {
    uint8_t wwpn[8];
    uint32_t vpId = 0;
    if (vp->portOfSlot(record->Instance, i, wwpn, &vpId) && IsWwpnValid(wwpn) && entry->WindowsVPortArray[i]) {
      memcpy(entry->WindowsVPortArray[i], wwpn, 8);
      entry->vPortId = static_cast<uint16_t>(vpId);
    }
  }
  return 0;
}

int UpdateAdapterEntryVportList(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterEntryVportList: Enter...");
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterEntryVportList: exit\n");
  return 0;
}

int UpdateFlashAccessAdapterEntry(SDMDevice *record, uint32_t value) {
  if (!record || hbacore::InterfaceTypeOf(record) != 1) return 8;
  AdapterNode *e = FindAdapterInAdapterListBySDMDevice(record);
  if (!e) return 8;
  e->FlashAccess = value;
  return 0;
}

int UpdateAdapterBeaconState(SDMDevice *record, uint32_t state) {
  AdapterNode *e = FindAdapterInAdapterListBySDMDevice(record);
  if (!e) return 242;
  e->BeaconState = state;
  return 0;
}

uint32_t GetAdapterBeaconState(SDMDevice *record) {
  AdapterNode *e = FindAdapterInAdapterListBySDMDevice(record);
  return e ? e->BeaconState : 0x1ED00FFu;
}

uint16_t GetAdapterOSInstance(SDMDevice *record) {
  AdapterNode *e = FindAdapterInAdapterListBySDMDevice(record);
  return e ? static_cast<uint16_t>(e->OSInstance) : 255;
}

int GetAdapterDescription(SDMDevice *record, char *buffer, uint32_t size) {
  if (!buffer) return -1;
  if (size == 0) return 0;
  if (!record) {
    snprintf(buffer, size, "%s", "N/A");
    return 0;
  }
  AdapterNode *e = FindAdapterInAdapterListBySDMDevice(record);
  if (e) {
    uint32_t n = size < sizeof e->Description ? size : sizeof e->Description;
    snprintf(buffer, n, "%.*s", static_cast<int>(sizeof e->Description - 1), e->Description);
  }
  return 0;
}

// ---- display texts ----

namespace {
char *Put(char *buffer, uint32_t size, const char *text) {
  if (!buffer) return nullptr;
  if (size == 0) return buffer;
  memset(buffer, 0, size);
  snprintf(buffer, size, "%s", text);
  return buffer;
}
}  // namespace

char *GetAdapterQoSType(int type, char *buffer, uint32_t size) {
  return Put(buffer, size, type == 0 ? "[Priority]" : type == 1 ? "[Bandwidth]" : "[Unspecified]");
}

char *GetAdapterQoSValue(int type, int bandwidthType, int value, uint32_t portSpeed, char *buffer, uint32_t size) {
  char text[64];
  if (type == 0) {
    snprintf(text, sizeof text, "%s", value == 1 ? "[Low]" : value == 3 ? "[Medium]" : "[High]");
  } else if (type == 1 && bandwidthType == 2) {
    float s = CoreVirtualPorts()->percentageToSpeed(static_cast<int16_t>(value), portSpeed);
    if (s == 0.0f || s >= 1.0f)
      snprintf(text, sizeof text, "[%01.02f Gbps]", s);
    else
      snprintf(text, sizeof text, "[%01.02f Mbps]", s * 1000.0f);
  } else if (type == 1) {
    snprintf(text, sizeof text, "[%d%%]", value);
  } else {
    snprintf(text, sizeof text, "[Unspecified]");
  }
  return Put(buffer, size, text);
}

char *GetAdapterLock(int flag, char *buffer, uint32_t size) {
  return Put(buffer, size, flag ? "[Locked]" : "[Unlocked]");
}
char *GetAdapterEnable(int flag, char *buffer, uint32_t size) {
  return Put(buffer, size, flag ? "[Enabled]" : "[Disabled]");
}

// ---- sorting helpers ----

int ComparePortName(const void *a, const void *b) {
  return hbacore::CompareHexTexts(static_cast<const VirtualPortSortItem *>(a)->PortName,
                                  static_cast<const VirtualPortSortItem *>(b)->PortName, 8);
}

int ComparePortID(const void *a, const void *b) {
  const auto *p1 = static_cast<const VirtualPortSortItem *>(a);
  const auto *p2 = static_cast<const VirtualPortSortItem *>(b);
  const VirtualPortSortItem *items[2] = {p1, p2};
  for (int k = 0; k < 2; k++) {
    const uint8_t *n = items[k]->PortName, *i = items[k]->PortId;
    PADMLogMessage(CORE_MSG_DEBUG, "ComparePortID: %s vp_id=%d %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x %02x:%02x:%02x\n",
                   k ? "p2" : "p1", items[k]->VPortId, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], i[0], i[1],
                   i[2]);
  }
  char x[8], y[8];
  snprintf(x, sizeof x, "%02x%02x%02x", p1->PortId[0], p1->PortId[1], p1->PortId[2]);
  snprintf(y, sizeof y, "%02x%02x%02x", p2->PortId[0], p2->PortId[1], p2->PortId[2]);
  return strcmp(x, y);
}

int CompareVportId(const void *a, const void *b) {
  uint32_t x = static_cast<const VirtualPortSortItem *>(a)->VPortId;
  uint32_t y = static_cast<const VirtualPortSortItem *>(b)->VPortId;
  return x < y ? -1 : x > y ? 1 : 0;
}

int CompareInstanceNumber(const void *a, const void *b) {
  uint32_t x = static_cast<const VirtualPortSortItem *>(a)->Instance;
  uint32_t y = static_cast<const VirtualPortSortItem *>(b)->Instance;
  return x < y ? -1 : x > y ? 1 : 0;
}

void SortVirtualPortArray(VirtualPortSortItem *items, uint32_t count, int key) {
  if (!items || count < 2) return;
  int (*cmp)(const void *, const void *) =
      key == 1 ? ComparePortName : key == 2 ? ComparePortID : key == 3 ? CompareVportId : CompareInstanceNumber;
  qsort(items, count, sizeof *items, cmp);
}

int CompareAdapterEntryWWPN(const AdapterNode *entry, const AdapterNode *other) {
  if (!entry || !other) return 0;
  return hbacore::CompareHexTexts(entry->WWPN, other->WWPN, 8);
}

// ---- refresh flags ----

int GetConfigChangeStatus(void) { return g_localConfigChange; }
int forceSingleRefresh(void) {
  if (g_singleRefreshRequest == 0) g_singleRefreshRequest = 1;
  return 0;
}
int ClearSingleRefresh(void) {
  g_singleRefreshRequest = 0;
  return 0;
}
int getRebuildDBRequest(void) { return g_singleRefreshRequest; }

}  // extern "C"
