// The EDC chip behind a port's transceiver interface: its version and
// status registers and its boot loader, which takes the entry sequence,
// the erase, the 68-byte records, the validation and the start in that
// order only.
#pragma once

#include <cstdint>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

// Options of the chip's two-wire accesses.
enum : uint32_t {
  kEdcVersionOption = 0xC000,
  kEdcEntryOption = 0xC001,
  kEdcDataOption = 0x8000,
  kEdcCommandOption = 0x8001,
};

bool isEdcAccess(uint16_t address, uint32_t option);
uint32_t edcRead(const PortView &v, uint8_t *buffer, uint32_t length, uint32_t offset, uint32_t option);
uint32_t edcWrite(Section &port, const PortView &v, const uint8_t *buffer, uint32_t length, uint32_t offset,
                  uint32_t option, bool &changed);

}  // namespace zarudevo
