// Port services beside discovery: beacon, NVMe host identity, lockdown
// state, firmware private statistics, asynchronous events and the CT
// pass-through to the fabric's name and configuration servers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/zarudevo/ct_fabric.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

extern "C" uint32_t SDGetBeaconControl(uint32_t handle, uint32_t *word) {
  if (!word) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetBeaconControl", [&](const PortView &v) {
    switch (v.number("beacon", 0)) {
      case 1: *word = SD_BEACON_ON; return SD_STATUS_OK;
      case 2: *word = SD_STATUS_NOT_SUPPORTED; return SD_STATUS_NOT_SUPPORTED;
      case 3: *word = SD_BEACON_UNKNOWN_WORD; return SD_STATUS_OK;
      default: *word = SD_BEACON_OFF; return SD_STATUS_OK;
    }
  });
}

extern "C" uint32_t SDGetNVMeHostInfo(uint32_t handle, uint32_t, uint8_t *buffer, uint32_t) {
  if (!buffer) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetNVMeHostInfo", [&](const PortView &v) {
    SdNvmeHostInfo info;
    std::memset(&info, 0, sizeof info);
    uint8_t w[8];
    v.wwpn(w);
    // A host identifier of the UUID form, made from the port name.
    const uint8_t id[16] = {0x5A, 0x53, 0x49, 0x4D, 0x00, 0x00, 0x40, 0x00, 0x80, 0x00, w[2], w[3], w[4], w[5], w[6], w[7]};
    std::memcpy(info.HostId, id, sizeof id);
    std::string nqn = v.port->section.text("nvme_host_nqn", "");
    if (nqn.empty()) {
      // "nqn.2014-08.org.nvmexpress:uuid:" and the identifier in lower-case
      // hex, grouped 4-2-2-2-6 bytes.
      static const char kHex[] = "0123456789abcdef";
      nqn = "nqn.2014-08.org.nvmexpress:uuid:";
      for (size_t i = 0; i < sizeof id; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) nqn += '-';
        nqn += kHex[id[i] >> 4];
        nqn += kHex[id[i] & 15];
      }
    }
    copyText(info.HostNqn, sizeof info.HostNqn, nqn);
    std::memcpy(buffer, &info, sizeof info);
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetAdapterLockdownState(uint32_t handle, uint32_t, SdLockdownState *record) {
  if (!record) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetAdapterLockdownState", [&](const PortView &v) {
    if (v.number("lockdown_firmware", 0) != 0) return SD_STATUS_NOT_SUPPORTED;
    std::memset(record, 0, sizeof *record);
    record->Signature = 0x4E444B4C;  // "LKDN" in memory order
    record->ConfigDisableFlags = static_cast<uint32_t>(v.number("lockdown_config", 0));
    record->FwUpdateDisableFlags = static_cast<uint32_t>(v.number("lockdown_fw", 0));
    record->MpiDisableFlags = static_cast<uint32_t>(v.number("lockdown_mpi", 0));
    record->LockdownSupport = static_cast<uint32_t>(v.number("lockdown_support", 0));
    record->FirmwareSupport = 1;
    // A valid value bit set in any flag word: the firmware is in lockdown mode.
    for (uint32_t w : {record->ConfigDisableFlags, record->FwUpdateDisableFlags, record->MpiDisableFlags})
      if (w & (w >> 24) & 0xFF) return SD_STATUS_LOCKDOWN_ACTIVE;
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetPrivStats(uint32_t handle, uint32_t, uint8_t *buffer, uint32_t size) {
  if (!buffer) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetPrivStats", [&](const PortView &v) {
    if (size < SD_PRIV_STATS_WORDS * 4) return SD_STATUS_BUFFER_TOO_SMALL;
    uint32_t words[SD_PRIV_STATS_WORDS] = {0};
    words[58] = static_cast<uint32_t>(v.number("fec_corrected", 0));
    words[59] = static_cast<uint32_t>(v.number("fec_uncorrected", 0));
    words[60] = static_cast<uint32_t>(v.number("credit_lost_rx", 0));
    words[61] = static_cast<uint32_t>(v.number("credit_lost_tx", 0));
    std::memcpy(buffer, words, sizeof words);
    return SD_STATUS_OK;
  });
}

