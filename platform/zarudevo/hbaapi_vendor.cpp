// The library's face as an HBA API vendor library: the common HBA API
// library loads it through /etc/hba.conf and sees one HBA API adapter per
// simulated adapter, its ports, and each port's targets as discovered ports.
//
// Only HBA_RegisterLibrary and HBA_RegisterLibraryV2 are exported; the
// handlers are internal so that they never shadow the common library's own
// HBA_* functions in a process that has both.
#include <ctime>  // hbaapi.h uses struct tm

#include <hbaapi.h>
#include <vendorhbaapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>

#include "platform/zarudevo/ct_fabric.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/scsi_model.h"
#include "platform/zarudevo/sd_statistics.h"

using namespace zarudevo;

namespace {

// Vendor handles: 0x100 + adapter index (the common library keeps them in
// 16 bits).
constexpr HBA_HANDLE kAdapterHandleBase = 0x100;

// Guards gOpenAdapters and nothing else. It is never held while withHost runs: the handle check
// ends its scope first, and the open calls insert only after withHost has returned, so this lock
// and the one inside withHost never nest.
std::mutex gMutex;
// A handle is computed from the adapter's index, so opening the same adapter twice gives the same
// entry, and one close ends it for both openers.
std::set<HBA_HANDLE> gOpenAdapters;

// Both the listing of names and the open by name build the string here, so they must keep using
// the same form. The index at the end keeps two adapters of one model apart: the first adapter
// without a model setting is "zarudevo-HX1600-0".
std::string adapterName(const Adapter &a, size_t index) {
  return "zarudevo-" + a.section.text("model", "HX1600") + "-" + std::to_string(index);
}

// The zero fill plus a copy of at most size - 1 bytes leaves the field NUL-terminated whatever the
// text's length: 64 characters put into a 64-byte field keep the first 63. The size must be at
// least 1, or size - 1 would wrap.
void putText(char *field, size_t size, const std::string &text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}

void putWwn(HBA_WWN &w, const uint8_t b[8]) { std::memcpy(w.wwn, b, 8); }

// The three address bytes are big-endian: 01 02 03 becomes 0x010203.
uint32_t fcId(const uint8_t b[3]) { return static_cast<uint32_t>(b[0]) << 16 | b[1] << 8 | b[2]; }

// Each speed is one bit, so that several can be ORed into a supported-speeds mask. The bits do not
// follow the order of speeds: 10 Gb is 0x4 and comes before 4 Gb at 0x8. A speed without a bit
// gives 0 and adds nothing to the mask.
HBA_PORTSPEED hbaSpeed(uint32_t gb) {
  switch (gb) {
    case 1: return 0x1;
    case 2: return 0x2;
    case 10: return 0x4;
    case 4: return 0x8;
    case 8: return 0x10;
    case 16: return 0x20;
    case 32: return 0x40;
    case 64: return 0x80;
    case 128: return 0x100;
    default: return 0;
  }
}

// Runs fn on the adapter behind an open handle; HBA_STATUS_ERROR_INVALID_HANDLE otherwise.
template <typename F>
HBA_STATUS onAdapter(HBA_HANDLE handle, F fn) {
  {
    std::lock_guard<std::mutex> g(gMutex);
    if (!gOpenAdapters.count(handle)) return HBA_STATUS_ERROR_INVALID_HANDLE;
  }
  // Stays the answer when the handle is open but its adapter is no longer in the fleet, for
  // instance after a reseed from a shorter fleet file, or when the host has no usable fleet and
  // withHost passes an empty one.
  HBA_STATUS status = HBA_STATUS_ERROR_INVALID_HANDLE;
  withHost([&](Fleet &fleet) {
    // Cannot wrap, since the set holds only values made as base plus index: 0x102 gives index 2.
    size_t index = handle - kAdapterHandleBase;
    if (index < fleet.adapters.size()) status = fn(fleet, index);
    // False tells withHost that nothing changed: the state is not written and the callback is not
    // run a second time. Handlers that go through here must therefore only read the fleet.
    return false;
  });
  return status;
}

void fillPort(const PortView &v, HBA_PORTATTRIBUTES *p) {
  std::memset(p, 0, sizeof *p);
  uint8_t b[8];
  v.wwnn(b);
  putWwn(p->NodeWWN, b);
  v.wwpn(b);
  putWwn(p->PortWWN, b);
  uint8_t id[3];
  v.portId(id);
  p->PortFcId = fcId(id);
  uint32_t state = v.state();
  bool online = state == 1;
  uint64_t topology = v.linkTopology();
  // The port type is known only while the link is up; then topology 2 is reported as a loop port
  // and any other as an N_Port.
  p->PortType = !online ? HBA_PORTTYPE_UNKNOWN : topology == 2 ? HBA_PORTTYPE_NLPORT : HBA_PORTTYPE_NPORT;
  // Only state 2 is reported as offline; every other state that is not online counts as link down.
  p->PortState = online ? HBA_PORTSTATE_ONLINE : state == 2 ? HBA_PORTSTATE_OFFLINE : HBA_PORTSTATE_LINKDOWN;
  p->PortSupportedClassofService = 0x8;  // class 3
  p->PortSupportedFc4Types.bits[2] = 0x01;  // FCP (type 8)
  if (online) p->PortActiveFc4Types.bits[2] = 0x01;
  putText(p->PortSymbolicName, sizeof p->PortSymbolicName,
          v.adapter->section.text("model", "HX1600") + " port " + std::to_string(v.port->index));
  // The mask of possible speeds is filled even while the port is down, whereas the current speed
  // below is 0 then.
  for (uint32_t s : v.supportedSpeeds()) p->PortSupportedSpeed |= hbaSpeed(s);
  p->PortSpeed = online ? hbaSpeed(v.linkSpeedGb()) : 0;
  p->PortMaxFrameSize = 2048;
  // While the port is down the fabric name and the count of discovered ports keep the zeros of the
  // memset.
  if (online) {
    v.fabricWwn(b);
    putWwn(p->FabricName, b);
    // Callers use this count as the upper bound for the discovered-port index, which
    // zdGetDiscoveredPortAttributes checks against the size of loggedIn().
    p->NumberofDiscoveredPorts = static_cast<HBA_UINT32>(v.loggedInCount());
  }
}

void fillTarget(const PortView &v, const Target &t, HBA_PORTATTRIBUTES *p) {
  std::memset(p, 0, sizeof *p);
  uint8_t b[8], id[3];
  targetWwnn(v, t, b);
  putWwn(p->NodeWWN, b);
  targetWwpn(v, t, b);
  putWwn(p->PortWWN, b);
  targetPortId(v, t, id);
  p->PortFcId = fcId(id);
  p->PortType = HBA_PORTTYPE_NPORT;
  // Fixed, because both callers pass only targets taken from the port's loggedIn() list.
  p->PortState = HBA_PORTSTATE_ONLINE;
  p->PortSupportedClassofService = 0x8;
  // FC-4 type bitmaps: type T is bit T%32 of big-endian word T/32 (FCP 0x08, FC-NVMe 0x28).
  uint8_t byte = targetIsNvme(t) ? 6 : 2, bit = 0x01;
  // Type 0x08 is bit 8 of word 0; in big-endian order that is the lowest bit of byte 2. Type 0x28
  // is 40, so bit 8 of word 1, which is the lowest bit of byte 4 + 2 = 6. The mask is 0x01 in both
  // cases and only the byte differs.
  p->PortSupportedFc4Types.bits[byte] = bit;
  p->PortActiveFc4Types.bits[byte] = bit;
  putText(p->PortSymbolicName, sizeof p->PortSymbolicName,
          t.section.text("vendor", "ZSIM") + " " + t.section.text("product", targetIsNvme(t) ? "NVME" : "DISK"));
  p->PortMaxFrameSize = 2048;
}

// Makes no range check of its own; handlers that take a port number from the caller compare it
// with ports.size() first.
PortView portOf(const Fleet &fleet, size_t adapter, size_t port) { return viewPort(fleet, PortRef{adapter, port}); }

HBA_UINT32 zdGetVersion() { return HBA_LIBVERSION; }
HBA_STATUS zdLoadLibrary() { return HBA_STATUS_OK; }
HBA_STATUS zdFreeLibrary() {
  std::lock_guard<std::mutex> g(gMutex);
  // Every handle given out so far becomes invalid; later calls with one get
  // HBA_STATUS_ERROR_INVALID_HANDLE until the adapter is opened again.
  gOpenAdapters.clear();
  return HBA_STATUS_OK;
}

// A host without a usable fleet reports 0 adapters, because withHost then runs the callback on an
// empty fleet.
HBA_UINT32 zdGetNumberOfAdapters() {
  HBA_UINT32 n = 0;
  withHost([&](Fleet &fleet) {
    n = static_cast<HBA_UINT32>(fleet.adapters.size());
    return false;
  });
  return n;
}

HBA_STATUS zdGetAdapterName(HBA_UINT32 index, char *name) {
  if (!name) return HBA_STATUS_ERROR_ARG;
  HBA_STATUS st = HBA_STATUS_ERROR_ILLEGAL_INDEX;
  withHost([&](Fleet &fleet) {
    if (index < fleet.adapters.size()) {
      // Only the name and its NUL are written: the caller's buffer size is
      // not passed (names stay well below the usual 256 bytes).
      std::string n = adapterName(fleet.adapters[index], index);
      std::memcpy(name, n.c_str(), n.size() + 1);
      st = HBA_STATUS_OK;
    }
    return false;
  });
  return st;
}

HBA_HANDLE zdOpenAdapter(char *name) {
  if (!name) return HBA_HANDLE_INVALID;
  HBA_HANDLE h = HBA_HANDLE_INVALID;
  withHost([&](Fleet &fleet) {
    for (size_t i = 0; i < fleet.adapters.size(); ++i) {
      // At most one adapter can match, since the names differ in their trailing index, so the loop
      // needs no early exit.
      if (adapterName(fleet.adapters[i], i) == name) h = kAdapterHandleBase + static_cast<HBA_HANDLE>(i);
    }
    return false;
  });
  if (h != HBA_HANDLE_INVALID) {
    std::lock_guard<std::mutex> g(gMutex);
    gOpenAdapters.insert(h);
  }
  return h;
}

HBA_STATUS zdOpenAdapterByWWN(HBA_HANDLE *handle, HBA_WWN wwn) {
  if (!handle) return HBA_STATUS_ERROR_ARG;
  HBA_HANDLE h = HBA_HANDLE_INVALID;
  withHost([&](Fleet &fleet) {
    for (const PortRef &r : instances(fleet)) {
      PortView v = viewPort(fleet, r);
      uint8_t n[8], p[8];
      v.wwnn(n);
      v.wwpn(p);
      // Either the node name or the port name of any port selects the adapter, and the first match
      // in the order of instances() wins. The handle stands for the whole adapter, not for the
      // port that matched.
      if (std::memcmp(n, wwn.wwn, 8) == 0 || std::memcmp(p, wwn.wwn, 8) == 0) {
        h = kAdapterHandleBase + static_cast<HBA_HANDLE>(r.adapter);
        break;
      }
    }
    return false;
  });
  // On failure the caller's handle variable is left untouched.
  if (h == HBA_HANDLE_INVALID) return HBA_STATUS_ERROR_ILLEGAL_WWN;
  std::lock_guard<std::mutex> g(gMutex);
  gOpenAdapters.insert(h);
  *handle = h;
  return HBA_STATUS_OK;
}

void zdCloseAdapter(HBA_HANDLE handle) {
  std::lock_guard<std::mutex> g(gMutex);
  // Erasing a handle that is not open does nothing, so a repeated close is harmless.
  gOpenAdapters.erase(handle);
}

HBA_STATUS zdGetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES *a) {
  if (!a) return HBA_STATUS_ERROR_ARG;
  return onAdapter(handle, [&](Fleet &fleet, size_t index) -> HBA_STATUS {
    const Adapter &ad = fleet.adapters[index];
    const Section &s = ad.section;
    std::memset(a, 0, sizeof *a);
    // The adapter's node name is reported from its port 0.
    PortView first = portOf(fleet, index, 0);
    putText(a->Manufacturer, sizeof a->Manufacturer, s.text("manufacturer", "Zendar"));
    char serial[32];
    // The serial derived from the adapter's index is used only when the section sets none.
    defaultSerial(index, serial);
    putText(a->SerialNumber, sizeof a->SerialNumber, s.text("serial", serial));
    std::string model = s.text("model", "HX1600");
    putText(a->Model, sizeof a->Model, model);
    putText(a->ModelDescription, sizeof a->ModelDescription, model + " Fibre Channel adapter (simulated)");
    uint8_t b[8];
    first.wwnn(b);
    putWwn(a->NodeWWN, b);
    putText(a->NodeSymbolicName, sizeof a->NodeSymbolicName, model + " " + adapterName(ad, index));
    char hw[16];
    snprintf(hw, sizeof hw, "0x%x", static_cast<unsigned>(s.number("chip_revision", 1)));
    putText(a->HardwareVersion, sizeof a->HardwareVersion, hw);
    putText(a->DriverVersion, sizeof a->DriverVersion, s.text("driver_version", "10.02.00.0-1vmw"));
    putText(a->OptionROMVersion, sizeof a->OptionROMVersion, s.text("optionrom_version", "3.71"));
    putText(a->FirmwareVersion, sizeof a->FirmwareVersion, s.text("firmware_version", "9.12.01"));
    // The PCI device ID goes in the upper 16 bits and the vendor ID in the lower: the defaults
    // 0x2261 and 0x1D7A give 0x22611D7A.
    a->VendorSpecificID = static_cast<HBA_UINT32>(s.number("device", 0x2261) << 16 | s.number("vendor", 0x1D7A));
    a->NumberOfPorts = static_cast<HBA_UINT32>(ad.ports.size());
    putText(a->DriverName, sizeof a->DriverName, "zarudevo");
    return HBA_STATUS_OK;
  });
}

