// The engine's ELS echo test: settings, destinations, frames and results.
#include "diag/ElsEchoTest.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/FabricNames.h"
#include "core/LibraryStatus.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/ZdCalls.h"
#include "diag/HbaStatistics.h"
#include "diag/MonitorSupport.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "targets/TargetLookup.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr int kRows = 6;
constexpr int kNoAdapter = 8;
constexpr int kInvalid = 40;
using hbacore::kMaintenanceMode;
constexpr int kOutOfMemory = 115;
constexpr int kLinkDown = 195;
constexpr int kSendFailed = 196;
constexpr int kWrongAnswer = 197;
constexpr int kNoDestination = 207;
constexpr uint32_t kElsEcho = 0x10;
constexpr uint32_t kFramePayload = 252;
constexpr uint32_t kMaxPayload = 2048;
constexpr uint32_t kResourceError = 0x20000097;
constexpr size_t kNameSize = 8;
const uint8_t kZeroName[kNameSize] = {};

const char *const kLongNames[kRows] = {"--PayloadPattern", "--PayloadSize", "--Count", "--Interval", "--Error",
                                       "--Type"};

// The name of a row as the command line may give it: its alias, its long
// name, and for the type row also "--Echo".
bool RowNamed(int row, const char *name) {
  const SettingsRow &r = UserDiagnosticsElsEchoParam[row];
  return strcasecmp(r.Name, name) == 0 || strcasecmp(r.Alias, name) == 0 ||
         (row == 5 && strcasecmp(name, "--Echo") == 0);
}

void Show(const char *text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text, 0, 1, 1);
  else
    pafxPrint(text);
}

void LogBytes(const char *who, const uint8_t *b, uint32_t n) {
  for (uint32_t i = 0; i < n; i += 8) {
    char line[64];
    int at = snprintf(line, sizeof line, "%s:", who);
    for (uint32_t j = i; j < n && j < i + 8 && at < static_cast<int>(sizeof line); ++j)
      at += snprintf(line + at, sizeof line - at, " %02x", b[j]);
    CoreLogMessage(CORE_MSG_DEBUG, "%s", line);
  }
}

void AppendResult(ElsEchoPingResult *r) {
  if (!gDiagElsEchoPingResultList) {
    gDiagElsEchoPingResultList = r;
    return;
  }
  ElsEchoPingResult *t = gDiagElsEchoPingResultList;
  while (t->next) t = t->next;
  t->next = r;
}

// The destination type of one test is looked up once, not once per frame.
struct DestinationTypeCache {
  const SDMDevice *device = nullptr;
  uint8_t name[kNameSize] = {};
  int type = 0;
  bool valid = false;
} gTypeCache;

int DestinationType(SDMDevice *device, const uint8_t *name) {
  if (gTypeCache.valid && gTypeCache.device == device && memcmp(gTypeCache.name, name, kNameSize) == 0)
    return gTypeCache.type;
  gTypeCache.type = CoreGetDestinationAddressType(device, name);
  gTypeCache.device = device;
  memcpy(gTypeCache.name, name, kNameSize);
  gTypeCache.valid = true;
  return gTypeCache.type;
}

void SetText(ElsEchoPingResult *r, const char *text) { snprintf(r->StatusText, sizeof r->StatusText, "%s", text); }

// The common end of the test: an empty line, the stop state, the results
// released and the terminal back in its usual mode.
void EndTest() {
  pafxPrint("\n");
  g_DiagState = 1;
  FreeDiagnosticsElsEchoPingTestResultList();
  gTypeCache.valid = false;
  hbacore::RestoreMonitorTerminal();
}

// A key waiting on the input: true for the abort key; other keys are dropped.
bool AbortKeyPressed(int abortKey) {
  int key = hbacore::MonitorKey();
  if (key <= 0) return false;
  if (key == abortKey) return true;
  hbacore::FlushMonitorInput();
  return false;
}

}  // namespace

