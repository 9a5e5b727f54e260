// Configuration write-back and target beacons.
#include "targets/ConfigWriteBack.h"

#include <cstring>
#include <memory>
#include <new>

#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/Discovery.h"
#include "core/DriverCaps.h"
#include "core/ZdCalls.h"
#include "targets/BindMode.h"
#include "targets/Failover.h"
#include "targets/FoRecords.h"

namespace {

// UpdateDeviceConfiguration also writes this value, with no other bit set, as the complete control
// byte of a target it marks as not bound.
constexpr uint8_t kBindOff = 0x40;        // multipath control bit 6: not bound
constexpr uint16_t kAgentLunsEdited = 0x40;  // the LUN masks of the target were edited
constexpr uint32_t kMaxLunId = 4095;      // LUN bytes per entry

// The driver and store calls in this code find the adapter through this key. It is cleared first
// so that bytes no copy reaches hold zero and not stack contents. The model is copied at the
// field's full width, without stopping at a terminator.
void IdentityKey(const SDMDevice *d, FoAdapterKey &key) {
  memset(&key, 0, sizeof key);
  memcpy(key.NodeName, sdm::Wwnn(d), 8);
  memcpy(key.PortName, sdm::Wwpn(d), 8);
  memcpy(key.Model, sdm::Model(d), sizeof key.Model);
}

uint16_t TargetId(const SDMTarget *t) { return sdm::Get16(t->DiscTargetProperty, 22); }

// Left out of the LUN data.
bool UnboundForLuns(const SDMTarget *t) {
  // Old is the control in effect and new the requested one. A bound target being unbound (old
  // 0x00, new 0x40) is left out. A target that was already unbound and stays so (old 0x40, new
  // 0x40) keeps its LUN data here, although UnboundForTargets drops it. With old 0x40 and new 0xFF
  // the last test leaves it out.
  const uint8_t mp = t->TargetMultipathControl, nmp = t->TargetNewMultipathControl;
  return t->TargetBindEnableFlag == 1 || (!(mp & kBindOff) && (nmp & kBindOff)) || ((mp & kBindOff) && nmp == 0xFF);
}

// Left out of the target data.
bool UnboundForTargets(const SDMTarget *t) {
  // Any new control with bit 6 set is enough here, whatever the old one says: old 0x40 with new
  // 0x40 gives true, where UnboundForLuns gives false. Merging the two tests would lose the LUN
  // masks of targets that stay unbound.
  const uint8_t mp = t->TargetMultipathControl, nmp = t->TargetNewMultipathControl;
  return t->TargetBindEnableFlag == 1 || (nmp & kBindOff) || ((mp & kBindOff) && nmp == 0xFF);
}

// The edited masks of the target's LUNs (LUN numbers the list can hold).
void ApplyEditedLuns(const SDMTarget *t, FoLunDataEntry &e) {
  // The LUN number is the index into the mask bytes, so the range test keeps a larger number from
  // writing past them. LUNs that are not in the target's list keep the byte the entry already has,
  // which is why callers fill the entry first.
  for (const SDMLun *l = t->LunList.head; l; l = l->next) {
    if (l->LunID <= kMaxLunId) e.Lun[l->LunID] = l->PendingLunData;
  }
}

// The format must take the code first and its text second, as "(0x%x) (%s)" does.
void LogStatus(int type, const char *fmt, uint32_t rc) { CoreLogMessage(type, fmt, rc, ZdErrorText(rc)); }

template <typename T>
std::unique_ptr<T> ZeroedList() {
  // The empty parentheses value-initialise the list, which zeroes a plain struct, so an unfilled
  // list has an entry count of 0. The nothrow form gives a null pointer when memory runs out, and
  // callers test for it.
  return std::unique_ptr<T>(new (std::nothrow) T());
}

// Results that UpdateDeviceConfiguration accepts as "nothing there yet".
// SaveLinuxDeviceConfiguration does not use this test and gives up on any nonzero result.
bool NoData(uint32_t rc) { return rc == kFoTextRefused || rc == kFoNotAccessible; }

}  // namespace