HBA_STATUS zdGetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port, HBA_PORTATTRIBUTES *p) {
  if (!p) return HBA_STATUS_ERROR_ARG;
  return onAdapter(handle, [&](Fleet &fleet, size_t index) -> HBA_STATUS {
    if (port >= fleet.adapters[index].ports.size()) return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    fillPort(portOf(fleet, index, port), p);
    return HBA_STATUS_OK;
  });
}

HBA_STATUS zdGetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32 port, HBA_UINT32 disc, HBA_PORTATTRIBUTES *p) {
  if (!p) return HBA_STATUS_ERROR_ARG;
  return onAdapter(handle, [&](Fleet &fleet, size_t index) -> HBA_STATUS {
    if (port >= fleet.adapters[index].ports.size()) return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    PortView v = portOf(fleet, index, port);
    // The list is built anew at each call, so a discovered-port index is a position in the logins
    // as they are now. A target that logs in or out between two calls can shift the ones after it.
    std::vector<const Target *> seen = v.loggedIn();
    if (disc >= seen.size()) return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    fillTarget(v, *seen[disc], p);
    return HBA_STATUS_OK;
  });
}

// Searches port by port, each port's own name before the names of its logged-in targets. Only port
// names are compared, not node names. A target seen through several ports is described as the
// first of them sees it, which matters for its address.
HBA_STATUS zdGetPortAttributesByWWN(HBA_HANDLE handle, HBA_WWN wwn, HBA_PORTATTRIBUTES *p) {
  if (!p) return HBA_STATUS_ERROR_ARG;
  return onAdapter(handle, [&](Fleet &fleet, size_t index) -> HBA_STATUS {
    for (size_t i = 0; i < fleet.adapters[index].ports.size(); ++i) {
      PortView v = portOf(fleet, index, i);
      uint8_t b[8];
      v.wwpn(b);
      if (std::memcmp(b, wwn.wwn, 8) == 0) {
        fillPort(v, p);
        return HBA_STATUS_OK;
      }
      for (const Target *t : v.loggedIn()) {
        targetWwpn(v, *t, b);
        if (std::memcmp(b, wwn.wwn, 8) == 0) {
          fillTarget(v, *t, p);
          return HBA_STATUS_OK;
        }
      }
    }
    return HBA_STATUS_ERROR_ILLEGAL_WWN;
  });
}

