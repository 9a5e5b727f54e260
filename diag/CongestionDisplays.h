// The stand-alone engine's text displays of a port's congestion state and
// of its congestion statistics list.
#pragma once

#include "core/SdmDevice.h"
#include "diag/ScmrStats.h"

extern "C" {

// The port's congestion state (nothing beyond the feature check when the
// low byte of show is 0): 0, or 7 when the adapter lacks the feature.
int DisplayPortCongestionState(SDMDevice *device, int show);
// The counters of the port's own entries (LoopID 128) of a statistics list;
// only the status text when the list says the feature is disabled.
void DisplayInitiatorCongestionStats(SDMDevice *device, const ScmrStatsEntry *list);

}  // extern "C"
