/*
 * Turns the port word of a command into a port entry and answers questions about that port from
 * the raw property bytes its device record holds. ResolvePort comes first, since the other checks
 * need the device it finds. Library calls then go through WithLibraryOutput, which keeps their
 * console output apart from the command's own. Nothing here keeps state between calls.
 */
#include "plugin/port/PortCommand.h"

#include <cstdio>
#include <string>

#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/TraceLog.h"

namespace portcmd {

namespace {
constexpr size_t kNodeInterfaceType = 248;
constexpr uint16_t kInterfaceVirtual = 3;
constexpr char kSupportedAdapterList[] = "adapters_adapter_provider.properties";

}  // namespace

CmdStatus ResolvePort(const char *cls, const char *fn, const CmdWords &words, VirtualPort virtualPort,
                      CoreProtocolEntry **entry, int traceLevel) {
  const CmdStatus status = PhysicalPortCmdsProcessor::GetPhyPortFromPortString(words, nullptr, nullptr, entry);
  if (status != CMD_SUCCESS) {
    TraceLogLevel(traceLevel, "%s::%s: Get phy port failed err=%d", cls, fn, static_cast<int>(status));
    return status;
  }
  // The entry may be read only here, after the resolver has succeeded. On a refusal *entry stays
  // set, so callers must go by the status.
  if (virtualPort == VirtualPort::kRefuse && IsVirtualPort((*entry)->Device)) {
    TraceLogLevel(traceLevel, "%s::%s: Command not supported for vport", cls, fn);
    return CMD_NOT_SUPPORTED_VPORT;
  }
  return CMD_SUCCESS;
}

bool IsVirtualPort(const ZDUAPISDMDevice &port) {
  const uint8_t *type = port.DeviceNodeProperty + kNodeInterfaceType;
  // Built from single bytes, low byte first, so neither alignment nor host byte order matters: 03
  // 00 is 3.
  return (type[0] | (type[1] << 8)) == kInterfaceVirtual;
}

bool ChipUnread(const ZDUAPISDMDevice &port) {
  const uint8_t *chip = port.DeviceChipProperty;  // vendor id at +0, device id at +2
  // The OR is zero only when all four bytes are, so one nonzero id is enough to count as read.
  return (chip[0] | chip[1] | chip[2] | chip[3]) == 0;
}

CmdStatus NotSupportedUnlessUnread(const char *cls, const char *fn, const ZDUAPISDMDevice &port,
                                   CmdStatus readFailed) {
  if (!ChipUnread(port)) return CMD_NOT_SUPPORTED_ADAPTER;
  TraceLogLevel(1, "%s::%s: the port's chip property was not read", cls, fn);
  return readFailed;
}

void ReportBoardNotEnabled(const char *className, const ZDUAPISDMDevice &port) {
  const uint8_t *chip = port.DeviceChipProperty;  // subsystem vendor at +4, subsystem at +6
  char ids[64];
  // The shift binds tighter than the OR: bytes 34 12 print as 0x1234.
  snprintf(ids, sizeof ids, "subsystem 0x%04X of vendor 0x%04X", chip[6] | chip[7] << 8, chip[4] | chip[5] << 8);
  optwords::ReportCause(className, std::string("the supported-adapter list (data/") + kSupportedAdapterList +
                                       ") does not enable this board (" + ids + ")");
}

bool WithLibraryOutput(const char *className, const char *fn, const char *suffix, const std::function<void()> &call) {
  // Lives until this function returns, so the call should hand its results out through captured
  // variables and leave displaying them to the caller.
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file%s", className, fn, kLibraryOutputFile, suffix);
    return false;
  }
  call();
  return true;
}

}  // namespace portcmd
