// The two-step change of a port's boot settings in the extended namespace:
// "setFile" tests the options and stages them, with one boot target per
// command, in the port's BootConfigExt cache file; "set" commits the file's
// configuration (in the NVMe one also the eight NVMe boot entries) and
// removes it.
#include <strings.h>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "nvram/NVMeBootCommit.h"
#include "plugin/port/BootConfigShared.h"
#include "plugin/port/CacheFileEdit.h"
#include "plugin/port/PhysicalPortBootConfigExtCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/FileOps.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/target/TargetTreeWalk.h"

namespace {

using Self = PhysicalPortBootConfigExtCmdsProcessor;
using cachefile::Pairs;

constexpr char kClass[] = "PhysicalPortBootConfigExtCmdsProcessor";
constexpr size_t kPlaceBios = 0, kPlaceNvme = 2;  // the places of BIOS and NVME among the boot-mode words
constexpr char kCacheDir[] = "/opt/PelgFcEsxcliPlugin/tmp";
constexpr char kNoTarget[] = "00:00:00:00:00:00:00:00";
constexpr uint32_t kNvmeTargetFlag = 0x800;
// Where the NVMe controller data of a target holds its controller id and
// its subsystem's qualified name (a 256-byte field).
constexpr size_t kCtrlIdOffset = 78;
constexpr size_t kNqnOffset = 96;
constexpr size_t kNqnField = 256;
constexpr size_t kValueSize = 256;

constexpr CmdStatus kModeNeeded = 4;
constexpr CmdStatus kNotWithUefi = 18;
constexpr CmdStatus kFcpTargetIncomplete = 55;
constexpr CmdStatus kNvmeTargetIncomplete = 56;

// The seven switches of the file, by key, member and trace name.
template <typename T>
struct Flag {
  const char *key;
  T HBAParamsInfo::*member;
  const char *traced;
};
const Flag<uint32_t> kFlags[] = {
    {"Disable_BIOS", &HBAParamsInfo::DisableBIOS, "DisableBIOS"},
    {"Fabric_Assigned_Boot_Lun", &HBAParamsInfo::EnableFabricAssignBootLun, "EnableFabricAssignBootLun"},
    {"Selectable_Boot", &HBAParamsInfo::EnableSelectableBoot, "EnableSelectableBoot"},
    {"Selective_Login", &HBAParamsInfo::EnableSelectiveLogin, "EnableSelectiveLogin"},
    {"Selective_LUN_Login", &HBAParamsInfo::EnableSelectiveLUN, "EnableSelectiveLUN"},
    {"World_Login", &HBAParamsInfo::ForceWorldLogin, "ForceWorldLogin"},
};
const Flag<uint8_t> kNvmeFlag = {"NVMe_Enable", &HBAParamsInfo::NVMeEnable, "NVMeEnable"};

using bootshared::DriveKey;
using bootshared::DriveOf;
using bootshared::DriveRef;
using bootshared::NameText;
std::string NvmeKey(unsigned n, const char *what) { return "NVME_" + std::to_string(n) + "_" + what; }

// A typed or hand-edited value is taken only when it is whole: an unsigned
// decimal number that fits `max`, or a port name of eight bytes.
using cachefile::Decimal;
bool PortName(const char *text, uint8_t out[8]) { return bootshared::ParseName(text, out); }

// The accepted keys staged in the edit's copy. A value may be empty (an
// NVMe entry without a subsystem name) but must stay one word of its line.
CmdStatus StagePairs(KeyValueFile &file, const Pairs &pairs, const char *fn) {
  return cachefile::StagePairs(file, pairs, kClass, fn, true);
}

// A refused value (or a boot mode an option needs): traced, and named on
// standard error with the option and why.
CmdStatus Refuse(CmdStatus status, const char *fn, const char *option, const char *what, const std::string &value) {
  TraceLogLevel(1, "%s::%s: %s=%s %s", kClass, fn, option, value.c_str(), what);
  optwords::ReportRefusal(kClass, value,
                          strcmp(what, "required") == 0 ? std::string("the option needs the ") + option
                                                        : std::string(option) + " " + what);
  return status;
}

CmdStatus FromLibrary(ZDUAPI_STATUS e, CmdStatus otherwise) {
  return portcmd::FromLibrary(e, otherwise);
}

// One library call in the output bracket: 19 when the log cannot be opened
// (the call then not made), else 0 with the call's result in `e`.
template <typename Call>
CmdStatus Bracketed(const char *fn, const char *when, ZDUAPI_STATUS &e, Call call) {
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file%s", kClass, fn, kLibraryOutputFile, when);
    return CMD_FILE_NOT_FOUND;
  }
  e = call();
  redirect.End();
  return CMD_SUCCESS;
}

}  // namespace

