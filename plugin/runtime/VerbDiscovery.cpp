#include "plugin/runtime/VerbDiscovery.h"

#include <cstring>
#include <string>

#include "core/CoreInit.h"
#include "core/HexDigits.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/VerbGrammar.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr char kPortPrefix[] = "FC_";
constexpr size_t kNameText = 23;  // "xx:xx:xx:xx:xx:xx:xx:xx"
constexpr size_t kPortText = sizeof kPortPrefix - 1 + kNameText;
constexpr char kTargetPart[] = "_Target_";

// The eight bytes of a name at text[at] as the identifiers write it (two
// lower-case hexadecimal digits each, ':' between them): the identifiers are
// compared whole with the ones made from the adapter list, so a name written
// any other way names nothing.
bool IdentifierName(const std::string &text, size_t at, uint8_t out[8]) {
  if (text.size() < at + kNameText) return false;
  for (size_t i = 0; i < 8; ++i) {
    const char *p = text.c_str() + at + 3 * i;
    if (i > 0 && p[-1] != ':') return false;
    unsigned value = 0;
    for (int j = 0; j < 2; ++j) {
      const int digit = hbacore::HexDigitValue(p[j], hbacore::HexLetters::kLower);
      if (digit < 0) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    out[i] = static_cast<uint8_t>(value);
  }
  return true;
}

// The word of a positional parameter among the verb's words (the
// identifier first), or null.
const std::string *PositionalWord(const grammar::Verb &verb, const CmdWords &args, const char *name) {
  size_t at = verb.id == grammar::IdKind::kNone ? 0 : 1;
  for (size_t i = 0; i < verb.paramCount; ++i) {
    const grammar::Param &p = verb.params[i];
    if (p.longForm) continue;
    if (strcmp(p.name, name) == 0) return at < args.size() ? &args[at] : nullptr;
    ++at;
  }
  return nullptr;
}

}  // namespace

void RequestDiscovery(const CmdWords &words) {
  bool twin = false;
  CmdWords args;
  const grammar::Verb *verb = VerbOfWords(words, &twin, &args);
  if (!verb) {
    // A help listing shows the namespaces' verbs, nothing of the host.
    for (const std::string &w : words)
      if (IsHelpWord(w.c_str())) {
        core_SetReadMultibootVersion(0);
        CoreSetTargestLUNDiscoveryOption(0);
        return;
      }
    return;
  }
  const grammar::Reads &reads = verb->reads;
  core_SetReadMultibootVersion(reads.multiboot ? 1 : 0);
  if (reads.targets == grammar::Targets::kNone) {
    CoreSetTargestLUNDiscoveryOption(0);
    return;
  }
  // No verb shows a LUN's host device name.
  CoreTargetDiscoveryScope scope;
  memset(&scope, 0, sizeof scope);
  scope.Probe = 1;
  if (reads.targets != grammar::Targets::kAll && verb->id != grammar::IdKind::kNone) {
    // The port the identifier names; one it does not name is no port of the
    // adapter list, and the command finds none whatever is discovered.
    const std::string id = args.empty() ? "" : args[0];
    if (id.compare(0, sizeof kPortPrefix - 1, kPortPrefix) != 0 ||
        !IdentifierName(id, sizeof kPortPrefix - 1, scope.PortName)) {
      CoreSetTargestLUNDiscoveryOption(0);
      return;
    }
    if (reads.targets == grammar::Targets::kListed) scope.Probe = 0;
    if (reads.targets == grammar::Targets::kOneProbed) {
      // The target the identifier names after the port, or the one the
      // verb's target-wwpn word names; none named, none is probed.
      bool named = false;
      if (verb->id == grammar::IdKind::kTarget || verb->id == grammar::IdKind::kLun) {
        named = id.compare(kPortText, sizeof kTargetPart - 1, kTargetPart) == 0 &&
                IdentifierName(id, kPortText + sizeof kTargetPart - 1, scope.TargetName);
      } else if (const std::string *wwpn = PositionalWord(*verb, args, "target-wwpn")) {
        named = grammar::ReadPortName(*wwpn, scope.TargetName);
      }
      if (!named) scope.Probe = 0;
    }
  } else if (reads.targets == grammar::Targets::kListed) {
    scope.Probe = 0;
  }
  CoreSetTargetDiscoveryScope(&scope);
}
