// The error document every namespace shows for a failed command: its result
// structure with the "Message" of the status and the result left empty.
#pragma once

#include "plugin/runtime/Serializer.h"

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
