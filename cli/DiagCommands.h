// The grammars of the engine's link diagnostics, statistics, temperature,
// buffer-to-buffer credit recovery and driver feature setting commands.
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

}  // namespace hbacore
