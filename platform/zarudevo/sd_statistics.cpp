// Port and remote-port statistics and their resets. A port's counters are
// its `statistics` words (from word 0; `io_count` and `mb_count`, when
// given, set words 2 and 3); a target's are its own `statistics` words.
// Resets are written back, so they hold for later processes.
#include <cstring>
#include <string>
#include <vector>

#include "platform/zarudevo/sd_statistics.h"

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/scsi_model.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

constexpr size_t kWords = sizeof(HbaDeviceStatistics) / 4;

std::vector<uint32_t> listWords(const Value *value) {
  std::vector<uint32_t> words(kWords, 0);
  if (value)
    for (size_t i = 0; i < value->list.size() && i < kWords; ++i) words[i] = value->list[i];
  return words;
}

void fill(HbaDeviceStatistics *s, const std::vector<uint32_t> &words) {
  std::memcpy(s, words.data(), sizeof *s);
}

// The words as the port's own keys (overriding what its adapter gives).
void storePortWords(Section &s, const std::vector<uint32_t> &words) {
  size_t last = 0;
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] != 0) last = i;
  std::string list;
  for (size_t i = 0; i <= last; ++i) list += (i ? "," : "") + std::to_string(words[i]);
  setValue(s, "statistics", list);
  setValue(s, "io_count", std::to_string(words[2]));
  setValue(s, "mb_count", std::to_string(words[3]));
}

}  // namespace

std::vector<uint32_t> zarudevo::portStatisticsWords(const PortView &v) {
  std::vector<uint32_t> words = listWords(v.get("statistics"));
  if (v.get("io_count")) words[2] = static_cast<uint32_t>(v.number("io_count", 0));
  if (v.get("mb_count")) words[3] = static_cast<uint32_t>(v.number("mb_count", 0));
  return words;
}

extern "C" uint32_t SDGetStatistics(uint32_t handle, uint32_t, HbaDeviceStatistics *s) {
  if (!s) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetStatistics", [&](const PortView &v) {
    fill(s, portStatisticsWords(v));
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDResetStatistics(uint32_t handle, uint32_t) {
  return runPortCallWrite(handle, "SDResetStatistics", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    storePortWords(fleet.adapters[ref.adapter].ports[ref.port].section, std::vector<uint32_t>(kWords, 0));
    changed = true;
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetPrivStatsEx(uint32_t handle, uint32_t, uint8_t *buffer, uint32_t size, uint16_t option) {
  if (!buffer) return SD_STATUS_INVALID_PARAMETER;
  // The counters as they are before the reset.
  uint32_t read = SDGetPrivStats(handle, 0, buffer, size);
  if (read != SD_STATUS_OK) return read;
  return runPortCallWrite(handle, "SDGetPrivStatsEx", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    Section &s = fleet.adapters[ref.adapter].ports[ref.port].section;
    if (option == SD_PRIV_RESET_LINK) {
      std::vector<uint32_t> stats = portStatisticsWords(viewPort(fleet, ref));
      for (size_t i = kFirstLinkWord; i <= kLastLinkWord; ++i) stats[i] = 0;
      storePortWords(s, stats);
      changed = true;
    } else if (option == SD_PRIV_RESET_FEC) {
      setValue(s, "fec_corrected", "0");
      setValue(s, "fec_uncorrected", "0");
      changed = true;
    }
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDGetPortStatisticsFC(uint32_t handle, uint32_t, const SdScsiAddress *address,
                                          HbaDeviceStatistics *s) {
  if (!address || !s) return SD_STATUS_INVALID_PARAMETER;
  static const char kCall[] = "SDGetPortStatisticsFC";
  return runPortCallWrite(handle, kCall, [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    if (address->AddressType != SD_ADDRESS_PORT_WWN) return SD_STATUS_INVALID_PARAMETER;
    PortView v = viewPort(fleet, ref);
    for (const Target *t : v.loggedIn()) {
      uint8_t wwpn[8];
      targetWwpn(v, *t, wwpn);
      if (std::memcmp(wwpn, address->Address, 8) != 0) continue;
      // A target's own script (its section) answers for it.
      FaultHit f = takeScsiFault(fleet, ref, t, 0, nullptr, kCall, &changed);
      if (f.hit) return f.status;
      fill(s, listWords(t->section.get("statistics")));
      return SD_STATUS_OK;
    }
    return SD_STATUS_NO_SUCH_TARGET;
  });
}
