#include "cli/CongestionWords.h"

#include <cstddef>

namespace hbacore {

namespace {
constexpr uint16_t kDeviceSpecific = 15;

template <size_t N>
const char *Word(const char *const (&words)[N], uint16_t value) {
  if (value < N) return words[value];
  return value == kDeviceSpecific ? "Device Specific" : "Reserved";
}
}  // namespace

const char *ScmLinkIntegrityEventWord(uint16_t type) {
  static const char *const kWords[] = {"Unknown",        "Link Failure",
                                       "Loss-of-Synchronization", "Loss-of-Signal",
                                       "Primitive Sequence Protocol Error", "Invalid Transmission Word",
                                       "Invalid CRC"};
  return Word(kWords, type);
}

const char *ScmCongestionEventWord(uint16_t type) {
  static const char *const kWords[] = {"Clear", "Lost Credit", "Credit Stall", "Oversubscription"};
  return Word(kWords, type);
}

const char *ScmDeliveryReasonWord(uint16_t reason) {
  static const char *const kWords[] = {"Unknown", "Timeout", "Unable to Route"};
  return Word(kWords, reason);
}

const char *ScmSeverityWord(uint8_t severity) {
  switch (severity) {
    case 0xF1: return "Warning";
    case 0xF7: return "Alarm";
    case 0: return "None";
    default: return "Reserved";
  }
}

const char *ScmStateWord(uint8_t state) { return state == 0 ? "Healthy" : state == 1 ? "Congested" : "Unknown"; }

const char *ScmFabricConnectionWord(uint8_t flags) {
  if (!(flags & 1)) return "RDF Reject";
  if (flags & 4) return "RDF Completed (Cisco)";
  return (flags & 2) ? "RDF Completed (Brocade)" : "RDF Completed";
}

}  // namespace hbacore
