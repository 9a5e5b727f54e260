// The stand-alone engine's D-Port test: the result display, the worker that
// checks, runs and shows one test, its thread launcher and the entry with
// the adapter-level checks.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/SdmDevice.h"
#include "core/VersionPredicates.h"
#include "diag/DPortTest.h"
#include "diag/DiagSettings.h"
#include "diag/MonitorSupport.h"
#include "diag/XmlDPortResult.h"
#include "nvram/BootFromSan.h"
#include "nvram/NvramMessages.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"

namespace {

using hbacore::kNoDevice;
// The plain int codes are results that the entry and the worker return to their callers. 72 has
// two uses: a port already in diagnostics mode, and a test held back because of a boot
// configuration.
constexpr int kNotSupportedFamily = 7;
constexpr int kOldFirmware = 18;
constexpr int kMezzanine = 49;
using hbacore::kMaintenanceMode;
constexpr int kOptionDisabled = 70;
constexpr int kInDiagMode = 72;
constexpr int kSpeedTooLow = 75;
constexpr int kNoSfp = 98;
constexpr int kNoMemory = 115;
constexpr int kVirtualPort = 286;
constexpr uint32_t kStaticDiagMode = 0x201;
// Compared as a plain number with the speed code at offset 52 of the port property: 0x16 is 22, so
// a code of 0x10 is refused while 0x16 and 0x32 pass.
constexpr uint32_t kSpeedCode16Gb = 0x16;

// The attribute needs a declaration of its own because GCC does not take it in this position on a
// function definition. It lets the compiler check the arguments against literal formats.
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *format, ...) {
  // Longer text is cut at 255 characters; the widest table row below, four columns of 20, stays
  // well under that.
  char text[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  return text;
}

void Print(const std::string &line) { pafxPrint(line.c_str()); }

// The operands are promoted to int, so the cast is what drops the surplus high byte: 0x1234 gives
// 0x123412, then 0x3412.
uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>(v << 8 | v >> 8); }
uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

// A message of the worker: an XML status element with the text in XML mode,
// else the print sink.
void Show(const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, 1, 1);
  else
    Print(text);
}

std::string Port(const SDMDevice *d) { return Format("HBA %u (%s)", d->Instance, nvrammsg::Model(d).c_str()); }

// Gives both the result code and a format for the reason. The caller passes the returned string to
// Format with the reason as the sole argument, so a new string must keep exactly one unsigned
// conversion.
const char *ReasonLine(uint32_t reason, int *code) {
  switch (reason) {
    case 0: *code = 71; return "Reason: Reserved (0x%x)";
    case 1: *code = 56; return "Reason: Unexpected reject code (0x%x)";
    case 2: *code = 57; return "Reason: Unexpected Phase (0x%x)";
    case 3: *code = 58; return "Reason: Retry exceeded (0x%x)";
    case 4: *code = 59; return "Reason: Test Timeout (0x%x)";
    case 5: *code = 78; return "Reason: Dynamic mode not supported by attached switch (0x%x)";
    case 6: *code = 77; return "Reason: Test stopped by user  (0x%x)";
    default: *code = 71; return "Reason: Unknown error (0x%x)";
  }
}

// Each Diff is the sending end's power minus the receiving end's, so -2 dBm sent and -3 dBm
// received show 1. Unless zeroLoss is set, the allowance is the distance in meters times 0.007:
// 100 m gives 0.7.
void PowerLines(double egressTx, double egressRx, double ingressTx, double ingressRx, bool zeroLoss, uint32_t loss) {
  if (zeroLoss)
    Print("Allowable Power Loss: 0");
  else
    Print(Format("Allowable Power Loss: %lf", loss * 0.001 * 3 * 2.3333333333333335));
  Print(Format("Egress Power: Tx: %lf dBm, Rx: %lf dBm, Diff: %lf dBm", egressTx, egressRx, egressTx - egressRx));
  Print(Format("Ingress Power: Tx: %lf dBm, Rx: %lf dBm, Diff: %lf dBm", ingressTx, ingressRx, ingressTx - ingressRx));
}

}  // namespace

