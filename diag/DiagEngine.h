// The stand-alone engine's forms of the loopback and read/write buffer
// tests: their entry checks, loops over the settings table, thread
// launchers and result lines.
#pragma once

#include "diag/LoopbackTest.h"
#include "diag/RWBufferTest.h"

struct SDMDevice;

extern "C" {

// 0 supported, 48 not supported by the chip family (or the pattern), 8 no port.
int CheckSupportedLoopbackType(SDMDevice *port);
// 1 for the OEM board the loopback test excludes.
int isOskoDarvitCard(SDMDevice *port);
// One spinner character and a terminator (step 4 and negative steps: none).
void UpdateProgressIndicator(char *buffer, int step);
// Entry check, then the loop: 0 or the loop's result, 8, 48, 66, 120.
int DiagnosticsLoopbackTest(SDMDevice *port);
// The loopback loop over the settings table; g_iDiagResult, or 48, 115.
int StartAdapterDiagnosticsLoopbackTest(SDMDevice *port);
// The read/write buffer loop; 0 after a run, 8, 66, 115, 119.
int StartAdapterDiagnosticsReadWriteBufferTest(SDMDevice *port);
// 0 run, 45, 46, 66, 119.
int CheckExDevicesToRunDiagnostics(SDMDevice *port);
int RunDiagnosticsReadWriteBufferTest(SDMDevice *port);
// The test once on the launcher's worker, then the excluded-device list
// emptied; g_iDiagResult, 8, or the check's result.
int RunDiagnosticsRwBufferTest(SDMDevice *port);
// The loops on the library's worker thread with the terminal restored after.
int CreateLoopbackThreadTest(SDMDevice *port);
int CreateReadWriteBufferThreadTest(SDMDevice *port);
// The loopback result table's headings (the second with an Active column).
void PrintDiagnosticsLoopbackHeader(void);
void PrintWindowsDiagnosticsLoopbackHeader(void);
void PrintDiagnosticsLoopBackResult(const DiagTable *request, const LoopbackTestResult *result);
// The result table; failed targets add to g_iDiagTotalErrors, which sets
// g_iDiagResult (42 or 0).
void PrintDiagnosticsReadWriteBufferResult(SDMDevice *port, const RWBufferTestResult *list, const DiagTable *request,
                                           int kind);
// The older one-line-per-target form of the result (failed targets keep
// their line, passed ones are overwritten), and the stop banner.
void PrintDiagnosticsReadWriteBufferResult2(SDMDevice *port, const RWBufferTestResult *list, const DiagTable *request);
void PrintDiagnosticsReadWriteBufferHeader(void);

}  // extern "C"
