// The read/write buffer test: one pass of SCSI WRITE BUFFER and READ BUFFER
// from a port to each of its targets, with the targets' link counters read
// before and after, and the helpers of its result list.
#pragma once

#include <cstdint>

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
