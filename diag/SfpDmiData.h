// Digital diagnostics of an SFF-8472 module: the five live readings
// (temperature, supply voltage, Tx bias, Tx and Rx optical power) with their
// alarm and warning thresholds and the external calibration, kept in the
// four exported arrays, and the calibrated numbers and status words read
// back from them.
//
// The arrays are reached through the dynamic symbol table: inside a program
// that exports arrays of these names (the plug-in) the library works on the
// program's arrays.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Rows: temperature, voltage, Tx bias, Tx power, Rx power. Columns: value,
// high alarm, high warning, low warning, low alarm.
extern float valueArray[5][5];
// Calibration slopes and offsets of temperature, voltage, Tx bias and Tx
// power (entry 4 unused).
extern float slopeArray[5];
extern float offsetArray[5];
// Rx power coefficients Rx_PWR(0) to Rx_PWR(4).
extern float rxPowerArray[5];

// Fills the arrays from page A2h of the image (fields outside `length` read
// as 0) and logs them with the measured powers in dBm.
void CalculateDMIData(const uint8_t *image, uint32_t length);

// One calibrated number: `kind` 1-5 selects temperature, voltage, bias, Tx
// power, Rx power; `type` 0 the reading, 2 the high alarm, 3 the high
// warning, 4 the low warning, 5 the low alarm. 0 otherwise.
float getValueAt(int type, int kind);

// "Normal", "Warning" or "Fault" for one reading (`kind` 1-5) against its
// calibrated thresholds; every kind 1-5 is "Normal" when `flag` is not 1;
// kind 0 gives `text`, any other kind "Fault".
const char *getDMIStatusAt(int flag, int kind, const char *text);

}  // extern "C"

namespace sfp {
// The arrays from page A2h of the image, without logging; the calibration
// constants only for an externally calibrated module (zero otherwise).
void FillDMIArrays(const uint8_t *image, size_t length);
}  // namespace sfp
