// Flash read by absolute offset and the driver's flash update session of
// the simulated adapters. The open session lives in the adapter's
// `flash_update_session` key, so a second process sees it; the process that
// opened it is kept beside it (`flash_update_owner`, with its start time), and
// a session whose process has ended is closed, as the driver closes it with
// the handle of a process that exits.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/zarudevo/flash_model.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {
// The first token handed out; later sessions count on from the last one.
constexpr uint32_t kFirstToken = 0x5E550001u;

// What /proc tells of a process: its state letter (field 3) and when it
// started (field 22, clock ticks since boot), which tells it from a later
// process given the same id. False when it cannot be read.
bool processStat(pid_t pid, char *state, uint64_t *start) {
  char path[32];
  snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE *f = fopen(path, "re");
  if (!f) return false;
  char line[1024];
  const size_t n = fread(line, 1, sizeof line - 1, f);
  fclose(f);
  line[n] = '\0';
  // The command name (field 2) is in parentheses and may hold blanks and
  // parentheses itself: the fields after it start after its last ')'.
  const char *at = strrchr(line, ')');
  if (!at) return false;
  ++at;
  for (int field = 3; field <= 22; ++field) {
    while (*at == ' ') ++at;
    if (!*at) return false;
    if (field == 3) *state = *at;
    if (field == 22) {
      *start = strtoull(at, nullptr, 10);
      return true;
    }
    while (*at && *at != ' ') ++at;
  }
  return false;
}

uint64_t processStart(pid_t pid) {
  char state = 0;
  uint64_t start = 0;
  return processStat(pid, &state, &start) ? start : 0;
}

// Whether the process that opened the adapter's session still runs (a
// process that has exited but is not yet reaped has closed its handles). A
// session the fleet opened names no process: it is held by something
// outside the simulated host and stays open.
bool ownerLives(const Section &adapter) {
  if (!adapter.has("flash_update_owner")) return true;
  const pid_t pid = static_cast<pid_t>(adapter.number("flash_update_owner", 0));
  if (pid <= 0) return true;
  if (kill(pid, 0) != 0 && errno == ESRCH) return false;
  char state = 0;
  uint64_t now = 0;
  // Nothing to tell by: the process with that id is taken for the owner.
  if (!processStat(pid, &state, &now)) return true;
  if (state == 'Z' || state == 'X') return false;
  const uint64_t started = adapter.number("flash_update_owner_start", 0);
  // Another process with the same id: the owner is gone.
  return started == 0 || now == started;
}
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
        if (!readRegion(v, r.code, r.size, data)) return SD_STATUS_GENERAL_FAILURE;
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
    // A session whose process has ended is over: a new one is opened.
    if (a.section.number("flash_update_session", 0) != 0 && ownerLives(a.section)) return SD_STATUS_SESSION_OPEN;
    const uint32_t next = static_cast<uint32_t>(a.section.number("flash_update_last", kFirstToken - 1)) + 1;
    const uint32_t issued = next == 0 ? kFirstToken : next;
    char text[16], owner[16], started[24];
    snprintf(text, sizeof text, "0x%x", issued);
    const pid_t self = getpid();
    snprintf(owner, sizeof owner, "%d", static_cast<int>(self));
    snprintf(started, sizeof started, "%llu", static_cast<unsigned long long>(processStart(self)));
    if (!setValue(a.section, "flash_update_session", text) || !setValue(a.section, "flash_update_last", text) ||
        !setValue(a.section, "flash_update_owner", owner) || !setValue(a.section, "flash_update_owner_start", started))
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
    if (!setValue(a.section, "flash_update_session", "0") || !setValue(a.section, "flash_update_owner", "") ||
        !setValue(a.section, "flash_update_owner_start", ""))
      return SD_STATUS_GENERAL_FAILURE;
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
