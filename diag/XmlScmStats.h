// The version-2 congestion statistics of a port and its targets as engine
// XML: one Initiator element for the port's own entry and one Target element
// per target entry, in list order.
#pragma once

#include "core/SdmDevice.h"

struct ScmrStatsEntry;

extern "C" {

// main: the document's header first and the status block (status 0) with the
// footer last; hba: the port's HBA element around the entries. 0, or 8 for
// no device.
int XML_EmitSANCongestionV2StatsResult(const SDMDevice *device, const ScmrStatsEntry *list, int main, int hba);

}  // extern "C"
