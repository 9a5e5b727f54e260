// The user's HBA parameters checked against the port and applied to the
// record, one rule per parameter row.
#include "nvram/UserNvramConfig.h"

#include <strings.h>

#include <string>

#include "authcfg/EDifConfig.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreStrings.h"
#include "core/DriverCaps.h"
#include "core/VersionPredicates.h"
#include "nvram/NvramMessages.h"
#include "nvram/RebootFlag.h"
#include "nvram/UserParamTables.h"

namespace {

using hbacore::FormatText;

enum class Verdict {
  Applied,       // stored, counts as a change
  Dropped,       // nothing stored, the walk goes on
  NotPermitted,  // skipped silently (a stop when it is the last row)
  Stop,          // not permitted: ends the walk
  Invalid,       // "Invalid HBA parameter setting": ends the walk with 60
  Refused,       // another message: ends the walk with 60
};

struct Outcome {
  Verdict verdict;
  std::string text;  // Refused and, when not the standard text, Stop
};

Outcome Applied() { return {Verdict::Applied, {}}; }
Outcome Dropped() { return {Verdict::Dropped, {}}; }
Outcome NotPermitted() { return {Verdict::NotPermitted, {}}; }
Outcome Stop(std::string text = {}) { return {Verdict::Stop, std::move(text)}; }
Outcome Invalid() { return {Verdict::Invalid, {}}; }
Outcome Refused(std::string text) { return {Verdict::Refused, std::move(text)}; }

constexpr int32_t kRows = static_cast<int32_t>(sizeof User_NVRam_Entry / sizeof User_NVRam_Entry[0]);

const char kLoop16[] = "Connection Option of Loop Only and Data Rate of 16Gbit/s is not supported!";
const char kLoop32[] = "Connection Option of Loop Only and Data Rate of 32Gbit/s is not supported!";

struct Walk {
  SDMDevice *d;
  HBAParamsInfo &r;
  int32_t type;
  int32_t gen;
  std::string model;
  const char *name;  // the row being walked

