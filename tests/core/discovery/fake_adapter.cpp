#include "tests/core/discovery/fake_adapter.h"

#include <string.h>

#include "core/ZdCalls.h"

namespace fake {

namespace {
Host g_host;
constexpr uint32_t kHandleBase = 0x500;
constexpr uint32_t kCheck = 0x20000040;

Port *portOf(uint32_t handle) {
  if (handle < kHandleBase) return nullptr;
  size_t i = handle - kHandleBase;
  if (i >= g_host.ports.size() || !g_host.ports[i].open) return nullptr;
  return &g_host.ports[i];
}

Target *targetOf(Port *p, const SdScsiAddress *a) {
  for (Target &t : p->targets)
    if (memcmp(t.port, a->Address, 8) == 0) return &t;
  return nullptr;
}

Lun *lunOf(Target &t, uint16_t id) {
  for (Lun &l : t.luns)
    if (l.id == id) return &l;
  return nullptr;
}

uint32_t answer(const Answer &a, uint8_t *sense) {
  if (a.status == kCheck && sense) {
    sense[0] = 0x70;
    sense[2] = a.sense.key;
    sense[12] = a.sense.asc;
    sense[13] = a.sense.ascq;
  }
  return a.status;
}

void put32be(uint8_t *p, uint32_t v) {
  p[0] = v >> 24;
  p[1] = v >> 16;
  p[2] = v >> 8;
  p[3] = v;
}
}  // namespace

Host &host() { return g_host; }
void reset() { g_host = Host(); }
uint32_t handleOf(size_t portIndex) { return kHandleBase + static_cast<uint32_t>(portIndex); }

Port &addPort(uint8_t id) {
  Port p;
  const uint8_t n[8] = {0x20, 0x00, 0x00, 0x24, 0xff, 0x10, 0x00, id};
  memcpy(p.wwnn, n, 8);
  memcpy(p.wwpn, n, 8);
  p.wwpn[0] = 0x21;
  p.portId[0] = 0x01;
  p.portId[1] = 0x02;
  p.portId[2] = id;
  g_host.ports.push_back(p);
  return g_host.ports.back();
}

Target &addTarget(Port &p, uint8_t id, int luns) {
  Target t;
  const uint8_t n[8] = {0x50, 0x06, 0x01, 0x60, 0x00, 0x00, p.wwpn[7], id};
  memcpy(t.node, n, 8);
  memcpy(t.port, n, 8);
  t.port[0] = 0x51;
  t.portId[0] = 0x0a;
  t.portId[1] = p.wwpn[7];
  t.portId[2] = id;
  for (int i = 0; i < luns; i++) {
    Lun l;
    l.id = static_cast<uint16_t>(i);
    t.luns.push_back(l);
  }
  p.targets.push_back(t);
  return p.targets.back();
}

}  // namespace fake

using namespace fake;

