#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterFlashInfoCmdsProcessor.h"

#include <cstdlib>
#include <cstring>

#include "flash/FlashMemoBlock.h"
#include "flash/FlashMemoTools.h"
#include "plugin/runtime/AdapterCmdsProcessor.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TextHelpers.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"

namespace {

constexpr char kClass[] = "AdapterFlashInfoCmdsProcessor";
constexpr char kStrAdapterFlashInformation[] = "AdapterFlashInformation";
constexpr char kStrFlashInfoList[] = "FlashInfoList";
constexpr char kStrFlashInfo[] = "Flash Info";
constexpr char kLabelMbiVersion[] = "MBI Version";
constexpr char kLabelMbiBuildDate[] = "MBI Build Date";
constexpr char kLabelToolId[] = "Flash Tool ID";
constexpr char kLabelToolVersion[] = "Flash Tool Version";
constexpr char kLabelLastUpdate[] = "Last Update Time";
constexpr char kLabelFamilyFirmware[] = "Family Firmware Version";
constexpr size_t kTextSize = 1024;

const char *ToolNameOf(const std::string &id) {
  for (const FlashMemoTool &t : kFlashMemoTools)
    if (CompareNoCase(id.c_str(), t.id) == 0) return t.pluginName;
  return kFlashMemoUnknownTool;
}

// The usage texts are not traced.
const VerbRow kRows[] = {
    {"get", "{verb} [adapter identifier]", "CmdGet", CMD_WORKER(&AdapterFlashInfoCmdsProcessor::CmdGetCommon)},
};
const VerbTable kTable = MakeVerbTable("adapter.flashinfo", kClass, "Adapter flashinfo", kRows, false);

}  // namespace

AdapterFlashInfoCmdsProcessor::AdapterFlashInfoCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(AdapterFlashInfoCmdsProcessor), &kTable) {}

CmdStatus AdapterFlashInfoCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  static const char kFn[] = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, kFn);
  CoreAdapterEntry *adapter = nullptr;
  CorePhyPortEntry *port = nullptr;
  CoreProtocolEntry *nic = nullptr, *fc = nullptr, *iscsi = nullptr;
  CmdStatus r = optwords::RefuseStrayOptions(kClass, "get", words)
                         ? CMD_INVALID_PARAM
                         : AdapterCmdsProcessor::GetPhyPortFromAdapterString(words, &adapter, &port, &nic, &fc, &iscsi);
  if (r != CMD_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get phy port failed err=%d", kClass, kFn, static_cast<int>(r));
    DisplayError(r, mode);
    return r;
  }
  HbaDeviceChipProperty chip = ChipPropertyOf(fc->Device.DeviceChipProperty);
  if (!IsVcx16GbFamily(chip) && !IsSarnickFamily(chip) && !IsVarekFamily(chip) && !IsDovoFamily(chip)) {
    TraceLogLevel(1, "%s::%s: Command not supported for this adapter (%d)", kClass, kFn, 0);
    DisplayError(CMD_NOT_SUPPORTED_ADAPTER, mode);
    return CMD_NOT_SUPPORTED_ADAPTER;
  }
  SFlashMemoBlock block;
  memset(&block, 0, sizeof block);
  uint32_t s;
  {
    LibraryOutputRedirect redirect;
    if (!redirect.Begin()) {
      TraceLogLevel(1, "%s::%s: Failed to open %s file", kClass, kFn, kLibraryOutputFile);
      DisplayError(CMD_FILE_NOT_FOUND, mode);
      return CMD_FILE_NOT_FOUND;
    }
    s = ZDUAPI_GetAdapterFlashMemoBlock(&fc->Device, &block);
  }
  if (s != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get Flash Memo Block failed err=%d", kClass, kFn, static_cast<int>(s));
    DisplayError(CMD_READ_FAILED, mode);
    return CMD_READ_FAILED;
  }
  if (memcmp(&block, "FMBS", 4) != 0) {
    TraceLogLevel(1, "%s::%s: Get FMB signature failed err=%d", kClass, kFn, 0);
    DisplayError(CMD_INVALID_SIGNATURE, mode);
    return CMD_INVALID_SIGNATURE;
  }
  DisplayFlashInfo(block, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, kFn);
  return CMD_SUCCESS;
}

std::string AdapterFlashInfoCmdsProcessor::FlashInfoText(const SFlashMemoBlock &b) {
  static const char kFn[] = "DisplayFlashInfo";
  char text[kTextSize] = {0};
  std::string line;
  auto append = [&]() {
    TraceLogLevel(1, "%s::%s: %s", kClass, kFn, line.c_str());
    strcat_s(text, sizeof text, line.c_str());
  };
  const char *d = b.BuildTime;
  FormatString(line, "%s: %02hhu.%02hhu.%02hhu\n", kLabelMbiVersion, b.MbiVersion[0], b.MbiVersion[1],
               b.MbiVersion[2]);
  append();
  FormatString(line, "      %s: %c%c%c%c-%c%c-%c%c\n", kLabelMbiBuildDate, d[0], d[1], d[2], d[3], d[4], d[5], d[6],
               d[7]);
  append();
  std::string id;
  FormatString(id, "%c%c%c%c", b.ToolId[0], b.ToolId[1], b.ToolId[2], b.ToolId[3]);
  FormatString(line, "      %s: %s\n", kLabelToolId, ToolNameOf(id));
  append();
  FormatString(line, "      %s: %02hhu.%02hhu.%02hhu.%02hhu\n", kLabelToolVersion, b.ToolVersion[0], b.ToolVersion[1],
               b.ToolVersion[2], b.ToolVersion[3]);
  append();
  FormatString(line, "      %s: %04hu-%02hhu-%02hhu %02hhu:%02hhu:%02hhu\n", kLabelLastUpdate,
               static_cast<unsigned short>(b.UpdateYear), b.UpdateMonth, b.UpdateDay, b.UpdateHour, b.UpdateMinute,
               b.UpdateSecond);
  append();
  if (b.FfvVersion[0] || b.FfvVersion[1] || b.FfvVersion[2]) {
    FormatString(line, "      %s: %02hhu.%02hhu.%02hhu\n", kLabelFamilyFirmware, b.FfvVersion[0], b.FfvVersion[1],
                 b.FfvVersion[2]);
    append();
  }
  return text;
}

void AdapterFlashInfoCmdsProcessor::DisplayFlashInfo(const SFlashMemoBlock &block, int mode) {
  static const char kFn[] = "DisplayFlashInfo";
  TraceLogLevel(1, "%s::%s: Entered", kClass, kFn);
  const std::string text = FlashInfoText(block);
  BeginOutput(mode);
  BeginStructure(kStrAdapterFlashInformation);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  WriteTextBlockList(kStrFlashInfo, kStrFlashInfoList, text.c_str(), text.size());
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, kFn);
}

void AdapterFlashInfoCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  static const ErrorDocument kDoc = {kClass, kStrAdapterFlashInformation, kStrFlashInfo, nullptr, true, false};
  WriteErrorDocument(*this, mode, kDoc, LookupStatusText(kAdapterFlashInfoStatusTexts, status));
}
