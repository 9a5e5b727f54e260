// Flash read by absolute offset and the driver's flash update session of
// the simulated adapters. The open session lives in the adapter's
// `flash_update_session` key, so a second process sees it.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/zarudevo/flash_model.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {
// The first token handed out; later sessions count on from the last one.
constexpr uint32_t kFirstToken = 0x5E550001u;
}  // namespace

extern "C" uint32_t SDGetOptionRomOffset(uint32_t handle, uint32_t, uint8_t *buffer, uint32_t size,
                                         uint32_t offset) {
  if (!buffer) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetOptionRomOffset", [&](const PortView &v) {
    const uint64_t end = static_cast<uint64_t>(offset) + size;
    const std::vector<FlashRegion> layout = flashLayout(*v.adapter);
    uint64_t total = 0;
    for (const FlashRegion &r : layout) total += r.size;
    if (end > total) return SD_STATUS_INVALID_PARAMETER;
    uint64_t start = 0;
    for (const FlashRegion &r : layout) {
      const uint64_t stop = start + r.size;
      if (stop > offset && start < end) {
        std::vector<uint8_t> data;
        if (!readRegion(*v.adapter, r.code, r.size, data)) return SD_STATUS_GENERAL_FAILURE;
        const uint64_t from = offset > start ? offset - start : 0;
        const uint64_t to = end < stop ? end - start : r.size;
        std::memcpy(buffer + (start + from - offset), data.data() + from, static_cast<size_t>(to - from));
      }
      start = stop;
    }
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDStartFlashUpdate(uint32_t handle, uint32_t, uint32_t *token) {
  if (!token) return SD_STATUS_INVALID_PARAMETER;
  return runPortCallWrite(handle, "SDStartFlashUpdate", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    Adapter &a = fleet.adapters[ref.adapter];
    if (a.section.number("flash_update_session", 0) != 0) return SD_STATUS_SESSION_OPEN;
    const uint32_t next = static_cast<uint32_t>(a.section.number("flash_update_last", kFirstToken - 1)) + 1;
    const uint32_t issued = next == 0 ? kFirstToken : next;
    char text[16];
    snprintf(text, sizeof text, "0x%x", issued);
    if (!setValue(a.section, "flash_update_session", text) || !setValue(a.section, "flash_update_last", text))
      return SD_STATUS_GENERAL_FAILURE;
    changed = true;
    *token = issued;
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDEndFlashUpdate(uint32_t handle, uint32_t, uint32_t token) {
  return runPortCallWrite(handle, "SDEndFlashUpdate", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    Adapter &a = fleet.adapters[ref.adapter];
    const uint64_t open = a.section.number("flash_update_session", 0);
    if (open == 0 || open != token) return SD_STATUS_INVALID_PARAMETER;
    if (!setValue(a.section, "flash_update_session", "0")) return SD_STATUS_GENERAL_FAILURE;
    changed = true;
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDSendFlashUpdateFWAttributes(uint32_t handle, uint32_t, uint64_t, uint32_t) {
  return runPortCall(handle, "SDSendFlashUpdateFWAttributes", [](const PortView &) { return SD_STATUS_OK; });
}

extern "C" uint32_t SDOnlineActivateFlashUpdate(uint32_t handle, uint32_t) {
  return runPortCall(handle, "SDOnlineActivateFlashUpdate", [](const PortView &) { return SD_STATUS_OK; });
}
