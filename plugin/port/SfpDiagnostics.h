// Digital diagnostic monitoring of SFF-8472 modules: the five live readings
// (temperature, supply voltage, Tx bias, Tx and Rx optical power) with their
// alarm and warning thresholds, the external calibration, and the table of
// the port DMI display.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sfp {

// Fills valueArray, slopeArray, offsetArray (rows 0-3) and rxPowerArray from
// the A2h page; the calibration arrays stay zero unless the module is
// externally calibrated. A QSFP-class module leaves the arrays as they are.
void CalculateDetailsDMIData(const uint8_t *page, size_t length);

// One calibrated number of the table: `kind` 1-5 selects temperature,
// voltage, bias, Tx power, Rx power; `type` 0 the reading, 2 the high alarm,
// 3 the high warning, 4 the low warning, 5 the low alarm. 0 otherwise.
float getValueAt(int type, int kind);

// "Normal", "Warning" or "Fault" for one reading (`kind` 1-5) against its
// calibrated thresholds; every kind 1-5 is "Normal" when `flag` is not 1;
// kind 0 gives `text`, any other kind "Fault".
const char *getDMIStatusAt(int flag, int kind, const char *text);

// The media summary (with the maker line when `flag` is set) and, for an SFP
// that implements digital diagnostics, the diagnostics table.
void PrintSFPDMI(const uint8_t *page, size_t length, int flag);

}  // namespace sfp
