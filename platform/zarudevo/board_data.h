// Board and converged-port data of the simulated adapters: the board's I2C
// EEPROM with its status register, and the converged ports' general data,
// DCBX data and firmware region versions.
//
// The EEPROM holds what was last written to it (blob "board_eeprom.<adapter>",
// always the whole EEPROM), else what the adapter's `board_eeprom` key gives
// (comma list of "<offset>/<hex bytes>"), the rest zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

constexpr uint32_t kBoardEepromSize = 2048;
// At most this many entries in a `cna_regions` list, and version bytes in
// one entry (an entry of the region list is 24 bytes: 8 header bytes, then
// the version bytes).
constexpr size_t kCnaRegionsMax = 16;
constexpr size_t kCnaVersionBytesMax = 16;

// One firmware region of a converged port (`cna_regions`).
struct CnaRegion {
  uint16_t region = 0;
  uint16_t subRegion = 0;
  uint16_t running = 0;
  std::vector<uint8_t> version;
};

// Parse a `board_eeprom` value into a whole EEPROM image (zeros where the
// value gives nothing); false with `why` on a bad value.
bool parseBoardEeprom(const std::string &text, std::vector<uint8_t> &image, std::string &why);
// Parse a `cna_regions` value ("region/subregion/running/hexbytes, ...").
bool parseCnaRegions(const std::string &text, std::vector<CnaRegion> &out, std::string &why);

// Converged-adapter chip functions (FCoE chip families), by PCI device id.
bool isConvergedChip(uint16_t deviceId);

// The adapter's EEPROM image (kBoardEepromSize bytes) and its write-back.
std::vector<uint8_t> readBoardEeprom(const Adapter &a);
bool writeBoardEeprom(const Adapter &a, const std::vector<uint8_t> &image);

}  // namespace zarudevo
