// The port boot configuration namespace: get in the BIOS or UEFI
// configuration, with its text twin, and help.
#include "plugin/port/PhysicalPortBootConfigCmdsProcessor.h"

#include <cstdlib>
#include <cstring>

#include "plugin/port/BootConfigShared.h"
#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/FileOps.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TextHelpers.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"

namespace {

constexpr char kClass[] = "PhysicalPortBootConfigCmdsProcessor";

// The option-ROM flags word of the node property: which boot code is there.
constexpr size_t kNodeOptionRomFlags = 252;
// Bits of the flags word, tested separately in PrepareBootCommand, so one adapter can carry both
// kinds of boot code.
constexpr uint32_t kRomBios = 8;
constexpr uint32_t kRomUefi = 2;
// Enough for the longest display, the UEFI one: a drive takes at most 44 characters for its WWPN
// line and 25 for its LUN line, so eight drives need 552, plus five short switch lines. Check this
// sum when adding lines.
constexpr size_t kTextSize = 2048;

// The library's numbering of the modes, which differs from bUEFI, where 0 is BIOS and 1 is UEFI.
constexpr uint8_t kModeBios = 1;
constexpr uint8_t kModeUefi = 2;

constexpr CmdStatus kUefiNeeded = 4;
constexpr CmdStatus kUefiUnsupported = 8;
constexpr CmdStatus kNotWithUefi = 18;
constexpr CmdStatus kReadOnly = 47;

const StatusTexts kErrorTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_NOT_SUPPORTED_ADAPTER, CMD_NOT_SUPPORTED_NVME,
     CMD_MEMORY_ERROR, CMD_NOT_SUPPORTED_VPORT, CMD_NO_BIOS_ROM, CMD_NO_UEFI_ROM, CMD_MAINTENANCE_MODE,
     CMD_NOTHING_STAGED, CMD_FILE_OPEN_ERROR},
    {{kUefiNeeded, "Failed, Boot parameter requires UEFI boot mode option"},
     {kUefiUnsupported, "Failed, UEFI boot mode not supported for this adapter"},
     {CMD_READ_FAILED, "Failed, Boot Config read failed"},
     {kNotWithUefi, "Failed, Boot parameter not supported with UEFI boot mode option"},
     {CMD_WRITE_FAILED, "Failed, Boot Config update failed"},
     {kReadOnly, "Failed, Read-Only parameter"}}};

// Decides both whether UEFI may be asked for and whether the library's boot configuration mode is
// touched at all.
bool UefiFamily(HbaDeviceChipProperty chip) {
  return IsVarekFamily(chip) || IsSarnickFamily(chip) || IsDovoFamily(chip);
}

// The fallback is the read failure, also when it was the mode change in PrepareBootCommand that
// failed.
CmdStatus FromLibrary(ZDUAPI_STATUS e) { return portcmd::FromLibrary(e, CMD_READ_FAILED); }

const VerbRow kVerbs[] = {
    {"get", "{verb}", "CmdGet", CMD_WORKER(&PhysicalPortBootConfigCmdsProcessor::CmdGetCommon)},
    {"setFile", "{verb}", "CmdSetFile", CMD_WORKER(&PhysicalPortBootConfigCmdsProcessor::CmdSetFileCommon)},
    {"set", "{verb}", "CmdSet", CMD_WORKER(&PhysicalPortBootConfigCmdsProcessor::CmdSetCommon)},
};

// The constructor passes the address of this table on, so it must outlive every processor object;
// static storage ensures that. It also has to follow kVerbs, from which it is built.
const VerbTable kVerbTable =
    MakeVerbTable("port.bootconfig", "PhysicalPortBootConfigCmdsProcessor", "Boot Config", kVerbs);

}  // namespace

PhysicalPortBootConfigCmdsProcessor::PhysicalPortBootConfigCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortBootConfigCmdsProcessor), &kVerbTable) {}

