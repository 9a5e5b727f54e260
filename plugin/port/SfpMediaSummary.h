// The short transceiver summary shown before the diagnostics table: vendor,
// connector, the Fibre Channel media-type code (speed-medium-technology-
// distance, as 800-M5-SN-I), part number, speed, revision, serial number,
// identifier codes and whether the module carries the maker's mark.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sfp {

// Six characters in vendor-specific bytes 96-101 of the serial-ID page
// (A0h, or upper page 00h of a QSFP module) that mark the maker's modules.
extern const char SfpMakerTag[7];

// Appends the summary to the decoder's text buffer; with `showMaker` set it
// includes the maker line.
void PrintMediaInformation(const uint8_t *page, size_t length, int showMaker);

}  // namespace sfp
