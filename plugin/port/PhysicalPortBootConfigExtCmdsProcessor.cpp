// The port extended boot configuration namespace: the verbs, the steps its
// workers share, get in the BIOS, UEFI or NVMe configuration, and the
// result and error displays.
#include "plugin/port/PhysicalPortBootConfigExtCmdsProcessor.h"

#include <cstdlib>
#include <cstring>

#include "plugin/port/BootConfigShared.h"
#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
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

using Self = PhysicalPortBootConfigExtCmdsProcessor;

// Leads the trace lines here and goes to the shared helpers, so their traces and refusals carry
// the same class name.
constexpr char kClass[] = "PhysicalPortBootConfigExtCmdsProcessor";

// The option-ROM flags word of the node property: which boot code is there.
constexpr size_t kNodeOptionRomFlags = 252;
// Bits of the 16-bit flags word, tested one by one: a word of 0x000A (8 + 2) has both boot codes,
// 0x0008 the BIOS one alone.
constexpr uint32_t kRomBios = 8;
constexpr uint32_t kRomUefi = 2;
constexpr size_t kTextSize = 8192;

// The staging source declares 4, 18, 55 and 56 again for itself. Both copies and the texts below
// must change together, or a refusal there is shown with the wrong text.
constexpr CmdStatus kModeNeeded = 4;
constexpr CmdStatus kUefiUnsupported = 8;
constexpr CmdStatus kNoNvmeConfig = 17;
constexpr CmdStatus kNotWithUefi = 18;
constexpr CmdStatus kReadOnly = 47;
constexpr CmdStatus kFcpTargetIncomplete = 55;
constexpr CmdStatus kNvmeTargetIncomplete = 56;

// The first list holds statuses that get no wording here; the second pairs a status with this
// namespace's own text. A new status returned by a worker needs a place in one of them, since
// DisplayError looks up nothing else.
const StatusTexts kErrorTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_NOT_SUPPORTED_ADAPTER, CMD_NOT_SUPPORTED_NVME,
     CMD_MEMORY_ERROR, CMD_NOT_SUPPORTED_VPORT, CMD_NO_BIOS_ROM, CMD_NO_UEFI_ROM, CMD_MAINTENANCE_MODE,
     CMD_NOTHING_STAGED, CMD_FILE_OPEN_ERROR},
    {{kModeNeeded, "Failed, Boot parameter requires valid boot mode option"},
     {kUefiUnsupported, "Failed, UEFI/NVME boot mode not supported for this adapter"},
     {CMD_READ_FAILED, "Failed, Boot Config read failed"},
     {kNoNvmeConfig, "Failed, NVMe Boot Config not present"},
     {kNotWithUefi, "Failed, Boot parameter not supported with UEFI boot mode option"},
     {CMD_WRITE_FAILED, "Failed, Boot Config update failed"},
     {kReadOnly, "Failed, Read-Only parameter"},
     {kFcpTargetIncomplete, "Failed, Tgt Num, Tgt WWPN, Disk Num required for FCP targets"},
     {kNvmeTargetIncomplete, "Failed, Tgt Num, Tgt WWPN, Disk Num, Tgt Enable required for NVMe targets"}}};

// A name of the NVMe boot block as shown: its text up to the first NUL
// within the field, or "NA" when that holds anything but printable
// characters (a field never written holds 0xFF bytes).
std::string ShownName(const char *field, size_t size) {
  // The bounded length keeps a name that fills its field without a NUL from being read past its
  // end. A field that starts with NUL gives n = 0, skips the loop and comes back as an empty
  // string, not as "NA".
  const size_t n = strnlen(field, size);
  for (size_t i = 0; i < n; ++i) {
    // Unsigned, so that the range test does not depend on whether char is signed: 0xFF compares as
    // 255 and fails the upper bound.
    const unsigned char c = static_cast<unsigned char>(field[i]);
    if (c < 0x20 || c > 0x7E) return cstr::kNa;
  }
  return std::string(field, n);
}

