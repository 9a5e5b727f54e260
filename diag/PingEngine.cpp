#include "diag/PingEngine.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/ZdCalls.h"
#include "diag/CtPing.h"
#include "diag/DiagEngine.h"
#include "diag/FcPing.h"
#include "diag/HbaStatistics.h"
#include "diag/MonitorSupport.h"
#include "diag/RWBufferTest.h"
#include "diag/XmlDiagResults.h"
#include "output/EngineServices.h"
#include "targets/TargetLookup.h"

using namespace hbacore;

namespace {

using hbacore::kMaintenanceMode;
constexpr int kNoAdapter = 8, kAllDisabled = 45, kNoTargetDevice = 46;
constexpr int kOutOfMemory = 115, kNoTargets = 119;
constexpr int32_t kMaxDataSize = 128;
constexpr int kContinuousPings = 100;
constexpr uint32_t kSenseSize = 80;

enum class Kind { FcPing, CtPing, CtTrace };

struct KindInfo {
  const char *test, *loop;
  int displayKind;  // of the result display and the XML result
  const char *allDisabled;
};

const KindInfo &Info(Kind k) {
  static const KindInfo kInfo[] = {
      {"DiagnosticsFCPingTest", "StartAdapterDiagnosticsFCPingTest", 2, "No destination target selected!"},
      {"DiagnosticsCTPingTest", "StartAdapterDiagnosticsCTPingTest", 3, "All devices are currently disabled!"},
      {"DiagnosticsCTFabricTraceRouteTest", "StartAdapterDiagnosticsCTFabricTraceRouteTest", 4,
       "All devices are currently disabled!"},
  };
  return kInfo[static_cast<int>(k)];
}

// The INQUIRY pings of one target: 0, or the status of the first failed one.
uint32_t FcPings(SDMDevice *port, const SdScsiAddress &a, int pings, const uint8_t *w) {
  const uint8_t cdb[10] = {0x12, 0, 0, 0, 74, 0, 0, 0, 0, 0};
  for (int i = 0; i < pings && g_DiagState != 1; ++i) {
    uint8_t data[128], sense[kSenseSize];
    memset(data, 0, sizeof data);
    memset(sense, 0, sizeof sense);
    uint32_t rc = ZdCall(SDSendScsiPassThruFC, port->DeviceHandle, &a, cdb, 10u, static_cast<const uint8_t *>(nullptr),
                         0u, data, 74u, sense, kSenseSize);
    if (rc == 0) continue;
    if (rc == SD_STATUS_CHECK_CONDITION)
      CoreLogMessage(CORE_MSG_DEBUG, "DiagnosticsFCPingTest: Sense Key:  0x%x, asc:  0x%x, ascq:  0x%x.", sense[2],
                     sense[12], sense[13]);
    CoreLogMessage(CORE_MSG_DEBUG,
                   "DiagnosticsFCPingTest: Unable to send Pass-Thru Inquiry on target "
                   "(%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) (0x%x) (%s)",
                   w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], rc, ZdErrorText(rc));
    return rc;
  }
  return 0;
}

// The CT requests of one target: 0, or the sender's failing status.
int CtRequests(SDMDevice *port, Kind kind, int pings, const uint8_t *w) {
  for (int i = 0; i < pings && g_DiagState != 1; ++i) {
    int rc;
    if (kind == Kind::CtPing) {
      PADMLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTPingTest: Running CTPing Test for HBA %d (%s)", port->Instance,
                     sdm::Model(port));
      rc = CoreSendCTPassThruFCPing(port, w);
    } else {
      PADMLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTFabricTraceRouteTest: Running CTFTR Test for HBA %d (%s)",
                     port->Instance, sdm::Model(port));
      TraceRoutePath *path = nullptr;
      rc = CoreGetCTFabricTraceRoutePath(port, w, &path);
      FreeTraceRoutePath(path);
    }
    if (rc != 0) return rc;
  }
  return 0;
}

void SetCounters(RWBufferTestResult *r, const LinkCounters &c) {
  r->LinkFailureCount = c.linkFailure;
  r->SyncLossCount = c.syncLoss;
  r->SignalLossCount = c.signalLoss;
  r->InvalidCrcCount = c.invalidCrc;
}

