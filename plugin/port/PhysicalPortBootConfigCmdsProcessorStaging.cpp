// The two-step change of a port's boot settings: "setFile" tests the options
// and stages them in the port's BootConfig cache file, "set" commits the
// file's settings and removes it.
#include <strings.h>

#include <cstring>
#include <map>
#include <optional>

#include "plugin/port/PhysicalPortBootConfigCmdsProcessor.h"
#include "plugin/port/BootConfigShared.h"
#include "plugin/port/CacheFileEdit.h"
#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/FileOps.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/target/TargetTreeWalk.h"

namespace {

constexpr char kClass[] = "PhysicalPortBootConfigCmdsProcessor";
constexpr char kCacheDir[] = "/opt/PelgFcEsxcliPlugin/tmp";
constexpr char kNoDrive[] = "00:00:00:00:00:00:00:00";
constexpr uint32_t kNvmeTargetFlag = 0x800;
constexpr size_t kValueSize = 512;

constexpr CmdStatus kUefiNeeded = 4;
constexpr size_t kPlaceUefi = 1;  // UEFI's place among the boot-mode words
constexpr CmdStatus kNotWithUefi = 18;

using cachefile::Pairs;

CmdStatus StagePairs(KeyValueFile &file, const Pairs &pairs, const char *fn) {
  return cachefile::StagePairs(file, pairs, kClass, fn);
}

// The six switches of the file, by key and member.
struct Flag {
  const char *key;
  uint32_t HBAParamsInfo::*member;
};
const Flag kFlags[] = {
    {"Disable_BIOS", &HBAParamsInfo::DisableBIOS},
    {"Fabric_Assigned_Boot_Lun", &HBAParamsInfo::EnableFabricAssignBootLun},
    {"Selectable_Boot", &HBAParamsInfo::EnableSelectableBoot},
    {"Selective_Login", &HBAParamsInfo::EnableSelectiveLogin},
    {"Selective_LUN_Login", &HBAParamsInfo::EnableSelectiveLUN},
    {"World_Login", &HBAParamsInfo::ForceWorldLogin},
};

using bootshared::DriveKey;
using bootshared::DriveOf;
using bootshared::DriveRef;
using bootshared::NameText;





// A refused value (or a boot mode an option needs): traced, and named on
// standard error with the option and why.
CmdStatus Refuse(CmdStatus status, const char *fn, const char *option, const char *what, const std::string &value) {
  TraceLogLevel(1, "%s::%s: %s=%s %s", kClass, fn, option, value.c_str(), what);
  optwords::ReportRefusal(kClass, value,
                          strcmp(what, "required") == 0 ? std::string("the option needs the ") + option
                                                        : std::string(option) + " " + what);
  return status;
}

// The discovered target with this port name and LUN: 0 found (nvme tells
// whether it is an NVMe target); 6 none.
CmdStatus FindDrive(const CoreProtocolEntry &entry, const std::string &name, const std::string &lun, bool &nvme) {
  for (const SDMTarget *t = entry.Device.TargetList.head; t; t = t->next) {
    if (strcasecmp(NameText(t->DiscTargetProperty + 8).c_str(), name.c_str()) != 0) continue;
    const bool found = targetwalk::ForEachLun(
        t, [&](const ZDUAPILun *l) { return std::to_string(static_cast<int>(l->LunID)) == lun; });
    if (!found) return CMD_INVALID_PARAM;
    nvme = (t->TargetFlags & kNvmeTargetFlag) != 0;
    return CMD_SUCCESS;
  }
  return CMD_INVALID_PARAM;
}

}  // namespace

std::string PhysicalPortBootConfigCmdsProcessor::CacheFilePath(const std::string &portIdentifier) {
  std::string path;
  FormatString(path, "%s/BootConfig_%s", kCacheDir, portIdentifier.c_str());
  return path;
}

CmdStatus PhysicalPortBootConfigCmdsProcessor::CreateBootConfigFile(KeyValueFile &file, const HBAParamsInfo &params,
                                                                    uint8_t bUEFI) {
  const char *fn = "CreateBootConfigFile";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  HBAParamsInfo p = params;
  Pairs pairs;
  pairs["Boot_Mode"] = bUEFI == 1 ? "1" : "0";
  for (const Flag &f : kFlags) pairs[f.key] = std::to_string(p.*f.member);
  for (int n = 0; n < 8; ++n) {
    const DriveRef d = DriveOf(p, n);
    pairs[DriveKey(n, "WWPN")] = NameText(d.name);
    pairs[DriveKey(n, "LUN")] = std::to_string(*d.lun);
  }
  return StagePairs(file, pairs, fn);
}