// ---------------------------------------------------------------------------
// Asynchronous events: the queue is the port's `events` key, so it persists
// across processes; delivery takes events off its front.

extern "C" uint32_t SDEnableAen(uint32_t handle) {
  uint32_t st = runPortCall(handle, "SDEnableAen", [](const PortView &) { return SD_STATUS_OK; });
  if (st == SD_STATUS_OK) markAen(handle, true);
  return st;
}

extern "C" uint32_t SDDisableAen(uint32_t handle) {
  uint32_t st = runPortCall(handle, "SDDisableAen", [](const PortView &) { return SD_STATUS_OK; });
  if (st == SD_STATUS_OK) markAen(handle, false);
  return st;
}

extern "C" uint32_t SDGetAen(uint32_t handle, uint8_t *buffer, uint32_t size, uint32_t *count) {
  if (!buffer || !count) return SD_STATUS_INVALID_PARAMETER;
  return runPortCallWrite(handle, "SDGetAen", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    if (!aenEnabled(handle)) return SD_STATUS_INVALID_PARAMETER;
    PortView v = viewPort(fleet, ref);
    Section &s = fleet.adapters[ref.adapter].ports[ref.port].section;
    const Value *q = s.get("events");
    std::vector<uint32_t> queue = q ? q->list : std::vector<uint32_t>();
    size_t n = std::min<size_t>(queue.size(), size / sizeof(SdAenRecord));
    uint8_t id[3];
    v.portId(id);
    for (size_t i = 0; i < n; ++i) {
      SdAenRecord r;
      std::memset(&r, 0, sizeof r);
      r.Code = queue[i];
      r.Sequence = static_cast<uint32_t>(i + 1);
      std::memcpy(r.PortId, id, 3);
      std::memcpy(buffer + i * sizeof r, &r, sizeof r);
    }
    *count = static_cast<uint32_t>(n);
    if (n > 0) {
      std::string rest;
      for (size_t i = n; i < queue.size(); ++i) rest += (i > n ? "," : "") + std::to_string(queue[i]);
      setValue(s, "events", rest);
      changed = true;
    }
    return SD_STATUS_OK;
  });
}

// ---------------------------------------------------------------------------
// CT pass-through.

namespace {

constexpr uint16_t kAccept = 0x8002;
constexpr uint16_t kReject = 0x8001;
constexpr uint8_t kReasonUnable = 0x09;       // unable to perform the request
constexpr uint8_t kReasonNotSupported = 0x0B;  // command not supported
constexpr uint8_t kExplainPortIdNotRegistered = 0x01;

struct Switch {
  uint8_t name[8];
  uint8_t domain;
};

std::vector<Switch> switchesOf(const PortView &v) {
  std::vector<Switch> out;
  if (const Value *s = v.get("fabric_switches")) {
    for (size_t i = 0; i + 9 <= s->bytes.size(); i += 9) {
      Switch w;
      std::memcpy(w.name, &s->bytes[i], 8);
      w.domain = s->bytes[i + 8];
      out.push_back(w);
    }
    return out;
  }
  Switch w;
  v.fabricWwn(w.name);
  uint8_t id[3];
  v.portId(id);
  w.domain = id[0];
  out.push_back(w);
  return out;
}

}  // namespace

