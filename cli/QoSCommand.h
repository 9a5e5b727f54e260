// The grammars of the engine's virtual-port and virtual-fabric QoS command
// and of its LUN QoS command, and the sub-parsers that build the QoS
// request records.
#pragma once

#include "output/EngineServices.h"

extern "C" {

// One "--vp" group from the word at start: the virtual port's WWPN and its
// QoS options, appended to g_ParsingQoSvPortList. 0, or the refusal.
int ParsevPortQoSParameters(int start);
// Remembers the first QoS form of the run (0 priority, 1 bandwidth
// percentage, 2 bandwidth speed): 1 when form differs from it, else 0.
int isAnotherQoSTypeAlreadyUsed(int form);
UservPortQoS *CreateNewUservPortQoSParameters(void);
void BuildUservPortQoSParameters(UservPortQoS *node);
// "--vf" <0-127> "--pri" <0-7>, appended to g_ParsingVSANList.
int ParseVSANQoSParameters(const char *option, const char *vsan, const char *option2, const char *priority);

}  // extern "C"

namespace hbacore {

int ParseQoSCommand(void);     // "-qos"
int ParseLunQoSCommand(void);  // "-lunqos"

}  // namespace hbacore