CmdStatus PhysicalPortBootConfigCmdsProcessor::PrepareBootCommand(const optwords::GivenWords &given, CmdWords &words,
                                                                  const char *fn, CoreProtocolEntry *&entry,
                                                                  uint8_t &bUEFI) {
  // BIOS is the default: a command without boot-mode works on the BIOS configuration and may
  // switch the library back to it.
  bUEFI = 0;
  CmdStatus status = portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kRefuse, &entry);
  if (status != CMD_SUCCESS) return status;
  // The boot modes the port offers follow its chip family.
  if (portcmd::ChipUnread(entry->Device)) {
    // An unread property would match no family, and a UEFI request would then be refused as
    // unsupported; a read failure is reported instead.
    TraceLogLevel(1, "%s::%s: the port's chip property was not read", kClass, fn);
    return CMD_READ_FAILED;
  }
  const uint8_t *node = entry->Device.DeviceNodeProperty;
  const HbaDeviceChipProperty chip = ChipPropertyOf(entry->Device.DeviceChipProperty);
  // The mode's place among the option's words (BIOS, UEFI) is bUEFI.
  if (given.Has("boot-mode")) {
    // The callers have already checked the words against the grammar, so the index is 0 for BIOS
    // or 1 for UEFI.
    const uint8_t uefi = static_cast<uint8_t>(given.WordIndex("boot-mode"));
    if (uefi == 1 && !UefiFamily(chip)) {
      TraceLogLevel(1, "%s::%s: boot-mode=%s not supported for this adapter", kClass, fn,
                    given.Value("boot-mode").c_str());
      return kUefiUnsupported;
    }
    bUEFI = uefi;
    TraceLogLevel(1, "%s::%s: bUEFI=%d", kClass, fn, bUEFI);
  }
  // Other families skip this block; they can only get here with bUEFI 0.
  if (UefiFamily(chip)) {
    LibraryOutputRedirect redirect;
    if (!redirect.Begin()) {
      TraceLogLevel(1, "%s::%s: Failed to open %s file", kClass, fn, kLibraryOutputFile);
      return CMD_FILE_NOT_FOUND;
    }
    // The mode is written only when it differs from the one wanted. With bUEFI 0 and a current
    // mode of 2 it is set to 1; with a current mode of 1 nothing is written and e keeps its
    // initial success. A mode that is neither 1 nor 2 is left alone.
    const uint8_t now = ZDUAPI_GetBfsConfigMode();
    ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
    if (bUEFI == 1 && now == kModeBios)
      e = ZDUAPI_SetBfsConfigMode(kModeUefi);
    else if (bUEFI == 0 && now == kModeUefi)
      e = ZDUAPI_SetBfsConfigMode(kModeBios);
    redirect.End();
    if (e != ZDUAPI_SUCCESS) {
      TraceLogLevel(1, "%s::%s: Set BFS Config Mode failed err=%d", kClass, fn, static_cast<int>(e));
      return FromLibrary(e);
    }
  }
  // The two bytes are joined low byte first. Bytes 0x0A 0x00 give 10, which has both the BIOS bit
  // 8 and the UEFI bit 2; bytes 0x08 0x00 give 8, so a UEFI request ends in CMD_NO_UEFI_ROM.
  const uint32_t rom = static_cast<uint32_t>(node[kNodeOptionRomFlags] | node[kNodeOptionRomFlags + 1] << 8);
  if (bUEFI == 1 && !(rom & kRomUefi)) {
    TraceLogLevel(1, "%s::%s: ROM UEFI not present", kClass, fn);
    return CMD_NO_UEFI_ROM;
  }
  if (bUEFI == 0 && !(rom & kRomBios)) {
    TraceLogLevel(1, "%s::%s: ROM BIOS not present", kClass, fn);
    return CMD_NO_BIOS_ROM;
  }
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortBootConfigCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  uint8_t bUEFI = 0;
  // get sets the boot mode it is given: its words are checked first.
  optwords::GivenWords given;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.bootconfig", "get"), words, &given)
                         ? CMD_INVALID_PARAM
                         : PrepareBootCommand(given, words, fn, entry, bUEFI);
  // Not initialized here: ReadBootSettings clears it, and it is displayed only after that call
  // succeeded.
  HBAParamsInfo params;
  if (status == CMD_SUCCESS) status = ReadBootSettings(*entry, params, fn, "");
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, false, false);
    return status;
  }
  // A failure of the display has already been shown by the method itself, so its status is
  // returned without another DisplayError.
  status = DisplayBootConfigInfo(*entry, bUEFI, mode, false, false, params);
  if (status == CMD_SUCCESS) TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus PhysicalPortBootConfigCmdsProcessor::ReadBootSettings(CoreProtocolEntry &entry, HBAParamsInfo &params,
                                                                const char *fn, const char *when) {
  // Cleared first, so fields the library does not fill read as zero.
  memset(&params, 0, sizeof params);
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file%s", kClass, fn, kLibraryOutputFile, when);
    return CMD_FILE_NOT_FOUND;
  }
  const ZDUAPI_STATUS e = ZDUAPI_GetBootDeviceInfo(&entry.Device, &params, 0);
  // Ended before the result is tested, so the redirection covers the library call alone on both
  // the good and the failed path.
  redirect.End();
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get Boot Config failed err=%d", kClass, fn, static_cast<int>(e));
    return FromLibrary(e);
  }
  return CMD_SUCCESS;
}

