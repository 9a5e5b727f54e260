// The names the port configuration namespaces (bbcr, fec, beacon) use for
// the port command steps.
#pragma once

#include "plugin/port/PortCommand.h"

namespace portcfg {

// The port command steps (plugin/port/PortCommand.h) under this namespace's names.
using portcmd::FromLibrary;
using portcmd::IsVirtualPort;
using portcmd::WithLibraryOutput;

}  // namespace portcfg
