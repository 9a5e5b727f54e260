// The port DMI commands: the transceiver memory read through the library
// and decoded or shown as hex, its saves and the module firmware update.
#include "plugin/port/PhysicalPortDMICmdsProcessor.h"

#include <cstdio>
#include <cstring>

#include "core/SdmDevice.h"
#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/port/SfpDecoder.h"
#include "plugin/port/SfpDiagnostics.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/FileOps.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr char kClass[] = "PhysicalPortDMICmdsProcessor";
constexpr char kStrDmiInformation[] = "DMIInformation";
constexpr char kStrDmiInfo[] = "Dmi Info";
constexpr char kStrDmiInfoList[] = "DMIInfoList";
constexpr char kStrDmiData[] = "Dmi Data";
constexpr char kStrA0Hex[] = "Dmi A0Data In Hex";
constexpr char kStrA2Hex[] = "Dmi A2Data In Hex";
constexpr char kStrSaveSfpData[] = "SaveSFPData";
constexpr char kStrSfpFirmwareUpdate[] = "SFPFirmwareUpdate";
// The places of the save modes among save's mode words (Binary, Text).
constexpr int kModeBinary = 0, kModeText = 1;
constexpr char kStrDataNotAvailable[] = "Failed, Data not available";
constexpr char kStrNotSupportedByDriver[] = "Failed, Feature not supported by driver";
constexpr char kStrSfpReadFailed[] = "Failed, SFP DMI data read failed";

constexpr size_t kPageBytes = 512;
constexpr size_t kHalf = 256;
constexpr int kSfpVendorCode = 2;
constexpr uint32_t kSfpFirmwareUpdateAttribute = 0x2;  // driver extended attributes bit 1
constexpr size_t kExtAttributesOffset = 72;

constexpr CmdStatus kNoData = CMD_NOT_AVAILABLE;
constexpr CmdStatus kNotSupportedByDriver = 45;
constexpr CmdStatus kUpdateUnknown = 50;

const StatusTexts kErrorTexts = {{CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND,
                                  CMD_NOT_SUPPORTED_ADAPTER, CMD_MAINTENANCE_MODE},
                                 {{kNoData, kStrDataNotAvailable}, {CMD_READ_FAILED, kStrSfpReadFailed}}};

const StatusTexts kSaveTexts = {
    {CMD_SUCCESS, CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_FILE_OPEN_ERROR,
     CMD_NOT_SUPPORTED_ADAPTER, CMD_MEMORY_ERROR, CMD_NOT_SUPPORTED_VPORT, CMD_MAINTENANCE_MODE},
    {{kNoData, kStrDataNotAvailable}, {CMD_READ_FAILED, kStrSfpReadFailed}}};

const StatusTexts kUpdateTexts = {
    {CMD_SUCCESS, CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_FILE_OPEN_ERROR,
     CMD_CHECKSUM_ERROR, CMD_NOT_SUPPORTED_ADAPTER, CMD_SFP_FILE_NOT_SUPPORTED, CMD_SFP_VENDOR_NOT_SUPPORTED,
     CMD_SFP_UPDATE_FAILED, CMD_MAINTENANCE_MODE, CMD_INVALID_FILE_SIZE},
    {{kNoData, kStrDataNotAvailable}, {kNotSupportedByDriver, kStrNotSupportedByDriver}}};

bool AllZero(const uint8_t *page) {
  for (size_t i = 0; i < kPageBytes; ++i)
    if (page[i]) return false;
  return true;
}

std::string HexText(const uint8_t *bytes, size_t count) {
  std::string text;
  text.reserve(count * 3);
  char item[4];
  for (size_t i = 0; i < count; ++i) {
    snprintf(item, sizeof item, "%02hhx ", bytes[i]);
    text += item;
  }
  return text;
}

}  // namespace

CmdStatus SfpSaveStatusFromLibrary(uint32_t status) {
  switch (status) {
    case 3: return CMD_FILE_NOT_FOUND;
    case 40: return CMD_MEMORY_ERROR;
    case 100: return CMD_NOT_SUPPORTED_VPORT;
    case 101: return CMD_FILE_OPEN_ERROR;
    case 113:
    case 121: return CMD_NOT_SUPPORTED_ADAPTER;
    case 114: return CMD_ADAPTER_NOT_FOUND;
    case 150: return CMD_MAINTENANCE_MODE;
    default: return CMD_READ_FAILED;
  }
}