// Builds the whole text in one heap block, line by line, and then hands it to WriteResult. The
// settings come by value, so the drive pointers obtained below refer to this call's own copy.
// CmdSetFileCommon and CmdSetCommon also use it to show staged and committed settings.
CmdStatus PhysicalPortBootConfigCmdsProcessor::DisplayBootConfigInfo(const CoreProtocolEntry &entry, uint8_t bUEFI,
                                                                     int mode, bool showReboot, bool rebootRequired,
                                                                     HBAParamsInfo params) {
  const char *fn = "DisplayBootConfigInfo";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  // Zeroed memory matters: append concatenates, so the block must begin as an empty string.
  char *text = static_cast<char *>(calloc(kTextSize, 1));
  if (!text) {
    TraceLogLevel(4, "%s::%s: Output memory alloc failed", kClass, fn);
    DisplayError(CMD_MEMORY_ERROR, mode, false, false);
    return CMD_MEMORY_ERROR;
  }
  const HbaDeviceChipProperty chip = ChipPropertyOf(entry.Device.DeviceChipProperty);
  char line[128];
  auto append = [&]() { strcat_s(text, kTextSize, line); };
  // Any nonzero value is shown as true, while the trace keeps the number. It overwrites the shared
  // line buffer, so a line must be appended before the next one is formatted.
  auto flag = [&](const char *label, uint32_t value) {
    snprintf(line, sizeof line, "      %s: %s\n", label, value ? cstr::kTrue : cstr::kFalse);
    TraceLogLevel(1, "%s::%s: %s=%d", kClass, fn, label, static_cast<int>(value));
    append();
  };
  const char *first = bUEFI ? "Adapter Driver" : "Adapter BIOS";
  // The setting is stored as a disable switch and shown as an enable switch: DisableBIOS 0 is
  // displayed as true, 1 as false.
  snprintf(line, sizeof line, "%s: %s\n", first, params.DisableBIOS == 0 ? cstr::kTrue : cstr::kFalse);
  TraceLogLevel(1, "%s::%s: %s=%d", kClass, fn, first, params.DisableBIOS == 0 ? 1 : 0);
  append();
  if (bUEFI) {
    flag("Selective Login", params.EnableSelectiveLogin);
    flag("Selective LUN Login", params.EnableSelectiveLUN);
    flag("World Login", params.ForceWorldLogin);
    flag("Fabric Assigned Boot LUN", params.EnableFabricAssignBootLun);
  } else {
    flag("Selectable Boot", params.EnableSelectableBoot);
    // In BIOS mode these families do not get the line, though the value is in params.
    if (!IsVcx4GbFamily(chip) && !IsVcx8GbFamily(chip) && !IsCnaFamily(chip))
      flag("Fabric Assigned Boot LUN", params.EnableFabricAssignBootLun);
  }
  // BIOS mode shows drives 0 to 3 and UEFI mode drives 0 to 7, although the cache file holds all
  // eight in either mode.
  const int drives = bUEFI ? 8 : 4;
  for (int n = 0; n < drives; ++n) {
    // The reference holds pointers into params, so params must stay alive while d is in use.
    const bootshared::DriveRef d = bootshared::DriveOf(params, n);
    const uint16_t lun = *d.lun;
    snprintf(line, sizeof line, "      Drive %d WWPN: %s\n", n, bootshared::NameText(d.name).c_str());
    TraceLogLevel(1, "%s::%s: %s", kClass, fn, line);
    append();
    snprintf(line, sizeof line, "      Drive %d LUN: %u\n", n, lun);
    TraceLogLevel(1, "%s::%s: Drive %d LUN=%u", kClass, fn, n, lun);
    append();
  }
  bootshared::WriteResult(*this, mode, text, showReboot, rebootRequired, kClass, fn);
  // The text must stay allocated until WriteResult has returned; this is the only path that owns a
  // block, as the failed allocation returned earlier.
  free(text);
  return CMD_SUCCESS;
}

void PhysicalPortBootConfigCmdsProcessor::DisplayError(CmdStatus status, int mode, bool showReboot,
                                                       bool rebootRequired) {
  // The text comes from kErrorTexts, so the statuses of setFile and set, such as kUefiNeeded, need
  // their entries there as well as those of get.
  bootshared::WriteError(*this, mode, LookupStatusText(kErrorTexts, status), showReboot, rebootRequired, kClass);
}