// Reads two bytes as a little-endian number: 0x0A at off and 0x01 at off + 1 give 0x010A. There is
// no bounds test, so off + 1 must lie within the node property.
uint16_t Node16(const CoreProtocolEntry &entry, size_t off) {
  const uint8_t *node = entry.Device.DeviceNodeProperty;
  return static_cast<uint16_t>(node[off] | node[off + 1] << 8);
}

// Each row ties a verb to its worker. The workers ask the grammar for their verb by the same word,
// so a renamed verb has to change in both places.
const VerbRow kVerbs[] = {
    {"get", "{verb}", "CmdGet", CMD_WORKER(&PhysicalPortBootConfigExtCmdsProcessor::CmdGetCommon)},
    {"setFile", "{verb}", "CmdSetFile", CMD_WORKER(&PhysicalPortBootConfigExtCmdsProcessor::CmdSetFileCommon)},
    {"set", "{verb}", "CmdSet", CMD_WORKER(&PhysicalPortBootConfigExtCmdsProcessor::CmdSetCommon)},
};

const VerbTable kVerbTable =
    MakeVerbTable("port.bootconfigext", "PhysicalPortBootConfigExtCmdsProcessor", "Boot Config", kVerbs);

}  // namespace

PhysicalPortBootConfigExtCmdsProcessor::PhysicalPortBootConfigExtCmdsProcessor(
    MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
    const std::string &description, int usageId, uint32_t flags)
    : MultipleCmdsProcessor(owner, name, optionWord, description, false, usageId, flags) {
  UseVerbTable(kVerbTable);
  FunctionTimer timer("PhysicalPortBootConfigExtCmdsProcessor::PhysicalPortBootConfigExtCmdsProcessor()");
}

PhysicalPortBootConfigExtCmdsProcessor::~PhysicalPortBootConfigExtCmdsProcessor() {
  FunctionTimer timer("PhysicalPortBootConfigExtCmdsProcessor::~PhysicalPortBootConfigExtCmdsProcessor()");
}

// Judges by chip family alone, so a false answer does not tell another family from a chip that was
// never read; PrepareBootCommand rules out the unread case first. The staging code uses the same
// answer to decide whether the cache file holds NVMe entry keys.
bool PhysicalPortBootConfigExtCmdsProcessor::UefiCapable(const CoreProtocolEntry &entry) {
  const HbaDeviceChipProperty chip = ChipPropertyOf(entry.Device.DeviceChipProperty);
  return IsVarekFamily(chip) || IsSarnickFamily(chip) || IsDovoFamily(chip);
}

CmdStatus PhysicalPortBootConfigExtCmdsProcessor::ResolvePort(CmdWords &words, const char *fn,
                                                              CoreProtocolEntry *&entry) {
  return portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kRefuse, &entry);
}

