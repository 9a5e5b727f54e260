// Flash region calls, NVRAM writes and NVRAM variables of the simulated
// ports.
//
// Region calls take their fault scripts themselves: `fault.<call>@<code>`
// for the one region first, then `fault.<call>`. A scripted status skips the
// call's work; `poweroff` makes a write keep the first half of its data and
// then ends the process with status 137 (after the state is saved, with the
// adapter's open flash update session closed: the adapter lost its power);
// `torn` makes a write keep the first half and answer success.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstring>

#include "platform/zarudevo/flash_model.h"
#include "platform/zarudevo/nvram_image.h"
#include "platform/zarudevo/nvram_vars.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/sd_lun_qos.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

constexpr int kPowerOffExit = 137;

// What a region call does once its fault script let it through; `keep` is
// the number of data bytes a write stores (all of them, or half on a power
// loss).
using RegionWork = std::function<uint32_t(const PortView &, size_t keep)>;

// The region a call's fault scripts name, found on the port's adapter.
using RegionOf = std::function<uint32_t(const Adapter &)>;

// Runs a per-port call on one region with its fault scripts.
uint32_t regionCallAt(uint32_t handle, const char *call, const RegionOf &regionOf, size_t dataSize,
                      const RegionWork &work) {
  bool powerOff = false;
  // The frame's own fault lookup is bypassed (no fault names the empty
  // call): the region's script goes first.
  uint32_t st = runPortCallWrite(handle, "", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    const uint32_t code = regionOf(fleet.adapters[ref.adapter]);
    FaultHit f = takeFault(fleet, ref, regionCallName(call, code).c_str(), &changed);
    if (!f.hit) f = takeFault(fleet, ref, call, &changed);
    if (f.hit && !f.poweroff && !f.torn) return f.status;
    // A torn write keeps half its data, and the adapter answers success.
    if (f.hit && f.torn) return work(viewPort(fleet, ref), dataSize / 2);
    powerOff = f.hit;
    // The adapter loses its power with the host: a flash update session it
    // had open ends with it.
    Adapter &a = fleet.adapters[ref.adapter];
    if (powerOff && a.section.number("flash_update_session", 0) != 0 && setValue(a.section, "flash_update_session", "0"))
      changed = true;
    uint32_t result = work(viewPort(fleet, ref), powerOff ? dataSize / 2 : dataSize);
    return powerOff ? SD_STATUS_GENERAL_FAILURE : result;
  });
  if (powerOff) {
    fflush(nullptr);
    _exit(kPowerOffExit);
  }
  return st;
}

uint32_t regionCall(uint32_t handle, const char *call, uint32_t code, size_t dataSize, const RegionWork &work) {
  return regionCallAt(handle, call, [code](const Adapter &) { return code; }, dataSize, work);
}

// The bytes a region call may name: the whole region (`whole`: the calls of
// the oldest families' fixed option ROM), else the first `size` bytes of it,
// one byte at least and never more than the region holds.
bool sizeFits(uint32_t size, uint32_t have, bool whole) { return whole ? size == have : size != 0 && size <= have; }

// Reads the first `size` bytes of the region (all of it, or with `whole`
// nothing else) into the caller's buffer, building no more of it than that:
// the start of default contents is what a read of the whole region gives.
uint32_t readPart(const PortView &v, uint8_t *buffer, uint32_t size, uint32_t code, bool whole) {
  uint32_t have = 0;
  if (!regionSize(*v.adapter, code, have)) return SD_STATUS_INVALID_PARAMETER;
  if (!sizeFits(size, have, whole)) return SD_STATUS_INVALID_REQUEST;
  return readRegion(v, code, have, buffer, size) ? SD_STATUS_OK : SD_STATUS_GENERAL_FAILURE;
}

