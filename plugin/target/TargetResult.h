// The result document of the per-target and per-LUN verbs: one structure
// with the "Message" and a list field that holds, on success, one entry
// whose "Data" carries the whole result text, and on failure nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "plugin/runtime/CmdStatus.h"
#include "plugin/runtime/Serializer.h"

struct TargetResultNames {
  const char *className;  // of the namespace, for its traces
  const char *structure;  // type name of the outer structure
  const char *listField;  // name of the field holding the list
  const char *entry;      // type name of the one inner structure
};

// The whole document; data null writes the list empty.
void WriteTargetResult(Serializer &out, int mode, const TargetResultNames &names, const char *message,
                       const std::string *data);

// The error document of a namespace: the status's text from its table
// ("Failed, Unknown" when it is not listed) and an empty list.
void DisplayTargetError(Serializer &out, const TargetResultNames &names, const StatusTexts &table, CmdStatus status,
                        int mode);

// The document of an information verb: "Success" and the text build()
// makes, traced as the namespace's function; when there is no memory for
// the text, the error document of status 42 instead. 0 or 42.
CmdStatus DisplayInfoDocument(Serializer &out, const TargetResultNames &names, const char *function, int mode,
                              const std::function<std::string()> &build);

// The status texts of the target and LUN information namespaces.
extern const StatusTexts kTargetInfoStatusTexts;

// The text of an information verb, built line by line: each line is
// traced as "<class>::<function>: <line>" and appended whole.
struct InfoText {
  const char *className;
  const char *function;
  std::string text;

  void Line(const char *format, ...) __attribute__((format(printf, 2, 3)));
};

// The characters of a fixed-width text field up to its first zero byte.
std::string FieldText(const uint8_t *field, size_t width);
