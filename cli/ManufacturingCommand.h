// The grammar of the engine's manufacturing-mode flash command.
#pragma once

namespace hbacore {

int ParseManufacturingCommand(void);  // "-zmfgoem"

}  // namespace hbacore
