// The verbs and the usage callback shared by the target and LUN namespaces.
#include "plugin/target/TargetNamespace.h"

#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

// Registers a verb's three entries and answers their usage requests. The ids given at registration
// are the ones NamespaceUsage switches on, so the two functions must change together.
void AddVerbWithTextTwin(MultipleCmdsProcessor *ns, std::vector<CmdProcessor *> *list, const char *verb,
                         const char *description, CmdCallback plain, CmdCallback help, CmdCallback text,
                         CmdUsageCallback usage) {
  list->push_back(new CmdProcessor(ns, verb, "", description, false, 0, 0, plain, nullptr));
  list->push_back(new CmdProcessor(ns, "help", "", "list of available commands", false, 1, 0, help, usage));
  // The twin's name is the verb with "cli" appended, so "list" gives "listcli"; unlike the plain
  // entry, it gets the usage callback.
  list->push_back(new CmdProcessor(ns, std::string(verb) + "cli", "", description, false, 2, 0, text, usage));
}

CmdStatus NamespaceUsage(const char *className, int usageId, const char *usageLine,
                         const std::function<CmdStatus()> &helpListing) {
  TraceLogLevel(1, "%s::Usage: Entered", className);
  if (usageId == 1) return helpListing();
  if (usageId == 2) {
    OutputText(OUT_LISTING, "%s", usageLine);
    return CMD_SUCCESS;
  }
  return CMD_NOTHING_DONE;
}