HBA_STATUS zdGetPortStatistics(HBA_HANDLE handle, HBA_UINT32 port, HBA_PORTSTATISTICS *s) {
  if (!s) return HBA_STATUS_ERROR_ARG;
  return onAdapter(handle, [&](Fleet &fleet, size_t index) -> HBA_STATUS {
    if (port >= fleet.adapters[index].ports.size()) return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    PortView v = portOf(fleet, index, port);
    // All bytes 0xFF make each 64-bit counter read as -1, so the counters not assigned below are
    // marked as not kept.
    std::memset(s, 0xFF, sizeof *s);  // -1: counter not kept
    // The counters of the adapter library's statistics record.
    const std::vector<uint32_t> words = portStatisticsWords(v);
    HBA_INT64 io = words[2];
    HBA_INT64 mb = words[3];
    // The record holds one I/O count, which is split between the directions. The receive side
    // takes the remainder, so the two always add up to the count: 5 gives 2 sent and 3 received.
    s->TxFrames = io / 2;
    s->RxFrames = io - io / 2;
    // A transmission word is 4 bytes, so 1 MiB is 262144 words: 3 MiB is 786432 words, 393216 each
    // way. The 64-bit type holds the product for every 32-bit count.
    s->TxWords = mb * 262144 / 2;
    s->RxWords = mb * 262144 - mb * 262144 / 2;
    // The order must match the link words from kFirstLinkWord to kLastLinkWord, as the loop pairs
    // them by position. If that range grows, this array has to grow with it, or the loop runs past
    // its end.
    HBA_INT64 *link[] = {&s->LinkFailureCount,  &s->LossOfSyncCount,    &s->LossOfSignalCount,
                         &s->PrimitiveSeqProtocolErrCount, &s->InvalidTxWordCount, &s->InvalidCRCCount};
    for (size_t i = 0; i <= kLastLinkWord - kFirstLinkWord; ++i) *link[i] = words[kFirstLinkWord + i];
    return HBA_STATUS_OK;
  });
}