extern "C" {

uint32_t SDOpenDevice(uint32_t instance, uint32_t *handle) {
  g_host.openCalls.push_back(instance);
  if (instance >= g_host.ports.size()) return 0x2000006D;
  Port &p = g_host.ports[instance];
  if (!p.openScript.empty()) {
    uint32_t s = p.openScript.front();
    p.openScript.pop_front();
    return s;
  }
  p.open = true;
  *handle = handleOf(instance);
  return 0;
}

uint32_t SDCloseDevice(uint32_t handle) {
  Port *p = portOf(handle);
  if (!p) return 0x20000064;
  p->open = false;
  p->closes++;
  return 0;
}

uint32_t SDGetHbaDeviceChipProperty(uint32_t handle, uint32_t, HbaDeviceChipProperty *rec) {
  if (!portOf(handle)) return 0x20000064;
  memset(rec, 0, sizeof(*rec));
  return 0;
}

uint32_t SDGetHbaDeviceDriverProperty(uint32_t handle, uint32_t, HbaDeviceDriverProperty *rec) {
  Port *p = portOf(handle);
  if (!p) return 0x20000064;
  uint8_t *b = reinterpret_cast<uint8_t *>(rec);
  memset(b, 0, sizeof(*rec));
  b[36] = p->lunsPerTarget & 0xff;
  b[37] = p->lunsPerTarget >> 8;
  memcpy(b + 72, &p->extAttr, 4);
  memcpy(b + 76, &p->statusFlags, 4);
  return 0;
}

uint32_t SDGetHbaDeviceNodeProperty(uint32_t handle, uint32_t, HbaDeviceNodeProperty *rec) {
  Port *p = portOf(handle);
  if (!p) return 0x20000064;
  uint8_t *b = reinterpret_cast<uint8_t *>(rec);
  memset(b, 0, sizeof(*rec));
  memcpy(b, p->wwnn, 8);
  memcpy(b + 88, "ZX-TEST", 7);
  return 0;
}

uint32_t SDGetHbaDevicePortProperty(uint32_t handle, uint32_t, HbaDevicePortProperty *rec) {
  Port *p = portOf(handle);
  if (!p) return 0x20000064;
  uint8_t *b = reinterpret_cast<uint8_t *>(rec);
  memset(b, 0, sizeof(*rec));
  memcpy(b, p->wwpn, 8);
  memcpy(b + 8, p->portId, 3);
  b[12] = p->state;
  uint16_t n = static_cast<uint16_t>(p->targets.size());
  memcpy(b + 16, &n, 2);
  memcpy(b + 56, &p->ls1, 2);
  memcpy(b + 58, &p->ls2, 2);
  memcpy(b + 60, &p->ls3, 2);
  return 0;
}

uint32_t SDGetStatistics(uint32_t handle, uint32_t, HbaDeviceStatistics *) { return portOf(handle) ? 0 : 0x20000064; }
uint32_t SDGetNVRam(uint32_t handle, uint32_t, uint32_t, uint8_t *buf, uint32_t len) {
  if (!portOf(handle)) return 0x20000064;
  memset(buf, 0xA5, len);
  return 0;
}

uint32_t SDEnableAen(uint32_t handle) { return portOf(handle) ? 0 : 0x20000064; }
uint32_t SDDisableAen(uint32_t handle) {
  Port *p = portOf(handle);
  if (!p) return 0x20000064;
  p->disables++;
  return 0;
}

uint32_t SDGetAen(uint32_t handle, uint8_t *buf, uint32_t size, uint32_t *count) {
  Port *p = portOf(handle);
  if (!p) return 0x20000064;
  // Reports every queued event; the buffer holds what fits.
  *count = static_cast<uint32_t>(p->events.size());
  for (uint32_t i = 0; i < p->events.size() && (i + 1) * 16 <= size; i++) memcpy(buf + i * 16, &p->events[i], 4);
  p->events.clear();
  return 0;
}

uint32_t SDGetDiscTargetProperty(uint32_t handle, uint32_t, uint32_t index, uint32_t, DiscTargetProperty *record) {
  Port *p = portOf(handle);
  if (!p || index >= p->targets.size()) return 0x20000064;
  auto *r = record;
  memset(r, 0, sizeof(*r));
  const Target &t = p->targets[index];
  memcpy(r->NodeWWN, t.node, 8);
  memcpy(r->PortWWN, t.port, 8);
  memcpy(r->PortID, t.portId, 3);
  r->TargetID = static_cast<uint16_t>(index);
  r->TargetType = t.discType;
  r->PortType = t.discType == 2 ? 1 : 0;
  return 0;
}

uint32_t SDSendScsiPassThruFC(uint32_t handle, const SdScsiAddress *address, const uint8_t *cdb, uint32_t cdbLength,
                              const uint8_t *, uint32_t, uint8_t *in, uint32_t inLength, uint8_t *sense,
                              uint32_t) {
  Port *p = portOf(handle);
  if (!p) return 0x20000064;
  Target *t = targetOf(p, address);
  if (!t) return 0x20000064;
  uint16_t lunId = static_cast<const SdScsiAddress *>(address)->Lun;
  if (cdb[0] == 0x00 && cdbLength == 6) {  // TEST UNIT READY
    t->turCount++;
    t->turLuns.push_back(lunId);
    if (t->turAll) return answer(t->turAll(lunId), sense);
    if (!t->tur.empty()) {
      Answer a = t->tur.front();
      t->tur.pop_front();
      return answer(a, sense);
    }
    Lun *l = lunOf(*t, lunId);
    if (l && !l->tur.empty()) {
      Answer a = l->tur.front();
      l->tur.pop_front();
      return answer(a, sense);
    }
    return 0;
  }
  if (cdb[0] == 0x12 && cdb[1] == 1) {  // VPD page
    memset(in, 0, inLength);
    in[1] = cdb[2];
    if (cdb[2] == 0x83) {
      t->page83Count++;
      in[7] = 16;
      for (int i = 0; i < 16; i++) in[8 + i] = static_cast<uint8_t>(0x60 + i);
    } else {
      in[3] = 12;
      memcpy(in + 4, "SERIAL-00012", 12);
    }
    return 0;
  }
  if (cdb[0] == 0x9E) {  // READ CAPACITY (16)
    t->rc16Count++;
    Lun *l = lunOf(*t, lunId);
    if (!l) return 0x20000064;
    memset(in, 0, inLength);
    uint64_t last = l->blocks - 1;
    put32be(in, static_cast<uint32_t>(last >> 32));
    put32be(in + 4, static_cast<uint32_t>(last));
    put32be(in + 8, l->blockSize);
    return 0;
  }
  return 0x20000066;
}

uint32_t SDSendScsiInquiryCmdFC(uint32_t handle, const SdScsiAddress *address, uint8_t *buf, uint32_t len, uint8_t *,
                                uint32_t) {
  Port *p = portOf(handle);
  if (!p) return 0x20000064;
  Target *t = targetOf(p, address);
  if (!t) return 0x20000064;
  uint16_t lunId = static_cast<const SdScsiAddress *>(address)->Lun;
  Lun *l = lunOf(*t, lunId);
  memset(buf, 0, len);
  buf[0] = l ? l->type : 0;
  memset(buf + 8, ' ', 28);
  memcpy(buf + 8, t->vendor, strlen(t->vendor) > 8 ? 8 : strlen(t->vendor));
  memcpy(buf + 16, t->product, strlen(t->product) > 16 ? 16 : strlen(t->product));
  memcpy(buf + 32, "0001", 4);
  return 0;
}

uint32_t SDSendScsiReportLunsCmdFC(uint32_t handle, const SdScsiAddress *address, uint8_t *buf, uint32_t len, uint8_t *,
                                   uint32_t) {
  Port *p = portOf(handle);
  if (!p) return 0x20000064;
  Target *t = targetOf(p, address);
  if (!t) return 0x20000064;
  memset(buf, 0, len);
  std::vector<uint8_t> data = t->reportLuns;
  if (data.empty()) {
    data.resize(8 + 8 * t->luns.size());
    put32be(data.data(), static_cast<uint32_t>(8 * t->luns.size()));
    for (size_t i = 0; i < t->luns.size(); i++) {
      data[8 + i * 8] = static_cast<uint8_t>(t->luns[i].id >> 8);
      data[8 + i * 8 + 1] = static_cast<uint8_t>(t->luns[i].id);
    }
  }
  memcpy(buf, data.data(), data.size() < len ? data.size() : len);
  return 0;  // a short allocation length truncates the list
}

uint32_t SDSendScsiReadCapacityCmdFC(uint32_t handle, const SdScsiAddress *address, uint8_t *buf, uint32_t len,
                                     uint8_t *sense, uint32_t) {
  Port *p = portOf(handle);
  if (!p) return 0x20000064;
  Target *t = targetOf(p, address);
  if (!t) return 0x20000064;
  t->rc10Count++;
  Lun *l = lunOf(*t, static_cast<const SdScsiAddress *>(address)->Lun);
  if (!l) return 0x20000064;
  if (!l->readCap.empty()) {
    Answer a = l->readCap.front();
    l->readCap.pop_front();
    if (a.status != 0) return answer(a, sense);
  }
  memset(buf, 0, len);
  uint64_t last = l->blocks - 1;
  put32be(buf, last > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(last));
  put32be(buf + 4, l->blockSize);
  return 0;
}

uint32_t check_handle(uint32_t handle, uint16_t *instance) {
  if (!portOf(handle)) return 1;
  *instance = static_cast<uint16_t>(handle - 0x500);
  return 0;
}

uint32_t FC_GenerateHostNotificationAlarm(uint32_t instance, uint32_t type, uint32_t status, const char *text) {
  g_host.alarms.push_back(Alarm{instance, type, status, text ? text : ""});
  return 0;
}

}  // extern "C"

extern "C" const char *SDGetErrorString(uint32_t status) { return status == 0 ? "Success" : "Failure"; }
