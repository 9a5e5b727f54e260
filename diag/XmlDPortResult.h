// The result of a D-Port test as engine XML: its Diagnostics element with
// the adapter's tests, powers and mailbox words, or the firmware's refusal.
#pragma once

#include "core/SdmDevice.h"

struct DPortTestResult;

extern "C" {

// The main flag puts the document's header first and the status block with
// the footer last; the HBA flag the port's HBA element around the result.
// 0; 71 for a test the firmware refused (status 1 with its text); 8 for no
// device.
int XML_EmitDiagnosticsDPortTestResult(const SDMDevice *device, const DPortTestResult *result, int main, int hba);

}  // extern "C"
