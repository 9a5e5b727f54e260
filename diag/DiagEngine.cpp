/*
 * Runs the loopback test and the read/write buffer test on one adapter port and shows the results
 * as text or XML. The entry functions check port mode, driver, targets and loopback settings, then
 * hand over to a worker that copies the user's settings into a request, repeats the test and frees
 * the result list of each pass. The thread launchers run the same workers on a monitor thread. All
 * of them share global state: g_DiagState steers the loops, g_iDiagResult carries the outcome and
 * g_TotalRun the pass count. The launchers therefore reset g_DiagState before the thread starts
 * and read the globals only afterwards.
 */
#include "diag/DiagEngine.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/Discovery.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/VersionPredicates.h"
#include "core/ZdCalls.h"
#include "diag/HbaStatistics.h"
#include "diag/MonitorSupport.h"
#include "diag/XmlDiagResults.h"
#include "output/EngineServices.h"
#include "targets/TargetLookup.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// These codes go back to the caller, and the workers also put some of them in g_iDiagResult. 48
// means an unsupported loopback type, 120 an unsupported driver and 119 a port without targets.
constexpr int kNoAdapter = 8;
constexpr int kNotSupported = 48;
constexpr int kAllDisabled = 45;
constexpr int kMissingDevice = 46;
using hbacore::kMaintenanceMode;
constexpr int kOutOfMemory = 115;
constexpr int kNoTargets = 119;
constexpr int kDriverUnsupported = 120;

std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *format, ...) {
  char text[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  return text;
}

// Only a value of exactly 1 switches a preference on.
bool Pref(const char *key) { return PADMPreferenceGetKeyValue(key, 0) == 1; }

bool OneOf(int v, std::initializer_list<int> list) {
  for (int x : list)
    if (v == x) return true;
  return false;
}

// TestCount / TestIncrement, rounded up; an increment of 0 counts as 1.
int CountedIterations(const DiagTable &t) {
  int increment = t.TestIncrement > 0 ? t.TestIncrement : 1;
  // A count of 10 with an increment of 3 gives (10 + 2) / 3 = 4 passes. A count of 0 or less gives
  // no pass, so such a run does something only when Continuous is set.
  return t.TestCount <= 0 ? 0 : (t.TestCount + increment - 1) / increment;
}

// Looks at the keyboard once per pass. A negative key means nothing was pressed; a key other than
// the abort key flushes the input and the run goes on.
bool AbortKey(int abortKey) {
  int key = hbacore::MonitorKey();
  if (key < 0) return false;
  if (key == abortKey) return true;
  hbacore::FlushMonitorInput();
  return false;
}

// A zero-filled request of a loop; NULL, with the failure shown and the
// terminal restored, when memory is exhausted.
DiagTable *NewRequest() {
  // The caller owns the request and must release it with CoreFree on every path, early refusals
  // included.
  auto *table = static_cast<DiagTable *>(CoreZMalloc(sizeof(DiagTable)));
  if (table) return table;
  pafxPrint("Unable to allocate memory!");
  g_iDiagResult = kOutOfMemory;
  hbacore::RestoreMonitorTerminal();
  return nullptr;
}

const char *DriverVersion(const SDMDevice *d) {
  // The property is kept as raw bytes on the device and read here through its structure; the
  // device must not be null.
  return reinterpret_cast<const HbaDeviceDriverProperty *>(d->DeviceDriverProperty)->DriverVersion;
}

// The first eight bytes written and read back of a miscompared target.
void PrintMiscompareData(const RWBufferTestResult *r) {
  const uint8_t *s = r->SentData, *v = r->ReceivedData;
  pafxDiagnosticsPrint(Format("          Expected Data: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x\n          Received "
                              "Data: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x\n",
                              s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                              v[7])
                           .c_str());
}

}  // namespace