extern "C" {

int SaveDeviceConfiguration(SDMDevice *device) { return SaveLinuxDeviceConfiguration(device); }

// Builds two new lists, LUN data and target data, in the same two passes: entries the driver
// reports are filtered and copied in their order, then targets of the device database not yet
// listed are appended while there is room. Nothing is written until both lists are complete, so a
// failure on the way returns -1 without this function having changed the store.
int SaveLinuxDeviceConfiguration(SDMDevice *d) {
  if (!d) return -1;
  if (CoreIsAdapterPortInMaintenanceMode(d)) {
    CoreLogMessage(CORE_MSG_DEBUG,
                   "SaveLinuxDeviceConfiguration: Command not supported. Current HBA instance %d (%s) is in "
                   "mainternance mode!",
                   d->Instance, sdm::Model(d));
    return -24;
  }
  std::unique_ptr<FoLunDataList> cur = ZeroedList<FoLunDataList>(), out = ZeroedList<FoLunDataList>();
  if (!cur || !out) {
    CoreLogMessage(CORE_MSG_ERROR, "SaveLinuxDeviceConfiguration: Unable to allocate memory for Lun data");
    return -1;
  }
  FoAdapterKey key;
  IdentityKey(d, key);
  uint32_t rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(cur.get()), 0);
  if (rc != 0) {
    LogStatus(CORE_MSG_ERROR, "SaveLinuxDeviceConfiguration: Unable to get lun data (0x%x) (%s)", rc);
    return -1;
  }
  out->Version = cur->Version;
  uint32_t n = 0;
  // The count comes from the driver, so it is capped at the capacity of the entry array before it
  // is used as a loop limit.
  const uint32_t count = cur->EntryCount < kFoEntries ? cur->EntryCount : kFoEntries;
  for (uint32_t i = 0; i < count; ++i) {
    const FoLunDataEntry &e = cur->Entry[i];
    SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, e.NodeName, e.PortName);
    // An entry is also dropped when its target is no longer in the device database.
    if (!t || UnboundForLuns(t)) continue;
    // The driver's entry is copied before the edits go on top, so LUNs without an edit keep their
    // present mask.
    out->Entry[n] = e;
    if (t->TargetAgentFlags & kAgentLunsEdited) ApplyEditedLuns(t, out->Entry[n]);
    ++n;
  }
  for (SDMTarget *t = d->TargetList.head; t && n < kFoEntries; t = t->next) {
    if (UnboundForLuns(t)) continue;
    bool listed = false;
    // The search covers entries appended by this loop too, so a target that appears twice in the
    // device list is added once.
    for (uint32_t i = 0; i < n && !listed; ++i) {
      listed = memcmp(out->Entry[i].NodeName, sdm::NodeWwn(t), 8) == 0 &&
               memcmp(out->Entry[i].PortName, sdm::PortWwn(t), 8) == 0;
    }
    if (listed) continue;
    const uint8_t *p = sdm::PortWwn(t);
    CoreLogMessage(CORE_MSG_INFO,
                   "Adding newly configured target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) to FOLunDataList", p[0],
                   p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    FoLunDataEntry &e = out->Entry[n++];
    memcpy(e.NodeName, sdm::NodeWwn(t), 8);
    memcpy(e.PortName, p, 8);
    e.TargetId = static_cast<uint8_t>(TargetId(t));
    // A new target has no earlier masks to keep: it starts with all LUNs enabled, and edited masks
    // then replace single bytes.
    memset(e.Lun, kLunEnabled, sizeof e.Lun);
    if (t->TargetAgentFlags & kAgentLunsEdited) ApplyEditedLuns(t, e);
  }
  out->EntryCount = static_cast<uint16_t>(n);

  FoPortSummaryList curT{}, outT{};
  rc = FVXFoGetTargetData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(&curT), 0);
  if (rc != 0) {
    LogStatus(CORE_MSG_WARNING, "SaveLinuxDeviceConfiguration: Unable to get target data (0x%x) (%s)", rc);
    return -1;
  }
  outT.Version = curT.Version;
  n = 0;
  const uint32_t tcount = curT.EntryCount < kFoEntries ? curT.EntryCount : kFoEntries;
  for (uint32_t i = 0; i < tcount; ++i) {
    const FoPortSummaryEntry &e = curT.Entry[i];
    SDMTarget *t = FindTargetByWWNNAndWWPNOrPortIdInTargetList(d, e.NodeName, e.PortName, e.PortId);
    // The target data asks for more than the LUN data did: the target must also be flagged as
    // configured. A target can therefore have a LUN entry and no target entry.
    if (!t || UnboundForTargets(t) || !(t->TargetAgentFlags & kSdmAgentConfigured)) continue;
    outT.Entry[n] = e;
    // Control and id are taken from the device database. The other members stay as the driver
    // reported them.
    outT.Entry[n].Control = t->TargetNewMultipathControl;
    outT.Entry[n].TargetId = static_cast<uint8_t>(TargetId(t));
    ++n;
  }
  uint32_t byPortName = 1;
  // If the binding mode cannot be read, port name binding is assumed. The value is set again
  // because the failed call may have changed it.
  if (isBindByPortName(d, &byPortName) != 0) byPortName = 1;
  for (SDMTarget *t = d->TargetList.head; t && n < kFoEntries; t = t->next) {
    if (UnboundForTargets(t) || !(t->TargetAgentFlags & kSdmAgentConfigured)) continue;
    bool listed = false;
    for (uint32_t i = 0; i < n && !listed; ++i) {
      const FoPortSummaryEntry &e = outT.Entry[i];
      // With port name binding both names must match. Otherwise the three-byte port id alone
      // decides, so a target with a new name at a listed port id counts as listed.
      listed = byPortName ? memcmp(e.NodeName, sdm::NodeWwn(t), 8) == 0 && memcmp(e.PortName, sdm::PortWwn(t), 8) == 0
                          : memcmp(e.PortId, sdm::TgtPortId(t), 3) == 0;
    }
    if (listed) continue;
    FoPortSummaryEntry &e = outT.Entry[n++];
    e.EntryFlags = 0xFFFF;
    memcpy(e.NodeName, sdm::NodeWwn(t), 8);
    memcpy(e.PortName, sdm::PortWwn(t), 8);
    memcpy(e.PortId, sdm::TgtPortId(t), 3);
    e.TargetId = static_cast<uint8_t>(TargetId(t));
    e.TargetFlags = t->TargetFlags;
    e.Word10 = t->TargetLoopID;
    e.Control = t->TargetNewMultipathControl;
  }
  outT.EntryCount = static_cast<uint16_t>(n);
  // Both lists in one write of the store: a reader, or a save killed on the
  // way, sees the old binding or the new one, never the new LUN data with
  // the old target data (a target at its discovered id).
  rc = FoSetPersistentLunAndTargetData(d->DeviceHandle, d->Instance, &key, out.get(), &outT);
  if (rc != 0) {
    LogStatus(CORE_MSG_ERROR, "SaveLinuxDeviceConfiguration: Unable to update lun data - (0x%x) (%s)", rc);
    return -1;
  }
  return 0;
}

