// Words of the congestion management values that the driver keeps for a
// port and its targets, shared by the text and XML congestion views.
#pragma once

#include <cstdint>

namespace hbacore {

// Link integrity event type: 0 "Unknown", 1 "Link Failure" ... 6 "Invalid
// CRC", 15 "Device Specific", anything else "Reserved".
const char *ScmLinkIntegrityEventWord(uint16_t type);
// Congestion (peer congestion) event type: 0 "Clear", 1 "Lost Credit",
// 2 "Credit Stall", 3 "Oversubscription", 15 "Device Specific", else
// "Reserved".
const char *ScmCongestionEventWord(uint16_t type);
// Delivery reason: 0 "Unknown", 1 "Timeout", 2 "Unable to Route", 15
// "Device Specific", else "Reserved".
const char *ScmDeliveryReasonWord(uint16_t reason);
// Severity: 0xF1 "Warning", 0xF7 "Alarm", 0 "None", else "Reserved".
const char *ScmSeverityWord(uint8_t severity);
// Current state: 0 "Healthy", 1 "Congested", else "Unknown".
const char *ScmStateWord(uint8_t state);
// Fabric connection flags: bit 0 clear "RDF Reject"; set "RDF Completed",
// with the fabric's maker by bit 2 (Cisco) or else bit 1 (Brocade).
const char *ScmFabricConnectionWord(uint8_t flags);

}  // namespace hbacore