CmdStatus SfpUpdateStatusFromLibrary(uint32_t status) {
  switch (status) {
    case 101: return CMD_FILE_OPEN_ERROR;
    case 107: return CMD_CHECKSUM_ERROR;
    case 113: return CMD_NOT_SUPPORTED_ADAPTER;
    case 114: return CMD_ADAPTER_NOT_FOUND;
    case 118: return kNotSupportedByDriver;
    case 144: return CMD_SFP_UPDATE_FAILED;
    case 145: return CMD_SFP_VENDOR_NOT_SUPPORTED;
    case 146: return CMD_SFP_FILE_NOT_SUPPORTED;
    case 150: return CMD_MAINTENANCE_MODE;
    default: return kUpdateUnknown;
  }
}

namespace {

const VerbRow kVerbs[] = {
    {"get", "{verb} [port identifier]", "CmdGet", CMD_WORKER(&PhysicalPortDMICmdsProcessor::CmdGetCommon)},
    {"getraw", "{verb} [port identifier]", "CmdGetRaw", CMD_WORKER(&PhysicalPortDMICmdsProcessor::CmdGetRawCommon)},
    {"update", "{verb} [port identifier]", "CmdUpdate", CMD_WORKER(&PhysicalPortDMICmdsProcessor::CmdUpdateCommon)},
    {"save", "{verb} [port identifier] [sfpfile] [mode]", "CmdSave",
     CMD_WORKER(&PhysicalPortDMICmdsProcessor::CmdSaveCommon)},
};
const VerbTable kVerbTable = MakeOlderVerbTable("port.dmi", "PhysicalPortDMICmdsProcessor", "port dmi", kVerbs, 2);

}  // namespace

PhysicalPortDMICmdsProcessor::PhysicalPortDMICmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortChildNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortDMICmdsProcessor)) {
  UseVerbTable(kVerbTable);
}

CmdStatus PhysicalPortDMICmdsProcessor::ReadPage(const char *fn, CmdWords &words, int mode, uint8_t *page) {
  CoreProtocolEntry *entry = nullptr;
  const char *verb = strcmp(fn, "CmdGetRawCommon") == 0 ? "getraw" : "get";
  CmdStatus status = optwords::RefuseStrayOptions(kClass, verb, words)
                         ? CMD_INVALID_PARAM
                         : portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kAllow, &entry);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(4, "%s::%s: Failed to open %s file", kClass, fn, kLibraryOutputFile);
    DisplayError(CMD_FILE_NOT_FOUND, mode);
    return CMD_FILE_NOT_FOUND;
  }
  memset(page, 0, kPageBytes);
  const ZDUAPI_STATUS e = ZDUAPI_GetSFPData(&entry->Device, page);
  redirect.End();
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(4, "%s::%s: Get phy port DMI Data failed err=%d", kClass, fn, static_cast<int>(e));
    status = portcmd::FromLibrary(e, CMD_READ_FAILED);
    DisplayError(status, mode);
    return status;
  }
  return CMD_SUCCESS;
}

// A structure with its message only.
void PhysicalPortDMICmdsProcessor::DisplayMessage(const char *fn, const char *structure, const char *text, int mode) {
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  BeginOutput(mode);
  BeginStructure(structure);
  WriteStringField(cstr::kMessage, text);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, cstr::kMessage, text);
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
}

// The opening shared by both data displays, up to the list's structure.
void PhysicalPortDMICmdsProcessor::BeginDmiData(const char *fn) {
  BeginStructure(kStrDmiInformation);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, cstr::kMessage, cstr::kSuccess);
  BeginField(kStrDmiInfo);
  BeginList(LIST_STRUCTURE);
  BeginStructure(kStrDmiInfoList);
}

void PhysicalPortDMICmdsProcessor::EndDmiData() {
  EndStructure();
  EndList();
  EndField();
  EndStructure();
  EndOutput();
}

