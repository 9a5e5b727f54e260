#include "plugin/port/PortConfigSupport.h"

#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace portcfg {

namespace {
constexpr size_t kNodeInterfaceType = 248;
constexpr uint16_t kInterfaceVirtual = 3;
}  // namespace

void AddVerb(MultipleCmdsProcessor *owner, std::vector<CmdProcessor *> *list, const char *name,
             const char *description, int usageId, CmdCallback execute, CmdUsageCallback usage) {
  list->push_back(new CmdProcessor(owner, name, "", description, false, usageId, 0, execute, usage));
}

CmdStatus VerbUsage(const char *className, int usageId, int helpId, const std::vector<const char *> &lines,
                    const std::function<CmdStatus()> &help) {
  TraceLogLevel(1, "%s::Usage: Entered", className);
  if (usageId == helpId) return help();
  const int line = usageId - helpId - 1;
  if (line < 0 || static_cast<size_t>(line) >= lines.size()) return CMD_NOTHING_DONE;
  OutputText(OUT_LISTING, "%s", lines[static_cast<size_t>(line)]);
  return CMD_SUCCESS;
}

bool IsVirtualPort(const ZDUAPISDMDevice &port) {
  const uint8_t *type = port.DeviceNodeProperty + kNodeInterfaceType;
  return (type[0] | (type[1] << 8)) == kInterfaceVirtual;
}

bool WithLibraryOutput(const char *className, const char *fn, const char *suffix, const std::function<void()> &call) {
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file%s", className, fn, kLibraryOutputFile, suffix);
    return false;
  }
  call();
  return true;
}

CmdStatus FromLibrary(ZDUAPI_STATUS e, CmdStatus otherwise) {
  return e == kLibraryStatusMaintenanceMode ? CMD_MAINTENANCE_MODE : otherwise;
}

}  // namespace portcfg
