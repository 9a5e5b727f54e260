// The adapter information namespace: the general parameters block and its
// framing.
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterInfoCmdsProcessor.h"

#include <cstdlib>
#include <cstring>

#include "core/UpdateRecords.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/FlashMemoBlock.h"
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

constexpr char kClass[] = "AdapterInfoCmdsProcessor";
constexpr char kStrAdapterInformation[] = "AdapterInformation";
constexpr char kStrGeneralParametersList[] = "GeneralParametersList";
constexpr char kStrGeneralParameters[] = "General Parameters";
constexpr size_t kTextSize = 4096;

// Adapter type words by the list entry's type code (1 to 8).
const char *const kAdapterTypes[] = {"Ethernet Adapter", "Fibre Channel Adapter", "iSCSI Adapter", "Tolvane CNA",
                                     "Ethernet CNA",     "FCoE CNA",              "iSCSI CNA",     "RDMA CNA"};

const char *AdapterTypeWord(uint32_t type) {
  if (type == 0 || type > sizeof kAdapterTypes / sizeof kAdapterTypes[0]) return cstr::kUnknown;
  return kAdapterTypes[type - 1];
}

// A text member of a list entry, bounded by its size.
std::string Member(const char *field, size_t size) { return std::string(field, strnlen(field, size)); }

bool AllBytes(const uint8_t *v, uint8_t value) { return v[0] == value && v[1] == value && v[2] == value; }

// The text block with its traced, bounded line append.
class InfoText {
 public:
  InfoText(char *text, size_t capacity) : text_(text), capacity_(capacity) {}

  void Append(const std::string &line) {
    TraceLogLevel(1, "%s::%s: %s", kClass, "DisplayAdapterInfo", line.c_str());
    strcat_s(text_, capacity_, line.c_str());
  }
  // "      label: value"; the first line of the block has no indentation.
  void Text(const char *label, const std::string &value, bool naWhenEmpty = true) {
    std::string line;
    FormatString(line, "%s%s: %s\n", first_ ? "" : "      ", label,
                 value.empty() && naWhenEmpty ? cstr::kNa : value.c_str());
    first_ = false;
    Append(line);
  }
  void Hex(const char *label, unsigned value) {
    std::string line;
    FormatString(line, "      %s: 0x%x\n", label, value);
    Append(line);
  }
  // A three-byte version as major.minor.subminor; NA when all three bytes
  // are 0 (and, with erasedIsNa, when all are 0xFF).
  void Version(const char *label, const uint8_t *v, bool erasedIsNa) {
    if (AllBytes(v, 0) || (erasedIsNa && AllBytes(v, 0xFF))) return Text(label, cstr::kNa);
    std::string line;
    FormatString(line, "      %s: %hhu.%02hhu.%02hhu\n", label, v[0], v[1], v[2]);
    Append(line);
  }

 private:
  char *text_;
  size_t capacity_;
  bool first_ = true;
};

// The chip families with additional flash components and a memo block.
bool HasMemoBlock(HbaDeviceChipProperty chip) {
  return IsVcx16GbFamily(chip) || IsSarnickFamily(chip) || IsVarekFamily(chip) || IsDovoFamily(chip);
}

// The usage texts are not traced.
const VerbRow kRows[] = {
    {"get", "{verb} [adapter identifier]", "CmdGet", CMD_WORKER(&AdapterInfoCmdsProcessor::CmdGetCommon)},
};
const VerbTable kTable = MakeVerbTable("adapter.info", kClass, "Adapter info", kRows, false);

}  // namespace

AdapterInfoCmdsProcessor::AdapterInfoCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(AdapterInfoCmdsProcessor), &kTable) {}

CmdStatus AdapterInfoCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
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
  SFlashComponentsVersion versions;
  memset(&versions, 0, sizeof versions);
  SFlashMemoBlock memo;
  memset(&memo, 0, sizeof memo);
  ZDUAPI_STATUS versionStatus = ZDUAPI_SUCCESS;
  ZDUAPI_STATUS memoStatus = ZDUAPI_SUCCESS;
  {
    LibraryOutputRedirect redirect;
    if (!redirect.Begin()) {
      TraceLogLevel(1, "%s::%s: Failed to open %s file", kClass, kFn, kLibraryOutputFile);
      DisplayError(CMD_FILE_NOT_FOUND, mode);
      return CMD_FILE_NOT_FOUND;
    }
    versionStatus = ZDUAPI_GetFlashComponentVersion(&fc->Device, &versions);
    if (HasMemoBlock(ChipPropertyOf(fc->Device.DeviceChipProperty)))
      memoStatus = ZDUAPI_GetAdapterFlashMemoBlock(&fc->Device, &memo);
  }
  // A failed read leaves its record zero-filled: its lines show NA.
  if (versionStatus != ZDUAPI_SUCCESS)
    TraceLogLevel(1, "%s::%s: Get Flash Component Version failed err=%d", kClass, kFn,
                  static_cast<int>(versionStatus));
  if (memoStatus != ZDUAPI_SUCCESS)
    TraceLogLevel(1, "%s::%s: Get Flash Memo Block failed err=%d", kClass, kFn, static_cast<int>(memoStatus));
  // No memory for the text is reported as such, not as success.
  const CmdStatus shown = DisplayAdapterInfo(adapter, port, fc, versions, memo, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, kFn);
  return shown;
}

