#include "diag/RWBufferTest.h"

#include <cstdio>
#include <cstring>

#include "core/CoreLog.h"
#include "core/SdmDevice.h"
#include "core/ZdCalls.h"
#include "output/EngineServices.h"
#include "targets/TargetLookup.h"

namespace {

constexpr int32_t kMaxDataSize = 128;
constexpr int kContinuousIterations = 100;
constexpr size_t kMaxExcludedIds = 20;
constexpr uint32_t kSenseIllegalRequest = 5;
constexpr uint32_t kSenseSize = 80;
constexpr uint32_t kDeviceRemoved = 0x2000006Fu;
constexpr uint32_t kAbilityRwBuffer = 1u << 31;

}  // namespace

namespace hbacore {

void SetText(char (&field)[64], const char *text) { snprintf(field, sizeof field, "%s", text); }

void Append(RWBufferTestResult *r) {
  RWBufferTestResult **at = &gDiagRWBufferTestResultList;
  while (*at) at = &(*at)->pNext;
  *at = r;
}

uint32_t ReadLinkCounters(SDMDevice *port, const SdScsiAddress &a, LinkCounters &c) {
  HbaDeviceStatistics s;
  memset(&s, 0, sizeof s);
  uint32_t rc = ZdCall(SDGetPortStatisticsFC, port->DeviceHandle, 0u, &a, &s);
  if (rc == 0) c = {s.LinkFailures, s.LossOfSync, s.LossOfSignal, s.InvalidCrc};
  return rc;
}

bool ExcludedTarget(const SDMTarget *t, const uint8_t (*ids)[3], size_t idCount) {
  for (size_t i = 0; i < idCount; ++i)
    if (memcmp(ids[i], sdm::TgtPortId(t), 3) == 0) return true;
  for (const DiagExcludedDevice *n = g_SDMDisableDiagDeviceList; n; n = n->next)
    if (memcmp(n->PortName, sdm::PortWwn(t), 8) == 0 && memcmp(n->NodeName, sdm::NodeWwn(t), 8) == 0) return true;
  return false;
}

// The loop keeps a failing random pattern.
void KeepFailingPattern(DiagTable *request) {
  if (request->OnError == 2 && g_bDiagErr && request->DataPatternKind == 0) request->DataPatternKind = 4;
}

void LinkQueryFailed(RWBufferTestResult *r, DiagTable *request, uint32_t rc, const char *message,
                     const char *statusText) {
  r->Status = -11;
  KeepFailingPattern(request);
  g_bDiagErr = 1;
  if (rc == kDeviceRemoved) {
    SetMessage(r, "Device has been removed (0x%x) (%s)", rc, ZdErrorText(rc));
    SetText(r->StatusText, "Device has been removed");
  } else {
    SetMessage(r, message, rc, ZdErrorText(rc));
    SetText(r->StatusText, statusText);
  }
}


size_t CollectExclusions(SDMDevice *port, const DiagTable *request, uint8_t (*ids)[3]) {
  size_t idCount = 0;
  if (request->ExcludedPortIdList[0] == 'D') {
    for (; idCount < kMaxExcludedIds; ++idCount) {
      const uint8_t *id = request->ExcludedPortIdList + 1 + 3 * idCount;
      if (!id[0] && !id[1] && !id[2]) break;
      memcpy(ids[idCount], id, 3);
    }
  }
  for (DiagExcludedDevice *n = g_SDMDisableDiagDeviceList; n; n = n->next)
    if (const SDMTarget *t = FindTargetInTargetListByWWPN(port, n->PortName)) memcpy(n->NodeName, sdm::NodeWwn(t), 8);
  return idCount;
}

bool StartTargetRecord(RWBufferTestResult *r, const SDMTarget *t) {
  const uint8_t *id = sdm::TgtPortId(t);
  const uint8_t *w = sdm::PortWwn(t);
  r->ResultCode = 42;
  r->TargetId = t->TargetLoopID == 0xFFFF ? static_cast<uint32_t>(id[0] << 16 | id[1] << 8 | id[2]) : t->TargetLoopID;
  memcpy(r->PortId, id, 3);
  memcpy(r->TargetNodeName, sdm::NodeWwn(t), 8);
  memcpy(r->TargetPortName, w, 8);
  SetText(r->StatusText, "Failed");
  if ((t->TargetAgentFlags & 0x2) && (t->TargetFlags & kSdmTgtReady)) return true;
  r->Status = -16;
  SetMessage(r, "Target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) not present. Skipping...", w[0], w[1], w[2], w[3],
             w[4], w[5], w[6], w[7]);
  SetText(r->StatusText, "Unknown/Device not present");
  r->ResultCode = 44;
  g_bDiagErr = 1;
  return false;
}

void SetCounterOutcome(RWBufferTestResult *r, const LinkCounters &before, const LinkCounters &after) {
  r->LinkFailureCount = after.linkFailure - before.linkFailure;
  r->SyncLossCount = after.syncLoss - before.syncLoss;
  r->SignalLossCount = after.signalLoss - before.signalLoss;
  r->InvalidCrcCount = after.invalidCrc - before.invalidCrc;
  if (r->LinkFailureCount || r->SyncLossCount || r->SignalLossCount || r->InvalidCrcCount) {
    r->Status = -12;
    SetText(r->StatusText, "Error ");
    SetMessage(r, "\tLnkFailure: %d SyncLoss: %d SignalLoss: %d InvalidCRC: %d\n", r->LinkFailureCount,
               r->SyncLossCount, r->SignalLossCount, r->InvalidCrcCount);
  } else {
    r->ResultCode = 0;
    SetText(r->StatusText, "Success");
  }
}

void SettlePattern(DiagTable *request) {
  if (request->DataPatternKind == 0) {
    int32_t slots[8];
    GenerateRandomPattern(slots);
    for (int i = 0; i < 8; ++i) request->DataPattern[i] = static_cast<uint8_t>(slots[i]);
  } else if (request->DataPatternKind == 4) {
    memcpy(request->DataPattern, CustomizedDataPattern, 8);
  }
}

}  // namespace hbacore

