// The SCSI target model and the pass-through calls that reach it.
#include "platform/zarudevo/scsi_model.h"

#include <algorithm>
#include <cstring>

#include "platform/zarudevo/fleet_index.h"
#include "platform/zarudevo/port_call.h"

namespace zarudevo {

namespace {

// Sense triples the model answers with.
struct SenseCode {
  uint8_t key, asc, ascq;
};
constexpr SenseCode kLunNotSupported = {0x5, 0x25, 0x00};
constexpr SenseCode kInvalidField = {0x5, 0x24, 0x00};
constexpr SenseCode kInvalidOpcode = {0x5, 0x20, 0x00};
constexpr SenseCode kStandby = {0x2, 0x04, 0x0B};  // target port in standby: a passive path
constexpr SenseCode kNoMedium = {0x2, 0x3A, 0x00};

enum LunState { kReady = 0, kPassive = 1, kNoMediumState = 2, kReserved = 3 };

uint32_t be16(const uint8_t *p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t *p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
void put32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

ScsiOutcome check(const SenseCode &c) {
  ScsiOutcome o;
  o.status = SD_STATUS_CHECK_CONDITION;
  o.sense = true;
  o.key = c.key;
  o.asc = c.asc;
  o.ascq = c.ascq;
  return o;
}

// The LUN's text of a key, else its target's (`known`: the target's as its
// facts hold it), else `fallback` (not copied).
std::string_view lunText(const Lun *l, const Target &t, const TargetFacts *facts, const std::string *known,
                         const char *key, const std::string &fallback) {
  std::string_view own;
  if (l && l->section.raw(key, own)) return own;
  if (facts) return known ? *known : fallback;
  if (const Value *v = t.section.get(key)) return v->text;
  return fallback;
}

std::string serialOf(const PortView &port, const Target &t, const Lun *l) {
  std::string_view own;
  if (l && l->section.raw("serial", own)) return std::string(own);
  if (t.section.has("serial")) return t.section.text("serial", "");
  // "ZS" and the port name's last four bytes in upper-case hex.
  uint8_t w[8];
  targetWwpn(port, t, w);
  static const char kHex[] = "0123456789ABCDEF";
  char buf[10] = {'Z', 'S'};
  for (int i = 0; i < 4; ++i) {
    buf[2 + 2 * i] = kHex[w[4 + i] >> 4];
    buf[3 + 2 * i] = kHex[w[4 + i] & 0xF];
  }
  return std::string(buf, sizeof buf);
}

// Standard INQUIRY data, 36 bytes; a LUN the target does not have answers
// with peripheral qualifier 3 (no unit) and the target's identity.
void standardInquiry(const PortView &port, const Target &t, const Lun *l, ScsiData &out) {
  const TargetFacts *f = targetFacts(port, t);
  uint8_t *d = out.zeroed(36);
  d[0] = l ? static_cast<uint8_t>(l->section.number("type", 0) & 0x1F) : 0x7F;
  d[2] = 0x06;  // SPC-4
  d[3] = 0x02;  // response data format 2
  d[4] = 31;    // additional length
  d[7] = 0x02;  // command queueing
  static const std::string kVendor = "ZSIM", kNvme = "NVME", kDisk = "DISK", kRevision = "0001";
  const bool nvme = f ? f->nvme : targetIsNvme(t);
  padText(&d[8], 8, lunText(l, t, f, f ? f->vendor : nullptr, "vendor", kVendor));
  padText(&d[16], 16, lunText(l, t, f, f ? f->product : nullptr, "product", nvme ? kNvme : kDisk));
  padText(&d[32], 4, lunText(l, t, f, f ? f->revision : nullptr, "revision", kRevision));
}

// Device identification: one NAA designator of the LUN.
void deviceIdPage(const PortView &port, const Target &t, const Lun *l, uint16_t lun, ScsiData &out) {
  const bool own = l && l->section.has("wwuln");
  const std::vector<uint8_t> wwuln = own ? l->section.bytes("wwuln") : std::vector<uint8_t>();
  const uint8_t made[16] = {0x60, 0x0A, 0x1D, 0x70, static_cast<uint8_t>(port.adapterOrdinal + 1),
                            static_cast<uint8_t>(port.port->index), static_cast<uint8_t>(t.index), 0, 0, 0, 0, 0, 0, 0,
                            static_cast<uint8_t>(lun >> 8), static_cast<uint8_t>(lun)};
  const uint8_t *id = own ? wwuln.data() : made;
  const size_t idSize = own ? wwuln.size() : sizeof made;
  uint8_t *d = out.zeroed(8 + idSize);
  d[1] = 0x83;
  d[2] = 0;
  d[3] = static_cast<uint8_t>(4 + idSize);
  d[4] = 0x01;  // binary code set
  d[5] = 0x03;  // associated with the LUN, NAA designator
  d[7] = static_cast<uint8_t>(idSize);
  if (idSize) std::memcpy(d + 8, id, idSize);
}

void serialPage(const PortView &port, const Target &t, const Lun *l, ScsiData &out) {
  std::string s = serialOf(port, t, l);
  uint8_t *d = out.zeroed(4 + s.size());
  d[1] = 0x80;
  d[3] = static_cast<uint8_t>(s.size());
  std::copy(s.begin(), s.end(), d + 4);
}

void reportLuns(const Target &t, ScsiData &out) {
  std::vector<uint32_t> numbers = lunNumbers(t);
  uint8_t *d = out.zeroed(8 + numbers.size() * 8);
  put32(&d[0], static_cast<uint32_t>(numbers.size() * 8));
  for (size_t i = 0; i < numbers.size(); ++i) {
    uint32_t n = numbers[i];
    uint8_t *e = &d[8 + i * 8];
    if (n < 256) {  // peripheral device addressing
      e[1] = static_cast<uint8_t>(n);
    } else {  // flat space addressing
      e[0] = static_cast<uint8_t>(0x40 | (n >> 8));
      e[1] = static_cast<uint8_t>(n);
    }
  }
}

// A LUN's readiness for media access commands.
bool mediaCheck(const Lun *l, ScsiOutcome &o) {
  if (!l) {
    o = check(kLunNotSupported);
    return false;
  }
  switch (l->section.number("state", kReady)) {
    case kPassive: o = check(kStandby); return false;
    case kNoMediumState: o = check(kNoMedium); return false;
    case kReserved:
      o = ScsiOutcome();
      o.status = SD_STATUS_RESERVATION_CONFLICT;
      return false;
    default: return true;
  }
}

}  // namespace

const char *scsiCommandName(const uint8_t *cdb, uint32_t cdbLength) {
  if (!cdb || cdbLength == 0) return nullptr;
  switch (cdb[0]) {
    case 0x00: return "TestUnitReady";
    case 0x12: return "Inquiry";
    case 0xA0: return "ReportLuns";
    case 0x25: return "ReadCapacity";
    case 0x9E: return "ReadCapacity";
    case 0x3B: return "WriteBuffer";
    case 0x3C: return "ReadBuffer";
    default: return nullptr;
  }
}

ScsiOutcome executeScsi(const PortView &port, const Target &t, uint16_t lun, const uint8_t *cdb,
                        uint32_t cdbLength, const uint8_t *dataOut, uint32_t dataOutLength) {
  ScsiOutcome o;
  const Lun *l = findLun(port, t, lun);
  if (!cdb || cdbLength < 6) return check(kInvalidOpcode);
  switch (cdb[0]) {
    case 0x00:  // TEST UNIT READY
      mediaCheck(l, o);
      return o;
    case 0x12: {  // INQUIRY
      o.allocation = be16(cdb + 3);
      bool evpd = cdb[1] & 1;
      if (!evpd) {
        if (cdb[2] != 0) return check(kInvalidField);
        standardInquiry(port, t, l, o.data);
        return o;
      }
      if (!l) return check(kLunNotSupported);
      switch (cdb[2]) {
        case 0x00: {
          static const uint8_t kPages[] = {0, 0x00, 0, 3, 0x00, 0x80, 0x83};
          o.data.copy(kPages, sizeof kPages);
          break;
        }
        case 0x80: serialPage(port, t, l, o.data); break;
        case 0x83: deviceIdPage(port, t, l, lun, o.data); break;
        default: return check(kInvalidField);
      }
      o.data[0] = static_cast<uint8_t>(l->section.number("type", 0) & 0x1F);
      return o;
    }
    case 0xA0:  // REPORT LUNS (to any LUN, also under a reservation)
      if (cdbLength < 12) return check(kInvalidOpcode);
      o.allocation = be32(cdb + 6);
      if (o.allocation < 16) return check(kInvalidField);
      reportLuns(t, o.data);
      return o;
    case 0x25: {  // READ CAPACITY (10)
      if (cdbLength < 10) return check(kInvalidOpcode);
      if (!mediaCheck(l, o)) return o;
      uint64_t blocks = lunBlocks(*l);
      uint64_t last = blocks ? blocks - 1 : 0;
      o.allocation = 8;
      o.data.zeroed(8);
      put32(&o.data[0], last > 0xFFFFFFFEull ? 0xFFFFFFFFu : static_cast<uint32_t>(last));
      put32(&o.data[4], lunBlockSize(*l));
      return o;
    }
    case 0x9E: {  // SERVICE ACTION IN (16): READ CAPACITY (16)
      if (cdbLength < 16 || (cdb[1] & 0x1F) != 0x10) return check(cdbLength < 16 ? kInvalidOpcode : kInvalidField);
      if (!mediaCheck(l, o)) return o;
      uint64_t blocks = lunBlocks(*l);
      uint64_t last = blocks ? blocks - 1 : 0;
      o.allocation = be32(cdb + 10);
      o.data.zeroed(32);
      put32(&o.data[0], static_cast<uint32_t>(last >> 32));
      put32(&o.data[4], static_cast<uint32_t>(last));
      put32(&o.data[8], lunBlockSize(*l));
      return o;
    }
    case 0x3B:  // WRITE BUFFER
    case 0x3C:  // READ BUFFER
      return bufferCommand(port, t, cdb, cdbLength, dataOut, dataOutLength);
    default: return check(kInvalidOpcode);
  }
}

const Target *targetAt(const PortView &port, const SdScsiAddress &a) {
  if (port.index) {
    const PortIndex &x = *port.index;
    if (a.AddressType == SD_ADDRESS_PORT_WWN) return x.byWwpn(wwnKey(a.Address));
    if (a.AddressType == SD_ADDRESS_PORT_ID) return x.byPortId(portIdKey(a.Address));
    return nullptr;
  }
  if (!port.online()) return nullptr;
  for (const Target &t : port.port->targets) {
    uint8_t b[8];
    if (a.AddressType == SD_ADDRESS_PORT_WWN) {
      targetWwpn(port, t, b);
      if (std::memcmp(b, a.Address, 8) != 0) continue;
    } else if (a.AddressType == SD_ADDRESS_PORT_ID) {
      targetPortId(port, t, b);
      if (std::memcmp(b, a.Address, 3) != 0) continue;
    } else {
      return nullptr;
    }
    if (targetLoggedIn(port, t)) return &t;
  }
  return nullptr;
}

FaultHit takeScsiFault(Fleet &fleet, const PortRef &ref, const Target *target, uint16_t lun, const char *command,
                       const char *call, bool *changed) {
  FaultHit hit;
  // The fault scripts of the LUN's own section and of its target's.
  std::vector<Fault> *owners[2] = {nullptr, nullptr};
  if (target) {
    Target &t = const_cast<Target &>(*target);  // the fleet given is the caller's own
    auto it = std::lower_bound(t.luns.begin(), t.luns.end(), lun,
                               [](const Lun &l, uint32_t n) { return l.number < n; });
    owners[0] = &t.section.faults;
    if (it != t.luns.end() && it->number == lun) {
      owners[1] = owners[0];
      owners[0] = it->section.faults.list();
    }
  }
  for (std::vector<Fault> *faults : owners) {
    if (!faults || faults->empty()) continue;
    for (const char *name : {command, call}) {
      if (!name) continue;
      auto found = std::find_if(faults->begin(), faults->end(), [&](const Fault &x) { return x.call == name; });
      Fault *f = found == faults->end() ? nullptr : &*found;
      if (!f || f->remaining == 0) continue;
      hit.hit = true;
      hit.status = f->status;
      hit.sense = f->sense;
      hit.senseKey = f->senseKey;
      hit.asc = f->asc;
      hit.ascq = f->ascq;
      if (f->remaining > 0) {
        --f->remaining;
        if (changed) *changed = true;
        if (f->remaining == 0) {
          faults->erase(found);
        }
      }
      return hit;
    }
  }
  if (command) {
    hit = takeFault(fleet, ref, command, changed);
    if (hit.hit) return hit;
  }
  return takeFault(fleet, ref, call, changed);
}

void writeSense(uint8_t *sense, uint32_t size, uint8_t key, uint8_t asc, uint8_t ascq) {
  if (!sense || size == 0) return;
  uint8_t s[18] = {0};
  s[0] = 0x70;
  s[2] = static_cast<uint8_t>(key & 0x0F);
  s[7] = 10;
  s[12] = asc;
  s[13] = ascq;
  std::memset(sense, 0, size);
  std::memcpy(sense, s, size < sizeof s ? size : sizeof s);
}

uint32_t runScsiCall(uint32_t handle, const char *call, const SdScsiAddress *address, const uint8_t *cdb,
                     uint32_t cdbLength, uint8_t *dataIn, uint32_t dataInLength, uint8_t *sense,
                     uint32_t senseLength, bool *truncated, const uint8_t *dataOut, uint32_t dataOutLength) {
  if (truncated) *truncated = false;
  if (!handleOpen(handle)) return SD_STATUS_INVALID_HANDLE;
  if (!address || !cdb || cdbLength == 0 || cdbLength > 16 || (!dataIn && dataInLength)) {
    return SD_STATUS_INVALID_PARAMETER;
  }
  // One pointer for the work handed over, so that it is not copied to the heap.
  struct Call {
    uint32_t handle;
    const char *call;
    const SdScsiAddress *address;
    const uint8_t *cdb;
    uint32_t cdbLength;
    uint8_t *dataIn;
    uint32_t dataInLength;
    uint8_t *sense;
    uint32_t senseLength;
    bool *truncated;
    const uint8_t *dataOut;
    uint32_t dataOutLength;
    uint32_t status;
  } c{handle, call, address, cdb, cdbLength, dataIn, dataInLength, sense, senseLength, truncated,
      dataOut, dataOutLength, SD_STATUS_INVALID_HANDLE};
  withHost([p = &c](Fleet &fleet) {
    const Call &c = *p;
    uint32_t &status = p->status;
    PortRef ref;
    PortView v;
    if (!handlePort(fleet, c.handle, ref, v)) return false;
    const Target *t = targetAt(v, *c.address);
    bool changed = false;
    if (!v.index || v.index->portFaults || v.index->targetFaults) {
      FaultHit f = takeScsiFault(fleet, ref, t, c.address->Lun, scsiCommandName(c.cdb, c.cdbLength), c.call, &changed);
      if (f.hit) {
        status = f.status;
        if (f.sense) writeSense(c.sense, c.senseLength, f.senseKey, f.asc, f.ascq);
        return changed;
      }
    }
    if (!t) {
      status = SD_STATUS_NO_SUCH_TARGET;
      return changed;
    }
    ScsiOutcome o = executeScsi(v, *t, c.address->Lun, c.cdb, c.cdbLength, c.dataOut, c.dataOutLength);
    status = o.status;
    if (o.sense) writeSense(c.sense, c.senseLength, o.key, o.asc, o.ascq);
    if (o.status != SD_STATUS_OK) return changed;
    size_t transfer = std::min<size_t>(o.data.size(), o.allocation);
    if (c.truncated) *c.truncated = o.data.size() > o.allocation;
    if (transfer > c.dataInLength) {
      transfer = c.dataInLength;
      status = SD_STATUS_DATA_OVERRUN;
    }
    if (transfer) std::memcpy(c.dataIn, o.data.data(), transfer);
    return changed;
  });
  return c.status;
}

}  // namespace zarudevo

using namespace zarudevo;

extern "C" uint32_t SDSendScsiPassThruFC(uint32_t handle, const SdScsiAddress *address, const uint8_t *cdb,
                                         uint32_t cdbLength, const uint8_t *dataOut, uint32_t dataOutLength,
                                         uint8_t *dataIn, uint32_t dataInLength, uint8_t *sense,
                                         uint32_t senseLength) {
  if (!dataOut && dataOutLength) return SD_STATUS_INVALID_PARAMETER;
  return runScsiCall(handle, "SDSendScsiPassThruFC", address, cdb, cdbLength, dataIn, dataInLength, sense,
                     senseLength, nullptr, dataOut, dataOutLength);
}

namespace {
uint64_t gInquiryCalls = 0;
}  // namespace

uint64_t zarudevo::testhooks::inquiryCalls() { return gInquiryCalls; }

extern "C" uint32_t SDSendScsiInquiryCmdFC(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer,
                                           uint32_t length, uint8_t *sense, uint32_t senseLength) {
  ++gInquiryCalls;
  uint32_t alloc = length > 0xFFFF ? 0xFFFF : length;
  const uint8_t cdb[6] = {0x12, 0, 0, static_cast<uint8_t>(alloc >> 8), static_cast<uint8_t>(alloc), 0};
  return runScsiCall(handle, "SDSendScsiInquiryCmdFC", address, cdb, 6, buffer, length, sense, senseLength,
                     nullptr);
}

extern "C" uint32_t SDSendScsiReportLunsCmdFC(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer,
                                              uint32_t length, uint8_t *sense, uint32_t senseLength) {
  uint8_t cdb[12] = {0xA0};
  put32(cdb + 6, length);
  bool truncated = false;
  uint32_t st = runScsiCall(handle, "SDSendScsiReportLunsCmdFC", address, cdb, 12, buffer, length, sense,
                            senseLength, &truncated);
  return st == SD_STATUS_OK && truncated ? SD_STATUS_PARTIAL_LUN_LIST : st;
}

extern "C" uint32_t SDSendScsiReadCapacityCmdFC(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer,
                                                uint32_t length, uint8_t *sense, uint32_t senseLength) {
  const uint8_t cdb[10] = {0x25};
  return runScsiCall(handle, "SDSendScsiReadCapacityCmdFC", address, cdb, 10, buffer, length, sense, senseLength,
                     nullptr);
}
