// The error document every namespace shows for a failed command: its result
// structure with the "Message" of the status and the result left empty; and
// the document of a run that ends before its command's work.
#pragma once

#include "plugin/runtime/ProgramBasics.h"
#include "plugin/runtime/Serializer.h"
#include "plugin/runtime/VerbGrammar.h"

struct ErrorDocument {
  const char *className;     // of the traces (function "DisplayError")
  const char *structure;     // the result structure
  const char *emptyList;     // the result list, written empty; null: none
  const char *unknownField;  // or a field written "Unknown" (and traced); null: none
  bool tracesEntry;          // "Entered" before the document
  bool tracesExit;           // "Exiting" after it
  const char *function = nullptr;  // of the traces, where not "DisplayError"
};

// Writes the document of text; "Reboot Required" comes first when reboot
// is given. The message (and an unknown field) are traced
// "<class>::<function>: <name>=<value>".
void WriteErrorDocument(Serializer &out, int mode, const ErrorDocument &doc, const char *text,
                        const bool *reboot = nullptr);

// The verb the program's words name ("-t port -s hbaparams setFile ..."),
// found in the grammar before the library is started: its row, or null when
// the words name no verb; *twin tells whether they name its text twin, and
// *args (when given) gets the words the verb is given (those after it, the
// namespace words taken out).
const grammar::Verb *VerbOfWords(const CmdWords &words, bool *twin, CmdWords *args = nullptr);

// A run that ends before the verb's work (the library not started): under
// the plain entry of a verb, writes that verb's document with every field it
// declares, the message in its outcome field (grammar::OutcomeField) and the
// others false, 0, "Unknown" or an empty list, and returns true;
// under a twin, help, the prompt or words that name no verb it writes
// nothing and returns false (the caller prints the text). It traces nothing.
bool WriteStartupDocument(const CmdWords &words, const char *message);
