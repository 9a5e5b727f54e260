// What the target and LUN namespace classes share beside their own verbs:
// the three entries of a verb (the verb, "help", the verb's text twin) and
// their usage callback.
#pragma once

#include <functional>
#include <vector>

#include "plugin/runtime/CmdProcessor.h"

// Appends the verb (usage id 0, no usage callback), "help" (1) and the
// verb's "cli" twin (2), each owned by the namespace.
void AddVerbWithTextTwin(MultipleCmdsProcessor *ns, std::vector<CmdProcessor *> *list, const char *verb,
                         const char *description, CmdCallback plain, CmdCallback help, CmdCallback text,
                         CmdUsageCallback usage);

// The usage callback of such a namespace: usage id 1 the help listing, 2
// the verb's usage line; any other id writes nothing and gives 2.
CmdStatus NamespaceUsage(const char *className, int usageId, const char *usageLine,
                         const std::function<CmdStatus()> &helpListing);
