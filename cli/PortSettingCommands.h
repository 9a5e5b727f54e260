// The grammars of the engine's D-Port, RDP, temperature, FEC, fabric
// feature and driver feature display commands: one sub-command word each.
#pragma once

namespace hbacore {

int ParseDPortCommand(void);        // "-dport"
int ParseRdpCommand(void);          // "-rdp"
int ParseTemperatureCommand(void);  // "-tr"
int ParseFecCommand(void);          // "-fec"
int ParseKeenSanCommand(void);      // "-ss"
int ParseGetFeaturesCommand(void);  // "-fg"

}  // namespace hbacore
