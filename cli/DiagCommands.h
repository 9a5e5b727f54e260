// The grammars of the engine's link diagnostics, ELS echo, link cable
// beacon, statistics, congestion management, temperature, buffer-to-buffer
// credit recovery and driver feature setting commands.
#pragma once

namespace hbacore {

int ParseLoopbackCommand(void);      // "-kl"
int ParseRwBufferCommand(void);      // "-kr"
int ParsePingCommand(void);          // "-fcp", "-ctp", "-ftr"
int ParseStatisticsCommand(void);    // "-gs"
int ParseLinkStatusCommand(void);    // "-ls"
int ParseTempMonitorCommand(void);   // "-tm"
int ParseBbcrCommand(void);          // "-bbcr"
int ParseSetFeaturesCommand(void);   // "-fs"
int ParseEchoPingCommand(void);      // "-fcep"
int ParseLinkCableBeaconCommand(void);  // "-lcb"
int ParseCongestionCommand(void);    // "-scm", "-hscm"

}  // namespace hbacore
