// The result and error documents shared by the target and LUN namespaces.
#include "plugin/target/TargetResult.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/TraceLog.h"

// Builds the result and error documents and the text that goes into them. An information verb's
// build() typically gathers lines through InfoText, and DisplayInfoDocument then writes either the
// success document or the error document, using the status table below for the latter.
const StatusTexts kTargetInfoStatusTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_MEMORY_ERROR}, {}};

void WriteTargetResult(Serializer &out, int mode, const TargetResultNames &names, const char *message,
                       const std::string *data) {
  out.BeginOutput(mode);
  out.BeginStructure(names.structure);
  out.WriteStringField(cstr::kMessage, message);
  // Only a null pointer gives the empty list; an empty string still writes one entry.
  if (data)
    out.WriteTextBlockList(names.listField, names.entry, data->c_str(), data->size());
  else
    out.WriteEmptyList(names.listField);
  out.EndStructure();
  out.EndOutput();
}

void DisplayTargetError(Serializer &out, const TargetResultNames &names, const StatusTexts &table, CmdStatus status,
                        int mode) {
  const ErrorDocument doc = {names.className, names.structure, names.listField, nullptr, true, true};
  WriteErrorDocument(out, mode, doc, LookupStatusText(table, status));
}

CmdStatus DisplayInfoDocument(Serializer &out, const TargetResultNames &names, const char *function, int mode,
                              const std::function<std::string()> &build) {
  TraceLogLevel(1, "%s::%s: Entered", names.className, function);
  std::string text;
  try {
    // Only build() runs inside the try, so nothing of the success document has been written when
    // the error document starts.
    text = build();
  } catch (const std::bad_alloc &) {
    TraceLogLevel(4, "%s::%s: Output memory alloc failed", names.className, function);
    DisplayTargetError(out, names, kTargetInfoStatusTexts, CMD_MEMORY_ERROR, mode);
    return CMD_MEMORY_ERROR;
  }
  WriteTargetResult(out, mode, names, cstr::kSuccess, &text);
  TraceLogLevel(1, "%s::%s: Exiting", names.className, function);
  return CMD_SUCCESS;
}

std::string FieldText(const uint8_t *field, size_t width) {
  const void *end = memchr(field, 0, width);
  // A field filled to its last byte has no zero, so the whole width is taken: "AB" and a zero in 8
  // bytes give 2 characters, 8 nonzero bytes give 8.
  size_t n = end ? static_cast<size_t>(static_cast<const uint8_t *>(end) - field) : width;
  return std::string(reinterpret_cast<const char *>(field), n);
}

void InfoText::Line(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string line;
  FormatStringV(line, format, args);
  va_end(args);
  // The line is formatted once, so trace and result get the same characters; no line break is
  // added here.
  TraceLogLevel(1, "%s::%s: %s", className, function, line.c_str());
  text += line;
}