extern "C" {

ElsEchoPingDestination *gDiagElsEchoPingList = nullptr;
ElsEchoPingResult *gDiagElsEchoPingResultList = nullptr;

int ValidateDiagnosticsElsEchoPingParamName(const char *name) {
  if (!name) return -1;
  for (int row = 0; row < kRows; ++row) {
    if (strcasecmp(name, kLongNames[row]) == 0 || RowNamed(row, name)) return row;
  }
  return -1;
}

void AddUserDiagnosticsElsEchoPingData(const char *name, const char *value) {
  if (!name || !value) return;
  for (int row = 0; row < kRows; ++row) {
    if (!RowNamed(row, name)) continue;
    char *field = UserDiagnosticsElsEchoParam[row].Value;
    memset(field, 0, sizeof UserDiagnosticsElsEchoParam[row].Value);
    strncpy(field, value, sizeof UserDiagnosticsElsEchoParam[row].Value - 1);
    CoreLogMessage(CORE_MSG_DEBUG, "AddUserDiagnosticsElsEchoPingData: [%d] %s = %s", row, name, field);
  }
}

int GetUserDiagnosticsElsEchoParamValue(const char *name) {
  const int row = ValidateDiagnosticsElsEchoPingParamName(name);
  if (row < 0 || !RowNamed(row, name)) return -1;
  return static_cast<int>(strtol(UserDiagnosticsElsEchoParam[row].Value, nullptr, 10));
}

int GetUserDiagnosticsElsEchoParamStr(const char *alias, char *out) {
  if (!alias || !out) return -1;
  for (int row = 0; row < kRows; ++row) {
    if (strcasecmp(UserDiagnosticsElsEchoParam[row].Alias, alias) != 0) continue;
    strcpy(out, UserDiagnosticsElsEchoParam[row].Value);
    return static_cast<int>(strlen(out));
  }
  return -1;
}

int AddDiagnosticsElsEchoPingDestList(const uint8_t portName[8], const uint8_t portId[3], uint8_t interval,
                                      uint32_t payloadSize, uint32_t count) {
  auto *e = static_cast<ElsEchoPingDestination *>(CoreZMalloc(sizeof(ElsEchoPingDestination)));
  if (!e) return kOutOfMemory;
  if (portName) memcpy(e->PortName, portName, kNameSize);
  if (portId) memcpy(e->PortId, portId, 3);
  e->Interval = interval;
  e->PayloadSize = payloadSize;
  e->Count = count;
  return AddDiagnosticsElsEchoPingTestList(e);
}

int AddDiagnosticsElsEchoPingTestList(ElsEchoPingDestination *entry) {
  if (!entry) {
    CoreLogMessage(CORE_MSG_DEBUG, "AddDiagnosticsElsEchoPingTestList: Unable to allocate memory!");
    return kOutOfMemory;
  }
  entry->next = nullptr;
  if (!gDiagElsEchoPingList) {
    gDiagElsEchoPingList = entry;
    return 0;
  }
  ElsEchoPingDestination *t = gDiagElsEchoPingList;
  while (t->next) t = t->next;
  t->next = entry;
  return 0;
}

ElsEchoPingDestination *GetDiagnosticsElsEchoPingList(void) { return gDiagElsEchoPingList; }

ElsEchoPingDestination *FindDestTargetInDiagnosticsList(SDMDevice *, const uint8_t portName[8]) {
  if (!portName) return nullptr;
  for (ElsEchoPingDestination *e = gDiagElsEchoPingList; e; e = e->next)
    if (memcmp(e->PortName, portName, kNameSize) == 0) return e;
  return nullptr;
}

void UpdateEntryInDestinationTargetList(SDMDevice *device, const ElsEchoPingDestination *entry) {
  if (!entry) return;
  ElsEchoPingDestination *e = FindDestTargetInDiagnosticsList(device, entry->PortName);
  if (!e) return;
  e->Count = entry->Count;
  e->Interval = entry->Interval;
  e->PayloadSize = entry->PayloadSize;
}

void DeletEntryInDiagnosticsList(const uint8_t portName[8]) {
  if (!portName) return;
  ElsEchoPingDestination **link = &gDiagElsEchoPingList;
  while (*link && memcmp((*link)->PortName, portName, kNameSize) != 0) link = &(*link)->next;
  if (!*link) {
    CoreLogMessage(CORE_MSG_DEBUG, "DeletEntryInDiagnosticsList: entry not found");
    return;
  }
  ElsEchoPingDestination *gone = *link;
  *link = gone->next;
  CoreFree(gone);
  CoreLogMessage(CORE_MSG_DEBUG, "DeletEntryInDiagnosticsList: entry deleted");
}

void FreeDiagnosticsElsEchoPingList(void) {
  while (gDiagElsEchoPingList) {
    ElsEchoPingDestination *next = gDiagElsEchoPingList->next;
    CoreFree(gDiagElsEchoPingList);
    gDiagElsEchoPingList = next;
  }
}

void FreeDiagnosticsElsEchoPingTestResultList(void) {
  while (gDiagElsEchoPingResultList) {
    ElsEchoPingResult *next = gDiagElsEchoPingResultList->next;
    CoreFree(gDiagElsEchoPingResultList);
    gDiagElsEchoPingResultList = next;
  }
}

void UpdateElsEchoTestParameters(SDMDevice *device, DiagTable *table, int) {
  if (!table) return;
  if (device) table->DeviceNumber = device->Instance;
  table->DataSize = 8;
  const char *pattern = UserDiagnosticsElsEchoParam[0].Value;
  if (strcasecmp(pattern, "Random") == 0 || strcasecmp(pattern, "RPAT") == 0) {
    table->DataPatternKind = 0;
    g_bGenerateRandom = 1;
  } else if (strcasecmp(pattern, "CRPAT") == 0) {
    table->DataPatternKind = 1;
  } else if (strcasecmp(pattern, "CJTPAT") == 0) {
    table->DataPatternKind = 2;
  } else if (strcasecmp(pattern, "CSPAT") == 0) {
    table->DataPatternKind = 3;
  } else if (bCustomPattern) {
    table->DataPatternKind = 4;
    memcpy(table->DataPattern, CustomizedDataPattern, sizeof table->DataPattern);
  } else {
    table->DataPatternKind = 5;
    unsigned byte = 0;
    if (sscanf(pattern, "%02x", &byte) != 1) byte = 0;
    memset(table->DataPattern, static_cast<int>(byte & 0xFF), sizeof table->DataPattern);
  }
  const int size = atoi(UserDiagnosticsElsEchoParam[1].Value);
  table->DataSize = size > static_cast<int>(kMaxPayload) ? static_cast<int>(kMaxPayload) : size;
  table->TestCount = atoi(UserDiagnosticsElsEchoParam[2].Value);
  table->TestIncrement = atoi(UserDiagnosticsElsEchoParam[3].Value);
  table->OnError = static_cast<uint32_t>(atoi(UserDiagnosticsElsEchoParam[4].Value));
  table->LoopbackType = static_cast<uint32_t>(atoi(UserDiagnosticsElsEchoParam[5].Value));
  if (table->LoopbackType == 6) table->DataIntegrityCheck = 1;
  if (table->TestCount == 0) table->Continuous = 1;
}

ElsEchoPingResult *DiagnosticsElsEchoPingTest(SDMDevice *device, ElsEchoPingDestination *, DiagTable *table) {
  if (!device || !table) {
    g_iDiagResult = kInvalid;
    return nullptr;
  }
  const uint32_t size = table->DataSize > 0 ? static_cast<uint32_t>(table->DataSize) : 0;
  const uint32_t length = size < kFramePayload ? size : kFramePayload;
  const uint32_t frames = size < kFramePayload ? 1 : size / kFramePayload;
  uint8_t *request = nullptr, *response = nullptr;
  for (uint32_t k = 1; k <= frames; ++k) {
    if (g_DiagState == 1) break;
    auto *r = static_cast<ElsEchoPingResult *>(CoreZMalloc(sizeof(ElsEchoPingResult)));
    if (!r) {
      g_iDiagResult = kOutOfMemory;
      continue;
    }
    if (table->DataPatternKind == 0 && g_bGenerateRandom) {
      int32_t slots[8];
      GenerateRandomPattern(slots);
      for (int i = 0; i < 8; ++i) table->DataPattern[i] = static_cast<uint8_t>(slots[i]);
    } else if (table->DataPatternKind == 4) {
      memcpy(table->DataPattern, CustomizedDataPattern, sizeof table->DataPattern);
    }
    r->Sequence = k;
    memcpy(r->DestinationPortId, table->EchoDestinationPortId, 3);
    memcpy(r->DestinationPortName, table->EchoDestinationName, kNameSize);
    memcpy(r->DataPattern, table->DataPattern, sizeof r->DataPattern);
    r->RequestedPayloadSize = size;
    r->Interval = static_cast<uint32_t>(table->TestIncrement);
    if (!request) request = static_cast<uint8_t *>(CoreZMalloc(length ? length : 1));
    if (!response) response = static_cast<uint8_t *>(CoreZMalloc(length ? length : 1));
    if (!request || !response) {
      r->Status = kOutOfMemory;
      SetText(r, "Memory error");
      g_iDiagResult = kOutOfMemory;
      AppendResult(r);
      continue;
    }
    for (uint32_t i = 0; i < length; ++i) request[i] = table->DataPattern[i % 8];
    const uint8_t command[4] = {0x10, 0x00, 0x00, 0x00};
    memcpy(request, command, length < 4 ? length : 4);

    SdElsAddress to;
    memset(&to, 0, sizeof to);
    if (DestinationType(device, table->EchoDestinationName) == 3) {
      to.AddressType = SD_ADDRESS_PORT_ID;
      to.Address[0] = 0xFF;
      to.Address[1] = 0xFF;
      to.Address[2] = 0xFD;
    } else {
      to.AddressType = table->EchoAddressKind == 1 ? SD_ADDRESS_NODE_WWN : SD_ADDRESS_PORT_WWN;
      memcpy(to.Address, table->EchoDestinationName, kNameSize);
    }
    uint32_t returned = length;
    memset(response, 0, length);
    const clock_t before = clock();
    const uint32_t status = CoreSendElsEcho(device->DeviceHandle, 0, to, request, length, response, &returned);
    const clock_t after = clock();
    r->FramesSent = 1;
    r->ResponseLength = returned + 4;
    if (status != 0) {
      r->Status = kSendFailed;
      SetText(r, status == kResourceError ? "Resource Error" : "Failed");
      g_bDiagErr = 1;
    } else {
      r->FramesReceived = 1;
      // With the data integrity check on, the answer must carry the bytes
      // sent, not only as many.
      const bool same = returned == length && (!table->DataIntegrityCheck || memcmp(response, request, length) == 0);
      r->Status = same ? 0 : kWrongAnswer;
      SetText(r, same ? "Success" : "Error ");
    }
    r->ResponseTime = static_cast<float>((after - before) / 1000);
    AppendResult(r);
  }
  CoreFree(request);
  CoreFree(response);
  return gDiagElsEchoPingResultList;
}

void PrintDiagnosticsElsEchoPingTestResult(SDMDevice *, const ElsEchoPingResult *results) {
  if (!results) return;
  const char *dash = "----------------------- ------ ------ -------- -------- --------- -------";
  pafxPrint(dash);
  pafxPrint("Destination             Ping   Frame  Frame    Response Response  Echo ");
  pafxPrint("WWN                     Seq.   Sent   Received Length   Time      Status");
  pafxPrint(dash);
  for (const ElsEchoPingResult *r = results; r; r = r->next) {
    char status[sizeof r->StatusText];
    memcpy(status, r->StatusText, sizeof status);
    status[sizeof status - 1] = 0;
    Trim(status);
    const uint8_t *n = r->DestinationPortName;
    char line[400];
    snprintf(line, sizeof line, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x %6u %6u %8u %8u %6.2f ms %s\n", n[0], n[1],
             n[2], n[3], n[4], n[5], n[6], n[7], r->Sequence, r->FramesSent, r->FramesReceived, r->ResponseLength,
             static_cast<double>(r->ResponseTime), status);
    pafxDiagnosticsPrint(line);
  }
  g_iDiagResult = g_iDiagTotalErrors > 0 ? 42 : 0;
}

int StartAdapterDiagnosticsEchoPingTest(SDMDevice *device) {
  g_TotalRun = 0;
  gTypeCache.valid = false;
  if (!device) {
    Show("Adapter not found!");
    g_iDiagResult = kNoAdapter;
    EndTest();
    return kNoAdapter;
  }
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    Show(hbacore::MaintenanceModeText(device).c_str());
    return kMaintenanceMode;
  }
  if (device->NotificationStatus != 0) {
    Show("Unable to execute command (Link down)!");
    g_iDiagResult = kLinkDown;
    hbacore::RestoreMonitorTerminal();
    return kLinkDown;
  }
  auto *table = static_cast<DiagTable *>(CoreZMalloc(sizeof(DiagTable)));
  if (!table) {
    Show("Unable to allocate memory!");
    g_iDiagResult = kOutOfMemory;
    hbacore::RestoreMonitorTerminal();
    return kOutOfMemory;
  }
  ElsEchoPingDestination *head = gDiagElsEchoPingList;
  if (!head) {
    CoreGetAttachedSwitchFabricWWN(device, table->EchoDestinationName, kNameSize);
  } else {
    if (memcmp(head->PortName, kZeroName, kNameSize) == 0)
      CoreGetAttachedSwitchFabricWWN(device, head->PortName, kNameSize);
    if (memcmp(head->PortName, kZeroName, kNameSize) == 0) {
      Show("Unable to start fc ping (Echo els) command (No destination WWPN)!");
      g_iDiagResult = kNoDestination;
      hbacore::RestoreMonitorTerminal();
      CoreFree(table);
      return kNoDestination;
    }
    SDMTarget *target = FindTargetInTargetListByWWPN(device, head->PortName);
    memcpy(table->EchoDestinationName, target ? sdm::PortWwn(target) : head->PortName, kNameSize);
  }
  UpdateElsEchoTestParameters(device, table, kDiagModeElsEcho);
  PrintUserDiagnosticsData();
  PrintDiagnosticsDataParams(device, table, kDiagModeElsEcho);

  g_DiagState = 2;
  const int abortKey = GetAsciiAbortConfigKey(nullptr);
  const time_t start = time(nullptr);
  int result = 0;
  // One iteration: its results shown (text mode) and released; false when
  // the iteration could not start.
  auto iterate = [&]() {
    ElsEchoPingResult *r = DiagnosticsElsEchoPingTest(device, gDiagElsEchoPingList, table);
    if (!r) {
      Show("Unable to start Echo ELS command (Invalid parameters)!");
      g_DiagState = 1;
      result = g_iDiagResult;
      return false;
    }
    if (!bXmlOutPut) PrintDiagnosticsElsEchoPingTestResult(device, r);
    FreeDiagnosticsElsEchoPingTestResultList();
    return true;
  };
  if (!table->Continuous) {
    for (int i = 1; i <= table->TestCount; ++i) {
      g_bDiagErr = 0;
      if (g_DiagState == 1) break;
      if (!iterate()) break;
      if (table->OnError == 0)
        g_DiagState = 2;
      else if (table->OnError == 1 && g_bDiagErr)
        g_DiagState = 1;
      result = g_iDiagResult;
      if (AbortKeyPressed(abortKey)) {
        g_DiagState = 1;
        g_TotalRun = i;
        break;
      }
      g_TotalRun = i;
      if (g_DiagState == 1) break;
      OSSSleep(static_cast<uint32_t>(table->TestIncrement > 0 ? table->TestIncrement : 0));
    }
  } else {
    g_bDiagErr = 0;
    while (g_DiagState != 1) {
      if (!iterate()) break;
      if (table->OnError == 0)
        g_DiagState = 2;
      else if (table->OnError == 1 && g_bDiagErr)
        g_DiagState = 1;
      else if (table->OnError == 2 && g_bDiagErr && table->DataPatternKind == 0)
        table->DataPatternKind = 6;  // keep the failing random pattern from now on
      result = g_iDiagResult;
      ++g_TotalRun;
      if (AbortKeyPressed(abortKey)) {
        g_DiagState = 1;
        break;
      }
      if (g_DiagState == 1) break;
      OSSSleep(static_cast<uint32_t>(table->TestIncrement > 0 ? table->TestIncrement : 0));
      g_bDiagErr = 0;
    }
  }
  CoreLogMessage(CORE_MSG_DEBUG, "\nStartAdapterDiagnosticsEchoPingTest: Finished %d iterations in %.0f second(s)...",
                 g_TotalRun, difftime(time(nullptr), start));
  CoreFree(table);
  EndTest();
  return result;
}