CmdStatus PhysicalPortDMICmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  uint8_t page[kPageBytes];
  CmdStatus status = ReadPage("CmdGetCommon", words, mode, page);
  return status != CMD_SUCCESS ? status : DisplayDMIInfo(mode, page);
}

CmdStatus PhysicalPortDMICmdsProcessor::CmdGetRawCommon(CmdWords &words, int mode) {
  uint8_t page[kPageBytes];
  CmdStatus status = ReadPage("CmdGetRawCommon", words, mode, page);
  return status != CMD_SUCCESS ? status : DisplayRawDMIInfo(mode, page);
}

CmdStatus PhysicalPortDMICmdsProcessor::DisplayDMIInfo(int mode, const uint8_t *page) {
  const char *fn = "DisplayDMIInfo";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  if (AllZero(page)) {
    TraceLogLevel(1, "%s::%s: Got all 0's data", kClass, fn);
    DisplayError(kNoData, mode);
    return kNoData;
  }
  BeginOutput(mode);
  BeginDmiData(fn);
  BeginField(kStrDmiData);
  if (sfp::AllocSfpTextBuffer()) {
    sfp::CalculateDetailsDMIData(page, kPageBytes);
    sfp::PrintSFPDMI(page, kPageBytes, 1);
    sfp::PrintSFP(page, kPageBytes);
    const size_t used = strnlen(sfp::SfpTextBuffer, sfp::SfpTextBufferSize);
    WriteString(static_cast<unsigned>(used), "%s", sfp::SfpTextBuffer);
  }
  EndField();
  EndDmiData();
  sfp::FreeSfpTextBuffer();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortDMICmdsProcessor::DisplayRawDMIInfo(int mode, const uint8_t *page) {
  const char *fn = "DisplayRawDMIInfo";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  if (AllZero(page)) {
    TraceLogLevel(1, "%s::%s: Got all 0's data", kClass, fn);
    DisplayError(kNoData, mode);
    return kNoData;
  }
  BeginOutput(mode);
  BeginDmiData(fn);
  WriteStringField(kStrA0Hex, HexText(page, kHalf));
  WriteStringField(kStrA2Hex, HexText(page + kHalf, kHalf));
  EndDmiData();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

void PhysicalPortDMICmdsProcessor::DisplayError(CmdStatus status, int mode) {
  static const ErrorDocument kDoc = {kClass, kStrDmiInformation, kStrDmiInfo, nullptr, true, true};
  WriteErrorDocument(*this, mode, kDoc, LookupStatusText(kErrorTexts, status));
}

void PhysicalPortDMICmdsProcessor::DisplaySfpSave(CmdStatus status, int mode) {
  DisplayMessage("DisplaySfpSave", kStrSaveSfpData, LookupStatusText(kSaveTexts, status), mode);
}

void PhysicalPortDMICmdsProcessor::DisplaySfpUpdate(CmdStatus status, int mode) {
  DisplayMessage("DisplaySfpUpdate", kStrSfpFirmwareUpdate, LookupStatusText(kUpdateTexts, status), mode);
}

CmdStatus PhysicalPortDMICmdsProcessor::CmdSaveCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSaveCommon";
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.dmi", "save"), words)
                         ? CMD_INVALID_PARAM
                         : portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kAllow, &entry);
  if (status != CMD_SUCCESS) {
    DisplaySfpSave(status, mode);
    return status;
  }
  // The file name and the mode word must both be given.
  if (words.size() < 3 || words[1].empty() || words[2].empty()) {
    TraceLogLevel(4, "%s::%s: SFP file name or save mode missing", kClass, fn);
    optwords::ReportMissingWord(kClass, grammar::VerbOf("port.dmi", "save"), words);
    DisplaySfpSave(CMD_INVALID_PARAM, mode);
    return CMD_INVALID_PARAM;
  }
  const std::string &file = words[1];
  const std::string &how = words[2];
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(4, "%s::%s: Failed to open %s file", kClass, fn, kLibraryOutputFile);
    DisplaySfpSave(CMD_FILE_NOT_FOUND, mode);
    return CMD_FILE_NOT_FOUND;
  }
  ZDUAPI_STATUS e;
  const int saveMode = grammar::WordIndex(grammar::VerbOf("port.dmi", "save"), "mode", how);
  if (saveMode == kModeBinary) {
    e = ZDUAPI_SaveSFPDataToFile(&entry->Device, file.c_str());
  } else if (saveMode == kModeText) {
    e = ZDUAPI_SaveSFPDataToTextFile(&entry->Device, file.c_str());
  } else {
    redirect.End();
    TraceLogLevel(4, "%s::%s: Invalid save mode %s", kClass, fn, how.c_str());
    DisplaySfpSave(CMD_READ_FAILED, mode);
    return CMD_READ_FAILED;
  }
  redirect.End();
  status = CMD_SUCCESS;
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(4, "%s::%s: Get phy port DMI Data failed err=%d", kClass, fn, static_cast<int>(e));
    status = SfpSaveStatusFromLibrary(e);
  }
  DisplaySfpSave(status, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus PhysicalPortDMICmdsProcessor::CmdUpdateCommon(CmdWords &words, int mode) {
  const char *fn = "CmdUpdateCommon";
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.dmi", "update"), words)
                         ? CMD_INVALID_PARAM
                         : portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kAllow, &entry);
  if (status != CMD_SUCCESS) {
    DisplaySfpUpdate(status, mode);
    return status;
  }
  // The image file and the vendor word must both be given.
  if (words.size() < 3 || words[1].empty() || words[2].empty()) {
    TraceLogLevel(4, "%s::%s: SFP image file or vendor missing", kClass, fn);
    optwords::ReportMissingWord(kClass, grammar::VerbOf("port.dmi", "update"), words);
    DisplaySfpUpdate(CMD_INVALID_PARAM, mode);
    return CMD_INVALID_PARAM;
  }
  const std::string &image = words[1];
  const std::string &vendor = words[2];
  TraceLogLevel(1, "%s::%s: Got Identifier = %s", kClass, fn, words[0].c_str());
  TraceLogLevel(1, "%s::%s: Got Image file = %s", kClass, fn, image.c_str());
  TraceLogLevel(1, "%s::%s: Got SFP Vendor = %s", kClass, fn, vendor.c_str());
  if (!FileExists(image.c_str())) {
    TraceLogLevel(4, "%s::%s: SFP Image file [%s] does not exist", kClass, fn, image.c_str());
    status = CMD_FILE_NOT_FOUND;
  } else if ((status = FileOps::CheckInputFile(image.c_str())) != CMD_SUCCESS) {
    TraceLogLevel(4, "%s::%s: SFP Image file [%s] cannot be used", kClass, fn, image.c_str());
  } else if (grammar::WordIndex(grammar::VerbOf("port.dmi", "update"), "vendor", vendor) != 0) {  // its one vendor
    TraceLogLevel(1, "%s::%s: SFP Firmware update not supported for this vendor", kClass, fn);
    status = CMD_SFP_VENDOR_NOT_SUPPORTED;
  } else if (!IsDovoFamily(ChipPropertyOf(entry->Device.DeviceChipProperty))) {
    TraceLogLevel(1, "%s::%s: SFP Firmware update not supported for this adapter", kClass, fn);
    status = CMD_NOT_SUPPORTED_ADAPTER;
  } else if (!(sdm::Get32(entry->Device.DeviceDriverProperty, kExtAttributesOffset) & kSfpFirmwareUpdateAttribute)) {
    TraceLogLevel(1, "%s::%s: SFP Firmware update not supported by the driver", kClass, fn);
    status = kNotSupportedByDriver;
  }
  if (status != CMD_SUCCESS) {
    DisplaySfpUpdate(status, mode);
    return status;
  }
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(4, "%s::%s: Failed to open %s file", kClass, fn, kLibraryOutputFile);
    DisplaySfpUpdate(CMD_FILE_NOT_FOUND, mode);
    return CMD_FILE_NOT_FOUND;
  }
  const ZDUAPI_STATUS e = ZDUAPI_SfpModuleFirmwareUpdate(&entry->Device, image.c_str(), kSfpVendorCode);
  redirect.End();
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(4, "%s::%s: SFP FW update failed err=%d", kClass, fn, static_cast<int>(e));
    status = SfpUpdateStatusFromLibrary(e);
  }
  DisplaySfpUpdate(status, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}