CmdStatus PhysicalPortBootConfigCmdsProcessor::ReadBootConfigFromFile(const KeyValueFile &file, HBAParamsInfo &params,
                                                                      uint8_t &bUEFI) {
  const char *fn = "ReadBootConfigFromFile";
  char v[kValueSize];
  auto read = [&](const std::string &key) {
    memset(v, 0, sizeof v);
    return file.Get(key.c_str(), v, sizeof v, '=') == 1;
  };
  uint32_t number = 0;
  if (read("Boot_Mode")) bUEFI = cachefile::Decimal(v, UINT32_MAX, number) && number == 1 ? 1 : 0;
  TraceLogLevel(1, "%s::%s: bUEFI=%d", kClass, fn, bUEFI);
  for (const Flag &f : kFlags)
    if (read(f.key) && cachefile::Decimal(v, 1, number)) params.*f.member = number;
  for (int n = 0; n < 8; ++n) {
    const DriveRef d = DriveOf(params, n);
    // A port name of other than eight bytes is ignored whole, and so is a
    // LUN that is no number up to 65535: the adapter's value stays.
    if (read(DriveKey(n, "WWPN"))) bootshared::ParseName(v, d.name);
    if (read(DriveKey(n, "LUN")) && cachefile::Decimal(v, 0xFFFF, number)) *d.lun = static_cast<uint16_t>(number);
  }
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortBootConfigCmdsProcessor::UpdateBootConfigInFile(const optwords::GivenWords &given,
                                                                      KeyValueFile &file,
                                                                      const CoreProtocolEntry &entry, uint8_t bUEFI) {
  const char *fn = "UpdateBootConfigInFile";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  const HbaDeviceChipProperty chip = ChipPropertyOf(entry.Device.DeviceChipProperty);
  const bool uefiFamily = IsVarekFamily(chip) || IsSarnickFamily(chip) || IsDovoFamily(chip);
  Pairs pairs;
  pairs["Boot_Mode"] = bUEFI == 1 ? "1" : "0";
  if (CmdStatus rc = bootshared::StageCommonSwitches(given, chip, bUEFI == 0, kNotWithUefi, pairs, kClass, fn)) return rc;
  struct UefiSwitch {
    const char *option, *key;
  };
  static const UefiSwitch kUefiSwitches[] = {
      {"selective-login", "Selective_Login"},
      {"selective-lun-login", "Selective_LUN_Login"},
      {"world-login", "World_Login"},
  };
  for (const UefiSwitch &s : kUefiSwitches) {
    if (!given.Has(s.option)) continue;
    if (!uefiFamily) return Refuse(CMD_NOT_SUPPORTED_ADAPTER, fn, s.option, "not supported", given.Value(s.option));
    if (bUEFI != 1) return Refuse(kUefiNeeded, fn, "boot-mode", "required", given.WordAt("boot-mode", kPlaceUefi));
    pairs[s.key] = given.IsTrue(s.option) ? "1" : "0";
  }
  // The drives, drive-0 to drive-7: each a port name with an optional LUN
  // (the form the grammar holds them to).
  for (int n = 0; n < 8; ++n) {
    const std::string option = "drive-" + std::to_string(n);
    if (!given.Has(option.c_str())) continue;
    const std::string &v = given.Value(option.c_str());
    if (n >= 4) {
      if (!uefiFamily) return Refuse(CMD_NOT_SUPPORTED_ADAPTER, fn, option.c_str(), "not supported", v);
      if (bUEFI != 1) return Refuse(kUefiNeeded, fn, "boot-mode", "required", given.WordAt("boot-mode", kPlaceUefi));
    }
    // A drive is a port name, '-' and a decimal LUN; the all-zero name
    // clears the drive, with or without a LUN.
    const size_t dash = v.find('-');
    uint8_t b[8] = {0};
    uint32_t lunNumber = 0;
    if (!bootshared::ParseName(v.substr(0, dash), b) ||
        (dash != std::string::npos && !cachefile::Decimal(v.substr(dash + 1), 0xFFFF, lunNumber)))
      return Refuse(CMD_INVALID_PARAM, fn, option.c_str(), "not supported", v);
    std::string name = NameText(b), lun = std::to_string(lunNumber);
    if (name == kNoDrive) {
      lun = "0";
    } else {
      // A drive names its LUN: a port name alone is no drive.
      if (dash == std::string::npos) return Refuse(CMD_INVALID_PARAM, fn, option.c_str(), "not present", v);
      bool nvme = false;
      if (FindDrive(entry, name, lun, nvme) != CMD_SUCCESS)
        return Refuse(CMD_INVALID_PARAM, fn, option.c_str(), "not present", v);
      if (nvme) return Refuse(CMD_NOT_SUPPORTED_NVME, fn, option.c_str(), "not supported for NVMe target", v);
    }
    pairs[DriveKey(n, "WWPN")] = name;
    pairs[DriveKey(n, "LUN")] = lun;
  }
  return StagePairs(file, pairs, fn);
}

CmdStatus PhysicalPortBootConfigCmdsProcessor::CmdSetFileCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSetFileCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  uint8_t bUEFI = 0;
  HBAParamsInfo params;
  // The words are checked before the boot mode is set.
  optwords::GivenWords given;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.bootconfig", "setFile"), words, &given)
                         ? CMD_INVALID_PARAM
                         : PrepareBootCommand(given, words, fn, entry, bUEFI);
  // The adapter and its file are held from before the adapter's settings
  // are read to the file's write: a commit beside this edit comes wholly
  // before or after it.
  std::optional<cachefile::PortFileEdit> edit;
  if (status == CMD_SUCCESS) {
    edit.emplace(entry->Device, CacheFilePath(words[0]));
    status = edit->refused() ? cachefile::PortFileEdit::kRefusedStatus : CMD_SUCCESS;
  }
  if (status == CMD_SUCCESS) status = ReadBootSettings(*entry, params, fn, "");
  if (status == CMD_SUCCESS) {
    KeyValueFile &file = edit->file();
    status = cachefile::StageEdit(
        file, [&] { return CreateBootConfigFile(file, params, bUEFI); },
        [&] { return UpdateBootConfigInFile(given, file, *entry, bUEFI); }, kClass, fn);
  }
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, false, false);
    return status;
  }
  ReadBootConfigFromFile(edit->file(), params, bUEFI);
  status = DisplayBootConfigInfo(*entry, bUEFI, mode, false, false, params);
  if (status == CMD_SUCCESS) TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus PhysicalPortBootConfigCmdsProcessor::CmdSetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.bootconfig", "set"), words)
                         ? CMD_INVALID_PARAM
                         : portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kRefuse, &entry);
  HBAParamsInfo params;
  // The adapter and its file are held from the read of the adapter's
  // settings to the removal of the file: nothing is staged between the
  // file's one read and its removal.
  std::optional<cachefile::PortFileEdit> edit;
  KeyValueFile *file = nullptr;
  if (status == CMD_SUCCESS) {
    edit.emplace(entry->Device, CacheFilePath(words[0]));
    status = edit->refused() ? cachefile::PortFileEdit::kRefusedStatus : CMD_SUCCESS;
  }
  if (status == CMD_SUCCESS) {
    file = &edit->file();
    status = ReadBootSettings(*entry, params, fn, " before read");
  }
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, true, false);
    return status;
  }
  if (!file->usable()) {
    // Something that is not a file of ours stands at the cache path.
    TraceLogLevel(4, "%s::%s: %s cannot be read", kClass, fn, file->path().c_str());
    DisplayError(CMD_FILE_OPEN_ERROR, mode, true, false);
    return CMD_FILE_OPEN_ERROR;
  }
  if (!file->present()) {
    // Nothing staged: nothing to commit, and no success either.
    TraceLogLevel(4, "%s::%s: %s file not present", kClass, fn, file->path().c_str());
    DisplayError(CMD_NOTHING_STAGED, mode, true, false);
    return CMD_NOTHING_STAGED;
  }
  uint8_t bUEFI = 0;
  ReadBootConfigFromFile(*file, params, bUEFI);
  status = cachefile::CommitEdit(
      *file,
      [&]() -> CmdStatus {
        LibraryOutputRedirect redirect;
        if (!redirect.Begin()) {
          TraceLogLevel(1, "%s::%s: Failed to open %s file before set", kClass, fn, kLibraryOutputFile);
          return CMD_FILE_NOT_FOUND;
        }
        const ZDUAPI_STATUS e = ZDUAPI_SetBootDeviceInfo(&entry->Device, &params);
        redirect.End();
        if (e == ZDUAPI_SUCCESS) return CMD_SUCCESS;
        TraceLogLevel(1, "%s::%s: Update Boot Config failed err=%d", kClass, fn, static_cast<int>(e));
        return portcmd::FromLibrary(e, CMD_WRITE_FAILED);
      },
      kClass, fn);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, true, false);
    return status;
  }
  uint8_t required = 1;
  const ZDUAPI_STATUS r = ZDUAPI_IsRebootRequired(&required);
  if (r != ZDUAPI_SUCCESS) TraceLogLevel(1, "%s::%s: Get Reboot Required failed err=%d", kClass, fn, static_cast<int>(r));
  DisplayBootConfigInfo(*entry, bUEFI, mode, true, r != ZDUAPI_SUCCESS || required != 0, params);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}
