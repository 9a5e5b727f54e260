// Remote ports as the driver reports them: the discovered-port list, the
// port database, NVMe controller identity, remote and secure port
// information, and host device names of LUNs.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/zarudevo/fleet_index.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/scsi_model.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

bool ownAddress(const PortView &v, const SdScsiAddress *a) {
  if (!a || a->AddressType != SD_ADDRESS_PORT_ID) return false;
  uint8_t id[3];
  v.portId(id);
  return std::memcmp(id, a->Address, 3) == 0;
}

// The first logged-in target with a driver target id.
const Target *loggedInById(const PortView &v, uint32_t id) {
  if (v.index) return v.index->byTargetId(id);
  for (const Target *t : v.loggedIn()) {
    if (targetId(*t) == id) return t;
  }
  return nullptr;
}

uint8_t authState(const Target &t) {
  if (t.section.has("auth_state")) return static_cast<uint8_t>(t.section.number("auth_state", 0));
  return t.section.number("security", 0) ? 4 : 0;  // complete when security is on
}

void fillPdbEntry(const PortView &v, const Target &t, uint32_t mode, SdPortDatabaseEntry &e) {
  std::memset(&e, 0, sizeof e);
  targetWwnn(v, t, e.NodeWWN);
  targetWwpn(v, t, e.PortWWN);
  targetPortId(v, t, e.PortID);
  e.MultipathControl = static_cast<uint8_t>(t.section.number("multipath_control", 0));
  e.TargetID = mode == SD_PDB_KNOWN ? targetId(t) : 0xFFFF;
  e.Flags = (targetIsNvme(t) ? SD_PDB_FLAG_NVME : 0) | (mode == SD_PDB_KNOWN ? 1u : 0u);
  e.LoopId = static_cast<uint16_t>(t.section.number("loop_id", t.index));
}

}  // namespace

