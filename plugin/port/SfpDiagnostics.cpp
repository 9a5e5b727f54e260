#include "plugin/port/SfpDiagnostics.h"

#include <cstdio>

#include "diag/SfpDmiData.h"
#include "plugin/port/SfpDecoder.h"
#include "plugin/port/SfpMediaSummary.h"
#include "plugin/runtime/CoreServices.h"
#include "plugin/runtime/TraceLog.h"

namespace sfp {

void CalculateDetailsDMIData(const uint8_t *page, size_t length) {
  if (!page || IsQsfpClassPage(page, length)) return;
  FillDMIArrays(page, length);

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

float getValueAt(int type, int kind) { return ::getValueAt(type, kind); }

const char *getDMIStatusAt(int flag, int kind, const char *text) { return ::getDMIStatusAt(flag, kind, text); }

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
