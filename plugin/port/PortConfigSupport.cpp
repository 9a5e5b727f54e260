/*
 * Builds the verb nodes of a namespace and answers their usage requests by the distance of a
 * verb's usage id from the help id.
 */
#include "plugin/port/PortConfigSupport.h"

#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace portcfg {

void AddVerb(MultipleCmdsProcessor *owner, std::vector<CmdProcessor *> *list, const char *name,
             const char *description, int usageId, CmdCallback execute, CmdUsageCallback usage) {
  list->push_back(new CmdProcessor(owner, name, "", description, false, usageId, 0, execute, usage));
}

// The help id itself runs help; the ids after it pick lines in order. With helpId 100, usageId 102
// prints lines[1], and an id outside the list gives CMD_NOTHING_DONE.
CmdStatus VerbUsage(const char *className, int usageId, int helpId, const std::vector<const char *> &lines,
                    const std::function<CmdStatus()> &help) {
  TraceLogLevel(1, "%s::Usage: Entered", className);
  if (usageId == helpId) return help();
  const int line = usageId - helpId - 1;
  if (line < 0 || static_cast<size_t>(line) >= lines.size()) return CMD_NOTHING_DONE;
  OutputText(OUT_LISTING, "%s", lines[static_cast<size_t>(line)]);
  return CMD_SUCCESS;
}

}  // namespace portcfg
