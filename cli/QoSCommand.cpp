// The grammars of the engine's QoS and LUN QoS commands and the QoS
// request sub-parsers.
#include "cli/QoSCommand.h"

#include <cstdlib>
#include <cstring>

#include "cli/CommandSelection.h"
#include "cli/IdentifierParsers.h"
#include "cli/ParseMessage.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "targets/LunQoS.h"
#include "targets/UserVsans.h"
#include "targets/VPortRequest.h"
#include "targets/VirtualPorts.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::IsWord;
using hbacore::SetParseError;

constexpr int kMaxVportGroups = 63;
constexpr int kMaxVsan = 127;
constexpr int kMaxPriority = 7;
constexpr int kBoundListSlots = 63;

const char *word(int i) { return hbacore::Slot(i); }

bool allDigits(const char *text) {
  if (!text || !*text) return false;
  for (const char *p = text; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

int refuse(int code, const char *message) {
  SetParseError("%s", message);
  return code;
}

// A refused group frees its node.
int refuseGroup(UservPortQoS *node, int code) {
  CoreFree(node);
  bParseErr = 1;
  return code;
}

}  // namespace

extern "C" {

int isAnotherQoSTypeAlreadyUsed(int form) {
  if (g_QoSUserOptionsType == -1) {
    g_QoSUserOptionsType = static_cast<int16_t>(form);
    return 0;
  }
  return g_QoSUserOptionsType != form ? 1 : 0;
}

UservPortQoS *CreateNewUservPortQoSParameters(void) {
  UservPortQoS *node = static_cast<UservPortQoS *>(CoreZMalloc(sizeof(UservPortQoS)));
  if (!node) return nullptr;
  node->Lock = node->Enable = node->QoSKind = node->BandwidthKind = -1;
  return node;
}

void BuildUservPortQoSParameters(UservPortQoS *node) {
  if (!node) return;
  node->next = nullptr;
  UservPortQoS **tail = &g_ParsingQoSvPortList;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

int ParsevPortQoSParameters(int start) {
  PADMLogMessage(CORE_MSG_DEBUG, "ParsevPortQoSParameters: enter... startIndex = %d", start);
  if (start < 0 || start + 4 > argumentCount) return refuse(134, "Option requires additional input(s)!");
  if (!IsWord(word(start), {"--vp"})) return refuse(134, "Invalid/unsupported input!");
  int end = start + 1;
  while (end < argumentCount && !IsWord(word(end), {"--vp"})) ++end;
  if (end - start < 4) return refuse(134, "Option requires additional input(s)!");
  uint8_t wwpn[8];
  if (WWNatoi(word(start + 1), wwpn) != 0) return refuse(282, "Invalid virtual port WWPN!");
  UservPortQoS *node = CreateNewUservPortQoSParameters();
  if (!node) return refuse(115, "Unable to allocate memory!");
  memcpy(node->PortName, wwpn, sizeof wwpn);
  for (int i = start + 2; i < end; i += 2) {
    const char *option = word(i);
    const char *value = i + 1 < end ? word(i + 1) : "";
    int form = -1;
    if (IsWord(option, {"--pri"})) form = 0;
    if (IsWord(option, {"--bwper"})) form = 1;
    if (IsWord(option, {"--bwspd"})) form = 2;
    if (form >= 0 && isAnotherQoSTypeAlreadyUsed(form)) {
      SetParseError("%s", "Detected more than one QoS type in the command line!");
      return refuseGroup(node, 135);
    }
    if (form == 0) {
      const int priority = IsWord(value, {"low"}) ? 1 : IsWord(value, {"medium"}) ? 3 : IsWord(value, {"high"}) ? 5 : 0;
      if (!priority) {
        SetParseError("Unsupported command line option '%s'!", value);
        return refuseGroup(node, 137);
      }
      node->QoSKind = 0;
      node->Value = static_cast<float>(priority);
    } else if (form == 2) {
      char *rest = nullptr;
      const float speed = *value ? strtof(value, &rest) : -1.0f;
      if (!rest || rest == value || *rest || speed == -1.0f) {
        SetParseError("Invalid bandwidth speed value '%s'!", value);
        return refuseGroup(node, 137);
      }
      node->QoSKind = 1;
      node->BandwidthKind = 2;
      node->Value = speed;
      PADMLogMessage(CORE_MSG_DEBUG, "ParsevPortQoSParameters: bandwidthSpeed=%f", static_cast<double>(speed));
      if (i + 2 < end && IsWord(word(i + 2), {"Gbps", "Mbps"})) {
        node->SpeedUnit = IsWord(word(i + 2), {"Mbps"}) ? 1 : 0;
        ++i;
      }
    } else if (form == 1) {
      const long percent = allDigits(value) && strlen(value) <= 3 ? strtol(value, nullptr, 10) : -1;
      if (percent < 0 || percent > 100) {
        SetParseError("Invalid bandwidth percentage value '%s'!", value);
        return refuseGroup(node, 137);
      }
      node->QoSKind = 1;
      node->BandwidthKind = 1;
      node->Value = static_cast<float>(percent);
    } else if (IsWord(option, {"--lock", "--enable"})) {
      if (strcmp(value, "0") != 0 && strcmp(value, "1") != 0) {
        SetParseError("Unsupported command line option '%s'!", value);
        return refuseGroup(node, 137);
      }
      (IsWord(option, {"--lock"}) ? node->Lock : node->Enable) = static_cast<int16_t>(value[0] - '0');
    } else {
      SetParseError("Unsupported command line option '%s'!", option ? option : "");
      return refuseGroup(node, 137);
    }
  }
  BuildUservPortQoSParameters(node);
  return 0;
}

int ParseVSANQoSParameters(const char *option, const char *vsan, const char *option2, const char *priority) {
  if (!vsan || !*vsan || !priority || !*priority) return refuse(134, "Invalid/unsupported input!");
  if (!IsWord(option, {"--vf"})) {
    SetParseError("Unsupported command line option '%s'!", option ? option : "");
    return 137;
  }
  if (!allDigits(vsan) || strlen(vsan) > 3 || atoi(vsan) > kMaxVsan) return refuse(-1, "Invalid Virtual Fabric number!");
  if (!IsWord(option2, {"--pri"})) {
    SetParseError("Unsupported command line option '%s'!", option2 ? option2 : "");
    return 137;
  }
  if (!allDigits(priority) || strlen(priority) > 1 || atoi(priority) > kMaxPriority)
    return refuse(-1, "Invalid QoS priority value!");
  UserVSANEntry *entry = static_cast<UserVSANEntry *>(CoreZMalloc(sizeof(UservSAN)));
  if (!entry) return refuse(115, "Unable to allocate memory!");
  entry->VsanId = atoi(vsan);
  entry->Qos = atoi(priority);
  for (int i = 0; i < kBoundListSlots; ++i) entry->BoundVportIds[i] = -1;
  UserVSANEntry **tail = reinterpret_cast<UserVSANEntry **>(&g_ParsingVSANList);
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  return 0;
}

}  // extern "C"

namespace hbacore {

int ParseQoSCommand(void) {
  bOptionEnable = PADMPreferenceGetKeyValue("node.hba.virtual.qos.enable", 0);
  if (bOptionEnable == 0) return kCmdSwitchedOff;
  bQoS = 1;
  if (bHelp) return kCmdAccepted;
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  const char *sub = Slot(2);
  if (IsWord(sub, {"info"})) {
    if (argumentCount != 5 && argumentCount != 6) return RefuseUnsupported(kCmdUnknown);
    if (IsWord(Slot(3), {"--vp"})) {
      bListQoSVirtualPort = 1;
      if (ParseVportParameters(3, Slot(4)) == 282) return refuse(282, "Invalid virtual port WWPN!");
      if (argumentCount == 6) {
        if (IsWord(Slot(5), {"--spd"}))
          g_QoSViewType = 2;
        else if (IsWord(Slot(5), {"--per"}))
          g_QoSViewType = 1;
        else
          return RefuseOperand(kCmdUnknown, Slot(5));
      }
      return kCmdAccepted;
    }
    if (IsWord(Slot(3), {"--vf"})) {
      if (argumentCount != 5) return RefuseUnsupported(kCmdUnknown);
      bListQoSVirtualFabric = 1;
      if (ParseVSANParameters(3, Slot(4)) == -1) return refuse(-1, "Invalid Virtual Fabric number!");
      return kCmdAccepted;
    }
    return RefuseOperand(kCmdUnknown, Slot(3));
  }
  if (IsWord(sub, {"--vp"})) {
    if (argumentCount < 6) return RefuseNeedsInput();
    bUpdateQoSVirtualPort = 1;
    int groups = 0;
    for (int i = 2; i < argumentCount && groups < kMaxVportGroups; ++i) {
      if (!IsWord(Slot(i), {"--vp"})) continue;
      ++groups;
      if (int rc = ParsevPortQoSParameters(i)) {
        bParseErr = 1;
        FreeParsingvPortList();
        return rc;
      }
    }
    return kCmdAccepted;
  }
  if (IsWord(sub, {"--vf"})) {
    if (argumentCount < 6 || (argumentCount - 2) % 4 != 0) return RefuseNeedsInput();
    bUpdateQoSVirtualFabric = 1;
    for (int i = 2; i + 3 < argumentCount; i += 4)
      if (int rc = ParseVSANQoSParameters(Slot(i), Slot(i + 1), Slot(i + 2), Slot(i + 3))) {
        bParseErr = 1;
        return rc;
      }
    return kCmdAccepted;
  }
  return RefuseOperand(kCmdUnknown, sub);
}

namespace {

// The target of slot 3 and the LUN ranges of the later words into the LUN
// QoS list, each with its priority when configuring, else 0.
int lunQoSRanges(bool configure) {
  if (int rc = RetrieveTargetWWPN(Slot(3))) return rc;
  for (int i = 4; i < argumentCount; ++i) {
    uint16_t low = 0, high = 0;
    uint8_t qos = 0;
    if (ParseQoSCommandLineInput(Slot(i), &low, &high, &qos) != 0) return RefuseOperand(kCmdOperandRefused, Slot(i));
    BuildQoSLunList(targetWWPortName, low, high, configure ? qos : 0);
  }
  return kCmdAccepted;
}

}  // namespace

int ParseLunQoSCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  InitQoSLunList();
  const char *sub = Slot(2);
  if (IsWord(sub, {"--info"})) {
    g_CmdOperation = 152;
    if (argumentCount < 4) return RefuseOperand(kCmdUnknown, sub);
    return lunQoSRanges(false);
  }
  if (IsWord(sub, {"--configure"})) {
    g_CmdOperation = 153;
    return argumentCount == 3 ? kCmdAccepted : lunQoSRanges(true);
  }
  if (IsWord(sub, {"--save"})) {
    g_CmdOperation = 154;
    PADMLogMessage(CORE_MSG_DEBUG, "Number of argument = %d index=%d", argumentCount, 2);
    return kCmdAccepted;
  }
  return RefuseOperand(kCmdUnknown, sub);
}

}  // namespace hbacore
