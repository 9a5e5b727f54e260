// Numeric helpers of the transceiver diagnostics: calibration slopes, the
// IEEE single-precision coefficients and the unit conversions of the A2h
// readings and thresholds.
#pragma once

#include <cstdint>

extern "C" {
// Unsigned 8.8 fixed-point slope: the low byte of `word` is the integer part,
// the high byte the fraction in 1/256 steps (0x0001 -> 1.0, 0x8001 -> 1.5).
// A slope stored big-endian on the page (integer byte first) is passed with
// its first byte in the low half.
float buildSlope(uint16_t word);

// IEEE 754 single-precision value of 32 bits, worked out arithmetically.
// Subnormals are honoured; an exponent field of 255 (infinity or NaN) gives
// +/-3.4028235e38 by the sign bit.
float int_bits_to_float(uint32_t bits);
float buildFloat(uint32_t bits);

// Conversions of a 16-bit reading given as hex text (as the field reader
// formats it): volts (100 uV units), milliamperes (2 uA units) and
// milliwatts (0.1 uW units). Text that is not hex reads as 0.
float VoltageCalc(const char *hexText);
float TxBiasCalc(const char *hexText);
float TxRxPowerCalc(const char *hexText);
}
