// The stand-alone engine's FC ping, CT ping and CT trace-route tests: one
// pass over a port's targets with their link counters, the loops over the
// settings table, the run wrappers and the thread launchers.
#pragma once

#include "diag/DiagLists.h"
#include "diag/DiagSettings.h"

struct SDMDevice;

extern "C" {

// One pass over the port's targets; the head of gDiagRWBufferTestResultList
// (NULL without a port).
RWBufferTestResult *DiagnosticsFCPingTest(SDMDevice *port, DiagTable *request);
RWBufferTestResult *DiagnosticsCTPingTest(SDMDevice *port, DiagTable *request);
RWBufferTestResult *DiagnosticsCTFabricTraceRouteTest(SDMDevice *port, DiagTable *request);
// The loops: 0 done, 8 no port, 115 no memory, 119 no targets (the trace
// route also 66).
int StartAdapterDiagnosticsFCPingTest(SDMDevice *port);
int StartAdapterDiagnosticsCTPingTest(SDMDevice *port);
int StartAdapterDiagnosticsCTFabricTraceRouteTest(SDMDevice *port);
// The checks before a loop: 8, 66, 46, 45, or the loop's result.
int RunFCPingTest(SDMDevice *port);
int RunCTPingTest(SDMDevice *port);
int RunCTFabricTraceRouteTest(SDMDevice *port);
// The loops on the library's worker thread; g_DiagState after them.
int CreateFCPingThreadTest(SDMDevice *port);
int CreateCTPingThreadTest(SDMDevice *port);
int CreateCTFabricTraceRouteThreadTest(SDMDevice *port);
// 0, 1, -1, or 2 when the test count is below the increment.
int CompareUserFCPingParamValue(const char *first, const char *second);

}  // extern "C"
