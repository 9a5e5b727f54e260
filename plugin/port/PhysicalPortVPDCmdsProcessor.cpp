// The port VPD command: the image read through the library, its keywords
// mapped and shown by description.
#include "plugin/port/PhysicalPortVPDCmdsProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "zduapi/src/zduapi.h"

namespace {

// These names go into the output document as structure and field names, so changing one changes
// what a reader of the document has to look for.
constexpr char kClass[] = "PhysicalPortVPDCmdsProcessor";
constexpr char kStrVpdInformation[] = "VPDInformation";
constexpr char kStrTagList[] = "TagList";
constexpr char kStrVpdData[] = "VPD Data";
constexpr char kStrTag[] = "Tag";
constexpr char kStrValue[] = "Value";
constexpr char kStrPfNumberNotProvided[] = "Failed, PF-Number not provided";
constexpr char kStrVpdFailed[] = "Failed, VPD failed";

// Used twice with the same meaning: CmdGetCommon returns it when the library call fails, and
// kStatusTexts below gives it its text.
constexpr CmdStatus kVpdReadFailed = 41;
// Serves both as the capacity told to the library and as the ceiling on the length that is
// decoded.
constexpr uint32_t kVpdBufferSize = 1024;

// An item starts with one of these bytes or with the first letter of a keyword. The end tag stands
// alone as one byte; the others have a three-byte header: a tag and a two-byte length, or two
// letters and a one-byte length.
constexpr uint8_t kIdString = 0x82;
constexpr uint8_t kReadOnly = 0x90;
constexpr uint8_t kReadWrite = 0x91;
constexpr uint8_t kEndTag = 0x78;

const StatusTexts kStatusTexts = {{CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND,
                                   CMD_NOT_SUPPORTED_ADAPTER, CMD_MAINTENANCE_MODE},
                                  {{CMD_PARAM_ERROR, kStrPfNumberNotProvided}, {kVpdReadFailed, kStrVpdFailed}}};

// The last image shown.
VpdKeywordMap gVpdKeywordMap;

// Image values carry no terminator of their own, so the copy stops at the first zero byte or at
// length, whichever comes first.
std::string Text(const uint8_t *value, size_t length) {
  size_t n = 0;
  while (n < length && value[n]) n++;
  return std::string(reinterpret_cast<const char *>(value), n);
}

// Reads item and value without checking them against the image, so the caller must have proved
// that header and data lie inside it. Every branch fills line, which the trace at the end needs.
void MapFieldData(const uint8_t *item, const uint8_t *value, size_t length, VpdKeywordMap &map) {
  char line[512];
  const int n = static_cast<int>(length);
  switch (item[0]) {
    case kIdString:
      map["PI"] = Text(value, length);
      // The precision n bounds the read of an unterminated value. A long value is cut to the size
      // of line in the trace only; the map entry keeps it whole.
      snprintf(line, sizeof line, " 0x%02x  \"%.*s\"\n", item[0], n, reinterpret_cast<const char *>(value));
      break;
    // These tags carry no value to map and are only traced, which is why the end tag may arrive
    // with a null value.
    case kReadOnly:
    case kReadWrite:
    case kEndTag:
      snprintf(line, sizeof line, " 0x%02x\n", item[0]);
      break;
    default: {
      const std::string keyword = Text(item, 2);
      // These two hold binary data, so the first byte is shown as hex: 0x0A becomes "0a". An item
      // of length zero maps to an empty text.
      if (keyword == "RV" || keyword == "RW") {
        char hex[3] = "";
        if (length > 0) snprintf(hex, sizeof hex, "%02x", value[0]);
        map[keyword] = hex;
        snprintf(line, sizeof line, " \"%2.2s\"  %s\n", keyword.c_str(), hex);
      } else {
        map[keyword] = Text(value, length);
        snprintf(line, sizeof line, " \"%2.2s\"  \"%.*s\"\n", keyword.c_str(), n,
                 reinterpret_cast<const char *>(value));
      }
    }
  }
  TraceLogLevel(1, "%s::%s: tmpText=%s", kClass, "MapFieldData", line);
}

// The description of a keyword; empty for keywords not shown.
const char *Description(const std::string &keyword) {
  // A row with an empty keyword ends the table early.
  for (const VpdKeyword &k : VpdKeywordTable) {
    if (!k.keyword[0]) break;
    if (keyword == k.keyword) return k.name;
  }
  return "";
}

}  // namespace

