// Numeric helpers of the transceiver diagnostics.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "diag/SfpConversions.h"

namespace {

// The low byte is the whole part and the high byte counts 256ths: 0x6401 is 1 + 100/256 =
// 1.390625.
TEST(SfpConversions, BuildSlope) {
  const struct {
    uint16_t word;
    float slope;
  } cases[] = {{0x0001, 1.0f}, {0x8001, 1.5f}, {0x0A01, 1.0390625f}, {0x6401, 1.390625f},
               {0x0000, 0.0f}, {0xFFFF, 255.99609375f}, {0x4000, 0.25f}};
  for (const auto &c : cases) EXPECT_FLOAT_EQ(buildSlope(c.word), c.slope) << std::hex << c.word;
}

// Infinities and NaN become the largest finite float with their sign kept, and denormals keep
// their exact value, so 0x00000001 is 2 to the power -149.
TEST(SfpConversions, IntBitsToFloat) {
  const struct {
    uint32_t bits;
    float value;
  } cases[] = {
      {0x3F800000, 1.0f},  {0xC0000000, -2.0f},   {0x00000000, 0.0f},
      {0x00000001, std::ldexp(1.0f, -149)},        {0x007FFFFF, std::ldexp(8388607.0f, -149)},
      {0x7F7FFFFF, FLT_MAX}, {0x7F800000, FLT_MAX}, {0xFF800000, -FLT_MAX},
      {0x7FC00000, FLT_MAX}, {0x447A0000, 1000.0f},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(int_bits_to_float(c.bits), c.value) << std::hex << c.bits;
    EXPECT_EQ(buildFloat(c.bits), c.value) << std::hex << c.bits;
  }
  // Negative zero compares equal to zero, so its sign needs a check of its own.
  EXPECT_TRUE(std::signbit(int_bits_to_float(0x80000000)));
}

// Steps are 0.0001 V, 0.002 mA and 0.0001 mW: 0x80E8 is 33000, or 3.3 V; 0x0FA0 is 4000, or 8 mA;
// 0x1388 is 5000, or 0.5 mW.
TEST(SfpConversions, UnitConversions) {
  EXPECT_NEAR(VoltageCalc("80e8"), 3.3f, 1e-6);
  EXPECT_NEAR(VoltageCalc("80E8"), 3.3f, 1e-6);
  EXPECT_NEAR(VoltageCalc("ffff"), 6.5535f, 1e-5);
  EXPECT_NEAR(TxBiasCalc("0fa0"), 8.0f, 1e-6);
  EXPECT_NEAR(TxRxPowerCalc("1388"), 0.5f, 1e-6);
  EXPECT_NEAR(TxRxPowerCalc(" 13 88 "), 0.5f, 1e-6);  // blanks keep the digit weight
  // Not hex, empty or missing: 0.
  for (const char *bad : {"13g8", "", "-1", static_cast<const char *>(nullptr)}) {
    EXPECT_EQ(VoltageCalc(bad), 0.0f);
    EXPECT_EQ(TxBiasCalc(bad), 0.0f);
    EXPECT_EQ(TxRxPowerCalc(bad), 0.0f);
  }
  // Only the low 16 bits count.
  EXPECT_NEAR(TxRxPowerCalc("11388"), 0.5f, 1e-6);
}

}  // namespace
