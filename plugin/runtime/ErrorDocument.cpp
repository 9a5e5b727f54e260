#include "plugin/runtime/ErrorDocument.h"

#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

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

const grammar::Verb *VerbOfWords(const CmdWords &words, bool *twin, CmdWords *args) {
  // As the command tree finds it: each namespace word pair ("-t port",
  // "-s hbaparams") anywhere among the words, the verb the first word left;
  // the deepest namespace that has the verb.
  const grammar::Verb *found = nullptr;
  size_t foundDepth = 0;
  for (size_t n = 0; n < grammar::kNamespaceCount; ++n) {
    const char *path = grammar::kNamespaces[n].path;
    CmdWords rest = words;
    size_t depth = 0;
    bool named = true;
    for (const auto &pair : grammar::NamespacePairs(path)) {
      int at = -1;
      named = FindWordPair(rest, pair.first, pair.second, &at);
      ++depth;
      if (!named) break;
      rest.erase(rest.begin() + at, rest.begin() + at + 2);
    }
    if (!named || depth <= foundDepth || rest.empty()) continue;
    if (const grammar::Verb *v = grammar::FindVerb(path, rest[0].c_str())) {
      found = v;
      foundDepth = depth;
      *twin = strcasecmp(v->verb, rest[0].c_str()) != 0;
      if (args) args->assign(rest.begin() + 1, rest.end());
    }
  }
  return found;
}

bool WriteStartupDocument(const CmdWords &words, const char *message) {
  bool twin = false;
  const grammar::Verb *v = VerbOfWords(words, &twin);
  std::string type;
  std::vector<grammar::DocumentField> fields;
  bool list = false;
  if (!v || twin || !grammar::FirstStructure(v->output, &type, &fields, &list)) return false;
  // Every field the verb's document declares: the cause in its outcome
  // field, nothing known in the others; a list holds that one structure.
  const std::string outcome = grammar::OutcomeField(*v);
  Serializer out;
  out.BeginOutput(OUTPUT_ESXCLI);
  if (list) out.BeginList(LIST_STRUCTURE);
  out.BeginStructure(type);
  for (const grammar::DocumentField &f : fields) {
    if (f.name == outcome) {
      out.WriteStringField(f.name, message);
      continue;
    }
    switch (f.kind) {
      case 'b': out.WriteBoolField(f.name, false); break;
      case 'i': out.WriteIntField(f.name, 0, INT_SIGNED32); break;
      case 'l': out.WriteEmptyList(f.name); break;
      default: out.WriteStringField(f.name, cstr::kUnknown); break;
    }
  }
  out.EndStructure();
  if (list) out.EndList();
  out.EndOutput();
  fflush(stdout);
  return true;
}
