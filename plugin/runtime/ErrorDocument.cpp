#include "plugin/runtime/ErrorDocument.h"

#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/TraceLog.h"

void WriteErrorDocument(Serializer &out, int mode, const ErrorDocument &doc, const char *text, const bool *reboot) {
  const char *kFn = doc.function ? doc.function : "DisplayError";
  if (doc.tracesEntry) TraceLogLevel(1, "%s::%s: Entered", doc.className, kFn);
  out.BeginOutput(mode);
  out.BeginStructure(doc.structure);
  if (reboot) out.WriteBoolField(cstr::kRebootRequired, *reboot);
  out.WriteStringField(cstr::kMessage, text);
  TraceLogLevel(1, "%s::%s: %s=%s", doc.className, kFn, cstr::kMessage, text);
  if (doc.emptyList) out.WriteEmptyList(doc.emptyList);
  if (doc.unknownField) {
    out.WriteStringField(doc.unknownField, cstr::kUnknown);
    TraceLogLevel(1, "%s::%s: %s=%s", doc.className, kFn, doc.unknownField, cstr::kUnknown);
  }
  out.EndStructure();
  out.EndOutput();
  if (doc.tracesExit) TraceLogLevel(1, "%s::%s: Exiting", doc.className, kFn);
}