// Writes the first `keep` bytes of data (all of it unless the power fails
// half-way) over the start of the region; the rest of the region keeps what
// it held (erased when that could not be read).
uint32_t writePart(const PortView &v, const uint8_t *data, uint32_t size, uint32_t code, size_t keep, bool whole) {
  uint32_t have = 0;
  if (!regionSize(*v.adapter, code, have)) return SD_STATUS_INVALID_PARAMETER;
  if (!sizeFits(size, have, whole)) return SD_STATUS_INVALID_REQUEST;
  keep = std::min<size_t>(keep, size);
  // The whole region: stored as given.
  if (keep == have) return writeRegion(*v.adapter, code, data, have) ? SD_STATUS_OK : SD_STATUS_GENERAL_FAILURE;
  std::vector<uint8_t> stored(data, data + keep);
  if (keep < have) {
    std::vector<uint8_t> old;
    if (!readRegion(v, code, have, old)) old.assign(have, 0xFF);
    stored.insert(stored.end(), old.begin() + static_cast<std::ptrdiff_t>(keep), old.end());
  }
  return writeRegion(*v.adapter, code, stored) ? SD_STATUS_OK : SD_STATUS_GENERAL_FAILURE;
}

uint32_t updateRegion(const char *call, uint32_t handle, const uint8_t *data, uint32_t size, uint32_t code,
                      uint16_t resetOption = 0) {
  if (!data) return SD_STATUS_INVALID_PARAMETER;
  return regionCall(handle, call, code, size, [&](const PortView &v, size_t keep) {
    uint32_t st = writePart(v, data, size, code, keep, false);
    // An adapter that keeps running after a write with the reset disabled
    // (or, with "always", after every write) says so: the new contents take
    // effect at the next reboot.
    const std::string held = v.adapter->section.text("flash_reset_disabled", "no");
    if (st == SD_STATUS_OK && ((resetOption && held == "yes") || held == "always")) st = SD_STATUS_RESET_DISABLED;
    return st;
  });
}

bool dualBank(FlashFamily f) { return f == FlashFamily::DualBank || f == FlashFamily::DualBankAux; }

struct StatusHeader {
  bool valid = false;
  bool active = false;
  uint16_t generation = 0;
  uint8_t bitmap = 0;
};

StatusHeader statusHeader(const Adapter &a, uint32_t code, uint32_t signature) {
  StatusHeader h;
  uint32_t size = 0;
  std::vector<uint8_t> b;
  // Every NVRAM read of the two-copy family asks for four headers: only the
  // 16 bytes of each are built, not the whole region.
  if (!regionSize(a, code, size) || size < 16 || !readRegion(a, code, size, b, 16)) return h;
  uint32_t sum = 0, sig = 0;
  for (size_t i = 0; i < 16; i += 4) {
    uint32_t w = static_cast<uint32_t>(b[i]) | static_cast<uint32_t>(b[i + 1]) << 8 |
                 static_cast<uint32_t>(b[i + 2]) << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
    sum += w;
    if (i == 12) sig = w;
  }
  if (sum != 0 || sig != signature) return h;
  h.valid = true;
  h.active = b[0] & 1;
  h.generation = static_cast<uint16_t>(b[1] | b[2] << 8);
  h.bitmap = b[5];
  return h;
}

// What the driver reports from the image status headers: the active set and,
// with auxiliary headers, which copy of each small component is current.
void activeFromStatus(const Adapter &a, FlashFamily family, uint8_t *out) {
  const bool aux = family == FlashFamily::DualBankAux;
  const uint32_t sig = aux ? 0xFACEFADFu : 0xFACEFADEu;
  StatusHeader p = statusHeader(a, 0x95, sig), s = statusHeader(a, 0x96, sig);
  bool pm = p.valid && p.active, sm = s.valid && s.active;
  uint8_t set = 1;
  if (s.valid && pm != sm) set = sm ? 2 : 1;
  else if (s.valid) set = p.generation < s.generation ? 2 : 1;
  out[0] = set;
  uint8_t bitmap = 0;
  bool fromBitmap = false;
  if (aux) {
    StatusHeader ap = statusHeader(a, 0x125, 0xFACEFAEDu), as = statusHeader(a, 0x126, 0xFACEFAEDu);
    bool apm = ap.valid && ap.active, asm_ = as.valid && as.active;
    if (apm && !asm_) bitmap = ap.bitmap, fromBitmap = true;
    else if (!apm && asm_) bitmap = as.bitmap, fromBitmap = true;
  }
  for (int bit = 0; bit < 5; ++bit) {
    uint8_t copy = set;
    if (fromBitmap) copy = (bitmap >> bit) & 1 ? 2 : 1;
    else if (aux) copy = pm == sm && s.generation > p.generation ? 2 : 1;
    out[1 + bit] = copy;
  }
}

// The blob of the driver's answer taken at the last firmware reload.
std::string reloadedRegionsBlob(const Adapter &a) { return "active_regions." + a.name; }