// Shared by get and setFile; set takes its mode from the staged file instead and calls only
// ResolvePort. The order matters: the port gives the chip, the chip limits the modes, and the
// library is switched only to a mode that passed. The ROM test comes last, so a refusal there
// leaves the library in the new mode.
CmdStatus PhysicalPortBootConfigExtCmdsProcessor::PrepareBootCommand(const optwords::GivenWords &given,
                                                                     CmdWords &words, const char *fn,
                                                                     CoreProtocolEntry *&entry, uint8_t &userMode) {
  userMode = kModeBios;
  CmdStatus status = ResolvePort(words, fn, entry);
  if (status != CMD_SUCCESS) return status;
  // The boot modes the port offers follow its chip family.
  if (portcmd::ChipUnread(entry->Device)) {
    TraceLogLevel(1, "%s::%s: the port's chip property was not read", kClass, fn);
    return CMD_READ_FAILED;
  }
  // Used twice: to refuse the UEFI and NVMe words, and to skip the library's mode calls on a port
  // that has BIOS only.
  const bool capable = UefiCapable(*entry);
  // The mode word's place among its words (BIOS, UEFI, NVME) is the bit of
  // its mode; the grammar has refused any other word.
  const int place = given.WordIndex("boot-mode");
  const std::string &word = given.Value("boot-mode");
  if (place < 0) {
    TraceLogLevel(1, "%s::%s: boot-mode=%s not supported", kClass, fn, word.c_str());
    optwords::ReportMissingWord(kClass, *given.verb(), words);
    return CMD_INVALID_PARAM;
  }
  // Place 0 is BIOS, which passes on any chip family; places 1 and 2 need a capable one.
  if (place > 0 && !capable) {
    TraceLogLevel(1, "%s::%s: boot-mode=%s not supported for this adapter", kClass, fn, word.c_str());
    return kUefiUnsupported;
  }
  // Shifting 1 by the place gives 1 for BIOS, 2 for UEFI and 4 for NVME, the values of the kMode
  // constants. This holds only while the grammar lists the words in that order.
  userMode = static_cast<uint8_t>(kModeBios << place);
  TraceLogLevel(1, "%s::%s: uUserMode=%d", kClass, fn, userMode);
  if (capable) {
    LibraryOutputRedirect redirect;
    if (!redirect.Begin()) {
      TraceLogLevel(1, "%s::%s: Failed to open %s file", kClass, fn, kLibraryOutputFile);
      return CMD_FILE_NOT_FOUND;
    }
    ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
    // The mode is written only when it differs from the library's current one; e stays at success
    // when nothing had to change.
    if (ZDUAPI_GetBfsConfigMode() != userMode) e = ZDUAPI_SetBfsConfigMode(userMode);
    // The redirection ends before the result is looked at, so both outcomes leave the bracket
    // closed.
    redirect.End();
    if (e != ZDUAPI_SUCCESS) {
      TraceLogLevel(1, "%s::%s: Set BFS Config Mode failed err=%d", kClass, fn, static_cast<int>(e));
      return portcmd::FromLibrary(e, CMD_READ_FAILED);
    }
  }
  const uint32_t rom = Node16(*entry, kNodeOptionRomFlags);
  if (userMode == kModeBios && !(rom & kRomBios)) {
    TraceLogLevel(1, "%s::%s: ROM BIOS not present", kClass, fn);
    return CMD_NO_BIOS_ROM;
  }
  // NVMe has no flag of its own here: it needs the UEFI boot code just as the UEFI mode does.
  if (userMode != kModeBios && !(rom & kRomUefi)) {
    TraceLogLevel(1, "%s::%s: ROM UEFI not present", kClass, fn);
    return CMD_NO_UEFI_ROM;
  }
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortBootConfigExtCmdsProcessor::ReadBootSettings(CoreProtocolEntry &entry, HBAParamsInfo &params,
                                                                   const char *fn, const char *when, const char *what,
                                                                   bool maintenance) {
  // Cleared before anything can fail, so the caller never sees leftover stack bytes, even when the
  // redirection cannot be opened.
  memset(&params, 0, sizeof params);
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file%s", kClass, fn, kLibraryOutputFile, when);
    return CMD_FILE_NOT_FOUND;
  }
  const ZDUAPI_STATUS e = ZDUAPI_GetBootDeviceInfo(&entry.Device, &params, 0);
  redirect.End();
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: %s failed err=%d", kClass, fn, what, static_cast<int>(e));
    // get passes false and reports each refused read as CMD_READ_FAILED; setFile and set pass
    // true, which lets the library's own reason through.
    return maintenance ? portcmd::FromLibrary(e, CMD_READ_FAILED) : CMD_READ_FAILED;
  }
  return CMD_SUCCESS;
}

