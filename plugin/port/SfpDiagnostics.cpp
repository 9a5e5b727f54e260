#include "plugin/port/SfpDiagnostics.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "diag/SfpConversions.h"
#include "plugin/port/SfpDecoder.h"
#include "plugin/port/SfpMediaSummary.h"
#include "plugin/runtime/CoreServices.h"
#include "plugin/runtime/TraceLog.h"

namespace sfp {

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

// Big-endian 16-bit field read through the field table, 0 when absent.
uint16_t field16(const uint8_t *page, size_t length, uint16_t offset) {
  char hex[8] = {0};
  GetFieldData(page, length, nullptr, kFieldHex2, offset, hex, sizeof hex);
  unsigned value = 0;
  if (hex[0] && sscanf(hex, "%4x", &value) != 1) value = 0;
  return static_cast<uint16_t>(value);
}

uint32_t field32(const uint8_t *page, size_t length, uint16_t offset) {
  char hex[12] = {0};
  GetFieldData(page, length, nullptr, kFieldHex4, offset, hex, sizeof hex);
  unsigned value = 0;
  if (hex[0] && sscanf(hex, "%8x", &value) != 1) value = 0;
  return value;
}

// Hex text of the 16-bit field, as the conversion helpers take it.
void fieldHex(const uint8_t *page, size_t length, uint16_t offset, char *out, size_t outSize) {
  out[0] = '\0';
  GetFieldData(page, length, nullptr, kFieldHex2, offset, out, outSize);
}

// MSB/LSB reading pair by label.
uint16_t reading(const uint8_t *page, size_t length, const char *msb, const char *lsb) {
  uint32_t hi = GetRawData(GetFieldEntry(page, length, msb), page, length, false);
  uint32_t lo = GetRawData(GetFieldEntry(page, length, lsb), page, length, false);
  return static_cast<uint16_t>((hi << 8) | lo);
}

float signedTemperature(uint16_t raw) {
  return static_cast<float>(static_cast<int16_t>(raw)) / 256.0f;
}

// The 8.8 slope field: first byte the integer part, second the fraction.
float slopeField(const uint8_t *page, size_t length, uint16_t offset) {
  uint16_t be = field16(page, length, offset);
  return buildSlope(static_cast<uint16_t>((be >> 8) | (be << 8)));
}

float offsetField(const uint8_t *page, size_t length, uint16_t offset) {
  return static_cast<float>(static_cast<int16_t>(field16(page, length, offset)));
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
  return clampToFloat(static_cast<double>(x) * s +
                      static_cast<double>(offsetArray[row]) * kRawUnit[row]);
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

}  // namespace

void CalculateDetailsDMIData(const uint8_t *page, size_t length) {
  if (!page || IsQsfpClassPage(page, length)) return;
  char hex[8];

  // Temperature: signed 16-bit in 1/256 C, readings and thresholds alike.
  valueArray[kTemperature][kValue] =
      signedTemperature(reading(page, length, "Temperature MSB", "Temperature LSB"));
  for (int c = 0; c < 4; ++c)
    valueArray[kTemperature][kHighAlarm + c] =
        signedTemperature(field16(page, length, kThresholds[kTemperature][c]));
  slopeArray[kTemperature] = slopeField(page, length, 340);
  offsetArray[kTemperature] = offsetField(page, length, 342);

  const float vcc = reading(page, length, "Vcc MSB", "Vcc LSB");
  valueArray[kVoltage][kValue] = vcc * 100.0f * 0.000001f;
  for (int c = 0; c < 4; ++c) {
    fieldHex(page, length, kThresholds[kVoltage][c], hex, sizeof hex);
    valueArray[kVoltage][kHighAlarm + c] = VoltageCalc(hex);
  }
  slopeArray[kVoltage] = slopeField(page, length, 344);
  offsetArray[kVoltage] = offsetField(page, length, 346);

  const float bias = reading(page, length, "TX Bias MSB", "TX Bias LSB");
  valueArray[kBias][kValue] = (bias + bias) * 0.001f;
  for (int c = 0; c < 4; ++c) {
    fieldHex(page, length, kThresholds[kBias][c], hex, sizeof hex);
    valueArray[kBias][kHighAlarm + c] = TxBiasCalc(hex);
  }
  slopeArray[kBias] = slopeField(page, length, 332);
  offsetArray[kBias] = offsetField(page, length, 334);

  const float txPower = reading(page, length, "TX Power MSB", "TX Power LSB");
  valueArray[kTxPower][kValue] = txPower * 0.1f * 0.001f;
  for (int c = 0; c < 4; ++c) {
    fieldHex(page, length, kThresholds[kTxPower][c], hex, sizeof hex);
    valueArray[kTxPower][kHighAlarm + c] = TxRxPowerCalc(hex);
  }
  slopeArray[kTxPower] = slopeField(page, length, 336);
  offsetArray[kTxPower] = offsetField(page, length, 338);

  const float rxPower = reading(page, length, "RX Power MSB", "RX Power LSB");
  valueArray[kRxPower][kValue] = rxPower * 0.1f * 0.001f;
  for (int c = 0; c < 4; ++c) {
    fieldHex(page, length, kThresholds[kRxPower][c], hex, sizeof hex);
    valueArray[kRxPower][kHighAlarm + c] = TxRxPowerCalc(hex);
  }
  for (int k = 0; k < 5; ++k)
    rxPowerArray[k] = buildFloat(field32(page, length, static_cast<uint16_t>(328 - 4 * k)));

  static const char *const kRowNames[5] = {"Temperature (C)", "Voltage (V)", "Tx Bias (mA)", "Tx Power (mW)",
                                           "Rx Power (mW)"};
  static const char *const kColumnNames[5] = {"Value", "High Alarm", "High Warning", "Low Warning", "Low Alarm"};
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c)
      TraceLogLevel(8, "%s %s (valueArray[%d][%d]): %.02f", kRowNames[r], kColumnNames[c], r, c,
                    static_cast<double>(valueArray[r][c]));
    if (r < 4)
      TraceLogLevel(8, "%s Slope (slopeArray[%d]): %.04f, Offset (offsetArray[%d]): %.02f", kRowNames[r], r,
                    static_cast<double>(slopeArray[r]), r, static_cast<double>(offsetArray[r]));
  }
  for (int k = 0; k < 5; ++k)
    TraceLogLevel(8, "Rx_PWR(%d) (rxPowerArray[%d]): %e", k, k, static_cast<double>(rxPowerArray[k]));
  TraceLogLevel(8, "CalculateDetailsDMIData done.");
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