// A driver that answers the active regions (`active_regions` naming an
// active set) reads them when the firmware starts: the fleet's bytes until a
// reload succeeds, then what the image status headers said at the last
// reload. Null when the fleet gives no such answer.
const Value *drivenRegions(const Adapter &a) {
  const Value *given = a.section.get("active_regions");
  return given && !given->bytes.empty() && given->bytes[0] != 0 ? given : nullptr;
}

std::vector<uint8_t> driverRegions(const Adapter &a, const Value &given) {
  std::vector<uint8_t> record;
  if (readBlob(reloadedRegionsBlob(a), record) && record.size() == 6) return record;
  record = given.bytes;
  record.resize(6, 0);
  return record;
}

}  // namespace

namespace zarudevo {

uint8_t nvramCopyInUse(const Adapter &a) {
  const FlashFamily family = flashFamily(adapterDeviceId(a));
  if (family != FlashFamily::DualBankAux) return 0;
  uint8_t record[6] = {0};
  // The driver's answer decides when it names an active set; otherwise
  // (none, "unsupported", or an unknown set) the auxiliary image status
  // headers do, as they do for the library.
  if (const Value *given = drivenRegions(a)) return driverRegions(a, *given)[2] == 2 ? 2 : 1;
  activeFromStatus(a, family, record);
  return record[2] == 2 ? 2 : 1;
}

}  // namespace zarudevo

extern "C" uint32_t SDGetOptionRomLayout(uint32_t handle, uint32_t, uint8_t *layout) {
  if (!layout) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetOptionRomLayout", [&](const PortView &v) {
    std::vector<FlashRegion> regions = flashLayout(*v.adapter);
    SdOptionRomLayoutHeader h;
    std::memcpy(&h, layout, sizeof h);
    const uint32_t room = h.RegionCount;
    h.RegionCount = static_cast<uint32_t>(regions.size());
    std::memcpy(layout, &h, sizeof h);
    if (regions.size() > room) return SD_STATUS_BUFFER_TOO_SMALL;
    for (size_t i = 0; i < regions.size(); ++i) {
      SdOptionRomLayoutEntry e = {regions[i].code, regions[i].size};
      std::memcpy(layout + sizeof h + i * sizeof e, &e, sizeof e);
    }
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetOptionRomEx(uint32_t handle, uint32_t, uint8_t *buffer, uint32_t size, uint32_t region) {
  if (!buffer) return SD_STATUS_INVALID_PARAMETER;
  return regionCall(handle, "SDGetOptionRomEx", region, 0,
                    [&](const PortView &v, size_t) { return readPart(v, buffer, size, region, false); });
}

extern "C" uint32_t SDUpdateOptionRomEx(uint32_t handle, uint16_t, const uint8_t *data, uint32_t size,
                                        uint32_t region) {
  return updateRegion("SDUpdateOptionRomEx", handle, data, size, region);
}

extern "C" uint32_t SDUpdateOptionRomEx2(uint32_t handle, uint16_t resetOption, const uint8_t *data, uint32_t size,
                                         uint32_t region) {
  return updateRegion("SDUpdateOptionRomEx2", handle, data, size, region, resetOption);
}

extern "C" uint32_t SDGetOptionRom(uint32_t handle, uint32_t, uint8_t *buffer, uint32_t size) {
  if (!buffer) return SD_STATUS_INVALID_PARAMETER;
  return regionCall(handle, "SDGetOptionRom", 0, 0, [&](const PortView &v, size_t) {
    uint32_t have = 0;
    if (!regionSize(*v.adapter, 0, have) || have != SD_OPTION_ROM_SIZE) return SD_STATUS_NOT_SUPPORTED;
    return readPart(v, buffer, size, 0, true);
  });
}

extern "C" uint32_t SDUpdateOptionRom(uint32_t handle, uint32_t, const uint8_t *data, uint32_t size) {
  if (!data) return SD_STATUS_INVALID_PARAMETER;
  return regionCall(handle, "SDUpdateOptionRom", 0, size, [&](const PortView &v, size_t keep) {
    uint32_t have = 0;
    if (!regionSize(*v.adapter, 0, have) || have != SD_OPTION_ROM_SIZE) return SD_STATUS_NOT_SUPPORTED;
    const uint32_t st = writePart(v, data, size, 0, keep, true);
    // With "always" the adapter keeps running on the old option ROM until
    // the next reboot.
    const bool held = v.adapter->section.text("flash_reset_disabled", "no") == "always";
    return st == SD_STATUS_OK && held ? SD_STATUS_RESET_DISABLED : st;
  });
}

extern "C" uint32_t SDGetFlashUpdateCapabilities(uint32_t handle, uint32_t, uint64_t *capabilities) {
  if (!capabilities) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetFlashUpdateCapabilities", [&](const PortView &v) {
    const uint64_t fallback = dualBank(flashFamily(adapterDeviceId(*v.adapter))) ? 2 : 0;
    *capabilities = v.adapter->section.number("flash_update_capability", fallback);
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetActiveRegions(uint32_t handle, uint32_t, uint8_t *record) {
  if (!record) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetActiveRegions", [&](const PortView &v) {
    std::memset(record, 0, SD_ACTIVE_REGIONS_SIZE);
    if (const Value *given = v.adapter->section.get("active_regions")) {
      if (given->bytes.empty()) return SD_STATUS_NOT_SUPPORTED;  // "unsupported"
      const std::vector<uint8_t> answer = drivenRegions(*v.adapter) ? driverRegions(*v.adapter, *given) : given->bytes;
      std::memcpy(record, answer.data(), answer.size() < 6 ? answer.size() : 6);
      return SD_STATUS_OK;
    }
    FlashFamily family = flashFamily(adapterDeviceId(*v.adapter));
    if (!dualBank(family)) return SD_STATUS_NOT_SUPPORTED;
    activeFromStatus(*v.adapter, family, record);
    return SD_STATUS_OK;
  });
}

