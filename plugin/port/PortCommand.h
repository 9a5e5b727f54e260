// What every port worker does before and around its library calls: resolve
// the port of the command's first word, refuse a virtual port where the
// command does, send the library's console output to its file, and map the
// library's maintenance-mode status. The error document is the runtime's
// one writer (plugin/runtime/ErrorDocument.h).
#pragma once

#include <cstdint>
#include <functional>

#include "plugin/runtime/CmdProcessor.h"
#include "plugin/runtime/CmdStatus.h"
#include "zduapi/src/zduapi.h"

namespace portcmd {

// Whether the command serves an NPIV virtual port.
enum class VirtualPort { kAllow, kRefuse };

// The port of the first word: the resolver's status (5, 6, 14, ...), traced
// "<class>::<fn>: Get phy port failed err=<n>" at traceLevel; with kRefuse a
// virtual port is 51, traced "<class>::<fn>: Command not supported for vport".
CmdStatus ResolvePort(const char *className, const char *fn, const CmdWords &words, VirtualPort virtualPort,
                      CoreProtocolEntry **entry, int traceLevel = 1);

// An NPIV virtual port.
bool IsVirtualPort(const ZDUAPISDMDevice &port);

// Discovery could not read the port's chip property (no vendor and no device
// id): its chip family, and so what it supports, is unknown.
bool ChipUnread(const ZDUAPISDMDevice &port);

// The refusal of a feature the port's chip family lacks: CMD_NOT_SUPPORTED_ADAPTER,
// unless discovery could not read the chip property at all (no vendor and no
// device id): then the family is unknown, and the command fails with
// `readFailed`, the namespace's read failure, traced as such.
CmdStatus NotSupportedUnlessUnread(const char *className, const char *fn, const ZDUAPISDMDevice &port,
                                   CmdStatus readFailed = CMD_READ_FAILED);

// Names on standard error that the supported-adapter list of the
// installation does not enable the port's board (its subsystem ids).
void ReportBoardNotEnabled(const char *className, const ZDUAPISDMDevice &port);

// Runs the library call with standard output sent to the library output
// file; false, traced "<class>::<fn>: Failed to open <file> file<suffix>",
// when the file cannot be opened (the call is not made).
bool WithLibraryOutput(const char *className, const char *fn, const char *suffix, const std::function<void()> &call);

// A library failure as a command status: maintenance mode 60, else the
// given one.
inline CmdStatus FromLibrary(uint32_t libraryStatus, CmdStatus otherwise) {
  return libraryStatus == kLibraryStatusMaintenanceMode ? CMD_MAINTENANCE_MODE : otherwise;
}

}  // namespace portcmd