void zdRefreshInformation(HBA_HANDLE) {}  // every call reads the current state

// INQUIRY to a logged-in remote port of the adapter through the SCSI model.
// fcLUN is the 64-bit FCP LUN as a number: its first level in the top 16 bits.
HBA_STATUS inquiry(HBA_HANDLE handle, const HBA_WWN &hbaPort, bool anyPort, const HBA_WWN &target, HBA_UINT64 fcLUN,
                   uint8_t byte1, uint8_t byte2, void *rsp, HBA_UINT32 *rspSize, HBA_UINT8 *scsiStatus, void *sense,
                   HBA_UINT32 *senseSize) {
  if (!rsp || !rspSize) return HBA_STATUS_ERROR_ARG;
  {
    std::lock_guard<std::mutex> g(gMutex);
    if (!gOpenAdapters.count(handle)) return HBA_STATUS_ERROR_INVALID_HANDLE;
  }
  // Keeps the low 14 bits of the first LUN level and drops the two bits above them, which select
  // the addressing method. 0x0005000000000000 and 0x4005000000000000 both give LUN 5.
  uint16_t lun = static_cast<uint16_t>((fcLUN >> 48) & 0x3FFF);
  // Remains the answer when no port has the name asked for or none of the ports tried reaches the
  // target.
  HBA_STATUS status = HBA_STATUS_ERROR_ILLEGAL_WWN;
  withHost([&](Fleet &fleet) {
    size_t index = handle - kAdapterHandleBase;
    if (index >= fleet.adapters.size()) {
      status = HBA_STATUS_ERROR_INVALID_HANDLE;
      return false;
    }
    // With anyPort the ports are tried in order and the first that reaches the target answers;
    // otherwise only the port with the given name is considered.
    for (size_t i = 0; i < fleet.adapters[index].ports.size(); ++i) {
      PortView v = portOf(fleet, index, i);
      uint8_t b[8];
      v.wwpn(b);
      if (!anyPort && std::memcmp(b, hbaPort.wwn, 8) != 0) continue;
      SdScsiAddress a;
      std::memset(&a, 0, sizeof a);
      a.AddressType = SD_ADDRESS_PORT_WWN;
      std::memcpy(a.Address, target.wwn, 8);
      a.Lun = lun;
      const Target *t = targetAt(v, a);
      if (!t) continue;
      // The CDB has two bytes for the allocation length, so a larger buffer is capped: 70000
      // becomes 65535. The length is stored high byte first, 0x1234 as 0x12 and 0x34.
      uint32_t alloc = *rspSize > 0xFFFF ? 0xFFFF : *rspSize;
      const uint8_t cdb[6] = {0x12, byte1, byte2, static_cast<uint8_t>(alloc >> 8), static_cast<uint8_t>(alloc), 0};
      bool changed = false;
      // A fault that hits supplies status and sense in place of running the command. `changed` is
      // handed back to withHost at the end, so that a lookup that altered the fleet gets the state
      // written.
      FaultHit f = takeScsiFault(fleet, PortRef{index, i}, t, lun, "Inquiry", "SendScsiInquiry", &changed);
      ScsiOutcome o;
      if (f.hit) {
        o.status = f.status;
        o.sense = f.sense;
        o.key = f.senseKey;
        o.asc = f.asc;
        o.ascq = f.ascq;
      } else {
        o = executeScsi(v, *t, lun, cdb, 6);
      }
      if (scsiStatus) *scsiStatus = 0;
      if (o.status == SD_STATUS_OK) {
        // Limited by both the data available and the caller's buffer, so the copy cannot run past
        // either.
        HBA_UINT32 n = static_cast<HBA_UINT32>(std::min<size_t>(std::min<size_t>(o.data.size(), alloc), *rspSize));
        std::memcpy(rsp, o.data.data(), n);
        *rspSize = n;
        if (senseSize) *senseSize = 0;
        status = HBA_STATUS_OK;
      } else if (o.status == SD_STATUS_CHECK_CONDITION) {
        if (scsiStatus) *scsiStatus = 0x02;
        // Sense data needs both the buffer and its size; without them the caller still learns of
        // the check condition from the status.
        if (sense && senseSize) {
          writeSense(static_cast<uint8_t *>(sense), *senseSize, o.key, o.asc, o.ascq);
          *senseSize = std::min<HBA_UINT32>(*senseSize, 18);
        }
        *rspSize = 0;
        status = HBA_STATUS_SCSI_CHECK_CONDITION;
      } else {
        // The SCSI status bytes are 0x18 for a reservation conflict and 0x08 for busy, the latter
        // standing for every other failure.
        if (scsiStatus) *scsiStatus = o.status == SD_STATUS_RESERVATION_CONFLICT ? 0x18 : 0x08;
        *rspSize = 0;
        status = o.status == SD_STATUS_RESERVATION_CONFLICT ? HBA_STATUS_SCSI_CHECK_CONDITION : HBA_STATUS_ERROR;
      }
      // Reached once a port has found the target, whatever the command's outcome, so a failed
      // INQUIRY is not tried again through another port.
      return changed;
    }
    return false;
  });
  return status;
}