extern "C" uint32_t SDGetDiscTargetProperty(uint32_t handle, uint32_t, uint32_t index, uint32_t,
                                            DiscTargetProperty *r) {
  if (!r) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetDiscTargetProperty", [&](const PortView &v) {
    const Target *found = v.discoveredAt(index);
    if (!found) return SD_STATUS_INVALID_PARAMETER;
    const Target &t = *found;
    std::memset(r, 0, sizeof *r);
    targetWwnn(v, t, r->NodeWWN);
    targetWwpn(v, t, r->PortWWN);
    targetPortId(v, t, r->PortID);
    r->TargetID = targetId(t);
    bool nvme = targetIsNvme(t);
    r->PortType = nvme ? 1 : 0;
    r->TargetType = nvme ? 2 : 1;
    r->TargetState = 1;
    r->LoopID = static_cast<uint16_t>(t.section.number("loop_id", t.index));
    r->CongestionState = static_cast<uint8_t>(t.section.number("congestion_state", 0));
    r->LiEvents = static_cast<uint8_t>(t.section.number("li_events", 0));
    r->VlState = static_cast<uint8_t>(t.section.number("vl_state", 0));
    r->IoThrottleState = static_cast<uint8_t>(t.section.number("io_throttle_state", 0));
    r->SecondsSinceEvent = static_cast<uint32_t>(t.section.number("seconds_since_event", 0));
    // What the target registered for congestion notifications.
    r->ScmFlags = static_cast<uint16_t>(t.section.number("scm_flags", 0));
    r->LiEventType = static_cast<uint16_t>(t.section.number("li_event_type", 0));
    r->LiThreshold = static_cast<uint32_t>(t.section.number("li_threshold", 0));
    r->DeliveryReason = static_cast<uint16_t>(t.section.number("delivery_reason", 0));
    r->PcEventType = static_cast<uint16_t>(t.section.number("pc_event_type", 0));
    r->PcPeriod = static_cast<uint32_t>(t.section.number("pc_period", 0));
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetPortDatabase(uint32_t handle, uint32_t mode, uint8_t *buffer, uint32_t size) {
  if (!buffer) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetPortDatabase", [&](const PortView &v) {
    Presence want;
    switch (mode) {
      case SD_PDB_KNOWN: want = Presence::Discovered; break;
      case SD_PDB_FABRIC: want = Presence::Fabric; break;
      case SD_PDB_LOOP: want = Presence::Loop; break;
      default: return SD_STATUS_INVALID_PARAMETER;
    }
    std::vector<const Target *> list;
    if (v.online()) {
      for (const Target &t : v.port->targets) {
        Presence p = targetPresence(t);
        bool in = mode == SD_PDB_KNOWN ? (p == Presence::Discovered || p == Presence::Hidden) : p == want;
        if (in) list.push_back(&t);
      }
    }
    if (size < sizeof(SdPortDatabaseHeader)) return SD_STATUS_BUFFER_TOO_SMALL;
    uint32_t fits = (size - static_cast<uint32_t>(sizeof(SdPortDatabaseHeader))) / sizeof(SdPortDatabaseEntry);
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(list.size(), fits));
    SdPortDatabaseHeader h = {static_cast<uint32_t>(list.size()), n};
    std::memcpy(buffer, &h, sizeof h);
    for (uint32_t i = 0; i < n; ++i) {
      SdPortDatabaseEntry e;
      fillPdbEntry(v, *list[i], mode, e);
      std::memcpy(buffer + sizeof h + i * sizeof e, &e, sizeof e);
    }
    return n < list.size() ? SD_STATUS_BUFFER_TOO_SMALL : SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetNVMeTargetInfo(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer, uint32_t) {
  if (!buffer || !address) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetNVMeTargetInfo", [&](const PortView &v) {
    const Target *t = targetAt(v, *address);
    if (!t) return SD_STATUS_NO_SUCH_TARGET;
    if (!targetIsNvme(*t)) return SD_STATUS_NOT_SUPPORTED;
    SdNvmeTargetInfo info;
    std::memset(&info, 0, sizeof info);
    info.VendorId = 0x1D7A;
    info.SubVendorId = 0x1D7A;
    std::string serial = t->section.text("serial", "");
    if (serial.empty()) {
      uint8_t w[8];
      targetWwpn(v, *t, w);
      char buf[24];
      snprintf(buf, sizeof buf, "ZN%02X%02X%02X%02X", w[4], w[5], w[6], w[7]);
      serial = buf;
    }
    padText(info.Serial, sizeof info.Serial, serial);
    padText(info.Model, sizeof info.Model,
            t->section.text("vendor", "ZSIM") + " " + t->section.text("product", "NVME"));
    padText(info.FwRevision, sizeof info.FwRevision, t->section.text("revision", "0001"));
    info.ControllerId = static_cast<uint16_t>(t->section.number("controller_id", 1));
    copyText(info.SubNqn, sizeof info.SubNqn, targetNqn(v, *t));
    std::memcpy(buffer, &info, sizeof info);
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetRemotePortInfo(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer,
                                        uint32_t size) {
  if (!buffer || !address) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetRemotePortInfo", [&](const PortView &v) {
    if (!(v.number("ext_attributes", 0x4) & 0x1)) return SD_STATUS_NOT_SUPPORTED;
    if (!ownAddress(v, address)) return SD_STATUS_INVALID_PARAMETER;
    if (size < sizeof(SdRemotePortHeader)) return SD_STATUS_BUFFER_TOO_SMALL;
    SdRemotePortHeader h;
    std::memcpy(&h, buffer, sizeof h);
    std::vector<const Target *> list = v.loggedIn();
    uint32_t fits = (size - static_cast<uint32_t>(sizeof h)) / sizeof(SdRemotePortEntry);
    uint32_t room = std::min<uint32_t>(h.PortCount, fits);
    uint16_t total = static_cast<uint16_t>(std::min<size_t>(list.size(), 0xFFFF));
    std::memset(&h, 0, sizeof h);
    h.PortTotal = total;
    h.Version = 1;
    if (total > room) {
      std::memcpy(buffer, &h, sizeof h);
      return SD_STATUS_BUFFER_TOO_SMALL;
    }
    h.PortCount = total;
    std::memcpy(buffer, &h, sizeof h);
    for (uint32_t i = 0; i < total; ++i) {
      const Target &t = *list[i];
      SdRemotePortEntry e;
      std::memset(&e, 0, sizeof e);
      targetPortId(v, t, e.PortId);
      bool secure = t.section.number("security", 0) != 0;
      e.Flags = static_cast<uint8_t>(0x02 | (targetIsNvme(t) ? 0x04 : 0x08) | (secure ? 0x10 : 0) | 0x20);
      targetWwpn(v, t, e.PortName);
      targetWwnn(v, t, e.NodeName);
      e.AuthState = authState(t);
      e.AuthSuccesses = e.AuthState == 4 ? 1 : 0;
      e.AuthFailures = e.AuthState == 3 ? 1 : 0;
      std::memcpy(buffer + sizeof h + i * sizeof e, &e, sizeof e);
    }
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetSecurePortInfo(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer,
                                        uint32_t size) {
  if (!buffer || !address) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetSecurePortInfo", [&](const PortView &v) {
    if (!ownAddress(v, address)) return SD_STATUS_INVALID_PARAMETER;
    if (size < sizeof(SdSecurePortHeader)) return SD_STATUS_BUFFER_TOO_SMALL;
    std::vector<const Target *> list = v.loggedIn();
    // The count is one byte: at most 255 entries are ever reported.
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(list.size(), 255));
    uint32_t fits = (size - static_cast<uint32_t>(sizeof(SdSecurePortHeader))) / sizeof(SdSecurePortEntry);
    uint32_t room = std::min<uint32_t>(buffer[0], fits);
    SdSecurePortHeader h;
    std::memset(&h, 0, sizeof h);
    h.Count = static_cast<uint8_t>(n);
    std::memcpy(buffer, &h, sizeof h);
    if (n > room) return SD_STATUS_BUFFER_TOO_SMALL;
    for (uint32_t i = 0; i < n; ++i) {
      const Target &t = *list[i];
      SdSecurePortEntry e;
      std::memset(&e, 0, sizeof e);
      targetPortId(v, t, e.PortId);
      targetWwpn(v, t, e.PortName);
      e.RemoteType = 1;
      bool secure = t.section.number("security", 0) != 0;
      // Good only once a secure session stands: a port without security
      // has no authenticated session to report.
      e.RemoteState = secure && authState(t) == 4 ? 1 : 0;
      e.AuthState = !secure ? 0 : authState(t) == 1 ? 2 : 3;
      e.Version = 1;
      e.VersionBytes[0] = 1;
      std::memcpy(buffer + sizeof h + i * sizeof e, &e, sizeof e);
    }
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t zda_get_os_device_name_by_handle(uint32_t handle, uint32_t targetIdWanted, uint32_t lun,
                                                     char *name) {
  if (!name) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "zda_get_os_device_name_by_handle", [&](const PortView &v) {
    const Target *t = loggedInById(v, targetIdWanted);
    if (!t) return SD_STATUS_NO_SUCH_TARGET;
    const Lun *l = findLun(v, *t, lun);
    if (!l) return SD_STATUS_INVALID_PARAMETER;
    std::string_view own;
    if (l->section.raw("os_name", own) && !own.empty()) {
      copyText(name, SD_OS_DEVICE_NAME_SIZE, std::string(own));
      return SD_STATUS_OK;
    }
    // "vmhba<instance + 1>:C0:T<target id>:L<lun>", asked for every LUN.
    char buf[64];
    char *p = buf;
    auto put = [&p](const auto &text) {  // a literal, without its terminator
      std::memcpy(p, text, sizeof text - 1);
      p += sizeof text - 1;
    };
    auto putNumber = [&p](uint32_t n) {
      char digits[10];
      int i = 0;
      do {
        digits[i++] = static_cast<char>('0' + n % 10);
        n /= 10;
      } while (n);
      while (i) *p++ = digits[--i];
    };
    put("vmhba");
    putNumber(handle - kHandleBase + 1);
    put(":C0:T");
    putNumber(targetIdWanted);
    put(":L");
    putNumber(lun);
    const size_t length = static_cast<size_t>(p - buf);
    std::memcpy(name, buf, length);
    std::memset(name + length, 0, SD_OS_DEVICE_NAME_SIZE - length);
    return SD_STATUS_OK;
  });
}
