// The grammars of the engine's simple information commands: menu, host
// information, HBA parameters, general information, targets, LUNs, all
// information, adapter beacon, version, aliases, topology, exit codes,
// SerDes parameters and personality.
#pragma once

namespace hbacore {

int ParseMenuCommand(void);         // "int"
int ParseHostInfoCommand(void);     // "-g"
int ParseHbaParamsCommand(void);    // "-c"
int ParseGenInfoCommand(void);      // "-i"
int ParseTargetInfoCommand(void);   // "-t"
int ParseLunInfoCommand(void);      // "-l"
int ParseAllInfoCommand(void);      // "-z"
int ParseBeaconCommand(void);       // "-a"
int ParseVersionCommand(void);      // "-v"
int ParseHbaAliasCommand(void);     // "-ha"
int ParsePortAliasCommand(void);    // "-pa"
int ParseTopologyCommand(void);     // "-tp", "-topology"
int ParseExitCodeCommand(void);     // "-ei"
int ParseSerdesCommand(void);       // "-sd"
int ParsePersonalityCommand(void);  // "-pc"

}  // namespace hbacore