std::string PhysicalPortBootConfigExtCmdsProcessor::CacheFilePath(const std::string &portIdentifier) {
  std::string path;
  FormatString(path, "%s/BootConfigExt_%s", kCacheDir, portIdentifier.c_str());
  return path;
}

CmdStatus PhysicalPortBootConfigExtCmdsProcessor::CreateBootConfigFile(KeyValueFile &file,
                                                                       const CoreProtocolEntry &entry,
                                                                       const HBAParamsInfo &params, uint8_t userMode,
                                                                       const FcNVMeBootParams &block) {
  const char *fn = "CreateBootConfigFile";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  HBAParamsInfo p = params;
  Pairs pairs;
  pairs["Boot_Mode"] = std::to_string(userMode);
  for (const auto &f : kFlags) pairs[f.key] = std::to_string(p.*f.member);
  pairs[kNvmeFlag.key] = std::to_string(p.*kNvmeFlag.member);
  for (int n = 0; n < 8; ++n) {
    const DriveRef d = DriveOf(p, n);
    pairs[DriveKey(n, "WWPN")] = NameText(d.name);
    pairs[DriveKey(n, "LUN")] = std::to_string(*d.lun);
  }
  if (UefiCapable(entry)) {
    for (unsigned n = 0; n < 8; ++n) {
      const FcNVMeBootEntry &e = block.BootEntry[n];
      pairs[NvmeKey(n, "Enable")] = std::to_string(e.TargetFlags);
      pairs[NvmeKey(n, "WWNN")] = NameText(e.TargetWWNN);
      pairs[NvmeKey(n, "WWPN")] = NameText(e.TargetWWPN);
      // The adapter's name, read within its field (one the file cannot hold
      // as a word refuses the whole file).
      pairs[NvmeKey(n, "NQN")] = std::string(e.TargetNQN, strnlen(e.TargetNQN, sizeof e.TargetNQN - 1));
      pairs[NvmeKey(n, "ControllerID")] = std::to_string(e.TargetCtrlID);
      pairs[NvmeKey(n, "NamespaceID")] = std::to_string(e.TargetNSID);
    }
  }
  return StagePairs(file, pairs, fn);
}