// Unlike the save above, this edits the driver's current lists in place: entries are neither added
// nor removed, and an unbound target stays listed with bit 6 in its control. The LUN data is
// written before the target data is read, so a -1 from a later step can follow a LUN write that
// went through.
int UpdateDeviceConfiguration(SDMDevice *d, uint16_t mode) {
  if (!d) return -1;
  if (!d->TargetList.head) return 0;
  std::unique_ptr<FoLunDataList> cur = ZeroedList<FoLunDataList>(), stored = ZeroedList<FoLunDataList>();
  if (!cur || !stored) {
    CoreLogMessage(CORE_MSG_ERROR, "UpdateDeviceConfiguration: Unable to allocate memory for Lun data");
    return -1;
  }
  FoAdapterKey key;
  IdentityKey(d, key);
  uint32_t rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(cur.get()), 0);
  if (rc == 0 || NoData(rc)) {
    rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(stored.get()), 1);
  }
  if (rc != 0 && !NoData(rc)) {
    LogStatus(CORE_MSG_ERROR, "UpdateDeviceConfiguration: Unable to get lun data (0x%x) (%s)", rc);
    return -1;
  }
  const uint32_t count = cur->EntryCount < kFoEntries ? cur->EntryCount : kFoEntries;
  for (uint32_t i = 0; i < count; ++i) {
    FoLunDataEntry &e = cur->Entry[i];
    SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, e.NodeName, e.PortName);
    if (!t) continue;
    // This changes the device database as well, and two later steps depend on it: the mask test
    // below and the control written in the target pass.
    if (UnboundForLuns(t)) t->TargetNewMultipathControl = kBindOff;
    e.TargetId = static_cast<uint8_t>(TargetId(t));
    if (!(t->TargetAgentFlags & kAgentLunsEdited)) continue;
    // True for a target going from bound to unbound. Old 0x00 and new 0x40 clears the bytes of its
    // listed LUNs; old 0x40 and new 0x40 writes the pending masks instead.
    const bool masked = !(t->TargetMultipathControl & kBindOff) && (t->TargetNewMultipathControl & kBindOff);
    for (const SDMLun *l = t->LunList.head; l; l = l->next) {
      if (l->LunID <= kMaxLunId) e.Lun[l->LunID] = masked ? 0 : l->PendingLunData;
    }
  }
  rc = FVXFoSetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(cur.get()), mode);
  if (rc != 0) {
    LogStatus(CORE_MSG_ERROR, "UpdateDeviceConfiguration: Unable to update lun data - (0x%x) (%s)", rc);
    return -1;
  }
  FoPortSummaryList curT{};
  rc = FVXFoGetTargetData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(&curT), 0);
  if (rc != 0) {
    LogStatus(CORE_MSG_WARNING, "UpdateDeviceConfiguration: Unable to get target data (0x%x) (%s)", rc);
    return -1;
  }
  const uint32_t tcount = curT.EntryCount < kFoEntries ? curT.EntryCount : kFoEntries;
  for (uint32_t i = 0; i < tcount; ++i) {
    FoPortSummaryEntry &e = curT.Entry[i];
    SDMTarget *t = FindTargetByWWNNAndWWPNOrPortIdInTargetList(d, e.NodeName, e.PortName, e.PortId);
    if (!t) {
      const uint8_t *p = e.PortName;
      CoreLogMessage(CORE_MSG_DEBUG,
                     "UpdateDeviceConfiguration: No target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) for target data",
                     p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
      // The entry stays in the list and is written back as it was read.
      continue;
    }
    e.Control = UnboundForTargets(t) ? kBindOff : t->TargetNewMultipathControl;
    e.TargetId = static_cast<uint8_t>(TargetId(t));
  }
  rc = FVXFoSetTargetData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(&curT), mode);
  if (rc != 0) {
    LogStatus(CORE_MSG_ERROR, "UpdateDeviceConfiguration: Unable to update target data - (0x%x) (%s)", rc);
    return -1;
  }
  return 0;
}

