// The congestion members of a port's property record and the words the
// engine's congestion views show for them, shared by the text displays and
// the XML elements.
#pragma once

#include <cstdint>
#include <string>

#include "core/SdmDevice.h"

namespace hbacore {

// The congestion members as the adapter's driver keeps them in the port
// property record.
struct PortCongestion {
  uint16_t events;                // bit 0 congestion, 1 delivery, 2 link integrity
  uint16_t linkIntegrityType;
  uint32_t linkIntegrityThreshold;
  uint16_t deliveryReason;
  uint16_t congestionType;
  uint32_t congestionPeriod;      // ms
  uint8_t severity;
  uint8_t fabricFlags;
  uint8_t currentState;
  uint8_t virtualLane;
  uint32_t secondsSinceEvent;
  uint8_t linkIntegrityEvents;
  uint8_t deliveryEvents;
  uint8_t ioThrottling;
};
PortCongestion CongestionOf(const SDMDevice *device);

// Reads the port property afresh into the record; false (the record kept as
// it was) when the read fails.
bool RefreshCongestionProperty(SDMDevice *device);

const char *CongestionStateWord(uint8_t state);
const char *SeverityWord(uint8_t severity);
const char *LinkIntegrityTypeWord(uint16_t type);
// Values without a meaning of their own read "Reserved".
const char *DeliveryReasonWord(uint16_t reason);
const char *CongestionTypeWord(uint16_t type);
const char *FabricFlagsWord(uint32_t flags);
// "Congestion", "Delivery" or "Link Integrity" for event bits 0 to 2.
const char *EventWord(int bit);
// The words of the set event bits in bit order; empty for none.
std::string EventWords(uint16_t events, const char *separator);
// "Operational", "Non-Operational" or "Disabled".
const char *VirtualLaneWord(uint8_t mode);
// "None", "Active" or "Disabled".
const char *IoThrottlingWord(uint8_t mode);

}  // namespace hbacore