HBA_STATUS zdSendScsiInquiry(HBA_HANDLE handle, HBA_WWN port, HBA_UINT64 fcLUN, HBA_UINT8 evpd, HBA_UINT32 page,
                             void *rsp, HBA_UINT32 rspSize, void *sense, HBA_UINT32 senseSize) {
  // Sizes arrive by value here, so the lengths that inquiry() writes back end in these copies and
  // the caller does not see them.
  HBA_UINT32 size = rspSize, ssize = senseSize;
  HBA_WWN none;
  std::memset(&none, 0, sizeof none);
  // Any nonzero evpd becomes the single EVPD bit, and only the low 8 bits of the page reach the
  // CDB. The empty port name is not compared, since anyPort is true.
  return inquiry(handle, none, true, port, fcLUN, evpd ? 1 : 0, static_cast<uint8_t>(page), rsp, &size, nullptr,
                 sense, &ssize);
}

HBA_STATUS zdScsiInquiryV2(HBA_HANDLE handle, HBA_WWN hbaPort, HBA_WWN target, HBA_UINT64 fcLUN, HBA_UINT8 byte1,
                           HBA_UINT8 byte2, void *rsp, HBA_UINT32 *rspSize, HBA_UINT8 *scsiStatus, void *sense,
                           HBA_UINT32 *senseSize) {
  return inquiry(handle, hbaPort, false, target, fcLUN, byte1, byte2, rsp, rspSize, scsiStatus, sense, senseSize);
}