std::vector<uint8_t> zarudevo::ctAnswer(const PortView &v, const uint8_t *req, uint32_t reqLen) {
  std::vector<uint8_t> r(16, 0);
  std::memcpy(&r[0], req, 8);
  auto respond = [&](uint16_t code, uint8_t reason, uint8_t explanation) {
    r[8] = static_cast<uint8_t>(code >> 8);
    r[9] = static_cast<uint8_t>(code);
    r[13] = reason;
    r[14] = explanation;
  };
  uint8_t type = req[4], sub = req[5];
  uint16_t cmd = static_cast<uint16_t>(req[8] << 8 | req[9]);
  if (type == 0xFA && sub == 0x01 && (cmd == 0x0101 || cmd == 0x0100)) {  // interconnect element list
    std::vector<Switch> sw = switchesOf(v);
    respond(kAccept, 0, 0);
    r.resize(20 + 12 * sw.size(), 0);
    uint32_t n = static_cast<uint32_t>(sw.size());
    r[16] = static_cast<uint8_t>(n >> 24);
    r[17] = static_cast<uint8_t>(n >> 16);
    r[18] = static_cast<uint8_t>(n >> 8);
    r[19] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < sw.size(); ++i) {
      std::memcpy(&r[20 + 12 * i], sw[i].name, 8);
      r[20 + 12 * i + 11] = 0x01;  // switch
    }
    return r;
  }
  if (type == 0xFA && sub == 0x01 && cmd == 0x0112) {  // domain id of an element
    if (reqLen < 24) {
      respond(kReject, kReasonUnable, 0);
      return r;
    }
    for (const Switch &s : switchesOf(v)) {
      if (std::memcmp(s.name, req + 16, 8) == 0) {
        respond(kAccept, 0, 0);
        r.resize(20, 0);
        r[17] = s.domain;
        return r;
      }
    }
    respond(kReject, kReasonUnable, 0);
    return r;
  }
  if (type == 0xFC && sub == 0x02 && (cmd == 0x011C || cmd == 0x0112)) {  // GFPN_ID, GPN_ID
    if (reqLen < 20) {
      respond(kReject, kReasonUnable, 0);
      return r;
    }
    const uint8_t *pid = req + 17;
    uint8_t id[3], name[8];
    v.portId(id);
    bool found = false;
    if (std::memcmp(id, pid, 3) == 0) {
      if (cmd == 0x011C) {
        v.fabricPortWwn(name);
      } else {
        v.wwpn(name);
      }
      found = true;
    }
    for (size_t i = 0; !found && i < v.port->targets.size(); ++i) {
      const Target &t = v.port->targets[i];
      if (targetPresence(t) == Presence::Loop) continue;
      targetPortId(v, t, id);
      if (std::memcmp(id, pid, 3) != 0) continue;
      if (cmd == 0x011C) {
        v.fabricPortWwn(name);
        name[1] = static_cast<uint8_t>(name[1] + 1 + t.index);  // another port of the switch
      } else {
        targetWwpn(v, t, name);
      }
      found = true;
    }
    if (!found) {
      respond(kReject, kReasonUnable, kExplainPortIdNotRegistered);
      return r;
    }
    respond(kAccept, 0, 0);
    r.resize(24, 0);
    std::memcpy(&r[16], name, 8);
    return r;
  }
  if (ctFabricAnswer(v, req, reqLen, r)) return r;
  respond(kReject, kReasonNotSupported, 0);
  return r;
}

extern "C" uint32_t SDSendCTPassThru(uint32_t handle, const uint8_t *request, uint32_t requestLength,
                                     uint8_t *response, uint32_t responseLength) {
  if (!request || !response || requestLength < sizeof(SdCtPreamble) || responseLength < sizeof(SdCtPreamble)) {
    return SD_STATUS_INVALID_PARAMETER;
  }
  return runPortCall(handle, "SDSendCTPassThru", [&](const PortView &v) {
    // Only a port logged in to a fabric reaches its servers.
    if (!v.online() || v.linkTopology() != 1) return SD_STATUS_CT_NOT_ACCEPTED;
    std::vector<uint8_t> r = ctAnswer(v, request, requestLength);
    std::memset(response, 0, responseLength);
    std::memcpy(response, r.data(), std::min<size_t>(r.size(), responseLength));
    return SD_STATUS_OK;
  });
}
