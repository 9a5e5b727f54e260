// One sample of a port's monitoring data as engine XML: the adapter
// statistics with their rates, the link status counters of the port and its
// targets, and the FCoE link status counters of a converged adapter port.
// The main flag puts the document's header first and the status block with
// the footer last; the HBA flag puts the port's HBA element around them.
#pragma once

#include "core/SdmDevice.h"

struct HBAStatisticsEntry;
struct LinkStatusResult;
struct BoardTemperatureInfo;

extern "C" {

// The entry's status word, -1 without an entry, 8 for no device.
int XML_EmitHBAStatisticsResult(const SDMDevice *device, const HBAStatisticsEntry *entry, int main, int hba);
int XML_2_EmitHBAStatisticsResult(const SDMDevice *device, const HBAStatisticsEntry *entry, int main, int hba);
// 0, or 8 for no device.
int XML_EmitLinkStatusResult(const SDMDevice *device, const LinkStatusResult *list, int main, int hba);
int XML_2_EmitLinkStatusResult(const SDMDevice *device, const LinkStatusResult *list, int main, int hba);
int XML_EmitFCoELinkStatusResult(const SDMDevice *device, const LinkStatusResult *list, int main, int hba);
// One temperature reading: the sample's result code, -1 without a sample,
// 8 for no device (a status 1 document part).
int XML_EmitHBAThermalTempInfo(const SDMDevice *device, const BoardTemperatureInfo *sample, int main, int hba);

}  // extern "C"
