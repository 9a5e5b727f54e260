// Upkeep of the adapter instance table (api_priv_data).
#pragma once

#include <cstdint>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

// The library was loaded: fills the table from the fleet.
void instanceTableLoaded(const Fleet &fleet);
// A port was opened: at the process's first open (the first since the table
// was emptied) fills the table from the fleet, then records the instance's
// handle.
void instanceTableOpened(const Fleet &fleet, uint32_t instance, uint32_t handle);
// The handle was closed: its record shows no open handle.
void instanceTableClosed(uint32_t handle);

namespace testhooks {
// Empties the table, as in a newly started program.
void forgetInstanceTable();
}  // namespace testhooks

}  // namespace zarudevo
