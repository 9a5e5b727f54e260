// Settings the driver keeps per remote port and per LUN: the link speed of
// each target (`link_speed` of its [target] section, in Gb/s) and the
// persistent udev names of each LUN (`udev_names` of its [lun] section).
// Both are kept in the fleet, so a later process reads back what was set.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

constexpr size_t kUdevNameMax = 79;

// A logged-in target of the port by its port name.
Target *targetByName(Fleet &fleet, const PortRef &ref, const SdScsiAddress *address) {
  if (!address || address->AddressType != SD_ADDRESS_PORT_WWN) return nullptr;
  PortView v = viewPort(fleet, ref);
  for (Target &t : fleet.adapters[ref.adapter].ports[ref.port].targets) {
    if (!targetLoggedIn(v, t)) continue;
    uint8_t w[8];
    targetWwpn(v, t, w);
    if (std::memcmp(w, address->Address, 8) == 0) return &t;
  }
  return nullptr;
}

// The decimal rate of a code whose hex digits are its decimal digits; false
// for a code that names no rate a port can run.
bool rateOfCode(uint32_t code, uint32_t &gb) {
  static const uint32_t kRates[] = {1, 2, 4, 8, 10, 16, 32, 64, 128};
  for (uint32_t r : kRates)
    if (speedCode(r) == code) {
      gb = r;
      return true;
    }
  return false;
}

// A discovered target of the port by its driver target id.
Target *targetById(Fleet &fleet, const PortRef &ref, uint16_t id) {
  PortView v = viewPort(fleet, ref);
  for (Target &t : fleet.adapters[ref.adapter].ports[ref.port].targets)
    if (targetLoggedIn(v, t) && targetPresence(t) == Presence::Discovered && targetId(t) == id) return &t;
  return nullptr;
}

std::vector<std::string> splitNames(const std::string &text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ';' || c == ' ' || c == '\t') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string joinNames(const std::vector<std::string> &names) {
  std::string out;
  for (const std::string &n : names) out += (out.empty() ? "" : ";") + n;
  return out;
}

// A name the driver can keep: 1 to 79 printable characters without
// separators or the fleet's comment sign.
bool nameAcceptable(const char *name) {
  if (!name) return false;
  size_t n = strnlen(name, kUdevNameMax + 1);
  if (n == 0 || n > kUdevNameMax) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c <= ' ' || c >= 0x7F || c == ';' || c == '#' || c == '=') return false;
  }
  return true;
}

// The [lun] section of a LUN of the target, made when the LUN so far took
// the target's shared defaults; null when the target has no such LUN.
Lun *lunSection(Target &t, uint16_t number) {
  if (!findLun(t, number)) return nullptr;
  auto it = std::lower_bound(t.luns.begin(), t.luns.end(), number,
                             [](const Lun &l, uint32_t n) { return l.number < n; });
  if (it != t.luns.end() && it->number == number) return &*it;
  Lun made;
  made.section.kind = SectionKind::Lun;
  made.number = number;
  return &*t.luns.insert(it, made);
}

// The frame of the three name calls: the LUN by target id and LUN id, its
// names, and `change` deciding on the new list (false: nothing changes).
uint32_t udevCall(uint32_t handle, const char *call, uint16_t targetIdValue, uint16_t lun,
                  const std::function<uint32_t(std::vector<std::string> &names, bool &change)> &change) {
  return runPortCallWrite(handle, call, [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    Target *t = targetById(fleet, ref, targetIdValue);
    if (!t) return SD_STATUS_NO_SUCH_TARGET;
    const Lun *found = findLun(*t, lun);
    if (!found) return SD_STATUS_NO_SUCH_TARGET;
    std::vector<std::string> names = splitNames(found->section.text("udev_names", ""));
    bool write = false;
    uint32_t status = change(names, write);
    if (status != SD_STATUS_OK || !write) return status;
    std::string joined = joinNames(names);
    if (joined.size() >= SD_UDEV_NAMES_SIZE) return SD_STATUS_BUFFER_TOO_SMALL;
    Lun *section = lunSection(*t, lun);
    if (!section || !setValue(section->section, "udev_names", joined)) return SD_STATUS_GENERAL_FAILURE;
    fleet.adapters[ref.adapter].ports[ref.port].implicit = false;
    changed = true;
    return SD_STATUS_OK;
  });
}

}  // namespace

extern "C" uint32_t SDGetTargetIDMALinkSpeed(uint32_t handle, uint32_t, const SdScsiAddress *address,
                                             uint32_t *speed) {
  if (!address || !speed) return SD_STATUS_INVALID_PARAMETER;
  return runPortCallWrite(handle, "SDGetTargetIDMALinkSpeed", [&](Fleet &fleet, const PortRef &ref, bool &) {
    const Target *t = targetByName(fleet, ref, address);
    if (!t) return SD_STATUS_NO_SUCH_TARGET;
    uint64_t gb = t->section.number("link_speed", viewPort(fleet, ref).linkSpeedGb());
    *speed = speedCode(static_cast<uint32_t>(gb));
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDSetTargetIDMALinkSpeed(uint32_t handle, uint32_t, uint32_t, const SdScsiAddress *address,
                                             uint32_t code) {
  if (!address) return SD_STATUS_INVALID_PARAMETER;
  return runPortCallWrite(handle, "SDSetTargetIDMALinkSpeed", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    Target *t = targetByName(fleet, ref, address);
    if (!t) return SD_STATUS_NO_SUCH_TARGET;
    uint32_t gb = 0;
    if (!rateOfCode(code, gb)) return SD_STATUS_INVALID_PARAMETER;
    if (!setValue(t->section, "link_speed", std::to_string(gb))) return SD_STATUS_GENERAL_FAILURE;
    fleet.adapters[ref.adapter].ports[ref.port].implicit = false;
    changed = true;
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetLunUdevName(uint32_t handle, uint32_t, uint16_t targetIdValue, uint16_t lun,
                                     char *names) {
  if (!names) return SD_STATUS_INVALID_PARAMETER;
  return udevCall(handle, "SDGetLunUdevName", targetIdValue, lun, [&](std::vector<std::string> &list, bool &) {
    std::string joined = joinNames(list);
    if (joined.size() >= SD_UDEV_NAMES_SIZE) return SD_STATUS_BUFFER_TOO_SMALL;
    std::memset(names, 0, SD_UDEV_NAMES_SIZE);
    std::memcpy(names, joined.data(), joined.size());
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDSetLunUdevName(uint32_t handle, uint32_t, uint16_t targetIdValue, uint16_t lun,
                                     const char *name) {
  if (!nameAcceptable(name)) return SD_STATUS_INVALID_PARAMETER;
  return udevCall(handle, "SDSetLunUdevName", targetIdValue, lun,
                  [&](std::vector<std::string> &list, bool &change) {
                    if (std::find(list.begin(), list.end(), name) != list.end()) return SD_STATUS_OK;
                    list.emplace_back(name);
                    change = true;
                    return SD_STATUS_OK;
                  });
}

extern "C" uint32_t SDDeleteLunUdevName(uint32_t handle, uint32_t, uint16_t targetIdValue, uint16_t lun,
                                        const char *name) {
  if (!name) return SD_STATUS_INVALID_PARAMETER;
  return udevCall(handle, "SDDeleteLunUdevName", targetIdValue, lun,
                  [&](std::vector<std::string> &list, bool &change) {
                    auto it = std::find(list.begin(), list.end(), name);
                    if (it == list.end()) return SD_STATUS_INVALID_PARAMETER;
                    list.erase(it);
                    change = true;
                    return SD_STATUS_OK;
                  });
}
