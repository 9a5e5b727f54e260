// A physical port with virtual ports built in code: its device record in
// the device database and the local device list, and the adapter-list
// entries of all of them, with the physical entry's slots filled.
#pragma once

#include <cstring>
#include <vector>

#include "core/AdapterList.h"
#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "tests/core/enum/enum_fixture.h"

namespace vporttest {

struct Vport {
  uint16_t vpId;
  int16_t type, value, lock, enable;
  uint8_t secondByte;  // of the WWPN
  int slot = -1;       // default: the vpId
};

class Host {
 public:
  explicit Host(uint16_t deviceId = 0x2261) {
    InitAdapterList();
    enumtest::Port p;
    p.deviceId = deviceId;
    p.serial = "VPS1";
    physical = CreateNewDevice();
    enumtest::FillRecord(physical, p);
    AddDeviceToDeviceList(physical);
    SDMDevice *copy = hbacore::CopyDeviceRecord(physical);
    AddToMyList(copy);
    entry = CreateNewAdapter();
    hbacore::FillAdapterEntryBasics(physical, entry);
    for (auto &s : entry->WindowsVPortArray) s = static_cast<uint8_t *>(CoreZMalloc(8));
    AddAdapterToAdapterList(entry);
  }
  ~Host() {
    RemoveAllAdaptersFromAdapterList();
    FreeMyDeviceList(1);
    RemoveAllDevicesFromDeviceList();
  }
  // The physical WWPN with the second byte replaced.
  void Wwpn(uint8_t second, uint8_t *out) const {
    memcpy(out, sdm::Wwpn(physical), 8);
    out[1] = second;
  }
  AdapterNode *Add(const Vport &v) {
    AdapterNode *e = CreateNewAdapter();
    *e = *entry;
    memset(e->WindowsVPortArray, 0, sizeof e->WindowsVPortArray);
    e->next = e->prev = nullptr;
    Wwpn(v.secondByte, e->WWPN);
    memcpy(e->WWNN, e->WWPN, 8);
    e->InterfaceType = 3;
    e->vPortId = v.vpId;
    e->QoSType = v.type;
    e->QoSVal = v.value;
    e->QoSSettingLock = v.lock;
    e->QoSSettingEnable = v.enable;
    AddAdapterToAdapterList(e);
    memcpy(entry->WindowsVPortArray[v.slot < 0 ? v.vpId : v.slot], e->WWPN, 8);
    return e;
  }
  SDMDevice *physical = nullptr;
  AdapterNode *entry = nullptr;

 private:
  static void AddToMyList(SDMDevice *d) {
    SDMDeviceList *l = GetMyDeviceList();
    d->prev = l->tail;
    if (l->tail)
      l->tail->next = d;
    else
      l->head = d;
    l->tail = d;
    l->count++;
  }
};

}  // namespace vporttest
