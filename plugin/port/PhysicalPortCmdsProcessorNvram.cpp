// The port namespace's NVRAM update from a data file and its result.
#include <cstdint>

#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/runtime/CmdStatus.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/LibraryLines.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "zduapi/src/FCNvramFileUpdate.h"

namespace {
constexpr char kClass[] = "PhysicalPortCmdsProcessor";
constexpr char kStrUpdateNvram[] = "UpdateNVRAM";
constexpr char kStrNvramUpdateFailed[] = "Failed, NVRAM update failed";

const StatusTexts kUpdateNvramTexts = {{CMD_SUCCESS, CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_FILE_NOT_FOUND,
                                        CMD_NOT_SUPPORTED_VPORT, CMD_MAINTENANCE_MODE, CMD_FILE_OPEN_ERROR,
                                        CMD_FILE_READ_ERROR, CMD_INVALID_FILE_SIZE},
                                       {{CMD_WRITE_FAILED, kStrNvramUpdateFailed}}};
}  // namespace

CmdStatus PhysicalPortCmdsProcessor::CmdUpdateNvramCommon(CmdWords &words, int mode) {
  const char *fn = "CmdUpdateNvramCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port", "updatenvram"), words)
                         ? CMD_INVALID_PARAM
                         : portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kRefuse, &entry);
  if (status != CMD_SUCCESS) {
    DisplayUpdateNvram(status, mode, false);
    return status;
  }
  // Without a path word there is nothing to read.
  if (words.size() < 2 || words[1].empty()) {
    TraceLogLevel(4, "%s::%s: NVRAM file missing", kClass, fn);
    optwords::ReportCause(kClass, "the NVRAM file is missing");
    DisplayUpdateNvram(CMD_INVALID_PARAM, mode, false);
    return CMD_INVALID_PARAM;
  }
  const std::string &file = words[1];
  if (!FileExists(file.c_str())) {
    TraceLogLevel(4, "%s::%s: NVRAM file [%s] does not exist", kClass, fn, file.c_str());
    DisplayUpdateNvram(CMD_FILE_NOT_FOUND, mode, false);
    return CMD_FILE_NOT_FOUND;
  }
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file", kClass, fn, kLibraryOutputFile);
    DisplayUpdateNvram(CMD_FILE_NOT_FOUND, mode, false);
    return CMD_FILE_NOT_FOUND;
  }
  // The library says why it refuses the file or the board.
  LibraryLines lines;
  const ZDUAPI_STATUS e = ZDUAPI_UpdateAdapterNVRAMFromFile(&entry->Device, file.c_str());
  redirect.End();
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Update NVRAM from File failed err=%d", kClass, fn, static_cast<int>(e));
    if (!lines.Last().empty()) optwords::ReportCause(kClass, lines.Last());
    // The file's own causes are told as such; anything else is the write.
    status = e == 101   ? CMD_FILE_OPEN_ERROR
             : e == 102 ? CMD_FILE_READ_ERROR
             : e == 106 ? CMD_INVALID_FILE_SIZE
                        : portcmd::FromLibrary(e, CMD_WRITE_FAILED);
    DisplayUpdateNvram(status, mode, false);
    return status;
  }
  uint8_t required = 1;
  const ZDUAPI_STATUS r = ZDUAPI_IsRebootRequired(&required);
  if (r != ZDUAPI_SUCCESS)
    TraceLogLevel(1, "%s::%s: Get Reboot Required failed err=%d", kClass, fn, static_cast<int>(r));
  DisplayUpdateNvram(CMD_SUCCESS, mode, r != ZDUAPI_SUCCESS || required == 1);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

void PhysicalPortCmdsProcessor::DisplayUpdateNvram(CmdStatus status, int mode, bool rebootRequired) {
  const char *fn = "DisplayUpdateNvram";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  const char *text = LookupStatusText(kUpdateNvramTexts, status);
  BeginOutput(mode);
  BeginStructure(kStrUpdateNvram);
  WriteBoolField(cstr::kRebootRequired, rebootRequired);
  WriteStringField(cstr::kMessage, text);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, cstr::kMessage, text);
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
}
