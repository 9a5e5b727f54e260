// Digital diagnostics: conversion of the A2h readings and thresholds, the
// external calibration, the status rule and the printed table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plugin/port/SfpDiagnostics.h"
#include "plugin/runtime/CoreServices.h"
#include "tests/fixtures/sfp_pages.h"
#include "tests/plugin/port/sfp_test_util.h"

namespace {

using fixtures::SfpPageBuilder;
// The image holds two pages end to end, A0h at 0 and A2h at 256, so byte n of the A2h page sits at
// A2 + n. The temperature reading at A2 + 96 is image byte 352.
constexpr size_t A2 = SfpPageBuilder::kA2;

// Kinds count from 1 and pick row kind - 1 of valueArray. For kind 0 or 6 getValueAt answers 0.
enum Kind { kTemp = 1, kVcc = 2, kBias = 3, kTxPower = 4, kRxPower = 5 };
// A threshold sits in column type - 1 of its row: high alarm (2) in column 1, low alarm (5) in
// column 4. Type 1 selects nothing, so these numbers are not plain column indexes.
enum Type { kValue = 0, kHighAlarm = 2, kHighWarning = 3, kLowWarning = 4, kLowAlarm = 5 };

// The reference module, externally calibrated: DDM implemented, external
// calibration, average power (A0h byte 92).
SfpPageBuilder ExternallyCalibrated() {
  // Starting from the reference module keeps its readings and its slopes of 1.0, so a test writes
  // only the constants it examines.
  SfpPageBuilder b = fixtures::sfp16GFcWithDiagnostics();
  b.byte(92, 0x58);
  return b;
}

// Converted readings and calibration constants live in global arrays that CalculateDetailsDMIData
// fills and getValueAt and getDMIStatusAt read. Clearing them before and after a test keeps one
// module's values out of the next test.
class SfpDiagnostics : public ::testing::Test {
 protected:
  void SetUp() override { sfptest::resetCalibrationArrays(); }
  void TearDown() override { sfptest::resetCalibrationArrays(); }
  void calculate(const SfpPageBuilder &b, size_t length = 512) {
    sfp::CalculateDetailsDMIData(b.data(), length);
  }
};

TEST_F(SfpDiagnostics, ReadingsOfTheReferenceModule) {
  calculate(fixtures::sfp16GFcWithDiagnostics());
  struct {
    int kind, type;
    float expected;
  } cases[] = {
      {kTemp, kValue, 25.5f},        {kTemp, kHighAlarm, 80.0f},    {kTemp, kHighWarning, 75.0f},
      {kTemp, kLowWarning, -5.0f},   {kTemp, kLowAlarm, -10.0f},    {kVcc, kValue, 3.3f},
      {kVcc, kHighAlarm, 3.6f},      {kVcc, kLowAlarm, 3.0f},       {kBias, kValue, 8.0f},
      {kBias, kHighWarning, 26.0f},  {kBias, kLowWarning, 4.0f},    {kTxPower, kValue, 0.5f},
      {kTxPower, kLowWarning, 0.125f}, {kRxPower, kValue, 0.4f},    {kRxPower, kLowAlarm, 0.01f},
  };
  // The rows name the kind first, but getValueAt takes the type first. Results are in C, V, mA and
  // mW.
  for (const auto &c : cases)
    EXPECT_NEAR(sfp::getValueAt(c.type, c.kind), c.expected, 1e-5)
        << "kind " << c.kind << " type " << c.type;
  // Each reading lies strictly between its two warning thresholds, so the rule itself must answer
  // and the fallback text "x" must not come back.
  for (int kind = kTemp; kind <= kRxPower; ++kind)
    EXPECT_STREQ(sfp::getDMIStatusAt(1, kind, "x"), "Normal") << kind;
}

// A temperature is a signed 16-bit count of 1/256 C. 0x1980 is 6528 and gives 25.5; 0xFF80 is -128
// and gives -0.5, where an unsigned conversion would give 255.5.
TEST_F(SfpDiagnostics, TemperatureIsSigned) {
  struct {
    uint16_t raw;
    float celsius;
  } cases[] = {{0x1980, 25.5f}, {0xFF80, -0.5f}, {0x8000, -128.0f}, {0x7FFF, 127.99609f},
               {0x4B80, 75.5f}, {0xD880, -39.5f}, {0x0000, 0.0f}};
  for (const auto &c : cases) {
    SfpPageBuilder b;
    // The same raw word goes into the reading, the high alarm and the low alarm, as all three need
    // the signed conversion. The module stores the two alarms next to each other, while valueArray
    // keeps them in columns 1 and 4.
    b.byte(0, 0x03).be16(A2 + 96, c.raw).be16(A2 + 0, c.raw).be16(A2 + 2, c.raw);
    calculate(b);
    EXPECT_FLOAT_EQ(valueArray[0][0], c.celsius) << std::hex << c.raw;
    EXPECT_FLOAT_EQ(valueArray[0][1], c.celsius) << std::hex << c.raw;
    EXPECT_FLOAT_EQ(valueArray[0][4], c.celsius) << std::hex << c.raw;
  }
}

// A slope is its 16-bit word divided by 256, so 0x0180 = 384 gives 1.5. The module stores the
// slopes in the order Tx_I, Tx_PWR, T, V; slopeArray orders them T, V, Tx_I, Tx_PWR.
TEST_F(SfpDiagnostics, SlopesAreEightDotEightFixedPoint) {
  SfpPageBuilder b = ExternallyCalibrated();
  b.be16(A2 + 84, 0x0180)    // T slope 1.5
      .be16(A2 + 88, 0x0040)  // V slope 0.25
      .be16(A2 + 76, 0x0200)  // Tx_I slope 2.0: both bytes count
      .be16(A2 + 80, 0x0A01);  // Tx_PWR slope 10 + 1/256
  calculate(b);
  EXPECT_FLOAT_EQ(slopeArray[0], 1.5f);
  EXPECT_FLOAT_EQ(slopeArray[1], 0.25f);
  EXPECT_FLOAT_EQ(slopeArray[2], 2.0f);
  EXPECT_FLOAT_EQ(slopeArray[3], 10.00390625f);
  // 25.5 x 1.5 = 38.25 and 8.0 x 2.0 = 16.0. Thresholds are scaled as well: the bias high alarm of
  // 30 mA becomes 60.
  EXPECT_NEAR(sfp::getValueAt(kValue, kTemp), 38.25f, 1e-4);
  EXPECT_NEAR(sfp::getValueAt(kValue, kBias), 16.0f, 1e-4);
  EXPECT_NEAR(sfp::getValueAt(kHighAlarm, kBias), 60.0f, 1e-4);

  // Slope 1.0 and offset 0 leave the readings as they are.
  calculate(ExternallyCalibrated());
  for (int row = 0; row < 4; ++row) EXPECT_FLOAT_EQ(slopeArray[row], 1.0f) << row;
  EXPECT_FLOAT_EQ(sfp::getValueAt(kValue, kBias), valueArray[2][0]);
  // A zero slope means no external calibration.
  slopeArray[0] = 0.0f;
  // A zero slope switches off the offset too; applied alone, 5000 / 256 would add about 19.5 C.
  offsetArray[0] = 5000.0f;
  EXPECT_FLOAT_EQ(sfp::getValueAt(kValue, kTemp), 25.5f);
}

// offsetArray keeps the signed words as raw counts, and getValueAt converts them to the unit of
// the reading. 0xFC18 is -1000; times 100 uV that is -0.1 V, so 3.3 becomes 3.2.
TEST_F(SfpDiagnostics, OffsetsAreSignedInReadingUnits) {
  SfpPageBuilder b = ExternallyCalibrated();
  b.be16(A2 + 86, 0x0100)     // T offset +256/256 C
      .be16(A2 + 90, 0xFC18)  // V offset -1000 x 100 uV
      .be16(A2 + 78, 0xFE0C)  // Tx_I offset -500 x 2 uA
      .be16(A2 + 82, 0x03E8);  // Tx_PWR offset +1000 x 0.1 uW
  calculate(b);
  EXPECT_FLOAT_EQ(offsetArray[0], 256.0f);
  EXPECT_FLOAT_EQ(offsetArray[1], -1000.0f);
  EXPECT_FLOAT_EQ(offsetArray[2], -500.0f);
  EXPECT_FLOAT_EQ(offsetArray[3], 1000.0f);
  EXPECT_NEAR(sfp::getValueAt(kValue, kTemp), 26.5f, 1e-4);
  EXPECT_NEAR(sfp::getValueAt(kValue, kVcc), 3.2f, 1e-4);
  EXPECT_NEAR(sfp::getValueAt(kValue, kBias), 7.0f, 1e-4);
  EXPECT_NEAR(sfp::getValueAt(kValue, kTxPower), 0.6f, 1e-4);
}

// Received power is a polynomial in the raw count, with 32-bit floats as coefficients. With
// Rx_PWR(0) = 1000 and Rx_PWR(1) = 1, a count of 4000 gives 5000, or 0.5 mW. If all coefficients
// are zero the reading passes unchanged, but one nonzero coefficient is enough to apply the
// formula: the last row yields 1600 counts from the square term alone.
TEST_F(SfpDiagnostics, ReceivedPowerCalibration) {
  struct {
    uint32_t rx0, rx1, rx2;
    float expected;  // mW, for a reading of 4000 x 0.1 uW
  } cases[] = {
      {0, 0, 0, 0.4f},                  // internally calibrated
      {0, 0x3F800000, 0, 0.4f},         // Rx_PWR(1) = 1
      {0x447A0000, 0x3F800000, 0, 0.5f},  // + Rx_PWR(0) = 1000 x 0.1 uW
      {0, 0x40000000, 0, 0.8f},         // Rx_PWR(1) = 2
      {0, 0, 0x38D1B717, 0.16f},        // Rx_PWR(2) = 1e-4: 1e-4 x 4000^2
  };
  for (const auto &c : cases) {
    SfpPageBuilder b = ExternallyCalibrated();
    b.be32(A2 + 72, c.rx0).be32(A2 + 68, c.rx1).be32(A2 + 64, c.rx2);
    calculate(b);
    EXPECT_NEAR(sfp::getValueAt(kValue, kRxPower), c.expected, 1e-4) << std::hex << c.rx1;
  }
  // Coefficients in element k = Rx_PWR(k), read from 328 - 4k.
  SfpPageBuilder b;
  b.byte(0, 0x03).byte(92, 0x50);
  // Adding k at bit 23 raises the exponent of 1.0f, so coefficient k is 2^k and a reversed order
  // would show. Rx_PWR(0) = 1 lies at 328 and Rx_PWR(4) = 16 at 312.
  for (int k = 0; k < 5; ++k) b.be32(328 - 4 * k, 0x3F800000u + (static_cast<uint32_t>(k) << 23));
  calculate(b);
  for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(rxPowerArray[k], std::ldexp(1.0f, k)) << k;
}

// The constants of A2h bytes 56-91 count only when A0h byte 92 names the
// module externally calibrated (bit 4); an internally calibrated module's
// readings are final whatever those bytes hold.
TEST_F(SfpDiagnostics, CalibrationOnlyForAnExternallyCalibratedModule) {
  struct Case {
    const char *what;
    uint8_t type;  // A0h byte 92
    float celsius, volts, milliamps, txMilliwatts, rxMilliwatts;
  } cases[] = {
      {"internally calibrated", 0x68, 37.5f, 3.3f, 8.0f, 0.5f, 0.4f},
      {"no calibration bit", 0x40, 37.5f, 3.3f, 8.0f, 0.5f, 0.4f},
      {"externally calibrated", 0x58, 36.5f, 3.2f, 7.0f, 0.6f, 0.8f},
  };
  for (const Case &c : cases) {
    SfpPageBuilder b = fixtures::sfp16GFcWithDiagnostics();
    // The three cases share the same constants and differ only in byte 92, so a changed result can
    // come from nothing else. Of 0x68, 0x40 and 0x58 only the last has bit 4 set.
    b.byte(92, c.type)
        .be16(A2 + 96, 0x2580)    // 37.5 C
        .be16(A2 + 86, 0xFF00)    // T offset -1 C
        .be16(A2 + 90, 0xFC18)    // V offset -1000 x 100 uV
        .be16(A2 + 78, 0xFE0C)    // Tx_I offset -500 x 2 uA
        .be16(A2 + 82, 0x03E8)    // Tx_PWR offset +1000 x 0.1 uW
        .be32(A2 + 68, 0x40000000);  // Rx_PWR(1) = 2
    calculate(b);
    EXPECT_NEAR(sfp::getValueAt(kValue, kTemp), c.celsius, 1e-4) << c.what;
    EXPECT_NEAR(sfp::getValueAt(kValue, kVcc), c.volts, 1e-4) << c.what;
    EXPECT_NEAR(sfp::getValueAt(kValue, kBias), c.milliamps, 1e-4) << c.what;
    EXPECT_NEAR(sfp::getValueAt(kValue, kTxPower), c.txMilliwatts, 1e-4) << c.what;
    EXPECT_NEAR(sfp::getValueAt(kValue, kRxPower), c.rxMilliwatts, 1e-4) << c.what;
  }
}

TEST_F(SfpDiagnostics, StatusRule) {
  // Thresholds: high alarm 80, high warning 75, low warning -5, low alarm -10.
  struct {
    float reading;
    const char *status;
  } cases[] = {
      {90.0f, "Fault"},    {80.0f, "Fault"},   {79.9f, "Warning"}, {75.0f, "Warning"},
      {25.0f, "Normal"},   {-4.9f, "Normal"},  {-5.0f, "Warning"}, {-7.0f, "Warning"},
      {-10.0f, "Fault"},   {-20.0f, "Fault"},
  };
  // The first and the last kind cover both ends of valueArray. Thresholds are inclusive and alarms
  // win over warnings: 80.0 is a Fault, 79.9 only a Warning.
  for (int kind : {kTemp, kRxPower}) {
    for (const auto &c : cases) {
      // The reset also zeroes slopes and received-power coefficients, so the row written by hand
      // is compared without calibration.
      sfptest::resetCalibrationArrays();
      float *row = valueArray[kind - 1];
      row[0] = c.reading;
      row[1] = 80.0f;
      row[2] = 75.0f;
      row[3] = -5.0f;
      row[4] = -10.0f;
      EXPECT_STREQ(sfp::getDMIStatusAt(1, kind, ""), c.status)
          << "kind " << kind << " reading " << c.reading;
      // With a first argument of 0 the thresholds are not consulted, and even a reading of 90 is
      // Normal.
      EXPECT_STREQ(sfp::getDMIStatusAt(0, kind, ""), "Normal");
    }
  }
  // Kind 0 hands back the caller's text. Kinds outside the table give Fault, even when the first
  // argument is 0.
  EXPECT_STREQ(sfp::getDMIStatusAt(1, 0, "given"), "given");
  EXPECT_STREQ(sfp::getDMIStatusAt(0, 6, ""), "Fault");
  EXPECT_STREQ(sfp::getDMIStatusAt(1, -1, ""), "Fault");
}

TEST_F(SfpDiagnostics, ValueSelectors) {
  valueArray[1][0] = 3.3f;
  valueArray[1][1] = 3.6f;
  EXPECT_FLOAT_EQ(sfp::getValueAt(0, 2), 3.3f);
  EXPECT_FLOAT_EQ(sfp::getValueAt(2, 2), 3.6f);
  // Row 1 holds nonzero values, so the 0 for types 1, 6 and -1 shows that the selector was
  // rejected and no neighbouring cell was returned.
  for (auto tk : {std::pair<int, int>{1, 2}, {6, 2}, {-1, 2}, {0, 0}, {0, 6}})
    EXPECT_FLOAT_EQ(sfp::getValueAt(tk.first, tk.second), 0.0f);
}

TEST_F(SfpDiagnostics, QsfpLeavesArraysAndPrintsNoTable) {
  // These two values act as markers: calculating for a QSFP module must neither convert into the
  // arrays nor clear them, so values of an earlier module stay until someone resets them.
  valueArray[0][0] = 42.0f;
  slopeArray[3] = 7.0f;
  SfpPageBuilder q = fixtures::qsfp28Module();
  calculate(q);
  EXPECT_FLOAT_EQ(valueArray[0][0], 42.0f);
  EXPECT_FLOAT_EQ(slopeArray[3], 7.0f);

  for (const SfpPageBuilder &b : {q, fixtures::sfpWithoutDiagnostics()}) {
    sfptest::TextBuffer buffer;
    sfp::PrintSFPDMI(b.data(), 512, 1);
    EXPECT_NE(buffer.text().find("Media Information"), std::string::npos);
    EXPECT_EQ(buffer.text().find("Temperature"), std::string::npos);
  }
}

TEST_F(SfpDiagnostics, ShortImageReadsNothingPastIt) {
  SfpPageBuilder b = fixtures::sfp16GFcWithDiagnostics();
  calculate(b, 256);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_FLOAT_EQ(valueArray[r][c], 0.0f) << r << c;
  // Half of the temperature pair lies inside, the other half not.
  calculate(b, 353);
  EXPECT_FLOAT_EQ(valueArray[0][0], 25.0f);
  EXPECT_FLOAT_EQ(valueArray[1][0], 0.0f);
}

TEST_F(SfpDiagnostics, PrintedTable) {
  SfpPageBuilder b = fixtures::sfp16GFcWithDiagnostics();
  b.be16(A2 + 96, 0xFF80)      // -0.5 C: below the low warning, above the low alarm
      .be16(A2 + 6, 0x0000);   // low warning 0 C
  const std::string text = sfptest::dmiText(b.data());
  // Temperature, voltage and bias print with two decimals, both powers with four. Only the
  // temperature status differs, as -0.5 is below the raised low warning of 0 but above the low
  // alarm of -10.
  const std::string table =
      "\n                 Temperature   Voltage     Tx Bias    Tx Power    Rx Power\n"
      "\n                     (C)         (V)        (mA)        (mW)        (mW)\n"
      "\n              --------------   -------     -------    --------    --------\n"
      "\n        Value      -0.50         3.30        8.00      0.5000      0.4000\n"
      "\n       Status    Warning       Normal      Normal      Normal      Normal\n"
      "\n   High Alarm      80.00         3.60       30.00      1.0000      2.0000\n"
      "\n High Warning      75.00         3.50       26.00      0.8000      1.6000\n"
      "\n  Low Warning       0.00         3.10        4.00      0.1250      0.0200\n"
      "\n    Low Alarm     -10.00         3.00        2.00      0.1000      0.0100\n";
  // Matching the dashes before the table and the heading after it also pins its place between the
  // media summary and the full listing.
  EXPECT_NE(text.find(std::string(81, '-') + "\n" + table + "\nOptical Transceiver"),
            std::string::npos)
      << text;
}

}  // namespace