namespace {

// Image size of an open handle's chip (0 when its port is gone).
uint32_t handleNvramSize(uint32_t handle) {
  uint32_t size = 0;
  runPortCall(handle, "SDNvramSize", [&](const PortView &v) {
    size = portNvramSize(v);
    return SD_STATUS_OK;
  });
  return size;
}

}  // namespace

extern "C" uint32_t SDGetVariableValue(uint32_t handle, const uint8_t *image, uint32_t id) {
  if (!image || !handleOpen(handle)) return 0;
  return nvramGetVar(image, handleNvramSize(handle), id);
}

extern "C" uint32_t SDSetVariableValue(uint32_t handle, uint8_t *image, uint32_t id, uint32_t value) {
  if (!image || !handleOpen(handle)) return SD_STATUS_INVALID_PARAMETER;
  const uint32_t size = handleNvramSize(handle);
  if (!nvramSetVar(image, size, id, value)) return SD_STATUS_INVALID_PARAMETER;
  sealNvramOfSize(image, size);
  return SD_STATUS_OK;
}

extern "C" uint32_t SDUpdateNVRam(uint32_t handle, uint32_t, uint32_t, const uint8_t *image, uint32_t size) {
  if (!image || size == 0 || size > SD_NVRAM_SIZE) return SD_STATUS_INVALID_PARAMETER;
  // NVRAM is not a flash region: no code scripts it apart.
  return regionCall(handle, "SDUpdateNVRam", 0xFFFFFFFFu, size, [&](const PortView &v, size_t keep) {
    std::vector<uint8_t> current = portNvram(v, SD_NVRAM_CURRENT);
    const uint8_t inUse = nvramCopyInUse(*v.adapter);
    if (inUse == 0) {
      std::copy(image, image + keep, current.begin());
      return writeBlob(nvramBlobName(v, SD_NVRAM_CURRENT), current) ? SD_STATUS_OK : SD_STATUS_GENERAL_FAILURE;
    }
    // Two copies: the one not in use takes the image (over the current
    // image; a cut write over its own old contents) until the auxiliary
    // image status makes it current. That status switches the NVRAM of all
    // the adapter's ports at once, so the other ports' areas of the copy not
    // in use take their current images first: the switch changes only what
    // this port reads.
    const uint8_t other = inUse == 1 ? 2 : 1;
    for (const Port &p : v.adapter->ports) {
      if (&p == v.port) continue;
      PortView peer = v;
      peer.port = &p;
      peer.index = nullptr;
      if (!writeBlob(nvramCopyBlobName(peer, other), portNvramCopy(peer, inUse))) return SD_STATUS_GENERAL_FAILURE;
    }
    std::vector<uint8_t> stored = keep < size ? portNvramCopy(v, other) : current;
    std::copy(image, image + keep, stored.begin());
    return writeBlob(nvramCopyBlobName(v, other), stored) ? SD_STATUS_OK : SD_STATUS_GENERAL_FAILURE;
  });
}

