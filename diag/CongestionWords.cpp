/*
 * Decodes a port's congestion fields from the raw property bytes cached in the device record and
 * turns their codes into display words. RefreshCongestionProperty replaces the cached bytes with a
 * new read; CongestionOf only looks at the cache, so a caller that wants current values has to
 * refresh first. The word functions keep no state and, apart from EventWords, return string
 * constants that must not be freed.
 */
#include "diag/CongestionWords.h"

#include <cstring>

#include "core/ZdCalls.h"
#include "platform/zarudevo/zarudevo.h"

namespace hbacore {

namespace {

// Byte offsets in the port property record.
enum : size_t {
  // The members lie back to back, so the distance to the next offset is the width that
  // CongestionOf must read: 0x58 to 0x5c is a 32-bit threshold, 0x5c to 0x5e a 16-bit reason.
  kEvents = 0x54,
  kLinkIntegrityType = 0x56,
  kLinkIntegrityThreshold = 0x58,
  kDeliveryReason = 0x5c,
  kCongestionType = 0x5e,
  kCongestionPeriod = 0x60,
  kSeverity = 0x64,
  kFabricFlags = 0x65,
  kCurrentState = 0x66,
  kVirtualLane = 0x67,
  kSecondsSinceEvent = 0x68,
  kLinkIntegrityEvents = 0x6c,
  kDeliveryEvents = 0x6d,
  kIoThrottling = 0x6e,
};
// The I/O throttling byte has the highest offset and is one byte wide, so this one comparison
// covers all the members above.
static_assert(static_cast<size_t>(kIoThrottling) < static_cast<size_t>(kSdmPortPropertySize), "congestion members inside the port property");

}  // namespace

PortCongestion CongestionOf(const SDMDevice *device) {
  const uint8_t *p = device->DevicePortProperty;
  PortCongestion c;
  c.events = sdm::Get16(p, kEvents);
  c.linkIntegrityType = sdm::Get16(p, kLinkIntegrityType);
  c.linkIntegrityThreshold = sdm::Get32(p, kLinkIntegrityThreshold);
  c.deliveryReason = sdm::Get16(p, kDeliveryReason);
  c.congestionType = sdm::Get16(p, kCongestionType);
  c.congestionPeriod = sdm::Get32(p, kCongestionPeriod);
  c.severity = p[kSeverity];
  c.fabricFlags = p[kFabricFlags];
  c.currentState = p[kCurrentState];
  c.virtualLane = p[kVirtualLane];
  c.secondsSinceEvent = sdm::Get32(p, kSecondsSinceEvent);
  c.linkIntegrityEvents = p[kLinkIntegrityEvents];
  c.deliveryEvents = p[kDeliveryEvents];
  c.ioThrottling = p[kIoThrottling];
  return c;
}

bool RefreshCongestionProperty(SDMDevice *device) {
  // The read goes into a local record first, so that a failed call cannot leave the cached one
  // half overwritten.
  HbaDevicePortProperty property;
  memset(&property, 0, sizeof property);
  if (ZdCall(SDGetHbaDevicePortProperty, device->DeviceHandle, 0u, &property) != 0) return false;
  memcpy(device->DevicePortProperty, &property, sizeof property);
  return true;
}

const char *CongestionStateWord(uint8_t state) {
  return state == 0 ? "Healthy" : state == 1 ? "Congested" : "Unknown";
}

const char *SeverityWord(uint8_t severity) {
  switch (severity) {
    case 0xF1: return "Warning";
    case 0xF7: return "Alarm";
    case 0: return "None";
    default: return "Reserved";
  }
}

const char *LinkIntegrityTypeWord(uint16_t type) {
  static const char *const kWords[] = {"Unknown",
                                       "Link Failure",
                                       "Loss-of-Synchronization",
                                       "Loss-of-Signal",
                                       "Primitive Sequence Protocol Error",
                                       "Invalid Transmission Word",
                                       "Invalid CRC"};
  // Types 0 to 6 index the table; 7 to 14 and those above 15 have no word of their own.
  if (type < sizeof kWords / sizeof kWords[0]) return kWords[type];
  return type == 15 ? "Device Specific" : "Reserved";
}

const char *DeliveryReasonWord(uint16_t reason) {
  switch (reason) {
    case 0: return "Unknown";
    case 1: return "Timeout";
    case 2: return "Unable to Route";
    case 15: return "Device Specific";
    default: return "Reserved";
  }
}

const char *CongestionTypeWord(uint16_t type) {
  switch (type) {
    case 0: return "Clear";
    case 1: return "Lost Credit";
    case 2: return "Credit Stall";
    case 3: return "Oversubscription";
    case 15: return "Device Specific";
    default: return "Reserved";
  }
}

const char *FabricFlagsWord(uint32_t flags) {
  // Bit 0 decides first: flags 6 still read as a reject, while flags 7 reach the next test, where
  // bit 2 wins over bit 1.
  if (!(flags & 1)) return "RDF Reject";
  if (flags & 4) return "RDF Completed (Cisco)";
  if (flags & 2) return "RDF Completed (Brocade)";
  return "RDF Completed";
}

const char *EventWord(int bit) {
  static const char *const kWords[] = {"Congestion", "Delivery", "Link Integrity"};
  return bit >= 0 && bit < 3 ? kWords[bit] : "";
}

// Events 5 (bits 0 and 2) with the separator ", " give "Congestion, Link Integrity"; bits above 2
// are ignored.
std::string EventWords(uint16_t events, const char *separator) {
  std::string out;
  for (int bit = 0; bit < 3; ++bit) {
    if (!(events & (1u << bit))) continue;
    if (!out.empty()) out += separator;
    out += EventWord(bit);
  }
  return out;
}

const char *VirtualLaneWord(uint8_t mode) {
  return mode == 1 ? "Operational" : mode == 2 ? "Non-Operational" : "Disabled";
}

// Mode 0 reads "Disabled", not "None", and so does any mode above 2.
const char *IoThrottlingWord(uint8_t mode) { return mode == 1 ? "None" : mode == 2 ? "Active" : "Disabled"; }

}  // namespace hbacore