// CT pass-through from one port of the adapter: a port online in a fabric
// (topology ptp) gets the fabric's answer; `ct_reject = <reason>[ x<count>]`
// makes that many requests (every one without a count) answer a reject with
// that reason.
HBA_STATUS ctPassThru(HBA_HANDLE handle, const HBA_WWN *hbaPort, const void *req, HBA_UINT32 reqSize, void *rsp,
                      HBA_UINT32 rspSize) {
  // 16 bytes is the size of the CT header. The reject below copies 8 bytes of the request and
  // fills in a 16-byte answer, so neither buffer may be shorter.
  if (!req || !rsp || reqSize < 16 || rspSize < 16) return HBA_STATUS_ERROR_ARG;
  {
    std::lock_guard<std::mutex> g(gMutex);
    if (!gOpenAdapters.count(handle)) return HBA_STATUS_ERROR_INVALID_HANDLE;
  }
  HBA_STATUS status = HBA_STATUS_ERROR_INVALID_HANDLE;
  const uint8_t *request = static_cast<const uint8_t *>(req);
  withHost([&](Fleet &fleet) {
    size_t index = handle - kAdapterHandleBase;
    if (index >= fleet.adapters.size()) return false;
    Adapter &ad = fleet.adapters[index];
    size_t port = 0;
    // Without a port name the search is skipped and port 0 sends the request.
    bool found = !hbaPort;
    for (size_t p = 0; hbaPort && p < ad.ports.size() && !found; ++p) {
      uint8_t w[8];
      portOf(fleet, index, p).wwpn(w);
      if (std::memcmp(w, hbaPort->wwn, 8) == 0) {
        port = p;
        found = true;
      }
    }
    // The range check also catches an adapter without ports, where port 0 was taken by default.
    if (!found || port >= ad.ports.size()) {
      status = HBA_STATUS_ERROR_ILLEGAL_WWN;
      return false;
    }
    PortView v = portOf(fleet, index, port);
    if (!v.online() || v.linkTopology() != 1) {
      status = HBA_STATUS_ERROR_UNAVAILABLE;
      return false;
    }
    std::vector<uint8_t> r;
    bool changed = false;
    const Value *reject = ad.ports[port].section.get("ct_reject");
    int reason = 0;
    // Stays -1 when the setting has no count, which means that every request is rejected.
    long long count = -1;
    // "9 x2" gives reason 9 and count 2; "9" alone gives one conversion and leaves the count at
    // -1. Text without a leading number, or a count of 0, falls through to the fabric's answer.
    // The %i conversion also takes hexadecimal such as 0x9.
    if (reject && std::sscanf(reject->text.c_str(), "%i x%lld", &reason, &count) >= 1 && count != 0) {
      r.assign(16, 0);
      // The first half of the request's header is echoed, so the reject carries the same service
      // type and subtype as the request.
      std::memcpy(&r[0], request, 8);
      r[8] = 0x80;  // reject
      r[9] = 0x01;
      r[13] = static_cast<uint8_t>(reason);
      if (count > 0) {
        // Counts down one per rejected request: "9 x2" becomes "9 x1", and then the setting is
        // emptied. The reason is written back in decimal whatever form it had.
        std::string rest = count > 1 ? std::to_string(reason) + " x" + std::to_string(count - 1) : "";
        setValue(ad.ports[port].section, "ct_reject", rest);
        changed = true;
      }
    } else {
      r = ctAnswer(v, request, reqSize);
    }
    // The part of the buffer beyond the answer is zeroed, and an answer longer than the buffer is
    // cut to fit.
    std::memset(rsp, 0, rspSize);
    std::memcpy(rsp, r.data(), std::min<size_t>(r.size(), rspSize));
    status = HBA_STATUS_OK;
    return changed;
  });
  return status;
}

