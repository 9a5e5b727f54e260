/*
 * Turns raw transceiver values into floating-point numbers. The bit-level helpers take integers
 * directly, while the three unit conversions parse hex text through one shared reader, keep the
 * low 16 bits and scale them. No state is kept and no error is reported, so unreadable text cannot
 * be told from a true reading of 0.
 */
#include "diag/SfpConversions.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/HexDigits.h"

namespace {

// Reads hex text from its end; white space is skipped without changing the
// digit weight, any other character makes the whole value 0.
uint32_t hexTextValue(const char *text) {
  if (!text) return 0;
  size_t n = strlen(text);
  uint32_t value = 0;
  unsigned shift = 0;
  while (n > 0) {
    char c = text[--n];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') continue;
    const int d = hbacore::HexDigitValue(c);
    if (d < 0) return 0;
    const unsigned digit = static_cast<unsigned>(d);
    // Digits past the eighth are still checked but add nothing, because shifting a 32-bit value by
    // 32 or more is undefined.
    if (shift < 32) value |= digit << shift;
    shift += 4;
  }
  return value;
}

}  // namespace

extern "C" {

float buildSlope(uint16_t word) {
  return static_cast<float>(word & 0xFF) + static_cast<float>((word >> 8) & 0xFF) / 256.0f;
}

float int_bits_to_float(uint32_t bits) {
  const bool negative = (bits >> 31) != 0;
  const int exponent = static_cast<int>((bits >> 23) & 0xFF);
  const uint32_t mantissa = bits & 0x7FFFFF;
  float value;
  if (exponent == 255) {
    value = FLT_MAX;
  } else if (exponent == 0) {
    value = std::ldexp(static_cast<float>(mantissa), -149);
  } else {
    // Adds the implicit leading bit: 0x3F800000 has exponent 127 and mantissa 0, so 2^23 times
    // 2^-23 gives 1.0.
    value = std::ldexp(static_cast<float>(mantissa | 0x800000), exponent - 150);
  }
  return negative ? -value : value;
}

float buildFloat(uint32_t bits) { return int_bits_to_float(bits); }

float VoltageCalc(const char *hexText) {
  float v = static_cast<float>(hexTextValue(hexText) & 0xFFFF);
  // For example "80E8" is 33000, which gives 3.3 V.
  return v * 100.0f * 0.000001f;
}

float TxBiasCalc(const char *hexText) {
  float v = static_cast<float>(hexTextValue(hexText) & 0xFFFF);
  return (v + v) * 0.001f;
}

float TxRxPowerCalc(const char *hexText) {
  float v = static_cast<float>(hexTextValue(hexText) & 0xFFFF);
  return v * 0.1f * 0.001f;
}

}  // extern "C"