void AdapterInfoCmdsProcessor::FormatAdapterInfo(const CoreAdapterEntry *a, const CoreProtocolEntry *fc,
                                                 const SFlashComponentsVersion &v, const SFlashMemoBlock &memo,
                                                 char *text, size_t capacity, bool incomplete) {
  const HbaDeviceChipProperty chip = ChipPropertyOf(fc->Device.DeviceChipProperty);
  InfoText t(text, capacity);
  t.Text("Manufacturer", Member(a->Manufacturer, sizeof a->Manufacturer), false);
  t.Text("Model", Member(a->AdapterModel, sizeof a->AdapterModel));
  t.Text("Serial Number", Member(a->SerialNumber, sizeof a->SerialNumber));
  t.Hex("Vendor ID", a->VendorID);
  t.Hex("Device ID", chip.DeviceId);
  t.Hex("Subsystem Device ID", a->SubSystemID);
  t.Hex("Subsystem Vendor ID", a->SubVendorID);
  t.Hex("PCI Bus ID", a->PciBusNumber);
  std::string revision;
  FormatString(revision, "%u", a->ChipRevision);
  t.Text("Chip Revision", revision);
  t.Text("Type", AdapterTypeWord(a->AdapterType));
  t.Text("Multiboot Version", Member(a->FlashMultiBootVersion, sizeof a->FlashMultiBootVersion));
  t.Text("Flash Firmware Version", Member(a->FlashFirmwareVersion, sizeof a->FlashFirmwareVersion));
  t.Text("Flash BIOS Version", Member(a->FlashBIOSVersion, sizeof a->FlashBIOSVersion));
  t.Text("Flash FCode Version", Member(a->FCodeVersion, sizeof a->FCodeVersion));
  t.Text("Flash EFI Version", Member(a->EFIVersion, sizeof a->EFIVersion));
  t.Version("Flash Preload Firmware Area Version", v.FwPreloadVersion, false);
  t.Version("Flash FC Board Config Version", v.FcBoardConfigVersion, false);
  const bool dovo = IsDovoFamily(chip);
  if (IsSarnickFamily(chip) || IsVarekFamily(chip) || dovo) {
    t.Version("Flash MPI Firmware Version", v.MpiFwVersion, true);
    t.Version("Flash PEP Firmware Version", v.PepFwVersion, true);
    t.Version("Flash PEP Board Config Version", v.PepBoardConfigVersion, true);
    t.Version("Flash PEP SoftROM Version", v.PepSoftRomVersion, true);
  }
  if (dovo) {
    t.Version("Flash MPI SoftROM Version", v.MpiSoftRomVersion, true);
    t.Version("Flash PCIE Serdes Version", v.PcieSerdesVersion, true);
  }
  const uint8_t *ffv = memo.FfvVersion;
  if (HasMemoBlock(chip) && memcmp(&memo.Signature, "FMBS", 4) == 0 && !AllBytes(ffv, 0)) {
    std::string line;
    FormatString(line, "      %s: %hhu.%02hhu.%02hhu\n", "Family Firmware Version", ffv[0], ffv[1], ffv[2]);
    t.Append(line);
  }
  // An adapter left part old, part new by an interrupted update says so
  // after its versions, as long as it is so.
  if (incomplete) t.Text("Flash Image State", hbacore::kIncompleteUpdateState);
}

CmdStatus AdapterInfoCmdsProcessor::DisplayAdapterInfo(const CoreAdapterEntry *adapter, const CorePhyPortEntry *,
                                                       const CoreProtocolEntry *fc,
                                                       const SFlashComponentsVersion &versions,
                                                       const SFlashMemoBlock &memo, int mode) {
  static const char kFn[] = "DisplayAdapterInfo";
  TraceLogLevel(1, "%s::%s: Entered", kClass, kFn);
  char *text = static_cast<char *>(calloc(kTextSize, 1));
  if (!text) {
    TraceLogLevel(4, "%s::%s: Output memory alloc failed", kClass, kFn);
    DisplayError(CMD_MEMORY_ERROR, mode);
    return CMD_MEMORY_ERROR;
  }
  FormatAdapterInfo(adapter, fc, versions, memo, text, kTextSize,
                    hbacore::HoldsIncompleteUpdate(GetSDMDevice(&fc->Device)));
  BeginOutput(mode);
  BeginStructure(kStrAdapterInformation);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  WriteTextBlockList(kStrGeneralParameters, kStrGeneralParametersList, text, strlen(text));
  EndStructure();
  EndOutput();
  free(text);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, kFn);
  return CMD_SUCCESS;
}

void AdapterInfoCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  static const ErrorDocument kDoc = {kClass, kStrAdapterInformation, kStrGeneralParameters, nullptr, false, false};
  WriteErrorDocument(*this, mode, kDoc, LookupStatusText(kAdapterInfoStatusTexts, status));
}
