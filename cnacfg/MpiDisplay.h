// The displays of a converged port's DCBX/ETS settings record: text lines for
// the engine's print sink, or the XML elements in XML mode.
#pragma once

#include <cstdint>

#include "cnacfg/MpiConfigTable.h"
#include "core/SdmDevice.h"

extern "C" {

// main, hba: the document-wrapping flags handed to the XML emitters.

// Reads and shows one port's settings by its family. 0; 8 no device or not a
// converged adapter; 286 a virtual port; 115 no memory; else the read's status.
uint32_t DisplayNicMpiParameters(SDMDevice *device, uint32_t accessPort, int main, int hba);
// The K9T family (any FCoE function of a converged adapter): 0; 8 no device
// or another adapter; 7 not enabled in the supported-adapter list; 115; or
// the read's status.
uint32_t DisplayNicK9TMpiParameters(SDMDevice *device, int main, int hba);
// The Orvia and Tamra families (PCI device ids 0x8031 and 0x8044): as above.
uint32_t DisplayOrviaEPortParameters(SDMDevice *device, int main, int hba);
// The text form of the record; the host query's status (0 when no host
// record could be made).
int PrintNicMpiParams(SDMDevice *device, const MpiConfigTableParams *record, uint32_t accessPort);

}  // extern "C"
