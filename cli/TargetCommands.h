// The grammars of the engine's persistent binding, selective LUN, target
// beacon, target link speed, persistent LUN name and virtual port commands.
#pragma once

namespace hbacore {

int ParseBindingCommand(void);         // "-p"
int ParseSelectiveLunCommand(void);    // "-m"
int ParseTargetBeaconCommand(void);    // "-tb"
int ParseTargetSpeedCommand(void);     // "-q"
int ParseLunNameCommand(void);         // "-pl"
int ParseVirtualPortCommand(void);     // "-vp"

}  // namespace hbacore
