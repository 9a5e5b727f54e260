// The grammar of the engine's HBA parameter command: default settings, an
// OEM template, or name and value pairs checked against the parameter table.
#include "cli/NvramCommand.h"

#include <cstdlib>

#include "cli/CommandSelection.h"
#include "cli/ParseMessage.h"
#include "nvram/NvramFileUpdate.h"
#include "nvram/UserParamTables.h"
#include "output/EngineServices.h"

namespace hbacore {

namespace {

int refuseNoAdapter(void) {
  SetParseError("%s", "Please specify the HBA instance or WWPN number!");
  return kCmdNoAdapter;
}

}  // namespace

int ParseHbaParamUpdateCommand(void) {
  InitializeParamTable();
  if (argumentCount < 3 || (argumentCount > 3 && argumentCount % 2 != 0)) return RefuseNeedsInput();
  if (argumentCount == 3) {
    const char *word = Slot(2);
    if (IsWord(word, {"default"})) {
      if (ParseAdapterFormA(Slot(1)) != 0) return refuseNoAdapter();
      bLoadHBAParamDefault = 1;
      bUpdateHBAParam = 0;
      return kCmdAccepted;
    }
    if (IsWord(word, {"EMC", "VJ", "HRN", "ZDGC", "SUN", "VJQ"})) {
      if (ParseAdapterFormA(Slot(1)) != 0) {
        bLoadNVRAMTemplate = 1;
        return refuseNoAdapter();
      }
      g_OEMType = static_cast<int>(FindOEMType(word));
      bLoadNVRAMTemplate = 1;
      bUpdateHBAParam = 0;
      return kCmdAccepted;
    }
    return RefuseNeedsInput();
  }
  if (ParseAdapterFormA(Slot(1)) != 0) return RefuseOperand(kCmdOperandRefused, Slot(1));
  for (int i = 2; i + 1 < argumentCount; i += 2) {
    const char *name = argumentList[i];
    char *value = argumentList[i + 1];
    if (int status = ParseNVRAMParameter(name, value)) return status;
    int number = static_cast<int>(strtol(value, nullptr, 10));
    // The BIOS and congestion switches are kept inverted in the table.
    if (IsWord(name, {"EB", "EnableBIOS", "EC", "EnableHSCM"})) number = number == 0 ? 1 : 0;
    AddUserNVRAMConfig(name, number);
  }
  return kCmdAccepted;
}

}  // namespace hbacore
