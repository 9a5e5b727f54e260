// The grammars of the engine's commands that name targets, LUNs and virtual
// ports. The entries go to the lists of the target subsystem through the
// sub-parsers; nothing here talks to an adapter.
#include "cli/TargetCommands.h"

#include "cli/CommandSelection.h"
#include "cli/IdentifierParsers.h"
#include "cli/ParseMessage.h"
#include "cli/TargetSubParsers.h"
#include "core/CoreInit.h"
#include "output/EngineServices.h"
#include "targets/VPortRequest.h"

namespace hbacore {

namespace {

const char kOneAdapter[] = "Please specify the HBA instance or WWPN number!";

int refuseNoAdapter(void) {
  SetParseError("%s", kOneAdapter);
  return kCmdNoAdapter;
}

// A refusal without a message of its own (the sub-parser's stays).
int refuseWith(int status) {
  bParseErr = 1;
  return status;
}

// "all" where one adapter is needed and no message is asked for.
int refuseAllQuietly(void) {
  g_ParseErrorMessage[0] = '\0';
  return refuseWith(kCmdNoAdapter);
}

bool isAll(const char *word) { return IsWord(word, {"all"}); }

}  // namespace

int ParseBindingCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return refuseNoAdapter();
  const char *word = Slot(2);
  if (IsViewWord(word)) {
    bViewPersistentBinding = 1;
    return kCmdAccepted;
  }
  if (IsWord(word, {"remove", "unbind"})) {
    bRemovePersistentBinding = 1;
    if (argumentCount < 4) return RefuseNeedsInput();
    if (isAll(Slot(3))) {
      bAllTarget = 1;
      return kCmdAccepted;
    }
    return RetrieveTargetWWNN(Slot(3));
  }
  if (IsWord(word, {"bind"})) {
    if (argumentCount < 4) return RefuseNeedsInput();
    if (!isAll(Slot(3))) return RefuseOperand(kCmdOperandRefused, Slot(3));
    bAutoSetPersistentBinding = 1;
    return kCmdAccepted;
  }
  bSetPersistentBinding = 1;
  if (bAllHBA) return refuseAllQuietly();
  if (argumentCount < 6 || (argumentCount - 2) % 4 != 0) return RefuseNeedsInput();
  for (int i = 2; i + 3 < argumentCount; i += 4)
    if (int rc = ParsePBParameters(Slot(i), Slot(i + 1), Slot(i + 2), Slot(i + 3))) return refuseWith(rc);
  return kCmdAccepted;
}

int ParseSelectiveLunCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  const char *word = Slot(2);
  if (IsViewWord(word)) {
    bViewSelectiveAllLUN = 1;
    return kCmdAccepted;
  }
  const bool select = IsWord(word, {"select"}), unselect = IsWord(word, {"unselect"});
  if (argumentCount == 4) {
    if (!select && !unselect) return RefuseNeedsInput();
    if (!isAll(Slot(3))) return RefuseOperand(kCmdOperandRefused, Slot(3));
    (select ? bSelectiveAllLUN : bUnSelectiveAllLUN) = 1;
    return kCmdAccepted;
  }
  if (argumentCount == 5) {
    if (!select && !unselect) return RefuseNeedsInput();
    (select ? bSelectiveTargetLUN : bUnSelectiveTargetLUN) = 1;
    return ParseTargetWWN(Slot(3), Slot(4));
  }
  if (argumentCount < 6) return RefuseNeedsInput();
  if (IsViewWord(Slot(5))) {
    bViewSelectiveOneLUN = 1;
    return ParseTargetWWNAndLunId(Slot(2), Slot(3), Slot(4));
  }
  bSelectiveLUNByList = 1;
  if ((argumentCount - 2) % 4 != 0) return RefuseNeedsInput();
  for (int i = 2; i + 3 < argumentCount; i += 4)
    if (ParseSelectiveLUNParameters(Slot(i), Slot(i + 1), Slot(i + 2), Slot(i + 3)) != 0) return RefuseNeedsInput();
  return kCmdAccepted;
}

int ParseTargetBeaconCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  if (argumentCount < 3) return RefuseUnsupported(kCmdUnknown);
  if (isAll(Slot(1))) return refuseAllQuietly();
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  if (argumentCount >= 4)
    if (int rc = ParseTargetId(Slot(2))) return rc;
  const char *request = Slot(argumentCount - 1);
  if (!IsWord(request, {"on", "0", "preset", "1"})) return RefuseUnsupported(kCmdOperandRefused);
  const int count = argumentCount - 2;
  for (int i = 0; i < count - 1; ++i)
    if (int rc = ParseTargetBeaconParameters(Slot(i + 2), request, count, i, g_ParseErrorMessage,
                                             sizeof g_ParseErrorMessage))
      return refuseWith(rc);
  return kCmdAccepted;
}

int ParseTargetSpeedCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  if (argumentCount < 2) return RefuseUnsupported(kCmdUnknown);
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  const bool allTargets = argumentCount >= 3 && IsWord(Slot(2), {"-targets", "-t"});
  if (argumentCount == 2 || (argumentCount == 3 && allTargets)) {
    bGetTargetLinkSpeed = 1;
    bAllTarget = 1;
    return kCmdAccepted;
  }
  if (argumentCount == 3) {
    if (int rc = RetrieveTargetWWPN(Slot(2))) return rc;
    if (bAllHBA) return RefuseOperand(kCmdOperandRefused, Slot(2));
    bGetTargetLinkSpeed = 1;
    return kCmdAccepted;
  }
  if (argumentCount % 2 != 0) return RefuseNeedsInput();
  if (argumentCount == 4 && allTargets) {
    bSetTargetLinkSpeed = 1;
    bAllTarget = 1;
    if (AddTargetToTargetCmdList("00-00-00-00-00-00-00-00", Slot(3), 2, 1) != 0)
      return RefuseOperand(kCmdOperandRefused, Slot(3));
    return kCmdAccepted;
  }
  if (argumentCount == 4) {
    if (int rc = RetrieveTargetWWPN(Slot(2))) return rc;
    if (bAllHBA) return refuseNoAdapter();
  }
  const int pairs = (argumentCount - 2) / 2;
  for (int i = 0; i < pairs; ++i)
    if (AddTargetToTargetCmdList(Slot(2 + 2 * i), Slot(3 + 2 * i), pairs, i) != 0)
      return RefuseOperand(kCmdOperandRefused, Slot(3 + 2 * i));
  if (bAllHBA) return refuseNoAdapter();
  bSetTargetLinkSpeed = 1;
  return kCmdAccepted;
}

int ParseLunNameCommand(void) {
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  const char *word = Slot(2);
  if (IsWord(word, {"--info"})) {
    if (argumentCount == 3) {
      g_CmdOperation = 0;
      return kCmdAccepted;
    }
    if (argumentCount % 2 == 0) return RefuseUnsupported(kCmdUnknown);
    g_CmdOperation = 1;
    for (int i = 3; i + 1 < argumentCount; i += 2)
      if (int rc = ParseUDevParameters(Slot(i), Slot(i + 1), "####", 1)) return refuseWith(rc);
    return kCmdAccepted;
  }
  const bool set = IsWord(word, {"--set"});
  if (!set && !IsWord(word, {"--del"})) return RefuseOperand(kCmdUnknown, word);
  if (argumentCount < 6 || (argumentCount - 3) % 3 != 0) return RefuseUnsupported(kCmdUnknown);
  g_CmdOperation = set ? 2 : 3;
  for (int i = 3; i + 2 < argumentCount; i += 3)
    if (int rc = ParseUDevParameters(Slot(i), Slot(i + 1), Slot(i + 2), g_CmdOperation)) return refuseWith(rc);
  return kCmdAccepted;
}

int ParseVirtualPortCommand(void) {
  if (argumentCount < 3) return RefuseUnsupported(kCmdUnknown);
  if (isAll(Slot(1)) || ParseAdapterFormB(Slot(1)) != 0) return RefuseUnsupported(kCmdUnknown);
  if (argumentCount == 3) {
    SetParseError("%s", "Option requires additional input(s)!");
    return kCmdOperandRefused;
  }
  if (argumentCount >= 6) return RefuseUnsupported(kCmdOperandRefused);
  const char *word = Slot(2), *name = Slot(3);
  int rc;
  if (argumentCount == 4) {
    if (IsWord(word, {"list"}) || IsWord(word, {"delete"})) {
      const bool list = IsWord(word, {"list"});
      g_CmdOperation = list ? 100 : 102;
      rc = ParseVportParameters(list ? 0 : 2, name);
      if (rc == 282) SetParseError("%s", "Invalid virtual port WWPN!");
    } else if (IsWord(word, {"create"})) {
      g_CmdOperation = 101;
      rc = ParseVportParameters(1, name);
      if (rc == 282) SetParseError("Unable to generate WWPN for virtual port. Invalid hex digit (%s)!", name);
      if (rc == 287) SetParseError("Current hexadecimal value is reserved for the physical HBA (%s)!", name);
    } else {
      return RefuseNeedsInput();
    }
  } else if (IsWord(word, {"create"})) {
    g_CmdOperation = 101;
    rc = IsWord(name, {"auto"}) ? ParseVportParametersEx(1, name, Slot(4)) : 0;
  } else if (IsWord(word, {"bind"}) || IsWord(word, {"unbind"})) {
    const bool bind = IsWord(word, {"bind"});
    g_CmdOperation = bind ? 103 : 104;
    rc = ParseVportParametersEx(bind ? 4 : 5, name, Slot(4));
    if (rc == 282) SetParseError("Unable to generate WWPN for virtual port. Invalid hex digit (%s)!", name);
    if (rc == -1) SetParseError("%s", "Invalid Virtual Fabric number!");
  } else {
    return RefuseUnsupported(kCmdUnknown);
  }
  return rc == 0 ? kCmdAccepted : refuseWith(rc);
}

}  // namespace hbacore