// One target's record after its pre-test counters were read.
void TestTarget(SDMDevice *port, DiagTable *request, Kind kind, int pings, const SdScsiAddress &a,
                const LinkCounters &before, RWBufferTestResult *r) {
  const char *name = Info(kind).test;
  const uint8_t *w = r->TargetPortName;
  SetCounters(r, before);
  r->MiscompareCount = 0;
  PADMLogMessage(CORE_MSG_DEBUG,
                 "%s: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x (%02x:%02x:%02x):\nLinkFailure=%d SyncLoss=%d "
                 "SignalLoss=%d InvalidCRC=%d",
                 name, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], r->PortId[0], r->PortId[1], r->PortId[2],
                 before.linkFailure, before.syncLoss, before.signalLoss, before.invalidCrc);
  const int64_t start = MonotonicMs();
  if (kind == Kind::FcPing) {
    uint32_t rc = FcPings(port, a, pings, w);
    if (rc != 0) {
      r->Status = -11;
      SetMessage(r, "FCping failed on target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) Error=0x%x (%s)", w[0], w[1],
                 w[2], w[3], w[4], w[5], w[6], w[7], rc, ZdErrorText(rc));
      SetText(r->StatusText, "Failed");
      PADMLogMessage(CORE_MSG_DEBUG, "DiagnosticsFCPingTest: %s\n", r->Message);
      return;
    }
  } else {
    int rc = CtRequests(port, kind, pings, w);
    if (rc != 0) {
      r->Status = -9;
      SetText(r->StatusText, "Failed!");
      SetMessage(r, kind == Kind::CtPing ? "Unable to send CT Ping to target (0x%x)!" : "Unable to send CT FTR to target (0x%x)!",
                 rc);
      return;
    }
  }
  const long elapsed = static_cast<long>(MonotonicMs() - start);
  LinkCounters after{};
  uint32_t rc = ReadLinkCounters(port, a, after);
  if (rc != 0) {
    LinkQueryFailed(r, request, rc, "Unable to query target for post-test link status (0x%x) (%s)", "Failed");
    return;
  }
  if (kind == Kind::FcPing) {
    if (const RWBufferTestResult *earlier = FindEntryRWBufferTestResultList(r)) {
      r->LinkFailureCount = after.linkFailure - earlier->LinkFailureCount;
      r->SyncLossCount = after.syncLoss - earlier->SyncLossCount;
      r->SignalLossCount = after.signalLoss - earlier->SignalLossCount;
      r->InvalidCrcCount = after.invalidCrc - earlier->InvalidCrcCount;
    }
    char text[64];
    snprintf(text, sizeof text, "%d replies in %ld ms", pings, elapsed);
    SetText(r->StatusText, text);
    r->ResultCode = 0;
    return;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: deviceElapsedTime=%ld", name, elapsed);
  SetCounterOutcome(r, before, after);
}

RWBufferTestResult *PingPass(SDMDevice *port, DiagTable *request, Kind kind) {
  if (!port || !request) return nullptr;
  const char *name = Info(kind).test;
  const time_t started = time(nullptr);
  if (request->DataSize > kMaxDataSize) {
    request->DataSize = kMaxDataSize;
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Modified data size to %d (Max)\n", name, request->DataSize);
  }
  SettlePattern(request);
  const int pings = request->Continuous ? kContinuousPings : request->TestCount;
  uint8_t ids[20][3];
  const size_t idCount = CollectExclusions(port, request, ids);
  for (SDMTarget *t = port->TargetList.head; t; t = t->next) {
    if (ExcludedTarget(t, ids, idCount)) continue;
    auto *r = static_cast<RWBufferTestResult *>(CoreZMalloc(sizeof(RWBufferTestResult)));
    if (!r) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Unable to allocate memory for result statistical information", name);
      g_bDiagErr = 1;
      return gDiagRWBufferTestResultList;
    }
    KeepFailingPattern(request);
    if (StartTargetRecord(r, t)) {
      SdScsiAddress a;
      memset(&a, 0, sizeof a);
      a.AddressType = SD_ADDRESS_PORT_WWN;
      memcpy(a.Address, sdm::PortWwn(t), 8);
      LinkCounters before{};
      uint32_t rc = ReadLinkCounters(port, a, before);
      if (rc != 0) {
        const uint8_t *w = sdm::PortWwn(t);
        PADMLogMessage(CORE_MSG_DEBUG,
                       "%s: Unable to query target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) for pre link test status "
                       "(0x%x) (%s)",
                       name, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], rc, ZdErrorText(rc));
        LinkQueryFailed(r, request, rc, "Unable to query target for pre-test link status (0x%x) (%s)",
                        "Get link stats failed");
      } else {
        TestTarget(port, request, kind, pings, a, before, r);
      }
    }
    if (kind == Kind::FcPing && g_DiagState == 1) {
      CoreFree(r);  // a stopped ping's record is not kept
      continue;
    }
    Append(r);
  }
  if (kind == Kind::CtTrace)
    PADMLogMessage(CORE_MSG_DEBUG, "DiagnosticsCTFabricTraceRouteTest: Finished %d iterations in %d second(s)...",
                   request->TestCount, static_cast<int>(difftime(time(nullptr), started)));
  return gDiagRWBufferTestResultList;
}

