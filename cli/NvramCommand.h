// The grammar of the engine's HBA parameter command.
#pragma once

namespace hbacore {

int ParseHbaParamUpdateCommand(void);  // "-n"

}  // namespace hbacore