HBA_STATUS zdSendCTPassThru(HBA_HANDLE handle, void *req, HBA_UINT32 reqSize, void *rsp, HBA_UINT32 rspSize) {
  return ctPassThru(handle, nullptr, req, reqSize, rsp, rspSize);
}

HBA_STATUS zdSendCTPassThruV2(HBA_HANDLE handle, HBA_WWN hbaPort, void *req, HBA_UINT32 reqSize, void *rsp,
                              HBA_UINT32 *rspSize) {
  if (!rspSize) return HBA_STATUS_ERROR_ARG;
  return ctPassThru(handle, &hbaPort, req, reqSize, rsp, *rspSize);
}

// Every other entry answers "not supported".
template <typename F>
struct NotSupported;
// Matches a handler's function pointer type and deduces its return and parameter types, so that
// each stub has exactly the signature its table entry needs.
template <typename R, typename... A>
struct NotSupported<R (*)(A...)> {
  static R call(A...) {
    // Decided at compile time, because a handler returning void cannot return the status that the
    // others do.
    if constexpr (std::is_void_v<R>) {
      return;
    } else {
      return static_cast<R>(HBA_STATUS_ERROR_NOT_SUPPORTED);
    }
  }
};
// The member must stay without parentheses of its own around the whole access: decltype then gives
// the declared pointer type. With an extra pair it would give a reference, which the
// specialization does not match.
#define ZD_UNSUPPORTED(table, member) (table)->member = &NotSupported<decltype((table)->member)>::call