// Runs as a chain in which each step needs success from the one before, and a failure falls
// through to the single DisplayError below. Nothing is staged, but the library's boot mode may
// change on the way.
CmdStatus PhysicalPortBootConfigExtCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  uint8_t userMode = kModeBios;
  HBAParamsInfo params;
  FcNVMeBootParams block;
  // Only the NVMe mode fills the block, yet it is passed to the display in every mode, so it
  // starts as zeros.
  memset(&block, 0, sizeof block);
  // get sets the boot mode it is given: its words are checked first.
  optwords::GivenWords given;
  // Refused words end the chain here, before PrepareBootCommand could touch the library's mode.
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.bootconfigext", "get"), words, &given)
                         ? CMD_INVALID_PARAM
                         : PrepareBootCommand(given, words, fn, entry, userMode);
  if (status == CMD_SUCCESS) status = ReadBootSettings(*entry, params, fn, "", "Get HBA Params Info", false);
  if (status == CMD_SUCCESS && userMode == kModeNvme) {
    LibraryOutputRedirect redirect;
    if (!redirect.Begin()) {
      TraceLogLevel(1, "%s::%s: Failed to open %s file", kClass, fn, kLibraryOutputFile);
      status = CMD_FILE_NOT_FOUND;
    } else {
      const ZDUAPI_STATUS e = ZDUAPI_GetNVMeBootDeviceEntries(&entry->Device, &block);
      redirect.End();
      if (e != ZDUAPI_SUCCESS) {
        TraceLogLevel(1, "%s::%s: Get NVMe Boot Params failed err=%d", kClass, fn, static_cast<int>(e));
        // Any library failure counts as no NVMe configuration. setFile treats the same failure
        // differently and goes on with empty entries.
        status = kNoNvmeConfig;
      }
    }
  }
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, false, false);
    return status;
  }
  // The display reports its own memory failure, so its status is returned without a second
  // DisplayError.
  status = DisplayBootConfigInfo(*entry, userMode, mode, false, false, params, block);
  if (status == CMD_SUCCESS) TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