extern "C" {

// Decides from three things whether the chosen loopback type may run: the adapter family's traits,
// two preferences and the data pattern. Returns 0 when it may, else 48, or 8 for a null port.
int CheckSupportedLoopbackType(SDMDevice *port) {
  if (!port) return kNoAdapter;
  char pattern[32] = "";
  GetUserDiagParamValueStr("DP", pattern);
  const int type = GetUserDiagParamValue("LT");
  const int family = CoreGetVCXType(port);
  // The comparison ignores case, so crpat counts as a standard pattern too. Families with the
  // own-patterns traits accept the types concerned only with a pattern other than these three,
  // unless another trait admits the type.
  const bool standardPattern =
      strcasecmp(pattern, "CRPAT") == 0 || strcasecmp(pattern, "CJTPAT") == 0 || strcasecmp(pattern, "CSPAT") == 0;
  PADMLogMessage(CORE_MSG_DEBUG, "CheckSupportedLoopbackType: vcxType=%d Data Pattern Type=%d %s", family,
                 standardPattern ? 1 : 0, pattern);
  PADMLogMessage(CORE_MSG_DEBUG, "CheckSupportedLoopbackType: vcxType=%d Loopback Type=%d", family, type);
  const bool k9t = Pref("node.fcoe.k9t.loopback.enable");
  auto has = [family](AdapterFamilyTrait t) { return CoreFamilyHas(family, t) != 0; };
  const bool byPreference = has(kTraitLoopbackByPreference), ownPatterns = has(kTraitLoopbackOwnPatterns);
  bool supported = false;
  switch (type) {
    case 0: supported = has(kTraitLoopback0); break;
    case 1:
    case 4:
      // Types 1 and 4 follow the same rule. A by-preference family needs both preferences here,
      // while types 2 and 3 need only the first.
      supported = has(kTraitLoopback1) || (byPreference && k9t && Pref("node.cna.diag.intloopback.enable")) ||
                  (ownPatterns && !standardPattern);
      break;
    case 2:
      // The order of the choice matters: a by-preference family depends on the preference alone,
      // even if it also has the own-patterns trait. An own-patterns family with CRPAT is refused,
      // and a family with neither trait is accepted.
      supported = byPreference ? k9t : ownPatterns ? !standardPattern : true;
      break;
    case 3:
      supported = has(kTraitLoopback3) || (byPreference && k9t) || (has(kTraitLoopback3OwnPatterns) && !standardPattern);
      break;
    case 5: supported = has(kTraitLoopback5); break;
    case 6: supported = true; break;
    default: supported = false; break;
  }
  const int result = supported ? 0 : kNotSupported;
  PADMLogMessage(CORE_MSG_DEBUG, "CheckSupportedLoopbackType: retVal=%d\n", result);
  return result;
}

// Recognizes the card by two variables of the cached NVRAM image: 127 must be 0x1D7A and 128 one
// of the four listed values. These are hexadecimal, so 0x22A to 0x22F are not included.
int isOskoDarvitCard(SDMDevice *port) {
  if (!port) return 0;
  uint32_t device = ZdCall(SDGetVariableValue, port->DeviceHandle, port->DeviceCurrentNVRAM, 128u);
  uint32_t vendor = ZdCall(SDGetVariableValue, port->DeviceHandle, port->DeviceCurrentNVRAM, 127u);
  return vendor == 0x1D7A && (device == 0x228 || device == 0x229 || device == 0x230 || device == 0x231);
}

void UpdateProgressIndicator(char *buffer, int step) {
  // Step 4 and negative steps leave the previous character in place. Steps 1 to 3 have their own
  // characters, and 0 or 5 and above give a dash. The buffer needs room for two bytes.
  if (!buffer || step == 4 || step < 0) return;
  buffer[0] = step == 1 ? '\\' : step == 2 ? '|' : step == 3 ? '/' : '-';
  buffer[1] = '\0';
}

void PrintDiagnosticsLoopBackResult(const DiagTable *request, const LoopbackTestResult *r) {
  if (!request || !r) return;
  static const char *const kNames[] = {"", "CRPAT", "CJTPAT", "CSPAT"};
  const uint8_t *p = request->DataPattern;
  std::string line;
  // Kinds 1 to 3 index the name table; other kinds show the first eight pattern bytes instead.
  // Adding a name requires widening this range as well.
  if (request->DataPatternKind >= 1 && request->DataPatternKind <= 3)
    line = Format("%2d %15s %19s %5d %9d %11d", request->DeviceNumber, kNames[request->DataPatternKind], r->StatusText,
                  r->CrcErrorCount, r->DisparityErrorCount, r->FrameLengthErrorCount);
  else
    line = Format("%2d  %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x %10s %9d %9d %11d", request->DeviceNumber, p[0], p[1],
                  p[2], p[3], p[4], p[5], p[6], p[7], r->StatusText, r->CrcErrorCount, r->DisparityErrorCount,
                  r->FrameLengthErrorCount);
  // A good pass ends in a carriage return, so the next line overwrites it on the terminal. A
  // failed pass is enclosed in line feeds and stays visible.
  const char *edge = r->ResultCode ? "\n" : "\r";
  pafxDiagnosticsPrint((edge + line + edge).c_str());
}

// Prints one pass as a table and also does the error accounting: it adds to g_iDiagTotalErrors and
// derives g_iDiagResult from it, so dropping the call changes the outcome of a text run.
void PrintDiagnosticsReadWriteBufferResult(SDMDevice *port, const RWBufferTestResult *list, const DiagTable *request,
                                           int kind) {
  if (!port || !list || !request) return;
  PrintCurrDiagnosticsParams(port, const_cast<DiagTable *>(request), kind);
  pafxDiagnosticsPrint(std::string(80, '-').c_str());
  pafxDiagnosticsPrint("Port/Loop ID  Data Miscompare  Link Failure  Sync Loss  Signal Loss  Invalid CRC  Diagnostics Status");
  pafxDiagnosticsPrint(std::string(80, '-').c_str());
  for (const RWBufferTestResult *r = list; r; r = r->pNext) {
    // An entry with an all-zero port ID is left out of the table and of the error count alike.
    if (!r->PortId[0] && !r->PortId[1] && !r->PortId[2]) continue;
    const char *text = r->StatusText;
    while (*text == ' ') ++text;
    pafxDiagnosticsPrint(Format("%02x:%02x:%02x %11d %10d %10d %10d %10d %s\n", r->PortId[0], r->PortId[1], r->PortId[2],
                                r->MiscompareCount, r->LinkFailureCount, r->SyncLossCount, r->SignalLossCount,
                                r->InvalidCrcCount, text)
                             .c_str());
    if (r->Status == -7) PrintMiscompareData(r);
    PADMLogMessage(CORE_MSG_DEBUG, "%s", r->Message);
    // Only these statuses count as errors; another nonzero status is displayed but does not affect
    // the result.
    if (OneOf(r->Status, {-1, -7, -11, -12, -13, -14, -16})) ++g_iDiagTotalErrors;
  }
  // The total is not reset here, so one error in an early pass keeps the result at 42 through
  // later clean passes until the total is cleared elsewhere.
  g_iDiagResult = g_iDiagTotalErrors > 0 ? 42 : 0;
}

// The loopback result table's headings; the second form has a narrower
// CRC column and an Active column.
void PrintLoopbackHeading(const char *columns, const char *underline) {
  pafxPrint(std::string(34, '-').c_str());
  pafxPrint("Diagnostics - Loopback Test Result");
  pafxPrint(std::string(34, '-').c_str());
  pafxPrint("Press <Enter> to abort");
  pafxPrint(std::string(45, '-').c_str());
  pafxPrint(columns);
  pafxPrint(underline);
}

void PrintDiagnosticsLoopbackHeader(void) {
  PrintLoopbackHeading("HBA Test Data Pattern          Status    CRC       Disparity FrameLength",
                       "--- -----------------          ------    ---       --------- -----------");
}

void PrintWindowsDiagnosticsLoopbackHeader(void) {
  PrintLoopbackHeading("HBA Test Data Pattern          Status    CRC   Disparity FrameLength Active",
                       "--- -----------------          ------    ---   --------- ----------- ------");
}

// Prints one line per target and, unlike the table form, leaves the error total and g_iDiagResult
// alone. Good lines end in a carriage return and are overwritten; failed ones stay and name the
// target.
void PrintDiagnosticsReadWriteBufferResult2(SDMDevice *port, const RWBufferTestResult *list, const DiagTable *request) {
  if (!port || !list || !request) return;
  const uint8_t *p = request->DataPattern;
  const unsigned pass = static_cast<unsigned>(g_TotalRun - 1);
  // With a property byte of 1 a failed target is named by its three-byte port ID, otherwise by its
  // loop ID.
  const bool pointToPoint = port->DevicePortProperty[13] == 1;
  for (const RWBufferTestResult *r = list; r; r = r->pNext) {
    std::string line;
    if (r->ResultCode == 0)
      line = Format("%7d %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x  %s\r", g_TotalRun - 1, p[0], p[1], p[2], p[3], p[4],
                    p[5], p[6], p[7], r->StatusText);
    else if (pointToPoint)
      line = Format("\n%7u %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x  %s (PID=%02x:%02x:%02x)\n", pass, p[0], p[1], p[2],
                    p[3], p[4], p[5], p[6], p[7], r->StatusText, r->PortId[0], r->PortId[1], r->PortId[2]);
    else
      line = Format("\n%7u %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x  %s (LID=0x%02x)\n", pass, p[0], p[1], p[2], p[3],
                    p[4], p[5], p[6], p[7], r->StatusText, r->TargetId);
    pafxDiagnosticsPrint(line.c_str());
    if (r->Status == -7) PrintMiscompareData(r);
  }
}

void PrintDiagnosticsReadWriteBufferHeader(void) {
  pafxPrint("*****************************");
  pafxPrint("* Press <Enter> key to Stop *");
  pafxPrint("*****************************");
}

int StartAdapterDiagnosticsLoopbackTest(SDMDevice *port) {
  g_TotalRun = 0;
  time_t start = time(nullptr);
  if (!port) {
    hbacore::MonitorShow(true, "Adapter not found!");
    if (!bXmlOutPut) pafxPrint("\nFinished 0 iterations in 0 second(s)...");
    hbacore::RestoreMonitorTerminal();
    g_DiagState = 3;
    return g_iDiagResult;
  }
  DiagTable *table = NewRequest();
  if (!table) return kOutOfMemory;
  // The abort key is read once, before the loop, so a configuration change takes effect with the
  // next run.
  const int abortKey = GetAsciiAbortConfigKey(nullptr);
  PADMLogMessage(CORE_MSG_DEBUG, "StartAdapterDiagnosticsLoopbackTest: Ascii Abort Key=%d", abortKey);
  PrintUserDiagnosticsData();
  CopyUserDiagnosticsDataToDiagTable(port, table, 0);
  const int family = CoreGetVCXType(port);
  // The type is known only once the user's settings are in the request, so this check follows the
  // copy and has to free the request. It refuses types 0 and 1 on families without internal
  // loopback.
  if (CoreFamilyHas(family, kTraitNoInternalLoopback) && table->LoopbackType <= 1) {
    pafxPrint(hbacore::InstanceModelText("Internal loopback is not supported with selected HBA %u (%s)", port).c_str());
    g_DiagState = 3;
    g_iDiagResult = kNotSupported;
    CoreFree(table);
    return kNotSupported;
  }
  const uint32_t speed = sdm::Get32(port->DevicePortProperty, 52);
  PADMLogMessage(CORE_MSG_DEBUG, "StartAdapterDiagnosticsLoopbackTest: Loopback type=0x%x", table->LoopbackType);
  PADMLogMessage(CORE_MSG_DEBUG, "StartAdapterDiagnosticsLoopbackTest: Port Speed=0x%x", speed);
  // Speed codes from 100 up with type 1 or 4 get a one-second wait after each pass that does not
  // end the loop.
  const bool pause = speed > 99 && (table->LoopbackType == 1 || table->LoopbackType == 4);
  switch (port->DevicePortProperty[13]) {
    case 1:
      table->PortTopology = 1;
      PADMLogMessage(CORE_MSG_DEBUG, "StartAdapterDiagnosticsLoopbackTest: P2P Connection.");
      // On a point-to-point link type 2 becomes 3 when the family has the trait, the notification
      // status is 0 and the port status is 1. The port status is queried last, only if the rest
      // holds. This must happen before the parameters are printed, so that they show the type
      // really used.
      if (table->LoopbackType == 2 && CoreFamilyHas(family, kTraitLoopbackPointToPoint3) && port->NotificationStatus == 0 &&
          GetHBADevicePortStatus(port) == 1)
        table->LoopbackType = 3;
      break;
    case 2:
      table->PortTopology = 2;
      PADMLogMessage(CORE_MSG_DEBUG, "StartAdapterDiagnosticsLoopbackTest: Loop Connection.");
      break;
    default:
      table->PortTopology = 3;
      PADMLogMessage(CORE_MSG_DEBUG, "StartAdapterDiagnosticsLoopbackTest: Unknown Connection!");
      break;
  }
  if (!bXmlOutPut) {
    PrintDiagnosticsDataParams(port, table, kDiagModeLoopback);
    PrintDiagnosticsLoopbackHeader();
  }
  // The clock starts again here, so the reported seconds cover the passes and not the preparation.
  start = time(nullptr);
  // In XML mode one element is written after the loop, but each pass frees its result list. The
  // result is therefore copied here; the last pass wins, and a run without a result leaves zeros.
  LoopbackTestResult kept;
  memset(&kept, 0, sizeof kept);
  const int counted = CountedIterations(*table);
  int done = 0;
  // Continuous ignores the count, so such a run ends by the abort key or by the stop-on-error
  // setting.
  for (int i = 0; table->Continuous || i < counted; ++i) {
    g_DiagState = 2;
    if (AbortKey(abortKey)) g_DiagState = 1;
    if (g_DiagState == 1) break;
    LoopbackTestResult *r = DiagnosticsLoopBackTest(port, table);
    if (r) {
      if (bXmlOutPut)
        kept = *r;
      else
        PrintDiagnosticsLoopBackResult(table, r);
      // OnError 0 carries on regardless. 1 stops at a TestResult above 1, and 2 carries on but
      // turns g_bGenerateRandom off after such a result and on again after a good one.
      if (table->OnError == 0) {
        g_DiagState = 2;
      } else if (table->OnError == 1 && r->TestResult > 1) {
        g_DiagState = 1;
        // The break skips the release at the end of the pass, so the list is freed here. It also
        // skips the counter, so the failing pass is not among the finished iterations.
        FreeDiagLoopBackList();
        break;
      } else if (table->OnError == 2) {
        g_bGenerateRandom = r->TestResult < 2;
      }
      ++done;
      FreeDiagLoopBackList();
    } else if (!table->Continuous) {
      g_DiagState = 1;
    }
    if (pause) OSSSleep(1);
  }
  // The request is released only after the last pass; the XML output works from the copied result
  // and no longer needs it.
  CoreFree(table);
  const double seconds = difftime(time(nullptr), start);
  pafxPrint("\n");
  if (bXmlOutPut)
    XML_EmitHBALoopbackTestResult(port, &kept, 1, 1);
  else
    pafxPrint(Format("Finished %d iterations in %.0f second(s)...", done, seconds).c_str());
  hbacore::RestoreMonitorTerminal();
  g_DiagState = 3;
  return g_iDiagResult;
}

// Checks from the general to the specific and stops at the first refusal, each with its own
// message. Only a port that passes all of them reaches the worker, which runs on the calling
// thread.
int DiagnosticsLoopbackTest(SDMDevice *port) {
  if (!port) {
    hbacore::MonitorShow(true, "Adapter not found!");
    return kNoAdapter;
  }
  if (CoreIsAdapterPortInMaintenanceMode(port)) {
    hbacore::MonitorShow(true, hbacore::MaintenanceModeText(port));
    return kMaintenanceMode;
  }
  // This card is refused with 8, the same code as a null port; only the message tells the two
  // apart.
  if (isOskoDarvitCard(port)) {
    hbacore::MonitorShow(true, hbacore::InstanceModelText("Loopback test is not supported with HBA %u (%s)!", port));
    return kNoAdapter;
  }
  const char *version = DriverVersion(port);
  // Drivers of other types than the ones tested below are accepted without a version check. An
  // ioctl driver needs both a suitable version and the family trait, while the -k and .k types
  // need only the version.
  bool accepted = true;
  if (isCurrDriverType(port, "ioctl"))
    accepted = isLinuxIOCTLModuleOnlyDriverVersion(version) && CoreDeviceFamilyHas(port, kTraitLoopbackIoctlDriver);
  else if (isCurrDriverType(port, "-k") || isCurrDriverType(port, ".k"))
    accepted = isImprovedInboxPhase2DriverVersion(version);
  if (!accepted) {
    hbacore::MonitorShow(true, "Diagnostic loopback test is currently disabled (Driver unsupported).\n");
    return kDriverUnsupported;
  }
  int check = CheckSupportedLoopbackType(port);
  if (check == 0) return StartAdapterDiagnosticsLoopbackTest(port);
  hbacore::MonitorShow(true,
                       hbacore::InstanceModelText("Unsupported loopback settings for selected adapter (HBA %u - %s)!", port));
  return check;
}

// Runs the passes for all targets and returns 0 once the loop has ended, even if targets failed.
// In text mode the outcome of the passes is in g_iDiagResult, set by
// PrintDiagnosticsReadWriteBufferResult.
int StartAdapterDiagnosticsReadWriteBufferTest(SDMDevice *port) {
  g_TotalRun = 0;
  if (!port) {
    hbacore::MonitorShow(true, "Adapter not found!");
    g_iDiagResult = kNoAdapter;
    pafxPrint("\n");
    return kNoAdapter;
  }
  if (GetDiscTargetCount(port) == 0) {
    hbacore::MonitorShow(true, hbacore::InstanceModelText("No fabric attached devices on selected HBA %u!", port));
    // A port in maintenance mode can also show up without targets, so the more specific message
    // and code take precedence over 119.
    if (CoreIsAdapterPortInMaintenanceMode(port)) {
      hbacore::MonitorShow(true, hbacore::MaintenanceModeText(port));
      return kMaintenanceMode;
    }
    return kNoTargets;
  }
  DiagTable *table = NewRequest();
  if (!table) return kOutOfMemory;
  PrintUserDiagnosticsData();
  // The last argument is 1 for this test and 0 for loopback.
  CopyUserDiagnosticsDataToDiagTable(port, table, 1);
  PrintUserDiagnosticsData();
  g_DiagState = 2;
  const int abortKey = GetAsciiAbortConfigKey(nullptr);
  PADMLogMessage(CORE_MSG_DEBUG, "StartAdapterDiagnosticsReadWriteBufferTest: Ascii Abort Key=%d", abortKey);
  const time_t start = time(nullptr);
  const int counted = CountedIterations(*table);
  bool aborted = false;
  // The pass number starts at 1, so a counted run of 3 ends after i = 3. State 1 ends the loop
  // whatever the count or Continuous say.
  for (int i = 1; g_DiagState != 1 && (table->Continuous || i <= counted); ++i) {
    RWBufferTestResult *list = DiagnosticsReadWriteBufferTest(port, table);
    if (list && !bXmlOutPut) PrintDiagnosticsReadWriteBufferResult(port, list, table, 1);
    // OnError 0 carries on, and 1 ends the run once g_bDiagErr is set. 2 changes pattern kind 0 to
    // 6 after an error; the request keeps that kind for the remaining passes.
    if (table->OnError == 0)
      g_DiagState = 2;
    else if (table->OnError == 1 && g_bDiagErr)
      g_DiagState = 1;
    else if (table->OnError == 2 && g_bDiagErr && table->DataPatternKind == 0)
      table->DataPatternKind = 6;
    g_TotalRun = table->Continuous ? g_TotalRun + 1 : i;
    // The state is set before the key is polled, so the last counted pass still polls once and can
    // count as aborted.
    if (!table->Continuous && i == counted) g_DiagState = 1;
    if (AbortKey(abortKey)) {
      g_DiagState = 1;
      aborted = true;
      break;  // the last list stays for the XML result
    }
    FreeDiagRWBufferList();
  }
  PADMLogMessage(CORE_MSG_DEBUG, "\n\nDiagReadWriteBufferTest: Finished %d iterations in %.0f second(s)...",
                 g_TotalRun - 1, difftime(time(nullptr), start));
  CoreFree(table);
  pafxPrint("\n");
  // A pass that ends normally has already freed its list, so only an aborted run still has one to
  // write. The list must be written before the release below.
  if (aborted && bXmlOutPut && gDiagRWBufferTestResultList)
    XML_EmitHBAReadWriteBufferTestResult(port, gDiagRWBufferTestResultList, 1, 1, 1);
  FreeDiagRWBufferList();
  g_DiagState = 1;
  hbacore::RestoreMonitorTerminal();
  return 0;
}

// Checks the user's excluded devices against the targets found. Each excluded port name must exist
// among the targets, and at least one target must be left over; 0 means the test can run.
int CheckExDevicesToRunDiagnostics(SDMDevice *port) {
  if (CoreIsAdapterPortInMaintenanceMode(port)) {
    hbacore::MonitorShow(true, hbacore::MaintenanceModeText(port));
    return kMaintenanceMode;
  }
  // A null port counts as having no targets and returns here, before the loops below read its
  // target list.
  const uint32_t targets = port ? port->TargetList.count : 0;
  if (targets == 0) {
    hbacore::MonitorShow(true, "Unable to find any target device. Diagnostics test aborted!");
    return kNoTargets;
  }
  if (!g_SDMDisableDiagDeviceList) return 0;
  // Counts the excluded devices already matched. With 3 targets and 2 matched exclusions it ends
  // at 2, and 3 > 2 lets the test run; a third matched exclusion gives 45.
  uint32_t position = 0;
  for (const DiagExcludedDevice *n = g_SDMDisableDiagDeviceList; n; n = n->next, ++position) {
    bool found = false;
    for (const SDMTarget *t = port->TargetList.head; t && !found; t = t->next)
      found = memcmp(sdm::PortWwn(t), n->PortName, 8) == 0;
    if (found) continue;
    // An unmatched device is reported as missing (46) only while fewer exclusions than targets
    // have been matched. With 2 targets and both already matched, a third unknown device gives 45
    // instead, as no target is left to test.
    if (position < targets) {
      const uint8_t *w = n->PortName;
      hbacore::MonitorShow(true, Format("Specified target device (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) is missing!",
                                        w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]));
      return kMissingDevice;
    }
    hbacore::MonitorShow(true, "Unable to run R/W buffer test (No fabric attached devices)!");
    return kAllDisabled;
  }
  if (targets > position) return 0;
  hbacore::MonitorShow(true, "Unable to run R/W buffer test (No fabric attached devices)!");
  return kAllDisabled;
}

