// The results of the loopback test and of the per-target tests (read/write
// buffer, FC ping, CT ping, CT fabric trace route) as engine XML. The main
// flag puts the document's header first and the status block with the
// footer last; the HBA flag puts the port's HBA element around them.
#pragma once

#include "core/SdmDevice.h"

struct LoopbackTestResult;
struct RWBufferTestResult;

extern "C" {

// The result's code (also stored as the run's result), 8 for no device.
int XML_EmitHBALoopbackTestResult(const SDMDevice *device, const LoopbackTestResult *result, int main, int hba);
int XML_2_EmitHBALoopbackTestResult(const SDMDevice *device, const LoopbackTestResult *result, int main, int hba);
// Kind 2 FC ping, 3 CT ping, 4 CT fabric trace route, any other value
// read/write buffer. 0, or -1 once a failed target was counted in the run;
// 8 for no device.
int XML_EmitHBAReadWriteBufferTestResult(const SDMDevice *device, const RWBufferTestResult *list, int kind, int main,
                                         int hba);
int XML_2_EmitHBAReadWriteBufferTestResult(const SDMDevice *device, const RWBufferTestResult *list, int kind,
                                           int main, int hba);

}  // extern "C"
