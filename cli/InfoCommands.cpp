// The grammars of the engine's simple information commands.
#include "cli/InfoCommands.h"

#include <cstdio>
#include <cstring>

#include "cli/CommandSelection.h"
#include "cli/IdentifierParsers.h"
#include "cli/ParseMessage.h"
#include "core/CoreInit.h"
#include "core/PadmPreference.h"
#include "output/EngineServices.h"

namespace hbacore {

namespace {

constexpr size_t kMaxAlias = 100;

struct ViewCode {
  const char *spellings[3];
  int code;
};
const ViewCode kViews[] = {{{"vpd", "/vpd", "--vpd"}, 111},
                           {{"pci", "/pci", "--pci"}, 112},
                           {{"flash", "/flash", "--flash"}, 162},
                           {{"sfp", "/sfp", "--sfp"}, 180},
                           {{"rclock", "/rclock", "--rclock"}, 189}};

const ViewCode *findView(const char *word) {
  for (const ViewCode &v : kViews)
    if (IsWord(word, {v.spellings[0], v.spellings[1], v.spellings[2]})) return &v;
  return nullptr;
}

// One adapter, or all when the command word stands alone; a refused adapter
// names the word.
int adapterOrAll(int maxWords) {
  if (argumentCount == 1) {
    bAllHBA = 1;
    return kCmdAccepted;
  }
  if (ParseAdapterFormA(Slot(1)) != 0) return RefuseOperand(kCmdOperandRefused, Slot(1));
  if (argumentCount > maxWords) return RefuseUnsupported(kCmdOperandRefused);
  return kCmdAccepted;
}

int parseAlias(int *getFlag) {
  if (argumentCount != 3) return RefuseUnsupported(kCmdUnknown);
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  const char *alias = Slot(2);
  if (IsViewWord(alias)) {
    *getFlag = 1;
  } else if (IsWord(alias, {"delete"})) {
    snprintf(FileName, sizeof FileName, " ");
  } else if (strlen(alias) > kMaxAlias) {
    SetParseError("HBA/Port alias name exceeds max length (%d characters)!", static_cast<int>(kMaxAlias));
    return kCmdOperandRefused;
  } else {
    snprintf(FileName, sizeof FileName, "%s", alias);
  }
  return kCmdAccepted;
}

}  // namespace

int ParseMenuCommand(void) { return kCmdAccepted; }

int ParseHostInfoCommand(void) {
  return argumentCount > 1 ? RefuseUnsupported(kCmdOperandRefused) : kCmdAccepted;
}

int ParseHbaParamsCommand(void) { return adapterOrAll(2); }

int ParseGenInfoCommand(void) {
  if (bOptionEnable == 1) g_CmdOperation = 110;
  if (argumentCount == 1) {
    bAllHBA = 1;
    return kCmdAccepted;
  }
  if (const ViewCode *v = findView(Slot(1))) {
    bAllHBA = 1;
    g_CmdOperation = v->code;
    return kCmdAccepted;
  }
  if (ParseAdapterFormA(Slot(1)) != 0) return RefuseOperand(kCmdOperandRefused, Slot(1));
  if (argumentCount >= 3) {
    const ViewCode *v = findView(Slot(2));
    if (!v) return RefuseOperand(kCmdOperandRefused, Slot(2));
    g_CmdOperation = v->code;
  }
  return kCmdAccepted;
}

int ParseTargetInfoCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  if (argumentCount == 1) {
    bAllHBA = 1;
    return kCmdAccepted;
  }
  if (ParseAdapterFormA(Slot(1)) != 0) {
    bAllHBA = 1;
    return kCmdNoAdapter;
  }
  if (bAllHBA) {
    if (argumentCount >= 3) return RefuseOperand(kCmdOperandRefused, Slot(1));
    bAllTarget = 1;
    return kCmdAccepted;
  }
  if (argumentCount >= 3) return ParseTargetId(Slot(2));
  return kCmdAccepted;
}

int ParseLunInfoCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  if (argumentCount == 1) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  if (argumentCount == 2) {
    bAllTarget = 1;
    return kCmdAccepted;
  }
  if (int rc = ParseTargetId(Slot(2))) return rc;
  if (argumentCount >= 4) return ParseLunId(Slot(3));
  bAllLun = 1;
  return kCmdAccepted;
}

int ParseAllInfoCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  if (argumentCount == 1) {
    bAllHBA = 1;
    return kCmdAccepted;
  }
  return ParseAdapterFormA(Slot(1));
}

int ParseBeaconCommand(void) {
  if (bOptionEnable != 1) bAdapterLED = 0;
  if (argumentCount == 1) return RefuseUnsupported(kCmdOperandRefused);
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  if (argumentCount == 2) {
    bSetAdapterLEDState = 1;
    return kCmdAccepted;
  }
  if (argumentCount == 3) {
    if (!IsViewWord(Slot(2))) return RefuseOperand(kCmdOperandRefused, Slot(2));
    bGetAdapterLEDState = 1;
    return kCmdAccepted;
  }
  return RefuseUnsupported(kCmdOperandRefused);
}

int ParseVersionCommand(void) { return kCmdAccepted; }

int ParseHbaAliasCommand(void) { return parseAlias(&bGetHBAAlias); }
int ParsePortAliasCommand(void) { return parseAlias(&bGetHBAPortAlias); }

int ParseTopologyCommand(void) {
  bOptionEnable = PADMPreferenceGetKeyValue("node.agent.fabric.scanning.enable", 0);
  if (bOptionEnable != 0) bGetTopology = 1;
  if (argumentCount >= 3) return RefuseUnsupported(kCmdUnknown);
  CoreSetTargestLUNDiscoveryOption(1);
  return kCmdAccepted;
}

int ParseExitCodeCommand(void) {
  return argumentCount >= 3 ? RefuseUnsupported(kCmdUnknown) : kCmdAccepted;
}

int ParseSerdesCommand(void) {
  g_CmdOperation = 26;
  return adapterOrAll(2);
}

int ParsePersonalityCommand(void) {
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  const char *sub = Slot(2);
  if (IsWord(sub, {"--info", "/info"}) && argumentCount == 3) {
    g_CmdOperation = 33;
    return kCmdAccepted;
  }
  if (IsWord(sub, {"--type", "/type"}) && argumentCount == 4) {
    if (IsWord(Slot(3), {"fc", "fco", "0"})) {
      g_CmdOperation = 34;
      return kCmdAccepted;
    }
    if (IsWord(Slot(3), {"cna", "1"})) {
      g_CmdOperation = 35;
      return kCmdAccepted;
    }
  }
  return RefuseOperand(kCmdOperandRefused, sub);
}

}  // namespace hbacore