// Builds the whole report in one buffer and hands it over once. params is a copy because DriveOf
// gives out writable pointers into the record it is passed.
CmdStatus PhysicalPortBootConfigExtCmdsProcessor::DisplayBootConfigInfo(const CoreProtocolEntry &entry,
                                                                        uint8_t userMode, int mode, bool showReboot,
                                                                        bool rebootRequired, HBAParamsInfo params,
                                                                        const FcNVMeBootParams &block) {
  const char *fn = "DisplayBootConfigInfo";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  // Zeroed memory makes the buffer an empty string, which the first append needs. No return lies
  // between here and the free at the end.
  char *text = static_cast<char *>(calloc(kTextSize, 1));
  if (!text) {
    TraceLogLevel(4, "%s::%s: Output memory alloc failed", kClass, fn);
    DisplayError(CMD_MEMORY_ERROR, mode, false, false);
    return CMD_MEMORY_ERROR;
  }
  const HbaDeviceChipProperty chip = ChipPropertyOf(entry.Device.DeviceChipProperty);
  std::string line;
  // A line that no longer fits is left out; the next one may still fit.
  auto append = [&]() {
    // Traced before the append, so a line that does not fit still shows in the trace.
    TraceLogLevel(1, "%s::%s: %s", kClass, fn, line.c_str());
    strcat_s(text, kTextSize, line.c_str());
  };
  auto flag = [&](const char *label, uint32_t value) {
    FormatString(line, "      %s: %s\n", label, value ? cstr::kTrue : cstr::kFalse);
    append();
  };
  // The stored switch is a disable, the shown one an enable: DisableBIOS = 0 prints true, anything
  // else false.
  FormatString(line, "%s: %s\n", userMode == kModeBios ? "Adapter BIOS" : "Adapter Driver",
               params.DisableBIOS == 0 ? cstr::kTrue : cstr::kFalse);
  append();
  if (userMode == kModeBios) {
    flag("Selectable Boot", params.EnableSelectableBoot);
    // In BIOS mode these three families get no line for this setting; the UEFI and NVMe modes
    // print it for every chip.
    if (!IsVcx4GbFamily(chip) && !IsVcx8GbFamily(chip) && !IsCnaFamily(chip))
      flag("Fabric Assigned Boot LUN", params.EnableFabricAssignBootLun);
  } else {
    flag("Selective Login", params.EnableSelectiveLogin);
    flag("Selective LUN Login", params.EnableSelectiveLUN);
    flag("World Login", params.ForceWorldLogin);
    flag("Fabric Assigned Boot LUN", params.EnableFabricAssignBootLun);
  }
  if (userMode == kModeNvme) {
    flag("FC NVMe", params.NVMeEnable);
    // The host's name is read within its field, terminated or not; a field
    // of other than printable text (unset flash bytes) is shown as none.
    const std::string hostNqn = ShownName(block.HostNQN, sizeof block.HostNQN);
    FormatString(line, "      %s: %s\n", "Host NQN", hostNqn.c_str());
    append();
    static const uint8_t kZeroId[sizeof block.HostID] = {};
    // All 16 bytes are spelled out, since an initializer fills missing ones with 0x00. A longer
    // HostID would need more 0xFF here and more digits in the format below.
    static const uint8_t kUnsetId[sizeof block.HostID] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    if (memcmp(block.HostID, kZeroId, sizeof kZeroId) == 0 || memcmp(block.HostID, kUnsetId, sizeof kUnsetId) == 0) {
      FormatString(line, "      %s: %s\n", "Host ID", cstr::kNa);
    } else {
      const uint8_t *h = block.HostID;
      FormatString(line,
                   "      %s: %02hhx%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx"
                   "%02hhx\n",
                   "Host ID", h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9], h[10], h[11], h[12], h[13],
                   h[14], h[15]);
    }
    append();
    // All eight entries are listed, disabled ones too; a nonzero TargetFlags shows as true.
    for (unsigned i = 0; i < 8; ++i) {
      const FcNVMeBootEntry &e = block.BootEntry[i];
      FormatString(line, "      %s %u: %s\n", "Storage", i, e.TargetFlags ? cstr::kTrue : cstr::kFalse);
      append();
      FormatString(line, "      %s %u %s: %s\n", "Storage", i, "WWNN", bootshared::NameText(e.TargetWWNN).c_str());
      append();
      FormatString(line, "      %s %u %s: %s\n", "Storage", i, "WWPN", bootshared::NameText(e.TargetWWPN).c_str());
      append();
      FormatString(line, "      %s %u %s: %s\n", "Storage", i, "NQN",
                   ShownName(e.TargetNQN, sizeof e.TargetNQN).c_str());
      append();
      // The controller id is shown in hexadecimal, the namespace id in decimal: 16 appears as 0x10
      // here, while the cache file keeps it as 16.
      FormatString(line, "      %s %u %s: 0x%x\n", "Storage", i, "ControllerID", e.TargetCtrlID);
      append();
      FormatString(line, "      %s %u %s: %u\n", "Storage", i, "NamespaceID", e.TargetNSID);
      append();
    }
  } else {
    // BIOS mode has drives 0 to 3, matching setFile's refusal of a target number above 3 in that
    // mode; UEFI has 0 to 7.
    const int drives = userMode == kModeBios ? 4 : 8;
    for (int n = 0; n < drives; ++n) {
      const bootshared::DriveRef d = bootshared::DriveOf(params, n);
      FormatString(line, "      Drive %d WWPN: %s\n", n, bootshared::NameText(d.name).c_str());
      append();
      FormatString(line, "      Drive %d LUN: %u\n", n, *d.lun);
      append();
    }
  }
  // Has to come before the free, as it reads the text from the buffer.
  bootshared::WriteResult(*this, mode, text, showReboot, rebootRequired, kClass, fn);
  free(text);
  return CMD_SUCCESS;
}

void PhysicalPortBootConfigExtCmdsProcessor::DisplayError(CmdStatus status, int mode, bool showReboot,
                                                          bool rebootRequired) {
  bootshared::WriteError(*this, mode, LookupStatusText(kErrorTexts, status), showReboot, rebootRequired, kClass);
}
