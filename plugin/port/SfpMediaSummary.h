// The short transceiver summary shown before the diagnostics table: vendor,
// connector, the Fibre Channel media-type code (speed-medium-technology-
// distance, as 800-M5-SN-I), part number, speed, revision, serial number,
// identifier codes and whether the module carries the maker's mark.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diag/SfpFieldTable.h"

namespace sfp {


// Appends the summary to the decoder's text buffer; with `showMaker` set it
// includes the maker line.
void PrintMediaInformation(const uint8_t *page, size_t length, int showMaker);

}  // namespace sfp
