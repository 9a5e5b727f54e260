// The grammar of the engine's boot device selection command.
#pragma once

namespace hbacore {

int ParseBootCommand(void);  // "-e"

}  // namespace hbacore
