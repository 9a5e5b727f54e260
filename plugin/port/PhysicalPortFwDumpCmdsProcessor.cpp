// The port firmware dump command.
#include "plugin/port/PhysicalPortFwDumpCmdsProcessor.h"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/AtomicFile.h"
#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr char kClass[] = "PhysicalPortFwDumpCmdsProcessor";
constexpr char kStrFwDumpInfo[] = "FwDumpInfo";
constexpr char kStrParameterError[] = "Failed, Parameter Error";
constexpr char kStrFwDumpReadFailed[] = "Failed, FW Dump read failed";
constexpr char kStrFwDumpNotAvailable[] = "Failed, FW Dump Not Available";

constexpr CmdStatus kFwDumpNotAvailable = 46;

const StatusTexts kStatusTexts = {{CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND,
                                   CMD_NOT_SUPPORTED_ADAPTER, CMD_MEMORY_ERROR},
                                  {{CMD_PARAM_ERROR, kStrParameterError},
                                   {CMD_READ_FAILED, kStrFwDumpReadFailed},
                                   {kFwDumpNotAvailable, kStrFwDumpNotAvailable}}};

// The adapter library's range of statuses, 0x20000064 to 0x2000007B.
constexpr uint32_t kLibraryRangeFirst = 0x20000064u;
const uint8_t kLibraryRangeStatus[24] = {
    CMD_INVALID_PARAM, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, CMD_MEMORY_ERROR, CMD_PARAM_ERROR,
    13, 13, 13, 13, 13, 13, 13, kFwDumpNotAvailable,
};

}  // namespace

CmdStatus FwDumpStatusFromLibrary(uint32_t status) {
  if (status < kLibraryRangeFirst || status - kLibraryRangeFirst >= sizeof kLibraryRangeStatus) return CMD_READ_FAILED;
  return kLibraryRangeStatus[status - kLibraryRangeFirst];
}

CmdStatus WriteDumpFile(const std::string &path, const uint8_t *data, size_t length) {
  if (path.empty() || path.back() == '/') return CMD_FILE_NOT_FOUND;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = dir + "/.fwdump.XXXXXX";
  std::vector<char> temp(name.begin(), name.end());
  temp.push_back('\0');
  int fd = mkstemp(temp.data());
  if (fd < 0) return CMD_FILE_NOT_FOUND;
  bool ok = hbacore::WriteWhole(fd, data, length);
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.data(), path.c_str()) != 0) {
    unlink(temp.data());
    return CMD_FILE_NOT_FOUND;
  }
  return CMD_SUCCESS;
}

namespace {

const VerbRow kVerbs[] = {
    {"get", "{verb}", "CmdGet", CMD_WORKER(&PhysicalPortFwDumpCmdsProcessor::CmdGetCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("port.fwdump", "PhysicalPortFwDumpCmdsProcessor", "Firmware Dump", kVerbs);

}  // namespace

PhysicalPortFwDumpCmdsProcessor::PhysicalPortFwDumpCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortFwDumpCmdsProcessor), &kVerbTable) {}

CmdStatus PhysicalPortFwDumpCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.fwdump", "get"), words)
                         ? CMD_INVALID_PARAM
                         : portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kAllow, &entry);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  if (words.size() < 2 || words[1].empty()) {
    TraceLogLevel(4, "%s::%s: No dump file name given", kClass, fn);
    DisplayError(CMD_PARAM_ERROR, mode);
    return CMD_PARAM_ERROR;
  }
  const std::string &path = words[1];
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(4, "%s::%s: Failed to open %s file", kClass, fn, kLibraryOutputFile);
    DisplayError(CMD_FILE_NOT_FOUND, mode);
    return CMD_FILE_NOT_FOUND;
  }
  void *dump = nullptr;
  uint32_t length = 0;
  ZDUAPI_STATUS e = ZDUAPI_SDGetFwDump2(entry->Device.DeviceHandle, 0, &dump, &length);
  redirect.End();
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(4, "%s::%s: Get Firmware Dump failed err=%d", kClass, fn, static_cast<int>(e));
    status = FwDumpStatusFromLibrary(e);
  } else if (!dump || length == 0) {
    TraceLogLevel(4, "%s::%s: No firmware dump handed over", kClass, fn);
    status = kFwDumpNotAvailable;
  } else if ((status = WriteDumpFile(path, static_cast<const uint8_t *>(dump), length)) != CMD_SUCCESS) {
    TraceLogLevel(4, "%s::%s: Failed to write %s file", kClass, fn, path.c_str());
  }
  free(dump);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  DisplayFwDumpInfo(mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

void PhysicalPortFwDumpCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  ShowMessage("DisplayError", LookupStatusText(kStatusTexts, status), mode);
}

void PhysicalPortFwDumpCmdsProcessor::DisplayFwDumpInfo(int mode) { ShowMessage("DisplayFwDumpInfo", cstr::kSuccess, mode); }

void PhysicalPortFwDumpCmdsProcessor::ShowMessage(const char *fn, const char *text, int mode) {
  const ErrorDocument doc = {kClass, kStrFwDumpInfo, nullptr, nullptr, true, true, fn};
  WriteErrorDocument(*this, mode, doc, text);
}