// Adds to the map without clearing it. Traced on 82 03 00 "ABC" 90 09 00 "PN" 02 "12" 78: the
// first item maps PI to "ABC" and moves off to 6, the 0x90 header moves it to 9, PN maps to "12"
// and moves it to 14, and 0x78 ends the walk.
void MapVpdData(const uint8_t *image, size_t length, VpdKeywordMap &map) {
  TraceLogLevel(1, "%s::%s: Entered", kClass, "MapVpdData");
  size_t off = 0;
  while (image && off < length) {
    const uint8_t *item = image + off;
    // Tested before the three-byte header check because the end tag is a single byte and may be
    // the last one of the image.
    if (item[0] == kEndTag) {
      MapFieldData(item, nullptr, 0, map);
      break;
    }
    if (length - off < 3) break;  // a header cut by the end of the image
    // Stays 0 for the read-only and read-write tags, so the walk steps over their header alone and
    // goes on with the keywords inside them. The identifier's length has its low byte first: 10 01
    // is 272.
    size_t n = 0;
    if (item[0] == kIdString)
      n = static_cast<size_t>(item[1] | (item[2] << 8));
    else if (item[0] != kReadOnly && item[0] != kReadWrite)
      n = item[2];
    // The header check above keeps this subtraction from wrapping below zero.
    if (n > length - off - 3) break;  // data past the end of the image: not shown
    MapFieldData(item, item + 3, n, map);
    // Moves on by at least 3 bytes, so an item of length zero cannot stall the loop.
    off += 3 + n;
  }
  TraceLogLevel(1, "%s::%s: Exiting", kClass, "MapVpdData");
}

namespace {

const VerbRow kVerbs[] = {
    {"get", "{verb}", "CmdGet", CMD_WORKER(&PhysicalPortVPDCmdsProcessor::CmdGetCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("port.vpd", "PhysicalPortVPDCmdsProcessor", "VPD", kVerbs);

}  // namespace

PhysicalPortVPDCmdsProcessor::PhysicalPortVPDCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortVPDCmdsProcessor), &kVerbTable) {}

// The buffer belongs to this method, and each return after the allocation frees it. Every failure
// is displayed here before its status is returned, so a caller need not show it again.
CmdStatus PhysicalPortVPDCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  // A stray option is refused before the port is looked up; entry is then still null, and it is
  // used only after the status check.
  CmdStatus status = optwords::RefuseStrayOptions(kClass, "get", words)
                         ? CMD_INVALID_PARAM
                         : portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kAllow, &entry);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  auto *vpd = static_cast<uint8_t *>(malloc(kVpdBufferSize));
  if (!vpd) {
    TraceLogLevel(4, "%s::%s: pVpd malloc failed", kClass, fn);
    DisplayError(CMD_MEMORY_ERROR, mode);
    return CMD_MEMORY_ERROR;
  }
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(4, "%s::%s: Failed to open %s file", kClass, fn, kLibraryOutputFile);
    DisplayError(CMD_FILE_NOT_FOUND, mode);
    free(vpd);
    return CMD_FILE_NOT_FOUND;
  }
  memset(vpd, 0, kVpdBufferSize);
  // Goes in as the capacity and comes back as the length the library reports.
  uint32_t size = kVpdBufferSize;
  ZDUAPI_STATUS e = ZDUAPI_GetVpd(entry->Device.DeviceHandle, 0, vpd, &size);
  // The redirect has to end before anything is displayed, or the document would go to the
  // library's file instead of standard output.
  redirect.End();
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(4, "%s::%s: Get VPD Data failed err=%d", kClass, fn, static_cast<int>(e));
    status = portcmd::FromLibrary(e, kVpdReadFailed);
    DisplayError(status, mode);
    free(vpd);
    return status;
  }
  // The reported length is capped at the buffer: a report of 2048 decodes 1024 bytes, so the walk
  // cannot read past the allocation.
  DisplayVPDInfo(vpd, size < kVpdBufferSize ? size : kVpdBufferSize, mode);
  free(vpd);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

void PhysicalPortVPDCmdsProcessor::DisplayVPDInfo(const uint8_t *image, size_t length, int mode) {
  const char *fn = "DisplayVPDInfo";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  BeginOutput(mode);
  BeginStructure(kStrVpdInformation);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, cstr::kMessage, cstr::kSuccess);
  BeginField(kStrVpdData);
  BeginList(LIST_STRUCTURE);
  // The map outlives the call, so keywords of an earlier image would show up again without this.
  gVpdKeywordMap.clear();
  MapVpdData(image, length, gVpdKeywordMap);
  for (const auto &kv : gVpdKeywordMap) {
    const char *description = Description(kv.first);
    // Keywords without a description are left out of the document, so an image with none that is
    // known gives "Success" with an empty list.
    if (!description[0]) continue;
    BeginStructure(kStrTagList);
    WriteStringField(kStrTag, description);
    TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, kStrTag, description);
    WriteStringField(kStrValue, kv.second);
    TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, kStrValue, kv.second.c_str());
    EndStructure();
  }
  EndList();
  EndField();
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
}

void PhysicalPortVPDCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  static const ErrorDocument kDoc = {kClass, kStrVpdInformation, kStrVpdData, nullptr, true, true};
  WriteErrorDocument(*this, mode, kDoc, LookupStatusText(kStatusTexts, status));
}
