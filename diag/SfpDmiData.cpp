// The digital diagnostics arrays of an SFF-8472 module and their calibrated
// readings.
#include "diag/SfpDmiData.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/ByteOrder.h"
#include "core/CoreLog.h"
#include "diag/SfpConversions.h"

// The library's own arrays. A program that defines arrays of these names
// (the plug-in) takes their place; weak, so that such a program is not
// taken for a second definition.
extern "C" {
__attribute__((weak)) float valueArray[5][5];
__attribute__((weak)) float slopeArray[5];
__attribute__((weak)) float offsetArray[5];
__attribute__((weak)) float rxPowerArray[5];
}

namespace {

enum Row { kTemperature = 0, kVoltage = 1, kBias = 2, kTxPower = 3, kRxPower = 4 };
enum Column { kValue = 0, kHighAlarm = 1, kHighWarning = 2, kLowWarning = 3, kLowAlarm = 4 };

// Scale of one unit of the raw 16-bit readings, per row: 1/256 C, 100 uV,
// 2 uA, 0.1 uW. The calibration offsets are stored in these raw units.
constexpr float kRawUnit[4] = {1.0f / 256.0f, 100.0f * 0.000001f, 2.0f * 0.001f, 0.1f * 0.001f};

// Threshold fields of each row: high alarm, high warning, low warning, low
// alarm (image offsets; A2h bytes 0-39).
constexpr uint16_t kThresholds[5][4] = {
    {256, 260, 262, 258}, {264, 268, 270, 266}, {272, 276, 278, 274},
    {280, 284, 286, 282}, {288, 292, 294, 290},
};

// Readings, MSB first (A2h bytes 96-105).
constexpr uint16_t kReadings[5] = {352, 354, 356, 358, 360};

// Calibration fields: slope and offset per row 0-3; Rx_PWR(0) at 328, the
// higher coefficients 4 bytes below each other.
constexpr uint16_t kSlopes[4] = {340, 344, 332, 336};
constexpr uint16_t kOffsets[4] = {342, 346, 334, 338};
constexpr uint16_t kRxPower0 = 328;

// A0h byte 92, the diagnostic monitoring type, and its bit for a module
// whose readings need the calibration constants.
constexpr uint16_t kDiagMonitoringType = 92;
constexpr uint32_t kExternallyCalibrated = 0x10;

bool present(size_t length, uint16_t offset, unsigned size) { return static_cast<size_t>(offset) + size <= length; }

// Big-endian field of `size` bytes, 0 when it does not lie in the image.
uint32_t field(const uint8_t *image, size_t length, uint16_t offset, unsigned size) {
  if (!present(length, offset, size)) return 0;
  return static_cast<uint32_t>(hbacore::BeN(image + offset, size));
}

// Hex text of the 16-bit field, as the conversion helpers take it ("" when
// absent).
void fieldHex(const uint8_t *image, size_t length, uint16_t offset, char *out, size_t outSize) {
  out[0] = '\0';
  if (present(length, offset, 2)) snprintf(out, outSize, "%04x", field(image, length, offset, 2));
}

float signedTemperature(uint32_t raw) {
  return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(raw))) / 256.0f;
}

// The 8.8 slope field: first byte the integer part, second the fraction.
float slopeField(const uint8_t *image, size_t length, uint16_t offset) {
  const uint16_t be = static_cast<uint16_t>(field(image, length, offset, 2));
  return buildSlope(static_cast<uint16_t>((be >> 8) | (be << 8)));
}

float offsetField(const uint8_t *image, size_t length, uint16_t offset) {
  return static_cast<float>(static_cast<int16_t>(field(image, length, offset, 2)));
}

float clampToFloat(double v) {
  if (std::isnan(v)) return 0.0f;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

// External calibration of a stored value of rows 0-3: slope and offset of
// SFF-8472 (offset in raw units), none when the slope is exactly 0.
float calibrate(int row, float x) {
  const float s = slopeArray[row];
  if (s == 0.0f) return x;
  return clampToFloat(static_cast<double>(x) * s + static_cast<double>(offsetArray[row]) * kRawUnit[row]);
}

// Received power: the SFF-8472 polynomial over the raw reading (0.1 uW),
// given and returned in mW. All-zero coefficients (internal calibration)
// leave the value as it is.
float calibrateRxPower(float q) {
  bool any = false;
  for (float c : rxPowerArray) any = any || c != 0.0f;
  if (!any) return q;
  const double p = static_cast<double>(q) / (0.1 * 0.001);
  double r = 0.0;
  for (int k = 4; k >= 0; --k) r = r * p + rxPowerArray[k];
  return clampToFloat(r * 0.1 * 0.001);
}

float calibrated(int row, int column) {
  const float x = valueArray[row][column];
  return row == kRxPower ? calibrateRxPower(x) : calibrate(row, x);
}

double dBm(float mW) { return 10.0 * std::log10(static_cast<double>(mW)); }

}  // namespace