bool AbortKeyPressed(int abortKey) {
  int key = MonitorKey();
  if (key < 0) return false;
  if (key == abortKey) return true;
  FlushMonitorInput();
  return false;
}

void ReleasePass(Kind kind) {
  if (kind == Kind::FcPing) {
    DeleteReadWriteBufferTestResultList();
  } else {
    FreeRWBufferTestResultList(gDiagRWBufferTestResultList);
    gDiagRWBufferTestResultList = nullptr;
  }
}

int PingLoop(SDMDevice *port, Kind kind) {
  const KindInfo &info = Info(kind);
  g_TotalRun = 0;
  if (!port) {
    MonitorShow(true, "Adapter not found!");
    g_iDiagResult = kNoAdapter;
    pafxPrint("\n");
    g_DiagState = 1;
    gDiagRWBufferTestResultList = nullptr;
    RestoreMonitorTerminal();
    return kNoAdapter;
  }
  if (kind == Kind::CtTrace && CoreIsAdapterPortInMaintenanceMode(port) == 1) {
    MonitorShow(true, MaintenanceModeText(port));
    RestoreMonitorTerminal();
    return kMaintenanceMode;
  }
  if (GetDiscTargetCount(port) == 0) {
    MonitorShow(true, InstanceModelText("No fabric attached devices on selected HBA %u!", port));
    g_DiagState = 1;
    RestoreMonitorTerminal();
    return kNoTargets;
  }
  auto *table = static_cast<DiagTable *>(CoreZMalloc(sizeof(DiagTable)));
  if (!table) {
    MonitorShow(true, "Unable to allocate memory!");
    g_iDiagResult = kOutOfMemory;
    RestoreMonitorTerminal();
    return kOutOfMemory;
  }
  PrintUserDiagnosticsData();
  CopyUserDiagnosticsDataToDiagTable(port, table, 2);
  PrintUserDiagnosticsData();
  g_DiagState = 2;
  const int abortKey = GetAsciiAbortConfigKey(nullptr);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Ascii Abort Key=%d", info.loop, abortKey);
  const time_t start = time(nullptr);
  const int increment = table->TestIncrement > 0 ? table->TestIncrement : 1;
  const int counted = table->TestCount <= 0 ? 0 : (table->TestCount + increment - 1) / increment;
  bool aborted = false;
  for (int i = 1; g_DiagState != 1 && (table->Continuous || i <= counted); ++i) {
    g_bDiagErr = 0;
    RWBufferTestResult *list = kind == Kind::FcPing   ? DiagnosticsFCPingTest(port, table)
                               : kind == Kind::CtPing ? DiagnosticsCTPingTest(port, table)
                                                      : DiagnosticsCTFabricTraceRouteTest(port, table);
    const bool patternRule = table->OnError == 2 && g_bDiagErr && table->DataPatternKind == 0;
    if (list) {
      if (!bXmlOutPut) PrintDiagnosticsReadWriteBufferResult(port, list, table, info.displayKind);
      if (table->OnError == 0) {
        g_DiagState = 2;
      } else if (table->OnError == 1 && g_bDiagErr) {
        g_DiagState = 1;
        if (!table->Continuous) i = counted;
      } else if (patternRule && (kind != Kind::FcPing || !table->Continuous)) {
        table->DataPatternKind = 6;
      }
    } else if (patternRule && kind == Kind::FcPing && table->Continuous) {
      table->DataPatternKind = 6;
    }
    g_TotalRun = table->Continuous ? g_TotalRun + 1 : i;
    if (AbortKeyPressed(abortKey)) {
      g_DiagState = 1;
      aborted = true;
      break;  // the last pass stays for the XML result
    }
    ReleasePass(kind);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "\n%s: Finished %d iterations in %.0f second(s)...", info.loop, g_TotalRun - 1,
                 difftime(time(nullptr), start));
  CoreFree(table);
  pafxPrint("\n");
  if (aborted && bXmlOutPut && gDiagRWBufferTestResultList)
    XML_EmitHBAReadWriteBufferTestResult(port, gDiagRWBufferTestResultList, info.displayKind, 1, 1);
  if (aborted) ReleasePass(kind);
  g_DiagState = 1;
  gDiagRWBufferTestResultList = nullptr;
  RestoreMonitorTerminal();
  return 0;
}