int CreateEchoElsPingThreadTest(SDMDevice *device) {
  g_DiagState = 0;
  hbacore::RunMonitorThread(StartAdapterDiagnosticsEchoPingTest, device, "CreateEchoElsPingThreadTest");
  return static_cast<int>(g_DiagState);
}

int RunEchoPingTest(SDMDevice *device) {
  if (!device) return kNoAdapter;
  const int result = StartAdapterDiagnosticsEchoPingTest(device);
  FreeDiagnosticsElsEchoPingList();
  return result;
}

int DisplayDiagnosticSettings(SDMDevice *device, int kind) {
  auto *table = static_cast<DiagTable *>(CoreZMalloc(sizeof(DiagTable)));
  if (!table) return kOutOfMemory;
  PrintUserDiagnosticsData();
  if (kind == kDiagModeElsEcho) {
    UpdateElsEchoTestParameters(device, table, kind);
    if (gDiagElsEchoPingList)
      memcpy(table->EchoDestinationName, gDiagElsEchoPingList->PortName, kNameSize);
    else
      CoreGetAttachedSwitchFabricWWN(device, table->EchoDestinationName, kNameSize);
  } else {
    CopyUserDiagnosticsDataToDiagTable(device, table, static_cast<uint32_t>(kind));
  }
  PrintDiagnosticsDataParams(device, table, kind);
  CoreFree(table);
  return 0;
}

