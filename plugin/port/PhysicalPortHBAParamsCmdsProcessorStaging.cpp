// The two-step change of a port's HBA parameters: "setFile" checks the
// options against the adapter and stages them in the port's cache file,
// "set" commits the file's values and removes it.
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "plugin/port/CacheFileEdit.h"
#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PhysicalPortHBAParamsCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/FileOps.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace {

constexpr char kClass[] = "PhysicalPortHBAParamsCmdsProcessor";
constexpr char kCacheDir[] = "/opt/PelgFcEsxcliPlugin/tmp";
constexpr size_t kPortSupportedSpeed = 64;  // port property: supported-speed bits
constexpr size_t kValueSize = 512;

constexpr CmdStatus kDelayForMode0 = 17;
constexpr CmdStatus kLoopOnlyAtHighRate = 18;
constexpr CmdStatus kReadOnlyParameter = 47;

using cachefile::Pairs;

CmdStatus StagePairs(KeyValueFile &file, const Pairs &pairs, const char *fn) {
  return cachefile::StagePairs(file, pairs, kClass, fn);
}

// One key of the file: its member and the values reading accepts.
struct Key {
  const char *name;
  uint32_t HBAParamsInfo::*member;  // null for the 8-bit virtual lane
  uint32_t low, high;
  std::initializer_list<uint32_t> only;  // when not empty, the only values
};

// In the order the file is read (creation writes them in key order).
const Key kKeys[] = {
    {"Connection_Options", &HBAParamsInfo::ConnetionOptions, 0, 2, {}},
    {"Data_Rate", &HBAParamsInfo::DataRate, 0, 7, {}},
    {"Operation_Mode", &HBAParamsInfo::OperationMode, 0, 0, {0, 5, 6}},
    {"Frame_Size", &HBAParamsInfo::FrameSize, 0, 0, {512, 1024, 2048, 2112}},
    {"Hard_Loop_ID", &HBAParamsInfo::HardLoopId, 0, 125, {}},
    {"Loop_Reset_Delay", &HBAParamsInfo::LoopResetDelay, 0, 255, {}},
    {"Interrupt_Delay_Timer", &HBAParamsInfo::InterruptDelayTimer, 0, 255, {}},
    {"Execution_Throttle", &HBAParamsInfo::ExecutionThrottle, 0, 65535, {}},
    {"Login_Retry_Count", &HBAParamsInfo::LoginRetryCount, 0, 255, {}},
    {"Port_Down_Retry_Count", &HBAParamsInfo::PortDownRetryCount, 0, 255, {}},
    {"Link_Down_Timeout", &HBAParamsInfo::LinkDownTimeout, 0, 240, {}},
    {"Luns_Per_Target", &HBAParamsInfo::MaxLunsPerTarget, 0, 256, {}},
    {"Disable_BIOS", &HBAParamsInfo::DisableBIOS, 0, 1, {}},
    {"Enable_Hard_Loop_Id", &HBAParamsInfo::EnableHardLoopId, 0, 1, {}},
    {"Enable_Fibre_Channel_Tape_Support", &HBAParamsInfo::EnableFibreChannelTapeSupport, 0, 1, {}},
    {"Enable_Lip_Full_Login", &HBAParamsInfo::EnableLipFullLogin, 0, 1, {}},
    {"Enable_Target_Reset", &HBAParamsInfo::EnableTargetReset, 0, 1, {}},
    {"Enable_Receive_Out_Of_Order_Frames", &HBAParamsInfo::RecvOutOfOrderDataBit, 0, 1, {}},
    {"Enable_LR", &HBAParamsInfo::EnableLRBit, 0, 1, {}},
    {"Enable_Fabric_Assign_WWN", &HBAParamsInfo::EnableFabricAssignWWN, 0, 1, {}},
    {"Disable_SCM", &HBAParamsInfo::DisableSCM, 0, 1, {}},
    {"Enable_Virtual_Lane", nullptr, 0, 1, {}},
};

bool Accepts(const Key &k, uint32_t v) {
  if (k.only.size() == 0) return v >= k.low && v <= k.high;
  for (uint32_t x : k.only)
    if (x == v) return true;
  return false;
}

uint32_t Get(const HBAParamsInfo &p, const Key &k) { return k.member ? p.*k.member : p.EnableVirtualLane; }
void Set(HBAParamsInfo &p, const Key &k, uint32_t v) {
  if (k.member)
    p.*k.member = v;
  else
    p.EnableVirtualLane = static_cast<uint8_t>(v);
}


std::string Decimal(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "%d", static_cast<int>(v));
  return b;
}



