// The command selection of the engine's command line and the operand
// conventions of its grammars.
#include "cli/CommandSelection.h"

#include <cstdio>
#include <cstring>

#include "cli/IdentifierParsers.h"
#include "cli/ParseMessage.h"
#include "core/CoreConsole.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace {

size_t lengthOf(const char *word) { return word ? strlen(word) : 0; }

}  // namespace

namespace hbacore {

const char *Slot(int i) { return i >= 0 && i < argumentCount && i < 256 ? argumentList[i] : nullptr; }

bool IsWord(const char *word, std::initializer_list<const char *> spellings) {
  for (const char *s : spellings)
    if (striscmp(word, s) == 0) return true;
  return false;
}

bool IsViewWord(const char *word) {
  return IsWord(word, {"info", "view"});
}

int RefuseUnsupported(int status) {
  SetParseError("%s", "Unsupported command line option!");
  return status;
}

int RefuseOperand(int status, const char *word) {
  SetParseError("Unsupported command line option '%s'!", word ? word : "");
  return status;
}

int RefuseNeedsInput(void) {
  SetParseError("%s", "Option requires additional input(s)!");
  return kCmdNeedsInput;
}

int ParseAdapterFormA(const char *word) { return ParseHBAId(word) == 0 ? 0 : kCmdNoAdapter; }

int ParseAdapterFormB(const char *word) {
  size_t n = lengthOf(word);
  if (n == 16 || n == 23) return RetrieveAdapterWWN(word) == 0 ? 0 : kCmdNoAdapter;
  if (striscmp(word, "all") == 0) {
    SetParseError("%s", "Please specify the HBA instance or WWPN number!");
    return kCmdNoAdapter;
  }
  return RetrieveAdapterNumber(word) == 0 ? 0 : kCmdNoAdapter;
}

}  // namespace hbacore

extern "C" {

int SecondPassParseArg(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "SecondPassParseArg: Enter...");
  CoreSetTargestLUNDiscoveryOption(0);
  const hbacore::EngineCommand *command = hbacore::FindEngineCommand(hbacore::Slot(0));
  int status;
  if (!command) {
    status = hbacore::RefuseUnsupported(hbacore::kCmdUnknown);
  } else {
    if (command->flag && (!command->flagNeedsOption || bOptionEnable == 1)) *command->flag = 1;
    if (command->helpChecked && bHelp) return 0;
    // A command whose operands are not taken yet refuses them.
    status = command->grammar ? command->grammar() : hbacore::RefuseUnsupported(hbacore::kCmdUnknown);
  }
  if (bParseErr) hbacore::EmitParseErrorMessage();
  PADMLogMessage(CORE_MSG_DEBUG, "SecondPassParseArg: Exit %d", status);
  return status;
}

}  // extern "C"
