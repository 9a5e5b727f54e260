// What the library discovers for one command: the targets, LUNs and
// multiboot versions that its verb's grammar row says it reads
// (grammar::Reads), asked for before the library starts. A help listing
// asks for nothing; the interactive prompt, and other words that name no
// verb, leave the library's default: it discovers everything.
#pragma once

#include "plugin/runtime/ProgramBasics.h"

void RequestDiscovery(const CmdWords &words);