// The file's values over the record: a key whose value is a whole decimal
// number the key accepts replaces the member; any other value, or none,
// leaves it. The key's resulting value is traced when `fn` is given.
void Overlay(const KeyValueFile &file, HBAParamsInfo &params, const char *fn) {
  for (const Key &k : kKeys) {
    char value[kValueSize] = {0};
    uint32_t v = 0;
    if (file.Get(k.name, value, sizeof value, '=') == 1 && cachefile::Decimal(value, UINT32_MAX, v) && Accepts(k, v))
      Set(params, k, v);
    if (fn) TraceLogLevel(TRACE_INFORMATION, "%s::%s: %s=%d", kClass, fn, k.name, static_cast<int>(Get(params, k)));
  }
}

// A refused value, or an option the board does not take: traced, and named
// on standard error with its cause.
CmdStatus Refuse(CmdStatus status, const char *fn, const char *what, const std::string &word, const char *cause) {
  TraceLogLevel(TRACE_INFORMATION, "%s::%s: %s (%s)", kClass, fn, what, word.c_str());
  optwords::ReportRefusal(kClass, word, cause);
  return status;
}

// The codes the adapter's record and the cache file hold for the words of
// setFile's options that take words, in the order of the words.
struct OptionCodes {
  const char *option;
  std::initializer_list<uint32_t> codes;
};
const OptionCodes kOptionCodes[] = {
    {"connection-options", {0, 1, 2}},
    {"data-rate", {2, 0, 1, 3, 4, 5, 6, 7}},  // Auto, then from 1 Gbps up: the bit of a rate's code in the
                                              // port's supported speeds says whether it has it
    {"operation-mode", {0, 5, 6}},
};
constexpr uint32_t kLoopOnly = 0, kPointToPointOnly = 1, kRateAuto = 2;
constexpr uint32_t kRate8Gbps = 4, kRate16Gbps = 5, kRate32Gbps = 6;

const OptionCodes *CodesOf(const char *option) {
  for (const OptionCodes &c : kOptionCodes)
    if (strcmp(c.option, option) == 0) return &c;
  return nullptr;
}

constexpr char kNotTakenByPort[] = "not taken by this port";
constexpr char kNotTakenByAdapter[] = "not taken by this adapter";
constexpr char kReadOnly[] = "read-only on this adapter";

}  // namespace

uint32_t PhysicalPortHBAParamsCmdsProcessor::CodeOfWord(const char *option, int place) {
  const OptionCodes *c = CodesOf(option);
  return c && place >= 0 && static_cast<size_t>(place) < c->codes.size() ? c->codes.begin()[place] : 0;
}

std::string PhysicalPortHBAParamsCmdsProcessor::WordOfCode(const char *option, uint32_t code) {
  const OptionCodes *c = CodesOf(option);
  const grammar::Param *p = grammar::FindParam(grammar::VerbOf("port.hbaparams", "setFile"), option);
  for (size_t i = 0; c && p && i < c->codes.size(); ++i)
    if (c->codes.begin()[i] == code) return grammar::WordAt(*p, i);
  return "";
}

std::string PhysicalPortHBAParamsCmdsProcessor::CacheFilePath(const std::string &portIdentifier) {
  std::string path;
  FormatString(path, "%s/HBAParams_%s", kCacheDir, portIdentifier.c_str());
  return path;
}

CmdStatus PhysicalPortHBAParamsCmdsProcessor::CreateHBAParamsFile(KeyValueFile &file, const HBAParamsInfo &params) {
  const char *fn = "CreateHBAParamsFile";
  TraceLogLevel(TRACE_INFORMATION, "%s::%s: Entered", kClass, fn);
  Pairs pairs;
  for (const Key &k : kKeys) pairs[k.name] = Decimal(Get(params, k));
  return StagePairs(file, pairs, fn);
}