extern "C" uint32_t SDReloadNvramAndInitFw(uint32_t handle, uint32_t) {
  return runPortCallWrite(handle, "SDReloadNvramAndInitFw", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    const PortView v = viewPort(fleet, ref);
    if (v.text("nvram_reload", "now") == "reboot") return SD_STATUS_RESET_DISABLED;
    // The firmware starts again: a driver that answers the active regions
    // reads the image status headers anew (so the NVRAM copy a status flip
    // made current is the one read from now on).
    const FlashFamily family = flashFamily(adapterDeviceId(*v.adapter));
    if (dualBank(family) && drivenRegions(*v.adapter)) {
      std::vector<uint8_t> record(6, 0);
      activeFromStatus(*v.adapter, family, record.data());
      if (!writeBlob(reloadedRegionsBlob(*v.adapter), record)) return SD_STATUS_GENERAL_FAILURE;
    }
    std::vector<uint8_t> current = portNvram(v, SD_NVRAM_CURRENT);
    if (!writeBlob(nvramBlobName(v, SD_NVRAM_INITIAL), current)) return SD_STATUS_GENERAL_FAILURE;
    // The link comes up again as the image sets it.
    uint32_t speed = 0, topology = 0;
    nvramLink(v, current, speed, topology);
    const Value *was = v.port->section.get("running_speed");
    if (was && was->number == speed && v.linkTopology() == topology) return SD_STATUS_OK;
    static const char *const kTopologies[] = {"none", "ptp", "loop"};
    Section &section = fleet.adapters[ref.adapter].ports[ref.port].section;
    if (!setValue(section, "running_speed", std::to_string(speed)) ||
        !setValue(section, "running_topology", kTopologies[topology < 3 ? topology : 1]))
      return SD_STATUS_GENERAL_FAILURE;
    fleet.adapters[ref.adapter].ports[ref.port].implicit = false;
    changed = true;
    return SD_STATUS_OK;
  });
}

// Flash writes by absolute offset: the regions lie back to back in layout
// order; the fault scripts of the first region the range touches apply.
namespace {

uint32_t regionAtOffset(const Adapter &a, uint32_t offset) {
  uint64_t start = 0;
  for (const FlashRegion &r : flashLayout(a)) {
    if (offset < start + r.size) return r.code;
    start += r.size;
  }
  return 0;
}

uint32_t writeAtOffset(const PortView &v, const uint8_t *data, uint32_t size, uint32_t offset, size_t keep) {
  const std::vector<FlashRegion> layout = flashLayout(*v.adapter);
  const uint64_t end = static_cast<uint64_t>(offset) + size;
  uint64_t total = 0;
  for (const FlashRegion &r : layout) total += r.size;
  if (end > total) return SD_STATUS_INVALID_PARAMETER;
  const uint64_t kept = offset + static_cast<uint64_t>(keep);
  uint64_t start = 0;
  for (const FlashRegion &r : layout) {
    const uint64_t stop = start + r.size;
    const uint64_t from = std::max<uint64_t>(offset, start), to = std::min<uint64_t>(kept, stop);
    if (from < to) {
      std::vector<uint8_t> region;
      if (!readRegion(v, r.code, r.size, region)) return SD_STATUS_GENERAL_FAILURE;
      std::memcpy(region.data() + (from - start), data + (from - offset), static_cast<size_t>(to - from));
      if (!writeRegion(*v.adapter, r.code, region)) return SD_STATUS_GENERAL_FAILURE;
    }
    start = stop;
  }
  return SD_STATUS_OK;
}

}  // namespace

extern "C" uint32_t SDUpdateOptionRomOffset(uint32_t handle, uint32_t, const uint8_t *data, uint32_t size,
                                            uint32_t offset) {
  if (!data) return SD_STATUS_INVALID_PARAMETER;
  return regionCallAt(
      handle, "SDUpdateOptionRomOffset", [offset](const Adapter &a) { return regionAtOffset(a, offset); }, size,
      [&](const PortView &v, size_t keep) { return writeAtOffset(v, data, size, offset, keep); });
}