// Compares only the numbers of excluded devices and targets, without matching names, and runs the
// worker on the calling thread.
int RunDiagnosticsReadWriteBufferTest(SDMDevice *port) {
  if (!port) return kNoAdapter;
  if (port->TargetList.count == 0) {
    hbacore::MonitorShow(true, "Unable to find any target device. Diagnostics test aborted!");
    return kMissingDevice;
  }
  if (CountDisableDiagDeviceList() >= port->TargetList.count) {
    hbacore::MonitorShow(true, "All devices are currently disabled!");
    return kAllDisabled;
  }
  return StartAdapterDiagnosticsReadWriteBufferTest(port);
}

int RunDiagnosticsRwBufferTest(SDMDevice *port) {
  if (!port) return kNoAdapter;
  // Checking first matters because a refusal returns before any thread is started.
  int check = CheckExDevicesToRunDiagnostics(port);
  if (check != 0) return check;
  CreateReadWriteBufferThreadTest(port);  // the one run of the test
  // The exclusions apply to a single run: the list is emptied once the thread launcher has
  // returned.
  DeleteAllDeviceFromDisableDiagList();
  return g_iDiagResult;
}

int CreateLoopbackThreadTest(SDMDevice *port) {
  // Reset before the thread starts, since the worker sets the state itself and a later reset would
  // overwrite it.
  g_DiagState = 0;
  hbacore::RunMonitorThread(StartAdapterDiagnosticsLoopbackTest, port, "CreateLoopbackThreadTest");
  PADMLogMessage(CORE_MSG_DEBUG, "CreateLoopbackThreadTest: exit %d", g_iDiagResult);
  return g_iDiagResult;
}

int CreateReadWriteBufferThreadTest(SDMDevice *port) {
  g_DiagState = 0;
  hbacore::RunMonitorThread(StartAdapterDiagnosticsReadWriteBufferTest, port, "CreateReadWriteBufferThreadTest");
  // Returns the state and not the diagnostics result. The worker leaves 1 after its loop, while
  // its early refusals do not touch the state. A caller that wants the outcome reads
  // g_iDiagResult, as RunDiagnosticsRwBufferTest does.
  return static_cast<int>(g_DiagState);
}

}  // extern "C"