CmdStatus PhysicalPortBootConfigExtCmdsProcessor::ReadBootConfigFromFile(const KeyValueFile &file,
                                                                         const CoreProtocolEntry &entry,
                                                                         HBAParamsInfo &params, uint8_t &userMode,
                                                                         FcNVMeBootParams &block) {
  const char *fn = "ReadBootConfigFromFile";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  char v[kValueSize];
  auto read = [&](const std::string &key) {
    memset(v, 0, sizeof v);
    return file.Get(key.c_str(), v, sizeof v, '=') == 1;
  };
  uint32_t n = 0;
  if (read("Boot_Mode") && Decimal(v, UINT32_MAX, n)) userMode = static_cast<uint8_t>(n);
  TraceLogLevel(1, "%s::%s: uUserMode=%d", kClass, fn, userMode);
  for (const auto &f : kFlags)
    if (read(f.key) && Decimal(v, 1, n)) {
      params.*f.member = static_cast<uint32_t>(n);
      TraceLogLevel(1, "%s::%s: params.%s=%u", kClass, fn, f.traced, params.*f.member);
    }
  if (read(kNvmeFlag.key) && Decimal(v, 1, n)) {
    params.*kNvmeFlag.member = static_cast<uint8_t>(n);
    TraceLogLevel(1, "%s::%s: params.%s=%u", kClass, fn, kNvmeFlag.traced, params.*kNvmeFlag.member);
  }
  for (int d = 0; d < 8; ++d) {
    const DriveRef ref = DriveOf(params, d);
    // A port name of other than eight bytes is ignored whole, and so is a
    // LUN above 65535: the adapter's value stays.
    if (read(DriveKey(d, "WWPN")) && PortName(v, ref.name))
      TraceLogLevel(1, "%s::%s: Drive %d port name=%s", kClass, fn, d, NameText(ref.name).c_str());
    if (read(DriveKey(d, "LUN")) && Decimal(v, 0xFFFF, n)) *ref.lun = static_cast<uint16_t>(n);
  }
  if (!UefiCapable(entry)) return CMD_SUCCESS;
  for (unsigned i = 0; i < 8; ++i) {
    FcNVMeBootEntry &e = block.BootEntry[i];
    if (read(NvmeKey(i, "Enable")) && Decimal(v, 1, n)) e.TargetFlags = static_cast<uint8_t>(n);
    if (read(NvmeKey(i, "WWNN"))) PortName(v, e.TargetWWNN);
    if (read(NvmeKey(i, "WWPN"))) PortName(v, e.TargetWWPN);
    if (read(NvmeKey(i, "NQN"))) {
      memset(e.TargetNQN, 0, sizeof e.TargetNQN);
      memcpy(e.TargetNQN, v, strnlen(v, sizeof e.TargetNQN - 1));
    }
    if (read(NvmeKey(i, "ControllerID")) && Decimal(v, 0xFFFF, n)) e.TargetCtrlID = static_cast<uint16_t>(n);
    if (read(NvmeKey(i, "NamespaceID")) && Decimal(v, UINT32_MAX, n)) e.TargetNSID = static_cast<uint32_t>(n);
    TraceLogLevel(1, "%s::%s: FcNVMeParams.BootEntry[%u]: flags=%u wwpn=%s nqn=%s ctrl=0x%x nsid=%u", kClass, fn, i,
                  e.TargetFlags, NameText(e.TargetWWPN).c_str(), e.TargetNQN, e.TargetCtrlID, e.TargetNSID);
  }
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortBootConfigExtCmdsProcessor::UpdateBootConfigInFile(const optwords::GivenWords &given,
                                                                         KeyValueFile &file,
                                                                         const CoreProtocolEntry &entry,
                                                                         uint8_t userMode) {
  const char *fn = "UpdateBootConfigInFile";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  const HbaDeviceChipProperty chip = ChipPropertyOf(entry.Device.DeviceChipProperty);
  const bool capable = UefiCapable(entry);
  Pairs pairs;
  pairs["Boot_Mode"] = std::to_string(userMode);
  TraceLogLevel(1, "%s::%s: Boot_Mode=%s", kClass, fn, pairs["Boot_Mode"].c_str());
  if (CmdStatus rc = bootshared::StageCommonSwitches(given, chip, userMode == kModeBios, kNotWithUefi, pairs, kClass, fn)) return rc;
  struct ModeSwitch {
    const char *option, *key;
    bool nvmeOnly;
  };
  static const ModeSwitch kSwitches[] = {
      {"selective-login", "Selective_Login", false},
      {"selective-lun-login", "Selective_LUN_Login", false},
      {"world-login", "World_Login", false},
      {"fc-nvme", "NVMe_Enable", true},
  };
  for (const ModeSwitch &s : kSwitches) {
    if (!given.Has(s.option)) continue;
    if (!capable) return Refuse(CMD_NOT_SUPPORTED_ADAPTER, fn, s.option, "not supported", given.Value(s.option));
    if (s.nvmeOnly ? userMode != kModeNvme : userMode == kModeBios)
      return Refuse(kModeNeeded, fn, "boot-mode", s.nvmeOnly ? "required" : "not supported",
                    given.WordAt("boot-mode", s.nvmeOnly ? kPlaceNvme : kPlaceBios));
    pairs[s.key] = given.IsTrue(s.option) ? "1" : "0";
  }
  // The boot target of this command.
  bool haveNum = false, haveName = false, haveDisk = false, haveEnable = false;
  uint32_t number = 0;
  uint16_t disk = 0;
  std::string name, enable;
  const SDMTarget *target = nullptr;
  // The numbers are in their options' ranges (eight boot targets are all
  // the adapter keeps), the name of the port name's form.
  if (given.Has("boot-target-num")) {
    number = given.Number("boot-target-num");
    if (userMode == kModeBios && number > 3) {
      TraceLogLevel(1, "%s::%s: target number 0-3 supported in BIOS mode", kClass, fn);
      return kModeNeeded;
    }
    haveNum = true;
    TraceLogLevel(1, "%s::%s: Boot Target Number=%u", kClass, fn, number);
  }
  if (given.Has("boot-target-wwpn")) {
    const std::string &v = given.Value("boot-target-wwpn");
    uint8_t b[8] = {0};
    if (!PortName(v.c_str(), b)) return Refuse(CMD_INVALID_PARAM, fn, "Target WWPN", "not supported", v);
    name = NameText(b);
    if (name != kNoTarget) {
      for (const SDMTarget *t = entry.Device.TargetList.head; t && !target; t = t->next)
        if (strcasecmp(NameText(t->DiscTargetProperty + 8).c_str(), name.c_str()) == 0) target = t;
      if (!target) return Refuse(CMD_INVALID_PARAM, fn, "Target WWPN", "not present", v);
    }
    haveName = true;
  }
  if (given.Has("boot-disk-num")) {
    disk = static_cast<uint16_t>(given.Number("boot-disk-num"));
    haveDisk = true;
    TraceLogLevel(1, "%s::%s: Boot Disk Number=%u", kClass, fn, disk);
  }
  if (given.Has("boot-target-enable")) {
    if (!capable)
      return Refuse(CMD_NOT_SUPPORTED_ADAPTER, fn, "fc-nvme", "not supported", given.Value("boot-target-enable"));
    if (userMode != kModeNvme)
      return Refuse(kModeNeeded, fn, "boot-mode", "required", given.WordAt("boot-mode", kPlaceNvme));
    enable = given.IsTrue("boot-target-enable") ? "1" : "0";
    haveEnable = true;
    TraceLogLevel(1, "%s::%s: Boot Target Enable=%s", kClass, fn, enable.c_str());
  }
  const bool nvme = userMode == kModeNvme;
  const bool any = haveNum || haveName || haveDisk || (nvme && haveEnable);
  const bool all = haveNum && haveName && haveDisk && (!nvme || haveEnable);
  if (any && !all) {
    TraceLogLevel(1, nvme ? "%s::%s: all required boot parameters not provided" : "%s::%s: all boot parameters not present",
                  kClass, fn);
    return nvme ? kNvmeTargetIncomplete : kFcpTargetIncomplete;
  }
  if (all) {
    std::string diskText = "0";
    if (target) {
      const bool found = targetwalk::ForEachLun(target, [&](const ZDUAPILun *l) { return l->LunID == disk; });
      if (!found) {
        TraceLogLevel(1, "%s::%s: LUN/Namespace disk not found", kClass, fn);
        optwords::ReportRefusal(kClass, std::to_string(disk), "the boot target has no LUN or namespace of this number");
        return CMD_INVALID_PARAM;
      }
      diskText = std::to_string(disk);
    }
    const bool nvmeTarget = target && (target->TargetFlags & kNvmeTargetFlag) != 0;
    if (!nvme) {
      if (nvmeTarget) {
        TraceLogLevel(1, "%s::%s: NVMe target provided for non-NVMe boot mode", kClass, fn);
        optwords::ReportRefusal(kClass, name, "an NVMe target, not taken in a boot mode other than NVME");
        return CMD_INVALID_PARAM;
      }
      pairs[DriveKey(number, "WWPN")] = name;
      pairs[DriveKey(number, "LUN")] = diskText;
      TraceLogLevel(1, "%s::%s: Drive_%u_WWPN=%s", kClass, fn, number, name.c_str());
      TraceLogLevel(1, "%s::%s: Drive_%u_LUN=%s", kClass, fn, number, diskText.c_str());
    } else {
      if (target && !nvmeTarget) {
        TraceLogLevel(1, "%s::%s: FCP target provided for NVMe boot mode", kClass, fn);
        optwords::ReportRefusal(kClass, name, "an FCP target, not taken in the boot mode NVME");
        return CMD_INVALID_PARAM;
      }
      std::string wwnn = kNoTarget, nqn, ctrl = "0";
      if (target) {
        wwnn = NameText(target->DiscTargetProperty);
        const char *field = reinterpret_cast<const char *>(target->NvmeTargetInfo + kNqnOffset);
        nqn.assign(field, strnlen(field, kNqnField));
        // The fabric's name becomes one value of a line: a blank, '=', '#'
        // or control character in it would change what the file says.
        if (!nqn.empty() && !cachefile::Writable(nqn)) {
          TraceLogLevel(1, "%s::%s: Target NQN=%s cannot be staged", kClass, fn, nqn.c_str());
          optwords::ReportRefusal(kClass, nqn, "the boot target's NQN holds a character a cache file cannot keep");
          return CMD_INVALID_PARAM;
        }
        // The commit keeps at most 255 characters of it.
        if (nqn.size() > kNqnField - 1) nqn.resize(kNqnField - 1);
        const uint8_t *info = target->NvmeTargetInfo;
        ctrl = std::to_string(static_cast<unsigned>(info[kCtrlIdOffset] | info[kCtrlIdOffset + 1] << 8));
      }
      const Pairs keys = {{NvmeKey(number, "Enable"), enable},       {NvmeKey(number, "WWPN"), name},
                          {NvmeKey(number, "NamespaceID"), diskText}, {NvmeKey(number, "WWNN"), wwnn},
                          {NvmeKey(number, "NQN"), nqn},              {NvmeKey(number, "ControllerID"), ctrl}};
      for (const auto &kv : keys) {
        pairs[kv.first] = kv.second;
        TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, kv.first.c_str(), kv.second.c_str());
      }
    }
  }
  return StagePairs(file, pairs, fn);
}