namespace sfp {

void FillDMIArrays(const uint8_t *image, size_t length) {
  if (!image) return;
  char hex[8];
  // Each reading is an MSB and an LSB field of one byte each.
  auto raw = [&](int row) {
    return (field(image, length, kReadings[row], 1) << 8) | field(image, length, kReadings[row] + 1, 1);
  };
  auto reading = [&](int row) { return static_cast<float>(raw(row)); };

  // Temperature: signed 16-bit in 1/256 C, readings and thresholds alike.
  valueArray[kTemperature][kValue] = signedTemperature(raw(kTemperature));
  for (int c = 0; c < 4; ++c)
    valueArray[kTemperature][kHighAlarm + c] = signedTemperature(field(image, length, kThresholds[kTemperature][c], 2));

  valueArray[kVoltage][kValue] = reading(kVoltage) * 100.0f * 0.000001f;
  const float bias = reading(kBias);
  valueArray[kBias][kValue] = (bias + bias) * 0.001f;
  valueArray[kTxPower][kValue] = reading(kTxPower) * 0.1f * 0.001f;
  valueArray[kRxPower][kValue] = reading(kRxPower) * 0.1f * 0.001f;
  for (int c = 0; c < 4; ++c) {
    fieldHex(image, length, kThresholds[kVoltage][c], hex, sizeof hex);
    valueArray[kVoltage][kHighAlarm + c] = VoltageCalc(hex);
    fieldHex(image, length, kThresholds[kBias][c], hex, sizeof hex);
    valueArray[kBias][kHighAlarm + c] = TxBiasCalc(hex);
    fieldHex(image, length, kThresholds[kTxPower][c], hex, sizeof hex);
    valueArray[kTxPower][kHighAlarm + c] = TxRxPowerCalc(hex);
    fieldHex(image, length, kThresholds[kRxPower][c], hex, sizeof hex);
    valueArray[kRxPower][kHighAlarm + c] = TxRxPowerCalc(hex);
  }
  // The constants of A2h bytes 56-91 hold only for an externally calibrated
  // module; an internally calibrated one reports finished values, and its
  // bytes there mean nothing: no slope and no coefficients, so nothing is
  // applied to its readings.
  const bool external = (field(image, length, kDiagMonitoringType, 1) & kExternallyCalibrated) != 0;
  for (int r = 0; r < 4; ++r) {
    slopeArray[r] = external ? slopeField(image, length, kSlopes[r]) : 0.0f;
    offsetArray[r] = external ? offsetField(image, length, kOffsets[r]) : 0.0f;
  }
  for (int k = 0; k < 5; ++k)
    rxPowerArray[k] =
        external ? buildFloat(field(image, length, static_cast<uint16_t>(kRxPower0 - 4 * k), 4)) : 0.0f;
}

}  // namespace sfp

extern "C" {

void CalculateDMIData(const uint8_t *image, uint32_t length) {
  if (!image) return;
  sfp::FillDMIArrays(image, length);
  static const char *const kRowNames[5] = {"Temperature (C)", "Voltage (V)", "Tx Bias (mA)", "Tx Power (mW)",
                                           "Rx Power (mW)"};
  for (int r = 0; r < 5; ++r)
    PADMLogMessage(CORE_MSG_DEBUG, "CalculateDMIData: %s value %.02f, high alarm %.02f, high warning %.02f, "
                   "low warning %.02f, low alarm %.02f", kRowNames[r], static_cast<double>(valueArray[r][0]),
                   static_cast<double>(valueArray[r][1]), static_cast<double>(valueArray[r][2]),
                   static_cast<double>(valueArray[r][3]), static_cast<double>(valueArray[r][4]));
  PADMLogMessage(CORE_MSG_DEBUG, "CalculateDMIData: Tx Power %.02f dBm, Rx Power %.02f dBm",
                 dBm(valueArray[kTxPower][kValue]), dBm(valueArray[kRxPower][kValue]));
  PADMLogMessage(CORE_MSG_DEBUG, "CalculateDetailsDMIData done.");
}

float getValueAt(int type, int kind) {
  if (kind < 1 || kind > 5) return 0.0f;
  int column;
  switch (type) {
    case 0: column = kValue; break;
    case 2: column = kHighAlarm; break;
    case 3: column = kHighWarning; break;
    case 4: column = kLowWarning; break;
    case 5: column = kLowAlarm; break;
    default: return 0.0f;
  }
  return calibrated(kind - 1, column);
}

const char *getDMIStatusAt(int flag, int kind, const char *text) {
  if (kind == 0) return text;
  if (kind < 1 || kind > 5) return "Fault";
  if (flag != 1) return "Normal";
  const int row = kind - 1;
  const float r = calibrated(row, kValue);
  if (r >= calibrated(row, kHighAlarm) || r <= calibrated(row, kLowAlarm)) return "Fault";
  if (r >= calibrated(row, kHighWarning) || r <= calibrated(row, kLowWarning)) return "Warning";
  return "Normal";
}

}  // extern "C"