// A template because the two versions of the entry table are separate types that share these
// member names.
template <typename T>
void fillCommon(T *t) {
  t->GetVersionHandler = zdGetVersion;
  t->LoadLibraryHandler = zdLoadLibrary;
  t->FreeLibraryHandler = zdFreeLibrary;
  t->GetNumberOfAdaptersHandler = zdGetNumberOfAdapters;
  t->GetAdapterNameHandler = zdGetAdapterName;
  t->OpenAdapterHandler = zdOpenAdapter;
  t->CloseAdapterHandler = zdCloseAdapter;
  t->GetAdapterAttributesHandler = zdGetAdapterAttributes;
  t->GetAdapterPortAttributesHandler = zdGetAdapterPortAttributes;
  t->GetPortStatisticsHandler = zdGetPortStatistics;
  t->GetDiscoveredPortAttributesHandler = zdGetDiscoveredPortAttributes;
  t->GetPortAttributesByWWNHandler = zdGetPortAttributesByWWN;
  t->RefreshInformationHandler = zdRefreshInformation;
  t->SendCTPassThruHandler = zdSendCTPassThru;
  ZD_UNSUPPORTED(t, ResetStatisticsHandler);
  ZD_UNSUPPORTED(t, GetFcpTargetMappingHandler);
  ZD_UNSUPPORTED(t, GetFcpPersistentBindingHandler);
  ZD_UNSUPPORTED(t, GetEventBufferHandler);
  ZD_UNSUPPORTED(t, SetRNIDMgmtInfoHandler);
  ZD_UNSUPPORTED(t, GetRNIDMgmtInfoHandler);
  ZD_UNSUPPORTED(t, SendRNIDHandler);
  t->ScsiInquiryHandler = zdSendScsiInquiry;
  ZD_UNSUPPORTED(t, ReportLUNsHandler);
  ZD_UNSUPPORTED(t, ReadCapacityHandler);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HBA_STATUS HBA_RegisterLibrary(HBA_ENTRYPOINTS *t) {
  if (!t) return HBA_STATUS_ERROR_ARG;
  // Cleared before filling, so an entry that is never assigned is null rather than whatever the
  // caller's memory held.
  std::memset(t, 0, sizeof *t);
  fillCommon(t);
  return HBA_STATUS_OK;
}

extern "C" __attribute__((visibility("default"))) HBA_STATUS HBA_RegisterLibraryV2(HBA_ENTRYPOINTSV2 *t) {
  if (!t) return HBA_STATUS_ERROR_ARG;
  std::memset(t, 0, sizeof *t);
  fillCommon(t);
  t->OpenAdapterByWWNHandler = zdOpenAdapterByWWN;
  ZD_UNSUPPORTED(t, GetFcpTargetMappingV2Handler);
  // Unlike the handler set by fillCommon, this one names the sending port instead of taking port
  // 0.
  t->SendCTPassThruV2Handler = zdSendCTPassThruV2;
  ZD_UNSUPPORTED(t, RefreshAdapterConfigurationHandler);
  ZD_UNSUPPORTED(t, GetBindingCapabilityHandler);
  ZD_UNSUPPORTED(t, GetBindingSupportHandler);
  ZD_UNSUPPORTED(t, SetBindingSupportHandler);
  ZD_UNSUPPORTED(t, SetPersistentBindingV2Handler);
  ZD_UNSUPPORTED(t, GetPersistentBindingV2Handler);
  ZD_UNSUPPORTED(t, RemovePersistentBindingHandler);
  ZD_UNSUPPORTED(t, RemoveAllPersistentBindingsHandler);
  ZD_UNSUPPORTED(t, SendRNIDV2Handler);
  t->ScsiInquiryV2Handler = zdScsiInquiryV2;
  ZD_UNSUPPORTED(t, ScsiReportLUNsV2Handler);
  ZD_UNSUPPORTED(t, ScsiReadCapacityV2Handler);
  ZD_UNSUPPORTED(t, GetVendorLibraryAttributesHandler);
  ZD_UNSUPPORTED(t, RemoveCallbackHandler);
  ZD_UNSUPPORTED(t, RegisterForAdapterAddEventsHandler);
  ZD_UNSUPPORTED(t, RegisterForAdapterEventsHandler);
  ZD_UNSUPPORTED(t, RegisterForAdapterPortEventsHandler);
  ZD_UNSUPPORTED(t, RegisterForAdapterPortStatEventsHandler);
  ZD_UNSUPPORTED(t, RegisterForTargetEventsHandler);
  ZD_UNSUPPORTED(t, RegisterForLinkEventsHandler);
  ZD_UNSUPPORTED(t, SendRPLHandler);
  ZD_UNSUPPORTED(t, SendRPSHandler);
  ZD_UNSUPPORTED(t, SendSRLHandler);
  ZD_UNSUPPORTED(t, SendLIRRHandler);
  ZD_UNSUPPORTED(t, GetFC4StatisticsHandler);
  ZD_UNSUPPORTED(t, GetFCPStatisticsHandler);
  ZD_UNSUPPORTED(t, SendRLSHandler);
  return HBA_STATUS_OK;
}