// Reads the persisted beacon state of each target into its record and sends inquiries to those
// whose state is 1. The return value belongs to the last such target visited, because the result
// is reset for each one; with no beacon on it is 0.
uint32_t CoreHandleTargetBeacon(void) {
  uint32_t result = 0;
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
    for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
      char key[256];
      key[0] = '\0';
      CoreBuildTargetBeaconKey(key, d->Instance, sdm::PortWwn(t));
      if (CoreGetTargetBeaconState(key, &t->TargetBeaconState) != 0) {
        CoreLogMessage(CORE_MSG_ERROR, "CoreHandleTargetBeacon: Unable to read persist target beacon");
      }
      if (t->TargetBeaconState != 1) continue;
      ZdScsiAddress a;
      memset(&a, 0, sizeof a);
      a.AddressType = SD_ADDRESS_PORT_WWN;
      memcpy(a.Address, sdm::PortWwn(t), 8);
      a.Lun = t->TargetQueryLun;
      result = 0;
      // Up to three inquiries go out, stopping at the first failure. The reply and sense data are
      // not looked at, since the traffic itself is the purpose.
      for (int i = 0; i < 3; ++i) {
        uint8_t data[36], sense[80];
        uint32_t rc = ZdCall(SDSendScsiInquiryCmdFC, d->DeviceHandle, static_cast<const ZdScsiAddress *>(&a), data,
                             36u, sense, 80u);
        if (rc != 0) {
          CoreLogMessage(CORE_MSG_ERROR, "CoreHandleTargetBeacon: Error retrieving SCSI inquiry data");
          result = rc;
          break;
        }
      }
    }
  }
  return result;
}

}  // extern "C"