using namespace hbacore;

namespace {

// A check condition with sense key 5: the target rejects the command.
bool Rejected(uint32_t rc, const uint8_t *sense) {
  return rc == SD_STATUS_CHECK_CONDITION && (sense[2] & 0x0F) == kSenseIllegalRequest;
}

// The target rejected a buffer command: it is not asked again for the life
// of its record.
void MarkUnsupported(RWBufferTestResult *r, SDMTarget *t, const char *message) {
  r->Status = -1;
  SetText(r->StatusText, "R/W Buffer not supported");
  SetMessage(r, "%s", message);
  t->TargetAbilityFlags &= ~kAbilityRwBuffer;
}

// Runs the iterations on one target; a failed command sets the record's
// Status and ends them.
void Exercise(SDMDevice *port, SDMTarget *t, const SdScsiAddress &a, const uint8_t *data,
              uint32_t length, int iterations, RWBufferTestResult *r) {
  const uint8_t *w = sdm::PortWwn(t);
  for (int i = 0; i < iterations && g_DiagState != 1; ++i) {
    uint8_t sense[kSenseSize];
    memset(sense, 0, sizeof sense);
    const uint8_t write[10] = {0x3B, 0x02, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(length), 0};
    uint32_t rc = ZdCall(SDSendScsiPassThruFC, port->DeviceHandle, &a, write, 10u, data, length,
                         static_cast<uint8_t *>(nullptr), 0u, sense, kSenseSize);
    memcpy(r->SentData, data, length);
    if (rc != 0) {
      if (Rejected(rc, sense)) {
        MarkUnsupported(r, t, "SCSI Cmd WRITE_DATA_BUFF is not supported on target");
      } else {
        r->Status = -14;
        SetText(r->StatusText, "Write buffer failed");
        SetMessage(r, "Unable to send Pass-Thru WRITE_DATA_BUFF on target (0x%x) (%s)", rc, ZdErrorText(rc));
      }
      return;
    }
    uint8_t back[kMaxDataSize];
    memset(back, 0, sizeof back);
    memset(sense, 0, sizeof sense);
    const uint8_t read[10] = {0x3C, 0x02, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(length), 0};
    rc = ZdCall(SDSendScsiPassThruFC, port->DeviceHandle, &a, read, 10u, static_cast<const uint8_t *>(nullptr), 0u,
                back, length, sense, kSenseSize);
    if (rc != 0) {
      if (rc == SD_STATUS_CHECK_CONDITION)
        CoreLogMessage(CORE_MSG_DEBUG, "DiagRWBufferTest: Sense Key:  0x%x, asc:  0x%x, ascq:  0x%x.", sense[2] & 0x0F,
                       sense[12], sense[13]);
      if (Rejected(rc, sense)) {
        MarkUnsupported(r, t, "DiagRWBufferTest: SCSI Cmd READ_DATA_BUFF is not supported on target");
      } else {
        r->Status = -13;
        SetText(r->StatusText, "Read buffer failed ");
        SetMessage(r,
                   "Unable to send Pass-Thru READ_DATA_BUFF on target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) "
                   "(0x%x) (%s)",
                   w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], rc, ZdErrorText(rc));
      }
      return;
    }
    if (memcmp(back, data, length) == 0) continue;
    for (uint32_t g = 0; g * 8 < length; ++g) {
      const uint8_t *s = data + g * 8, *v = back + g * 8;
      PADMLogMessage(CORE_MSG_DEBUG, "*** Send Test Pattern %d *** (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)",
                     static_cast<int>(g), s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
      PADMLogMessage(CORE_MSG_DEBUG, "*** Recv Test Pattern %d *** (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)",
                     static_cast<int>(g), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    r->MiscompareCount += 1;
    g_bDiagErr = 1;
    r->ReceivedDataLength = static_cast<int32_t>(length);
    memcpy(r->ReceivedData, back, length);
  }
}

}  // namespace

extern "C" {

RWBufferTestResult *DiagnosticsReadWriteBufferTest(SDMDevice *port, DiagTable *request) {
  if (!port || !request) return nullptr;
  if (request->DataSize > kMaxDataSize) {
    request->DataSize = kMaxDataSize;
    PADMLogMessage(CORE_MSG_DEBUG, "DiagnosticsReadWriteBufferTest: Modified data size to %d (Max)\n",
                   request->DataSize);
  }
  const uint32_t length = request->DataSize < 0 ? 0 : static_cast<uint32_t>(request->DataSize);
  uint8_t data[kMaxDataSize];
  memset(data, 0, sizeof data);
  SettlePattern(request);
  for (uint32_t i = 0; i < length; ++i) data[i] = request->DataPattern[i % 8];
  const int iterations = request->Continuous ? kContinuousIterations : request->TestCount;

  uint8_t ids[kMaxExcludedIds][3];
  const size_t idCount = CollectExclusions(port, request, ids);

  RWBufferTestResult **tail = &gDiagRWBufferTestResultList;
  while (*tail) tail = &(*tail)->pNext;
  auto append = [&tail](RWBufferTestResult *r) {
    *tail = r;
    tail = &r->pNext;
  };
  for (SDMTarget *t = port->TargetList.head; t; t = t->next) {
    if (ExcludedTarget(t, ids, idCount)) continue;
    auto *r = static_cast<RWBufferTestResult *>(CoreZMalloc(sizeof(RWBufferTestResult)));
    if (!r) {
      PADMLogMessage(CORE_MSG_DEBUG, "DiagRWBufferTest: Unable to allocate memory for result statistical information");
      g_bDiagErr = 1;
      return gDiagRWBufferTestResultList;
    }
    KeepFailingPattern(request);
    const uint8_t *w = sdm::PortWwn(t);
    if (!StartTargetRecord(r, t)) {
      append(r);
      continue;
    }
    if (!(t->TargetAbilityFlags & kAbilityRwBuffer)) {
      PADMLogMessage(CORE_MSG_DEBUG,
                     "Debug: Skipping Target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) R/W buffer test not supported.",
                     w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
      r->Status = -1;
      SetText(r->StatusText, "R/W Buffer not supported");
      SetMessage(r, "%s", "Cmd READ/WRITE DATA_BUFF is unsupported on target");
      append(r);
      continue;
    }
    SdScsiAddress a;
    memset(&a, 0, sizeof a);
    a.AddressType = SD_ADDRESS_PORT_WWN;
    memcpy(a.Address, w, 8);
    LinkCounters before{}, after{};
    uint32_t rc = ReadLinkCounters(port, a, before);
    if (rc != 0) {
      PADMLogMessage(CORE_MSG_DEBUG,
                     "Debug: Unable to query target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) for pre link test status "
                     "(0x%x) (%s)",
                     w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], rc, ZdErrorText(rc));
      LinkQueryFailed(r, request, rc, "Unable to query target for pre-test link status (0x%x) (%s)",
                      "Get link stats failed");
    } else {
      r->MiscompareCount = 0;
      r->LinkFailureCount = before.linkFailure;
      r->SyncLossCount = before.syncLoss;
      r->SignalLossCount = before.signalLoss;
      r->InvalidCrcCount = before.invalidCrc;
      Exercise(port, t, a, data, length, iterations, r);
      if (r->Status == 0) {
        rc = ReadLinkCounters(port, a, after);
        if (rc != 0) {
          LinkQueryFailed(r, request, rc, "Unable to query target for post-test link status (0x%x) (%s)", "Failed");
        } else {
          SetCounterOutcome(r, before, after);
        }
      }
    }
    if (r->MiscompareCount > 0) {
      r->Status = -7;
      SetText(r->StatusText, "Data mis-compare");
      SetMessage(r, "%s", "Data mis-compare occurred");
      r->ResultCode = 43;
    }
    append(r);
  }
  return gDiagRWBufferTestResultList;
}

void DeleteReadWriteBufferTestResultList(void) {
  RWBufferTestResult *r = gDiagRWBufferTestResultList;
  while (r) {
    RWBufferTestResult *next = r->pNext;
    PADMLogMessage(CORE_MSG_DEBUG, "DeleteReadWriteBufferTestResultList: Deallocating R/W Buffer Test entry %02x:%02x:%02x...",
                   r->PortId[0], r->PortId[1], r->PortId[2]);
    CoreFree(r);
    r = next;
  }
  gDiagRWBufferTestResultList = nullptr;
}

RWBufferTestResult *FindEntryRWBufferTestResultList(const RWBufferTestResult *record) {
  if (!record) return nullptr;
  for (RWBufferTestResult *r = gDiagRWBufferTestResultList; r; r = r->pNext)
    if (memcmp(r->TargetPortName, record->TargetPortName, 8) == 0 &&
        memcmp(r->TargetNodeName, record->TargetNodeName, 8) == 0 && memcmp(r->PortId, record->PortId, 3) == 0)
      return r;
  return nullptr;
}

int AddEntryToRWBufferTestResultList(RWBufferTestResult *record) {
  if (!record) return 0;
  const uint8_t *w = record->TargetPortName;
  if (!gDiagRWBufferTestResultList) {
    gDiagRWBufferTestResultList = record;
    PADMLogMessage(CORE_MSG_DEBUG, "AddEntryToRWBufferTestResultList: Added (first) %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x ",
                   w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    return 0;
  }
  if (RWBufferTestResult *same = FindEntryRWBufferTestResultList(record)) {
    same->MiscompareCount = record->MiscompareCount;
    same->LinkFailureCount = record->LinkFailureCount;
    same->SyncLossCount = record->SyncLossCount;
    same->SignalLossCount = record->SignalLossCount;
    same->InvalidCrcCount = record->InvalidCrcCount;
    same->Status = record->Status;
    PADMLogMessage(CORE_MSG_DEBUG,
                   "AddEntryToRWBufferTestResultList: Updating %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x "
                   "(%02x:%02x:%02x):\nLinkFailure=%d SyncLoss=%d SignalLoss=%d InvalidCRC=%d",
                   w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], record->PortId[0], record->PortId[1],
                   record->PortId[2], record->LinkFailureCount, record->SyncLossCount, record->SignalLossCount,
                   record->InvalidCrcCount);
    return 0;
  }
  Append(record);
  PADMLogMessage(CORE_MSG_DEBUG, "AddEntryToRWBufferTestResultList: Added (Next node) %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x ",
                 w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
  return 0;
}

}  // extern "C"