extern "C" {

int DisplayAdapterDPortDiagnosticResult(SDMDevice *device, DPortTestResult *r) {
  if (!r) return 0;
  // A null device is allowed: it counts as a driver without the second interface, and the adapter
  // header is left out.
  const bool v2 = device && CoreIsDriverWithDPortV2Support(device);
  // XML mode hands over the whole record, refused tests included, before any text is printed.
  if (bXmlOutPut) return XML_EmitDiagnosticsDPortTestResult(device, r, 1, 1);
  Print(Format("Start Time: %s", r->StartTime));
  Print(Format("End Time  : %s", r->EndTime));
  if (device) PrintHBAHeader(device);
  // A refused test carries no results worth a table, so only the text for mailbox word 2 is shown.
  if (r->Mbx1 == kDPortMailboxRefused) {
    Print(hbacore::DPortRefusalText(r->Mbx2));
    return 71;
  }
  Print(Format("%20s%20s%20s%20s", "   HBA Port", "Electrical Loopback", "Optical Loopback", "Link Traffic"));
  Print(Format("%20s%20s%20s%20s", "   --------", "-------------------", "----------------", "------------"));
  Print(Format("%8s%10s%02u%16s0x%02x%16s0x%02x%16s0x%02x", "Value ", " ", r->HBAPort, " ",
               r->HBAElectricalLoopbackTestType, " ", r->HBAOpticalLoopbackTestType, " ", r->HBALinkTrafficTestType));
  Print(Format("%8s%8s0x%02x%16s0x%02x%16s0x%02x%16s0x%02x", "Status ", " ", r->HBAOveralTestResult, " ",
               r->HBAElectricalLoopbackTestResult, " ", r->HBAOpticalLoopbackTestResult, " ",
               r->HBALinkTrafficTestResult));
  // GetDportTestResult also sets g_iDiagResult on each call, so after these four calls it holds
  // the value for the link traffic code. Reordering the calls changes that global.
  char words[4][20];
  GetDportTestResult(r->HBAOveralTestResult, words[0], sizeof words[0]);
  GetDportTestResult(r->HBAElectricalLoopbackTestResult, words[1], sizeof words[1]);
  GetDportTestResult(r->HBAOpticalLoopbackTestResult, words[2], sizeof words[2]);
  GetDportTestResult(r->HBALinkTrafficTestResult, words[3], sizeof words[3]);
  Print(Format("%8s%12s%20s%20s%20s", "Result", words[0], words[1], words[2], words[3]));
  Print("");
  if (v2) {
    // The raw hex value is swapped to host order here, whereas DPortPowerDbm below takes the
    // record's big-endian value and swaps it itself.
    Print(Format("Tx Power: 0x%x", Swap16(r->HBATxPower)));
    Print(Format("Rx Power: 0x%x", Swap16(r->HBARxPower)));
  }
  Print("--------");
  Print("Details:");
  Print("--------");
  Print(Format("Mbx1: 0x%x", r->Mbx1));
  Print(Format("Mbx2: 0x%x", r->Mbx2));
  // Switch powers of 0 show 0 dBm, as the adapter's do.
  double swRx = hbacore::DPortPowerDbm(r->SwRxPower);
  double swTx = hbacore::DPortPowerDbm(r->SwTxPower);
  const double hbaTx = hbacore::DPortPowerDbm(r->HBATxPower);
  const double hbaRx = hbacore::DPortPowerDbm(r->HBARxPower);
  // The record keeps the switch's byte order. Bytes 00 00 01 F4 load as 0xF4010000 on a
  // little-endian host and become 500 after the swap.
  const uint32_t latency = Swap32(r->SwRoundTripLinkLatency);
  const uint32_t distance = Swap32(r->SwLinkDistance);
  if (r->HBAOveralTestResult == kDPortPassed) {
    if (!v2) return 0;
    Print(Format("\nRoundtrip Link Latency: %u ns", latency));
    Print(Format("Cable Link Distance: %u meters", distance));
    // Egress pairs the adapter's Tx with the switch's Rx, ingress the switch's Tx with the
    // adapter's Rx, so each line describes one direction of the cable.
    PowerLines(hbaTx, swRx, swTx, hbaRx, false, distance);
    return 0;
  }
  // Mailbox word 2 holds a failure reason only when the low four bits of word 1 are 2. With word 2
  // at 4 the reason is a timeout and the code 59; in another phase the reason falls back to 0 and
  // the code to 71.
  const uint32_t reason = (r->Mbx1 & 0xF) == 2 ? (r->Mbx2 & 0xF) : 0;
  int code = 71;
  const char *line = ReasonLine(reason, &code);
  Print(Format(line, reason));
  // For reason 5 and for 7 upwards the switch powers are shown as 0. Reasons 0 to 4 and a stop by
  // the user keep the values received.
  if (reason >= 5 && reason != 6) swRx = swTx = 0.0;
  if (!v2) return code;
  Print(Format("\nRoundtrip Link Latency: %u ns", latency));
  Print(Format("Cable Link Distance: %u meters", distance));
  // A failed test shows the adapter's own powers and the allowance as 0; only the switch's values
  // can differ from 0.
  PowerLines(0.0, swRx, swTx, 0.0, true, 0);
  return code;
}

int StartAdapterDPortDiagnosticsTest(SDMDevice *device) {
  const time_t started = time(nullptr);
  int result = 0;
  bool setBit = false;
  bool allocationFailed = false;
  if (!device) {
    Show("Adapter not found!");
    result = g_iDiagResult = kNoDevice;
  } else if (!CheckAdapterDPortOption(device)) {
    Show(Format("Diagnostic Port test is currently disable with %s!", Port(device).c_str()));
    result = kOptionDisabled;
  } else {
    const uint8_t refreshed = GetHBADevicePortStatus(device);
    PADMLogMessage(CORE_MSG_DEBUG, "StartAdapterDPortDiagnosticsTest: GetHBADevicePortStatus() returns %u",
                   refreshed);
    // This test has to come before bit 0 is set below: a status of 0x200 would otherwise turn into
    // 0x201 and be taken for diagnostics mode.
    if (device->NotificationStatus == kStaticDiagMode) {
      Show(Format("Unable to start Diagnostics Port test on %s. Selected port is in Diagnostics mode.",
                  Port(device).c_str()));
      result = g_iDiagResult = kInDiagMode;
    } else {
      // Bit 0 marks the running test. Remembering whether it was clear beforehand keeps the worker
      // from removing a mark that somebody else had set.
      setBit = (device->NotificationStatus & 1) == 0;
      device->NotificationStatus |= 1;
      if (sdm::LinkState(device, 2) == 1) {
        Show(Format("Unable to start Diagnostics Port test on %s. No valid SFP module detected!", Port(device).c_str()));
        result = g_iDiagResult = kNoSfp;
      } else if (sdm::Get32(device->DevicePortProperty, 52) < kSpeedCode16Gb) {
        Show(Format("Unable to start Diagnostics Port test from %s. Minimum link speed must be 16Gbps!",
                    Port(device).c_str()));
        result = g_iDiagResult = kSpeedTooLow;
      } else {
        auto *record = static_cast<DPortTestResult *>(CoreZMalloc(sizeof(DPortTestResult)));
        if (!record) {
          Show("Unable to allocate memory!");
          result = g_iDiagResult = kNoMemory;
          allocationFailed = true;
        } else {
          g_DiagState = 2;
          if (CoreIsDriverWithDPortV2Support(device))
            DPortDiagnosticTestV2(device, record);
          else
            DPortDiagnosticTest(device, record);
          // The display reads the record, so it must finish before CoreFree; its code becomes the
          // worker's result.
          result = DisplayAdapterDPortDiagnosticResult(device, record);
          CoreFree(record);
          PADMLogMessage(CORE_MSG_DEBUG, "D_Port test took %ld seconds", static_cast<long>(time(nullptr) - started));
        }
      }
      // The mark of a running test goes with the test.
      if (setBit) device->NotificationStatus &= ~1u;
    }
  }
  hbacore::RestoreMonitorTerminal();
  // State 1 is set on every way out except an allocation failure, which leaves the state as it
  // was.
  if (!allocationFailed) g_DiagState = 1;
  return result;
}

int CreateDPortDiagnosticThreadTest(SDMDevice *device) {
  // The reset must precede the thread, because the worker moves the state on to 2 and 1.
  g_DiagState = 0;
  hbacore::RunMonitorThread(StartAdapterDPortDiagnosticsTest, device, "CreateDPortDiagnosticThreadTest");
  return g_iDiagResult;
}

int RunDPortDiagnosticTest(SDMDevice *device) {
  // Port and the checks after it read through the pointer, so the null test has to stay first.
  if (!device) return kNoDevice;
  int result = 0;
  const std::string port = Port(device);
  if (isMezzHBA(device)) {
    Show(Format("Port Diagnostics test is unsupported with current %s", port.c_str()));
    result = kMezzanine;
  } else if (CoreIsAdapterPortInMaintenanceMode(device)) {
    Show(Format("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                static_cast<int>(device->Instance), nvrammsg::Model(device).c_str()));
    result = kMaintenanceMode;
  } else if (isVirtualPortHBA(device)) {
    const uint8_t *w = sdm::Wwpn(device);
    Show(Format("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1],
                w[2], w[3], w[4], w[5], w[6], w[7]));
    result = kVirtualPort;
  } else if (!CoreDeviceFamilyHas(device, kTraitDPort)) {
    Show(Format("Option is not supported with current %s!", port.c_str()));
    result = kNotSupportedFamily;
  } else if (!isFirmwareWithDPortSupport(nvrammsg::Firmware(device).c_str())) {
    Show(Format("Unsupported firmware on %s", port.c_str()));
    result = kOldFirmware;
  } else if (GetFCBootConfigInfo(device, 0) && !GetForceUpdateOption()) {
    // A boot configuration blocks the test unless GetForceUpdateOption returns nonzero, which lets
    // the run go ahead.
    Show(Format("Diagnotics Port  test has been suspended, current%s has BFS configuration!", port.c_str()));
    result = kInDiagMode;
  } else {
    if (!bXmlOutPut) Print(Format("Starting diagnostic port test of %s, please wait...", port.c_str()));
    // The worker runs on the calling thread here and its return value is used directly;
    // CreateDPortDiagnosticThreadTest is the route that uses a separate thread.
    result = StartAdapterDPortDiagnosticsTest(device);
  }
  return result;
}

}  // extern "C"
