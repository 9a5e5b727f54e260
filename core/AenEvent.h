// One asynchronous event of a port as the adapter library delivers it, and
// what each event code means for the port's notification status.
#pragma once

#include <cstdint>

extern "C" {

// 16 bytes; the first word is the event code.
struct AenEvent {
  uint32_t AenEventCode;
  uint8_t Data[12];
};
static_assert(sizeof(AenEvent) == 16, "event record size");

}  // extern "C"

// The event's name, the notification status bits it sets and clears, and
// whether the configuration needs a refresh after it.
struct AenEventRule {
  uint32_t code;
  const char *name;
  uint32_t set;
  uint32_t clear;
  bool rebuild;
};

// The rule of a known event code (1-6, 8, 9), else NULL ("**Unknown**").
const AenEventRule *CoreFindAenEventRule(uint32_t code);