int RunPing(SDMDevice *port, Kind kind) {
  if (!port) return kNoAdapter;
  if (kind != Kind::CtTrace && CoreIsAdapterPortInMaintenanceMode(port) == 1) {
    MonitorShow(true, MaintenanceModeText(port));
    return kMaintenanceMode;
  }
  if (port->TargetList.count == 0) {
    MonitorShow(true, "Unable to find any target device. Diagnostics test aborted!");
    return kNoTargetDevice;
  }
  if (port->TargetList.count <= CountDisableDiagDeviceList()) {
    MonitorShow(true, Info(kind).allDisabled);
    return kAllDisabled;
  }
  return PingLoop(port, kind);
}

int Launch(int (*loop)(SDMDevice *), SDMDevice *port, const char *name) {
  g_DiagState = 0;
  RunMonitorThread(loop, port, name);
  return static_cast<int>(g_DiagState);
}

}  // namespace

extern "C" {

RWBufferTestResult *DiagnosticsFCPingTest(SDMDevice *port, DiagTable *request) {
  return PingPass(port, request, Kind::FcPing);
}
RWBufferTestResult *DiagnosticsCTPingTest(SDMDevice *port, DiagTable *request) {
  return PingPass(port, request, Kind::CtPing);
}
RWBufferTestResult *DiagnosticsCTFabricTraceRouteTest(SDMDevice *port, DiagTable *request) {
  return PingPass(port, request, Kind::CtTrace);
}

int StartAdapterDiagnosticsFCPingTest(SDMDevice *port) { return PingLoop(port, Kind::FcPing); }
int StartAdapterDiagnosticsCTPingTest(SDMDevice *port) { return PingLoop(port, Kind::CtPing); }
int StartAdapterDiagnosticsCTFabricTraceRouteTest(SDMDevice *port) { return PingLoop(port, Kind::CtTrace); }

int RunFCPingTest(SDMDevice *port) { return RunPing(port, Kind::FcPing); }
int RunCTPingTest(SDMDevice *port) { return RunPing(port, Kind::CtPing); }
int RunCTFabricTraceRouteTest(SDMDevice *port) { return RunPing(port, Kind::CtTrace); }

int CreateFCPingThreadTest(SDMDevice *port) {
  return Launch(StartAdapterDiagnosticsFCPingTest, port, "CreateFCPingThreadTest");
}
int CreateCTPingThreadTest(SDMDevice *port) {
  return Launch(StartAdapterDiagnosticsCTPingTest, port, "CreateCTPingThreadTest");
}
int CreateCTFabricTraceRouteThreadTest(SDMDevice *port) {
  return Launch(StartAdapterDiagnosticsCTFabricTraceRouteTest, port, "CreateCTFabricTraceRouteThreadTest");
}

int CompareUserFCPingParamValue(const char *first, const char *second) {
  int a = ValidateDiagnosticsParamName(first), b = ValidateDiagnosticsParamName(second);
  if (a < 0) a = 0;
  if (b < 0) b = 0;
  if (strcasecmp(UserDiagnosticsParam[a].Alias, "TC") != 0) return 1;
  const int count = atoi(UserDiagnosticsParam[a].Value);
  if (count == 0) return 0;
  if (strcasecmp(UserDiagnosticsParam[b].Alias, "TI") != 0) return -1;
  const int increment = atoi(UserDiagnosticsParam[b].Value);
  if (increment == 0) return 1;
  return count < increment ? 2 : 0;
}

}  // extern "C"