uint32_t CoreSendElsEcho(uint32_t handle, uint16_t port, SdElsAddress destination, const uint8_t *request,
                         uint32_t requestSize, uint8_t *response, uint32_t *responseSize) {
  if (!request) return 0;
  LogBytes("CoreSendElsEcho request", request, requestSize);
  const uint32_t status =
      ZdCall(SDSendElsPassThru, handle, port, &destination, request, requestSize, response, responseSize, kElsEcho);
  if (status == 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreSendElsEcho: response size %u", *responseSize);
    LogBytes("CoreSendElsEcho response", response, *responseSize);
  } else {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreSendElsEcho: SDSendElsPassThru failed: %s", SDGetErrorString(status));
  }
  return status;
}

int GetSwitchWWN(SDMDevice *device, uint64_t *out, uint8_t kind) {
  if (!device) return kNoDestination;
  uint8_t name[kNameSize] = {};
  int status = kind == 0   ? CoreGetPrincipalFabricWWN(device, name, kNameSize)
               : kind == 1 ? CoreGetAdjacentFabricWWN(device, name, kNameSize)
                           : CoreGetAttachedSwitchFabricWWN(device, name, kNameSize);
  if (status == 0 && out) memcpy(out, name, kNameSize);
  return status;
}

}  // extern "C"