CmdStatus PhysicalPortBootConfigExtCmdsProcessor::CmdSetFileCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSetFileCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  uint8_t userMode = kModeBios;
  HBAParamsInfo params;
  FcNVMeBootParams block;
  memset(&block, 0, sizeof block);
  // The words are checked before the boot mode is set.
  optwords::GivenWords given;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.bootconfigext", "setFile"), words, &given)
                         ? CMD_INVALID_PARAM
                         : PrepareBootCommand(given, words, fn, entry, userMode);
  // The adapter and its file are held from before the adapter's settings
  // are read to the file's write: a commit beside this edit comes wholly
  // before or after it.
  std::optional<cachefile::PortFileEdit> edit;
  if (status == CMD_SUCCESS) {
    edit.emplace(entry->Device, CacheFilePath(words[0]));
    status = edit->refused() ? cachefile::PortFileEdit::kRefusedStatus : CMD_SUCCESS;
  }
  if (status == CMD_SUCCESS) status = ReadBootSettings(*entry, params, fn, "", "Get Boot Config", true);
  if (status == CMD_SUCCESS && UefiCapable(*entry)) {
    ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
    status = Bracketed(fn, "", e, [&] { return ZDUAPI_GetNVMeBootDeviceEntries(&entry->Device, &block); });
    if (status == CMD_SUCCESS && e != ZDUAPI_SUCCESS) {
      // No entries yet: the file starts from empty ones.
      TraceLogLevel(1, "%s::%s: Get NVMe Boot Params failed err=%d", kClass, fn, static_cast<int>(e));
      memset(&block, 0, sizeof block);
    }
  }
  if (status == CMD_SUCCESS) {
    KeyValueFile &file = edit->file();
    status = cachefile::StageEdit(
        file, [&] { return CreateBootConfigFile(file, *entry, params, userMode, block); },
        [&] { return UpdateBootConfigInFile(given, file, *entry, userMode); }, kClass, fn);
  }
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, false, false);
    return status;
  }
  ReadBootConfigFromFile(edit->file(), *entry, params, userMode, block);
  status = DisplayBootConfigInfo(*entry, userMode, mode, false, false, params, block);
  if (status == CMD_SUCCESS) TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus PhysicalPortBootConfigExtCmdsProcessor::CmdSetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  HBAParamsInfo params;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.bootconfigext", "set"), words)
                         ? CMD_INVALID_PARAM
                         : ResolvePort(words, fn, entry);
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
    status = ReadBootSettings(*entry, params, fn, " before read", "Get Boot Config", true);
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
  FcNVMeBootParams block;
  memset(&block, 0, sizeof block);
  uint8_t userMode = kModeBios;
  ReadBootConfigFromFile(*file, *entry, params, userMode, block);
  // The NVMe configuration is two changes, the boot settings in the NVRAM
  // and the boot entries in their region, recorded as they are written:
  // when the second fails, both get the bytes they held before back (a
  // command killed between them leaves the record to the next command).
  const bool nvme = userMode == kModeNvme;
  if (nvme && !file->DirectoryTakesChanges()) {
    // The folder of the staged file keeps the commit's record too: a commit
    // that cannot be recorded writes nothing, and says why.
    TraceLogLevel(1, "%s::%s: %s takes no changes, NVMe Boot Config not committed", kClass, fn, file->path().c_str());
    hbacore::SayNVMeBootCommitNotRecorded(GetSDMDevice(&entry->Device));
    DisplayError(CMD_WRITE_FAILED, mode, true, false);
    return CMD_WRITE_FAILED;
  }
  if (nvme && !file->DirectoryTakesChanges()) {
    // The folder of the staged file keeps the commit's record too: a commit
    // that cannot be recorded writes nothing, and says why.
    TraceLogLevel(1, "%s::%s: %s takes no changes, NVMe Boot Config not committed", kClass, fn, file->path().c_str());
    hbacore::SayNVMeBootCommitNotRecorded(GetSDMDevice(&entry->Device));
    DisplayError(CMD_WRITE_FAILED, mode, true, false);
    return CMD_WRITE_FAILED;
  }
  status = cachefile::CommitEdit(
      *file,
      [&]() -> CmdStatus {
        if (nvme && !UefiCapable(*entry)) {
          // The port's chip was not read: nothing says it keeps NVMe boot
          // entries, and none are written.
          TraceLogLevel(1, "%s::%s: chip of the port not known, NVMe Boot Config not committed", kClass, fn);
          return CMD_READ_FAILED;
        }
        std::optional<hbacore::NVMeBootCommit> commit;
        if (nvme) {
          commit.emplace(GetSDMDevice(&entry->Device));
          if (!commit->ready()) {
            TraceLogLevel(1, "%s::%s: NVMe Boot Config commit not begun (the port not found, or an earlier "
                          "commit of the adapter not settled)", kClass, fn);
            return CMD_WRITE_FAILED;
          }
        }
        ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
        CmdStatus st =
            Bracketed(fn, " before set", e, [&] { return ZDUAPI_SetBootDeviceInfo(&entry->Device, &params); });
        if (st == CMD_SUCCESS && e != ZDUAPI_SUCCESS) {
          TraceLogLevel(1, "%s::%s: Update FCP Boot Config failed err=%d", kClass, fn, static_cast<int>(e));
          st = FromLibrary(e, CMD_WRITE_FAILED);
        }
        if (st == CMD_SUCCESS && nvme) {
          st = Bracketed(fn, " before NVMe set config", e,
                         [&] { return ZDUAPI_SetNVMeBootDeviceEntries(&entry->Device, &block); });
          if (st == CMD_SUCCESS && e != ZDUAPI_SUCCESS) {
            TraceLogLevel(1, "%s::%s: set BFS config mode failed err=%d", kClass, fn, static_cast<int>(e));
            st = FromLibrary(e, CMD_WRITE_FAILED);
          }
        }
        if (!nvme) return st;
        if (st != CMD_SUCCESS) {
          // Both as they were: the bytes read before the commit written back.
          TraceLogLevel(1, "%s::%s: previous Boot Config %s", kClass, fn,
                        commit->PutBack() ? "put back" : "not put back");
          return st;
        }
        commit->Done();
        // Both are stored, each read back as written: what the adapter now
        // holds is shown (a read that fails twice shows the entries staged).
        FcNVMeBootParams stored;
        for (int attempt = 0; attempt < 2; ++attempt) {
          memset(&stored, 0, sizeof stored);
          if (Bracketed(fn, " before NVMe get config", e,
                        [&] { return ZDUAPI_GetNVMeBootDeviceEntries(&entry->Device, &stored); }) == CMD_SUCCESS &&
              e == ZDUAPI_SUCCESS) {
            block = stored;
            return CMD_SUCCESS;
          }
          TraceLogLevel(1, "%s::%s: Get NVMe Boot Config failed err=%d", kClass, fn, static_cast<int>(e));
        }
        return CMD_SUCCESS;
      },
      kClass, fn);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, true, false);
    return status;
  }
  uint8_t required = 1;
  const ZDUAPI_STATUS r = ZDUAPI_IsRebootRequired(&required);
  if (r != ZDUAPI_SUCCESS) TraceLogLevel(1, "%s::%s: Get Reboot Required failed err=%d", kClass, fn, static_cast<int>(r));
  DisplayBootConfigInfo(*entry, userMode, mode, true, r != ZDUAPI_SUCCESS || required != 0, params, block);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}