  bool has(AdapterFamilyTrait trait) const { return CoreFamilyHas(type, trait) != 0; }
  // A row's given value, else the record's member.
  static uint32_t GivenOr(const char *row, uint32_t member) {
    const int32_t v = SearchUserNVRAMConfig(row);
    return v == -1 ? member : static_cast<uint32_t>(v);
  }
};

Outcome Store(uint32_t &member, int32_t value) {
  member = static_cast<uint32_t>(value);
  return Applied();
}
Outcome StoreByte(uint8_t &member, int32_t value) {
  member = static_cast<uint8_t>(value);
  return Applied();
}
Outcome StoreBoot(uint32_t &member, int32_t value) {
  SetNoRebootRequired(0);
  return Store(member, value);
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
bool OneOf(int32_t v, std::initializer_list<int32_t> set) {
  for (int32_t x : set)
    if (x == v) return true;
  return false;
}

// The supported-speed bits of the rates the driver reports.
int SupportedRateCount(const SDMDevice *d) {
  int n = 0;
  for (uint8_t bit : {0, 1, 3, 4, 5, 6, 7}) n += GetSupportedDataRateSetting(d, bit) ? 1 : 0;
  return n;
}

// The data rate a family and board accept; Applied when it may be stored.
Outcome CheckDataRate(Walk &w, int32_t v) {
  const SDMDevice *d = w.d;
  switch (CoreFamilyTraits(w.type)->dataRates) {
    case kDataRates2Gb:
      return InRange(v, 0, 2) ? Applied() : Invalid();
    case kDataRates4Gb:
      return InRange(v, 0, 3) && !(v == 3 && isZXM4GAdapter(d)) ? Applied() : Invalid();
    case kDataRates8Gb:
      return InRange(v, 1, 4) && !(v >= 3 && isZXM4GAdapter(d)) ? Applied() : Invalid();
    case kDataRatesFixed:
      return Stop();
    case kDataRates16Gb:
      if (isZebrinHBA(d)) return Invalid();
      if (is16GN4FCOnlyHBA(d)) return OneOf(v, {2, 4, 5}) ? Applied() : Invalid();
      return InRange(v, 2, 5) ? Applied() : Invalid();
    case kDataRates32Gb:
      if (isDriverWithSupportedSpeed(d)) {
        if (v == 7 && !w.has(kTraitDataRate64Gb)) return Invalid();
        if (OneOf(v, {0, 1, 3, 4, 5, 6, 7})) return GetSupportedDataRateSetting(d, static_cast<uint8_t>(v)) ? Applied() : Invalid();
        if (v == 2) return SupportedRateCount(d) >= 2 ? Applied() : Invalid();
        return Applied();
      }
      if (w.has(kTraitDataRate64Gb)) return OneOf(v, {2, 4, 5, 6, 7}) ? Applied() : Invalid();
      if (isMezz16GHBA(d)) return Stop();
      if (isMezz32GHBA(d)) return Invalid();
      if (isVarek16GHBA(d) || isSarnick16GHBA(d)) return InRange(v, 2, 5) ? Applied() : Invalid();
      return OneOf(v, {2, 4, 5, 6}) ? Applied() : Invalid();
    default:
      return Invalid();
  }
}

Outcome DataRate(Walk &w, int32_t v) {
  Outcome o = CheckDataRate(w, v);
  if (o.verdict != Verdict::Applied) return o;
  const bool fast = (v == 5 && w.has(kTraitDataRate16Gb)) || (v == 6 && w.has(kTraitDataRate32Gb)) ||
                    (v == 7 && w.has(kTraitDataRate64Gb));
  if (fast && Walk::GivenOr("ConnectionOption", w.r.ConnetionOptions) == 0) return Refused(kLoop16);
  return Store(w.r.DataRate, v);
}

Outcome ConnectionOption(Walk &w, int32_t v) {
  const SDMDevice *d = w.d;
  if (w.has(kTrait1Gb)) {
    if (isHarkandAdapter(d)) return v == 0 ? Dropped() : Invalid();
    return InRange(v, 0, 3) ? Store(w.r.ConnetionOptions, v) : Invalid();
  }
  if (w.has(kTraitConnectionOptionFixed)) return Stop();
  if (w.has(kTraitHestrinPointToPoint) && isHestrinHBA(d)) return v == 1 ? Store(w.r.ConnetionOptions, v) : Stop();
  if (!InRange(v, 0, 2)) return Invalid();
  if (v == 0) {
    const uint32_t rate = Walk::GivenOr("DataRate", w.r.DataRate);
    if (w.has(kTraitDataRate64Gb) && GetSupportedDataRateSetting(d, 7)) return Invalid();
    if (w.has(kTraitDataRate16Gb) && rate == 5) return Refused(kLoop16);
    if (w.has(kTraitDataRate32Gb) && rate == 6) return Refused(kLoop32);
  }
  return Store(w.r.ConnetionOptions, v);
}

Outcome InterruptDelayTimer(Walk &w, int32_t v) {
  if (!w.has(kTraitOperationMode)) return NotPermitted();
  if (w.r.OperationMode == 5 || w.r.OperationMode == 6) return Store(w.r.InterruptDelayTimer, v);
  if (v > 0)
    return Refused(FormatText("Unable to change Interrupt Delay setting to %d with current Operation Mode set to 0", v));
  return Dropped();
}

Outcome VirtualLane(Walk &w, int32_t v) {
  if (!w.has(kTraitFeatureVirtualLane))
    return Stop(FormatText("Virtual lane feature is unsupported with HBA %u (%s)!", w.d->Instance, w.model.c_str()));
  if (!CoreIsDriverWithVirtualLaneSupport(w.d)) return Stop("Virtual lane feature is unsupported with current driver!");
  return StoreByte(w.r.EnableVirtualLane, v);
}

using Rule = Outcome (*)(Walk &, int32_t);
struct RuleRow {
  const char *name;
  Rule rule;
};

// clang-format off
const RuleRow kRules[] = {
  {"DataRate", DataRate},
  {"ConnectionOption", ConnectionOption},
  {"EnableFCTape", [](Walk &w, int32_t v) {
     w.r.EnableFibreChannelConfirm = v == 1 ? 1 : 0;
     return Store(w.r.EnableFibreChannelTapeSupport, v); }},
  {"MaximumLunsPerTarget", [](Walk &w, int32_t v) { return Store(w.r.MaxLunsPerTarget, v); }},
  {"EnableHardLoopID", [](Walk &w, int32_t v) {
     return w.has(kTraitNoHardLoopId) ? Invalid() : Store(w.r.EnableHardLoopId, v); }},
  {"HardLoopID", [](Walk &w, int32_t v) {
     if (w.has(kTraitNoHardLoopId)) return Invalid();
     if (w.r.EnableHardLoopId == 1 || SearchUserNVRAMConfig("EnableHardLoopID") == 1) return Store(w.r.HardLoopId, v);
     return Refused("Invalid input, hard loop ID setting is not allowed when hard loop ID option is disabled)!"); }},
  {"FrameSize", [](Walk &w, int32_t v) {
     return v > 2048 && !CoreIsAdapterWithEncryption(w.d) ? Invalid() : Store(w.r.FrameSize, v); }},
  {"EnableLipFullLogin", [](Walk &w, int32_t v) {
     return w.has(kTraitNoHardLoopId) ? Invalid() : Store(w.r.EnableLipFullLogin, v); }},
  {"EnableLipReset", [](Walk &w, int32_t v) { return w.gen != 0 ? Invalid() : Store(w.r.EnableLipReset, v); }},
  {"EnableTargetReset", [](Walk &w, int32_t v) { return Store(w.r.EnableTargetReset, v); }},
  {"EnableExtendedLogging", [](Walk &w, int32_t v) {
     if (w.gen != 0) return Refused(FormatText("Selected HBA parameter %s is only available with 2G HBAs!", w.name));
     return Store(w.r.EnableExtendedLogging, v); }},
  {"ResetDelay", [](Walk &w, int32_t v) { return Store(w.r.LoopResetDelay, v); }},
  {"LoginRetryCount", [](Walk &w, int32_t v) { return Store(w.r.LoginRetryCount, v); }},
  {"LinkDownTimeout", [](Walk &w, int32_t v) { return Store(w.r.LinkDownTimeout, v); }},
  {"PortDownRetryCount", [](Walk &w, int32_t v) { return Store(w.r.PortDownRetryCount, v); }},
  {"ExecutionThrottle", [](Walk &w, int32_t v) {
     return w.has(kTraitExecutionThrottleFixed) ? Invalid() : Store(w.r.ExecutionThrottle, v); }},
  {"OperationMode", [](Walk &w, int32_t v) {
     if (!w.has(kTraitOperationMode)) return Stop();
     if (v == 0) w.r.InterruptDelayTimer = 0;
     return Store(w.r.OperationMode, v); }},
  {"InterruptDelayTimer", InterruptDelayTimer},
  // The row names the BIOS as enabled: 1 enables it, 0 disables it.
  {"EnableBIOS", [](Walk &w, int32_t v) {
     if (v != 0 && v != 1) return Dropped();
     return Store(w.r.DisableBIOS, v == 1 ? 0 : 1); }},
  {"EnableReceiveOutOfOrderFrame", [](Walk &w, int32_t v) {
     return w.gen > 0 ? Store(w.r.RecvOutOfOrderDataBit, v) : Dropped(); }},
  {"DescendingLoopIDSearch", [](Walk &w, int32_t v) {
     return !w.has(kTraitOperationMode) ? NotPermitted() : Store(w.r.DescendingLoopIDSearch, v); }},
  {"EnableLR", [](Walk &w, int32_t v) {
     return isCNAWithLROptionEnable(w.d) ? Store(w.r.EnableLRBit, v) : NotPermitted(); }},
  {"EnableSelectableBoot", [](Walk &w, int32_t v) { return StoreBoot(w.r.EnableSelectableBoot, v); }},
  {"EnableFabricAssignWWN", [](Walk &w, int32_t v) {
     return w.has(kTraitFabricAssign) ? Store(w.r.EnableFabricAssignWWN, v) : NotPermitted(); }},
  {"EnableFabricAssignBootLun", [](Walk &w, int32_t v) {
     return w.has(kTraitFabricAssign) ? StoreBoot(w.r.EnableFabricAssignBootLun, v) : NotPermitted(); }},
  {"EnableDPort", [](Walk &w, int32_t v) {
     return w.has(kTraitDPort) ? Store(w.r.EnableDPort, v) : NotPermitted(); }},
  {"EnableDistanceSupport", [](Walk &w, int32_t v) {
     return w.has(kTraitDistanceSupport) && isAdapterLRType(w.d) ? Store(w.r.EnableDistanceSupport, v) : NotPermitted(); }},
  {"EnableMinSpeed", [](Walk &w, int32_t v) { return Store(w.r.MinSpeed, v); }},
  {"PreferFCP", [](Walk &w, int32_t v) { return Store(w.r.PreferFCP, v); }},
  {"EnableHSCM", [](Walk &w, int32_t v) {
     if (CheckFeatureSupport(w.d, kFeatureCongestionMgmt) != 1) return NotPermitted();
     return Store(w.r.DisableSCM, v == 1 ? 0 : v == 0 ? 1 : v); }},
  {"EnableSelectiveLogin", [](Walk &w, int32_t v) { return StoreBoot(w.r.EnableSelectiveLogin, v); }},
  {"EnableSelectiveLUN", [](Walk &w, int32_t v) { return StoreBoot(w.r.EnableSelectiveLUN, v); }},
  {"ForceWorldLogin", [](Walk &w, int32_t v) { return StoreBoot(w.r.ForceWorldLogin, v); }},
  {"NVMeEnable", [](Walk &w, int32_t v) {
     SetNoRebootRequired(0);
     return StoreByte(w.r.NVMeEnable, v); }},
  {"PortDisable", [](Walk &w, int32_t v) { return StoreByte(w.r.PortDisableState, v); }},
  {"FabricPriority", [](Walk &w, int32_t v) { return StoreByte(w.r.EnableFabricPriority, v); }},
  {"VirtualLane", VirtualLane},
};
// clang-format on

Outcome Unsupported(Walk &w) {
  return Refused(
      FormatText("HBA parameter %s is not supported with HBA %u (%s)!", w.name, w.d->Instance, w.model.c_str()));
}

const RuleRow *FindRule(const char *name) {
  for (const RuleRow &row : kRules)
    if (strcasecmp(row.name, name) == 0) return &row;
  return nullptr;
}

Outcome ApplyRow(Walk &w, int32_t value) {
  const RuleRow *row = FindRule(w.name);
  return row ? row->rule(w, value) : Unsupported(w);
}

// The low-end adapters take three rows; every other one is not permitted.
Outcome ApplyLowEndRow(Walk &w, int32_t value, bool pciX) {
  if (strcasecmp(w.name, "EnableBIOS") == 0 || strcasecmp(w.name, "EnableSelectableBoot") == 0 ||
      (pciX && strcasecmp(w.name, "EnableExtendedLogging") == 0))
    return FindRule(w.name)->rule(w, value);
  return NotPermitted();
}

}  // namespace

extern "C" {

int32_t SearchUserNVRAMConfig(const char *name) {
  if (!name) return -1;
  for (const UserParamEntry &e : User_NVRam_Entry)
    if (strcasecmp(e.Name, name) == 0 || strcasecmp(e.Alias, name) == 0) return e.Value;
  return -1;
}

int32_t CheckForRebootMsg(SDMDevice *, int32_t rowCount) {
  const int32_t count = static_cast<int16_t>(rowCount);
  for (int32_t k = 0; k < count && k < kRows; ++k) {
    const UserParamEntry &e = User_NVRam_Entry[k];
    if (e.Value != -1 && (strcasecmp(e.Name, "ExecutionThrottle") == 0 || strcasecmp(e.Alias, "ET") == 0)) return 1;
  }
  return 0;
}

int32_t UpdateUserNVRAMConfig(SDMDevice *device, HBAParamsInfo *record, int32_t rowCount) {
  if (!device || !record) return USER_NVRAM_NO_DEVICE;
  const int32_t rows = rowCount < 0 ? 0 : rowCount > kRows ? kRows : rowCount;
  Walk w{device, *record, CoreGetVCXType(device), Get4GbAnd8GbVCXType(device), nvrammsg::Model(device), ""};
  const int32_t lowEnd = isLumenflyAdapter(device);
  const std::string notPermitted = FormatText("Unable to apply new settings to HBA HBA %u (%s). Change is not permitted!",
                                              device->Instance, w.model.c_str());
  bool applied = false;
  bool refusedLowEnd = false;
  for (int32_t k = 0; k < rows; ++k) {
    const UserParamEntry &e = User_NVRam_Entry[k];
    if (e.Value == -1) continue;
    w.name = e.Name;
    const Outcome o = lowEnd ? ApplyLowEndRow(w, e.Value, lowEnd == 1) : ApplyRow(w, e.Value);
    Verdict v = o.verdict;
    if (lowEnd && v == Verdict::NotPermitted) {
      refusedLowEnd = true;
      continue;
    }
    if (v == Verdict::NotPermitted && k == rows - 1) v = Verdict::Stop;
    switch (v) {
      case Verdict::Applied: applied = true; break;
      case Verdict::Dropped:
      case Verdict::NotPermitted: break;
      case Verdict::Stop:
        if (applied) return 0;
        nvrammsg::Result(USER_NVRAM_NOT_PERMITTED, o.text.empty() ? notPermitted : o.text);
        return USER_NVRAM_NOT_PERMITTED;
      case Verdict::Invalid:
        nvrammsg::Result(USER_NVRAM_INVALID, FormatText("Invalid HBA parameter setting for HBA %u (%s=%d)!",
                                                        device->Instance, e.Name, static_cast<int>(e.Value)));
        return USER_NVRAM_INVALID;
      case Verdict::Refused:
        nvrammsg::Result(USER_NVRAM_INVALID, o.text);
        return USER_NVRAM_INVALID;
    }
  }
  if (refusedLowEnd && !applied) {
    nvrammsg::Result(USER_NVRAM_NOT_PERMITTED, notPermitted);
    return USER_NVRAM_NOT_PERMITTED;
  }
  return 0;
}

}  // extern "C"