void PrintSFPDMI(const uint8_t *page, size_t length, int flag) {
  if (!page) return;
  PrintMediaInformation(page, length, flag);
  if (IsQsfpClassPage(page, length) ||
      GetSFPTableBitValue(page, length, "Diag Monitoring Type:", 0x40) == 0)
    return;

  char line[256];
  snprintf(line, sizeof line, "\n%28s%10s%12s%12s%12s\n", "Temperature", "Voltage", "Tx Bias",
           "Tx Power", "Rx Power");
  SfpAppendText(line);
  snprintf(line, sizeof line, "\n%24s%12s%12s%12s%12s\n", "(C)", "(V)", "(mA)", "(mW)", "(mW)");
  SfpAppendText(line);
  snprintf(line, sizeof line, "\n%28s%10s%12s%12s%12s\n", "--------------", "-------",
           "-------", "--------", "--------");
  SfpAppendText(line);

  auto valueRow = [&](const char *label, int type) {
    snprintf(line, sizeof line, "\n%14s%10.2f%13.2f%12.2f%12.4f%12.4f\n", label,
             getValueAt(type, 1), getValueAt(type, 2), getValueAt(type, 3), getValueAt(type, 4),
             getValueAt(type, 5));
    SfpAppendText(line);
  };
  valueRow("Value ", 0);
  snprintf(line, sizeof line, "\n%14s%10s%13s%12s%12s%12s\n", "Status ",
           getDMIStatusAt(1, 1, ""), getDMIStatusAt(1, 2, ""), getDMIStatusAt(1, 3, ""),
           getDMIStatusAt(1, 4, ""), getDMIStatusAt(1, 5, ""));
  SfpAppendText(line);
  valueRow("High Alarm ", 2);
  valueRow("High Warning ", 3);
  valueRow("Low Warning ", 4);
  valueRow("Low Alarm ", 5);
}

}  // namespace sfp