CmdStatus PhysicalPortHBAParamsCmdsProcessor::ReadHBAParamsFromFile(const KeyValueFile &file, HBAParamsInfo &params) {
  Overlay(file, params, "ReadHBAParamsFromFile");
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortHBAParamsCmdsProcessor::UpdateHBAParamsInFile(const optwords::GivenWords &given,
                                                                    KeyValueFile &file, const ZDUAPISDMDevice &device,
                                                                    const HBAParamsInfo &current) {
  const char *fn = "UpdateHBAParamsInFile";
  TraceLogLevel(TRACE_INFORMATION, "%s::%s: Entered", kClass, fn);
  // The values a commit would write: the file's over the adapter's. The
  // checks of one option against another look at these (a file just created
  // holds the adapter's values).
  HBAParamsInfo staged = current;
  Overlay(file, staged, nullptr);
  const HbaDeviceChipProperty chip = ChipPropertyOf(device.DeviceChipProperty);
  const uint8_t speeds = device.DevicePortProperty[kPortSupportedSpeed];
  const bool cna = IsCnaFamily(chip), k9t = IsK9TDevice(chip);
  const bool fast16 = IsVcx16GbFamily(chip) || IsVarekFamily(chip) || IsSarnickFamily(chip) || IsDovoFamily(chip);
  const bool hscm = IsSarnickFamily(chip) || IsVarekFamily(chip) || IsDovoFamily(chip);
  Pairs pairs;
  // The grammar has accepted every value: a word is one of its option's,
  // a number in its option's range or one of its words.
  int connection = -1;
  if (given.Has("connection-options")) {
    const std::string &v = given.Value("connection-options");
    connection = static_cast<int>(CodeOfWord("connection-options", given.WordIndex("connection-options")));
    if (connection != kPointToPointOnly && IsHestrinAdapter(chip))
      return Refuse(CMD_INVALID_PARAM, fn, "connection-options not supported for Hestrin adapter", v,
                    kNotTakenByAdapter);
    if (connection == kLoopOnly) {
      if (speeds & 0x80) return Refuse(kLoopOnlyAtHighRate, fn, "connection-options not supported for 64 Gbps speed", v, "not taken by a 64 Gbps port");
      if (IsDovoListedBoard(chip))
        return Refuse(kLoopOnlyAtHighRate, fn, "connection-options not supported for 64 Gbps adapter", v,
                      "not taken by a 64 Gbps adapter");
    }
    pairs["Connection_Options"] = Decimal(static_cast<uint32_t>(connection));
  }

  if (given.Has("data-rate")) {
    const std::string &v = given.Value("data-rate");
    TraceLogLevel(TRACE_INFORMATION, "%s::%s: SupportedSpeed=0x%X", kClass, fn, speeds);
    if (cna || IsZebrinAdapter(chip))
      return Refuse(kReadOnlyParameter, fn, "data-rate is read-only for this adapters", given.LongForm("data-rate"),
                    kReadOnly);
    const uint32_t rate = CodeOfWord("data-rate", given.WordIndex("data-rate"));
    // The mezzanine boards take only some rates.
    auto onlyOf = [&](std::initializer_list<uint32_t> rates) {
      for (uint32_t r : rates)
        if (r == rate) return true;
      return false;
    };
    if (IsOrviaMezzAdapter(chip) && !onlyOf({kRateAuto, kRate8Gbps, kRate16Gbps}))
      return Refuse(CMD_INVALID_PARAM, fn, "data-rate not supported for Orvia mezz adapters", v, kNotTakenByPort);
    if (IsSarnick32GMezzAdapter(chip) && !onlyOf({kRateAuto, kRate16Gbps, kRate32Gbps}))
      return Refuse(CMD_INVALID_PARAM, fn, "data-rate not supported for Sarnick 32G Mezz adapters", v, kNotTakenByPort);
    if (IsSarnick16GMezzAdapter(chip) && !onlyOf({kRateAuto, kRate16Gbps}))
      return Refuse(CMD_INVALID_PARAM, fn, "data-rate not supported for Sarnick 16G Mezz adapters", v, kNotTakenByPort);
    // A rate is taken when the port supports it (the bit of its code in the
    // port's supported speeds; Auto always).
    const int bit = rate == kRateAuto ? -1 : static_cast<int>(rate);
    if (bit >= 0 && !((speeds >> bit) & 1))
      return Refuse(CMD_INVALID_PARAM, fn, "data-rate not supported for this adapters", v, kNotTakenByPort);
    if (fast16 && rate >= kRate16Gbps) {
      if (connection == kLoopOnly)
        return Refuse(kLoopOnlyAtHighRate, fn, "data-rate not supported for Loop_Only connection option from User", v,
                      "not taken with the connection option Loop_Only");
      if (connection < 0 && staged.ConnetionOptions == kLoopOnly)
        return Refuse(kLoopOnlyAtHighRate, fn, "data-rate not supported for Loop_Only connection option from file", v,
                      "not taken with the connection option Loop_Only the port keeps");
    }
    pairs["Data_Rate"] = Decimal(rate);
  }
  // Loop_Only is checked against the rate it will be staged with: this
  // command's when it gives one (checked above), else the file's.
  if (fast16 && connection == kLoopOnly && !pairs.count("Data_Rate") && staged.DataRate >= kRate16Gbps)
    return Refuse(kLoopOnlyAtHighRate, fn, "connection-options not supported for 16 Gbps and above data rate value",
                  WordOfCode("connection-options", kLoopOnly),
                  "not taken with the data rate of 16 Gbps or above the port keeps");

  int mode = -1;
  if (given.Has("operation-mode")) {
    if (k9t)
      return Refuse(CMD_NOT_SUPPORTED_ADAPTER, fn, "operation-mode is not supported for this adapters",
                    given.LongForm("operation-mode"), kNotTakenByAdapter);
    mode = static_cast<int>(CodeOfWord("operation-mode", given.WordIndex("operation-mode")));
    pairs["Operation_Mode"] = Decimal(static_cast<uint32_t>(mode));
    if (mode == 0) pairs["Interrupt_Delay_Timer"] = "0";
  }

  if (given.Has("frame-size")) {
    const uint32_t n = given.Number("frame-size");
    if (n == 2112 && !IsEncryptionAdapter(chip))
      return Refuse(CMD_INVALID_PARAM, fn, "frame-size not supported for non-encryption adapter",
                    given.Value("frame-size"), kNotTakenByPort);
    pairs["Frame_Size"] = Decimal(n);
  }
  if (given.Has("hard-loop-id")) {
    if (cna)
      return Refuse(CMD_NOT_SUPPORTED_ADAPTER, fn, "hard-loop-id is not supported for this adapters",
                    given.LongForm("hard-loop-id"), kNotTakenByAdapter);
    pairs["Hard_Loop_ID"] = Decimal(given.Number("hard-loop-id"));
  }
  if (given.Has("loop-reset-delay")) pairs["Loop_Reset_Delay"] = Decimal(given.Number("loop-reset-delay"));
  if (given.Has("interrupt-delay-timer")) {
    if (k9t)
      return Refuse(CMD_NOT_SUPPORTED_ADAPTER, fn, "interrupt-delay-timer is not supported for this adapters",
                    given.LongForm("interrupt-delay-timer"), kNotTakenByAdapter);
    const uint32_t effective = mode >= 0 ? static_cast<uint32_t>(mode) : staged.OperationMode;
    const uint32_t n = given.Number("interrupt-delay-timer");
    if (effective == 0) {
      if (n != 0)
        return Refuse(kDelayForMode0, fn, "interrupt-delay-timer not supported for optMode=0",
                      given.Value("interrupt-delay-timer"),
                      "not taken with the operation mode Interrupt_For_Every_I/O_Completion");
    } else {
      pairs["Interrupt_Delay_Timer"] = Decimal(n);
    }
  }
  if (given.Has("execution-throttle")) {
    if (IsOrviaFamily(chip) || hscm)
      return Refuse(CMD_NOT_SUPPORTED_ADAPTER, fn, "execution-throttle is not supported for this adapters",
                    given.LongForm("execution-throttle"), kNotTakenByAdapter);
    pairs["Execution_Throttle"] = Decimal(given.Number("execution-throttle"));
  }
  // The counters, each a number of its option's range.
  struct Counter {
    const char *option, *key;
  };
  static const Counter kCounters[] = {
      {"login-retry-count", "Login_Retry_Count"},
      {"port-down-retry-count", "Port_Down_Retry_Count"},
      {"link-down-timeout", "Link_Down_Timeout"},
      {"luns-per-target", "Luns_Per_Target"},
  };
  for (const Counter &c : kCounters)
    if (given.Has(c.option)) pairs[c.key] = Decimal(given.Number(c.option));
  // The switches: refused on the families without them, "true"/"false".
  struct Toggle {
    const char *option, *key;
    bool unsupported;
    bool inverted;
  };
  const Toggle toggles[] = {
      {"enable-bios", "Disable_BIOS", false, true},
      {"enable-hard-loop-id", "Enable_Hard_Loop_Id", cna, false},
      {"enable-fc-tape", "Enable_Fibre_Channel_Tape_Support", false, false},
      {"enable-lip-full-login", "Enable_Lip_Full_Login", cna, false},
      {"enable-target-reset", "Enable_Target_Reset", false, false},
      {"enable-lr", "Enable_LR", IsVcx4GbFamily(chip) || k9t, false},
      {"enable-fabric-assigned-wwn", "Enable_Fabric_Assign_WWN", IsVcx4GbFamily(chip) || IsVcx8GbFamily(chip) || cna,
       false},
      {"enable-hscm", "Disable_SCM", !hscm, true},
      {"virtual-lane", "Enable_Virtual_Lane", !IsDovoFamily(chip), false},
  };
  for (const Toggle &t : toggles) {
    if (!given.Has(t.option)) continue;
    if (t.unsupported)
      return Refuse(CMD_NOT_SUPPORTED_ADAPTER, fn, "option is not supported for this adapters",
                    given.LongForm(t.option), kNotTakenByAdapter);
    pairs[t.key] = given.IsTrue(t.option) != t.inverted ? "1" : "0";
  }
  for (const auto &kv : pairs)
    TraceLogLevel(TRACE_INFORMATION, "%s::%s: %s=%s", kClass, fn, kv.first.c_str(), kv.second.c_str());
  return StagePairs(file, pairs, fn);
}

CmdStatus PhysicalPortHBAParamsCmdsProcessor::CmdSetFileCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSetFileCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  optwords::GivenWords given;
  if (optwords::RefuseWords(kClass, grammar::VerbOf("port.hbaparams", "setFile"), words, &given)) {
    DisplayError(CMD_INVALID_PARAM, mode, false, false);
    return CMD_INVALID_PARAM;
  }
  ZDUAPISDMDevice *device = nullptr;
  CmdStatus status = ResolvePort(words, fn, device);
  HBAParamsInfo params;
  // The adapter and its file are held from before the adapter's values are
  // read to the file's write: a commit beside this edit comes wholly before
  // or after it.
  std::optional<cachefile::PortFileEdit> edit;
  KeyValueFile *file = nullptr;
  if (status == CMD_SUCCESS) {
    edit.emplace(*device, CacheFilePath(words[0]));
    status = edit->refused() ? cachefile::PortFileEdit::kRefusedStatus : CMD_SUCCESS;
  }
  if (status == CMD_SUCCESS) {
    file = &edit->file();
    status = ReadAdapterParams(device, params, fn, "");
  }
  if (status == CMD_SUCCESS) {
    status = cachefile::StageEdit(
        *file, [&] { return CreateHBAParamsFile(*file, params); },
        [&] { return UpdateHBAParamsInFile(given, *file, *device, params); }, kClass, fn);
  }
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, false, false);
    return status;
  }
  ReadHBAParamsFromFile(*file, params);
  DisplayHBAParamsInfo(*device, mode, false, false, params);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortHBAParamsCmdsProcessor::CmdSetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  if (optwords::RefuseWords(kClass, grammar::VerbOf("port.hbaparams", "set"), words)) {
    DisplayError(CMD_INVALID_PARAM, mode, true, false);
    return CMD_INVALID_PARAM;
  }
  ZDUAPISDMDevice *device = nullptr;
  CmdStatus status = ResolvePort(words, fn, device);
  HBAParamsInfo params;
  // The adapter and its file are held from the read of the adapter's values
  // to the removal of the file: nothing is staged between the file's one
  // read and its removal.
  std::optional<cachefile::PortFileEdit> edit;
  KeyValueFile *file = nullptr;
  if (status == CMD_SUCCESS) {
    edit.emplace(*device, CacheFilePath(words[0]));
    status = edit->refused() ? cachefile::PortFileEdit::kRefusedStatus : CMD_SUCCESS;
  }
  if (status == CMD_SUCCESS) {
    file = &edit->file();
    status = ReadAdapterParams(device, params, fn, " before read");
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
    TraceLogLevel(TRACE_DEBUG, "%s::%s: %s file not present", kClass, fn, file->path().c_str());
    DisplayError(CMD_NOTHING_STAGED, mode, true, false);
    return CMD_NOTHING_STAGED;
  }
  ReadHBAParamsFromFile(*file, params);
  // A data rate the adapter reported outside the known codes, with none
  // staged over it, is not written back.
  if (params.DataRate > 7) {
    TraceLogLevel(1, "%s::%s: no valid data rate to commit (%u)", kClass, fn, params.DataRate);
    DisplayError(CMD_WRITE_FAILED, mode, true, false);
    return CMD_WRITE_FAILED;
  }
  status = cachefile::CommitEdit(
      *file,
      [&]() -> CmdStatus {
        LibraryOutputRedirect redirect;
        if (!redirect.Begin()) {
          TraceLogLevel(1, "%s::%s: Failed to open %s file before set", kClass, fn, kLibraryOutputFile);
          return CMD_FILE_NOT_FOUND;
        }
        const ZDUAPI_STATUS e = ZDUAPI_UpdateHBAParameters(device, &params);
        redirect.End();
        if (e == ZDUAPI_SUCCESS) return CMD_SUCCESS;
        TraceLogLevel(1, "%s::%s: Update HBA Params failed err=%d", kClass, fn, static_cast<int>(e));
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
  DisplayHBAParamsInfo(*device, mode, true, r != ZDUAPI_SUCCESS || required != 0, params);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}
