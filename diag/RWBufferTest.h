// The read/write buffer test: one pass of SCSI WRITE BUFFER and READ BUFFER
// from a port to each of its targets, with the targets' link counters read
// before and after, and the helpers of its result list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "diag/DiagLists.h"
#include "diag/DiagSettings.h"

struct SDMDevice;

extern "C" {

// One pass over the port's targets: one record per target tested, appended
// to gDiagRWBufferTestResultList, whose head is returned (NULL without a
// port or without targets). DataSize above 128 is cut to 128.
RWBufferTestResult *DiagnosticsReadWriteBufferTest(SDMDevice *port, DiagTable *request);
// Frees the global list record by record and clears it.
void DeleteReadWriteBufferTestResultList(void);
// The record of the global list with the same names and port id, or NULL.
RWBufferTestResult *FindEntryRWBufferTestResultList(const RWBufferTestResult *record);
// Merges the record's counters into the same target's record, or appends
// it (the list then owns it); 0.
int AddEntryToRWBufferTestResultList(RWBufferTestResult *record);

}  // extern "C"

struct SdScsiAddress;
struct SDMTarget;

namespace hbacore {

// The four link error counters of a target.
struct LinkCounters {
  uint32_t linkFailure, syncLoss, signalLoss, invalidCrc;
};

// What the per-target passes of the read/write buffer, FC ping and CT tests
// share.
void SetText(char (&field)[64], const char *text);
template <typename... Args>
void SetMessage(RWBufferTestResult *r, const char *format, Args... args) {
  snprintf(r->Message, sizeof r->Message, format, args...);
}
// Appends at the tail of gDiagRWBufferTestResultList.
void Append(RWBufferTestResult *r);
// SDGetPortStatisticsFC of the target; the adapter library's status.
uint32_t ReadLinkCounters(SDMDevice *port, const SdScsiAddress &a, LinkCounters &c);
// The request's excluded port ids (at most 20, into ids) with the disabled
// device list's node names filled in from the port's targets; the count.
size_t CollectExclusions(SDMDevice *port, const DiagTable *request, uint8_t (*ids)[3]);
bool ExcludedTarget(const SDMTarget *t, const uint8_t (*ids)[3], size_t idCount);
// The counters' growth from before to after: Status -12 "Error " with the
// growth in the message when any grew, else "Success" with ResultCode 0.
void SetCounterOutcome(RWBufferTestResult *r, const LinkCounters &before, const LinkCounters &after);
// A random pattern drawn (kind 0) or the custom one copied (kind 4) into
// the request.
void SettlePattern(DiagTable *request);
// OnError 2 after an error keeps a failing random pattern.
void KeepFailingPattern(DiagTable *request);
// A failed link counter query: Status -11 and its texts (the removed
// device's, else message and statusText).
void LinkQueryFailed(RWBufferTestResult *r, DiagTable *request, uint32_t rc, const char *message,
                     const char *statusText);
// Fills the target's names, ids and first texts; false, with the record
// marked not present (Status -16), for a target that is not ready.
bool StartTargetRecord(RWBufferTestResult *r, const SDMTarget *t);

}  // namespace hbacore
