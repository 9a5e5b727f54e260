// The grammars of the engine's commands that take one sub-command word
// after the adapter and record it as an operation code.
#include "cli/PortSettingCommands.h"

#include <cstddef>

#include "cli/CommandSelection.h"
#include "output/EngineServices.h"

namespace hbacore {

namespace {

struct SubCommand {
  const char *dash, *slash;
  int code;
};

// The code of the word in the table, or -1.
template <size_t N>
int codeOf(const SubCommand (&table)[N], const char *word) {
  for (const SubCommand &s : table)
    if (IsWord(word, {s.dash, s.slash})) return s.code;
  return -1;
}

}  // namespace

int ParseDPortCommand(void) {
  static const SubCommand kWords[] = {
      {"--info", "/info", 139}, {"--show", "/show", 142}, {"--enable", "/enable", 140}, {"--disable", "/disable", 141}};
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  const int code = codeOf(kWords, Slot(2));
  if (code < 0) return RefuseUnsupported(kCmdUnknown);
  g_CmdOperation = code;
  return kCmdAccepted;
}

int ParseRdpCommand(void) {
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return RefuseOperand(kCmdOperandRefused, Slot(2));
  if (argumentCount > 3) return kCmdAccepted;
  if (!IsWord(Slot(2), {"--info", "/info"})) return RefuseOperand(kCmdOperandRefused, Slot(2));
  g_CmdOperation = 150;
  return kCmdAccepted;
}

int ParseTemperatureCommand(void) {
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  if (argumentCount != 3 || !IsWord(Slot(2), {"--info", "/info"})) return RefuseOperand(kCmdOperandRefused, Slot(2));
  g_CmdOperation = 114;
  bOptionEnable = 1;
  return kCmdAccepted;
}

int ParseFecCommand(void) {
  static const SubCommand kWords[] = {{"--info", "/info", 124},
                                      {"--enable", "/enable", 125},
                                      {"--disable", "/disable", 126},
                                      {"--stats", "/stats", 143},
                                      {"--clear", "/clear", 148}};
  if (argumentCount < 3 || argumentCount % 3 != 0) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  const int code = codeOf(kWords, Slot(2));
  if (code < 0) return RefuseUnsupported(kCmdUnknown);
  g_CmdOperation = code;
  return kCmdAccepted;
}

int ParseKeenSanCommand(void) {
  static const SubCommand kWords[] = {
      {"--info", "/info", 131}, {"--enable", "/enable", 132}, {"--disable", "/disable", 133}};
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  const int code = argumentCount == 3 ? codeOf(kWords, Slot(2)) : -1;
  if (code < 0) return RefuseUnsupported(kCmdUnknown);
  g_CmdOperation = code;
  return kCmdAccepted;
}

int ParseGetFeaturesCommand(void) {
  if (argumentCount < 3) return RefuseUnsupported(kCmdUnknown);
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  if (!IsViewWord(Slot(2))) return RefuseOperand(kCmdUnknown, Slot(2));
  return kCmdAccepted;
}

}  // namespace hbacore
