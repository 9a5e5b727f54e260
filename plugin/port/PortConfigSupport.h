// What the port configuration namespaces (bbcr, fec, beacon) share: their
// verb lists, their usage texts, the port type test and the library calls
// made with the library's console output sent to its file.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "plugin/port/PortCommand.h"
#include "plugin/runtime/CmdProcessor.h"
#include "zduapi/src/zduapi.h"

namespace portcfg {

// A verb of the namespace: empty option word, not hidden, flags 0.
void AddVerb(MultipleCmdsProcessor *owner, std::vector<CmdProcessor *> *list, const char *name,
             const char *description, int usageId, CmdCallback execute, CmdUsageCallback usage);

// The usage callback of a namespace: helpId runs the help listing, the ids
// that follow print lines[0], lines[1], ... ; 0, or 2 for another id.
CmdStatus VerbUsage(const char *className, int usageId, int helpId, const std::vector<const char *> &lines,
                    const std::function<CmdStatus()> &help);

// The port command steps (plugin/port/PortCommand.h) under this namespace's names.
using portcmd::FromLibrary;
using portcmd::IsVirtualPort;
using portcmd::WithLibraryOutput;

}  // namespace portcfg
