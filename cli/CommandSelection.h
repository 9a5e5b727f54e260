// The second pass of the engine's command line: the first remaining word
// selects a command of the option table, whose grammar checks the words that
// follow it, records the command in the engine's flags and g_CmdOperation
// and reports the first error it meets. The helpers below are the operand
// conventions every command grammar shares.
#pragma once

#include <initializer_list>

extern "C" {

// Reads argumentList/argumentCount; 0 when the line was accepted, else the
// status of the refusal (137 for an unknown command word). A refusal's
// message is printed once, as an XML status document with XML output on.
int SecondPassParseArg(void);

}  // extern "C"

namespace hbacore {

// The grammar of one command: called once the command word matched, with
// the command's flag already set; returns the parse status.
typedef int (*CommandGrammar)(void);

struct EngineCommand {
  const char *words[5];   // the spellings, NULL after the last
  int *flag;              // the command's flag (set before the grammar runs), or NULL
  bool flagNeedsOption;   // the flag is set only while bOptionEnable is 1
  bool helpChecked;       // a help request ends the grammar at once with 0
  CommandGrammar grammar; // NULL: the operands of this command are not taken yet
};

// The table row whose spelling equals the word (any letter case), or NULL.
const EngineCommand *FindEngineCommand(const char *word);

// Statuses of the command selection.
enum {
  kCmdAccepted = 0,
  kCmdNoAdapter = 130,
  kCmdNeedsInput = 134,
  kCmdOperandRefused = 135,
  kCmdSwitchedOff = 136,
  kCmdUnknown = 137,
};

// Word i of the list (0 the command word), or NULL past its end.
const char *Slot(int i);
// The word equals one of the spellings (any letter case).
bool IsWord(const char *word, std::initializer_list<const char *> spellings);
// "info" or "view" (synonyms wherever they appear).
bool IsViewWord(const char *word);

// The refusals: bParseErr and the one message; each returns its status.
int RefuseUnsupported(int status);                    // "Unsupported command line option!"
int RefuseOperand(int status, const char *word);      // "Unsupported command line option '%s'!"
int RefuseNeedsInput(void);                           // "Option requires additional input(s)!", 134

// Adapter operand, form A: "all", a WWPN (16 or 23 characters) or an
// instance number. Form B (one adapter): a WWPN or an instance number, "all"
// refused with "Please specify the HBA instance or WWPN number!". 0, or 130
// with the identifier parser's message.
int ParseAdapterFormA(const char *word);
int ParseAdapterFormB(const char *word);

}  // namespace hbacore
