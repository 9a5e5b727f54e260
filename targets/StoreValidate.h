// Device index consistency of the stored port summaries.
#pragma once

#include "targets/FoRecords.h"

extern "C" {
// Makes the device indexes of the entries that stand for one target (by port
// name, or node name, as the control byte says) consistent across all slots.
void zdapi_validate_portsummary_data(FoStoreSlot *table);
}
