// The check of a verb's words against its grammar.
#include "plugin/runtime/OptionWords.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace optwords {

namespace {

using grammar::Param;
using grammar::ValueType;

// Decides just the wording of a refusal: -5 is an unknown option, while a lone - is a word not
// understood.
bool LooksLikeOption(const std::string &word) { return word.size() > 1 && word[0] == '-'; }

// Checks one value against its parameter's type. A flag has no value and passes. Where a word list
// is set for a text type it alone decides, and the form is not asked. An empty value fails for the
// types that take one.
bool Accepts(const Param &p, const std::string &v) {
  switch (p.type) {
    case ValueType::kFlag:
      return true;
    case ValueType::kInt: {
      // low above high stands for no range; the value may then be any number that fits 32 bits.
      const bool ranged = p.low <= p.high;
      uint32_t n = 0;
      if (!IsWholeDecimal(v, ranged ? static_cast<uint32_t>(p.low) : 0,
                          ranged ? static_cast<uint32_t>(p.high) : UINT32_MAX, &n))
        return false;
      // Compared as numbers, so with the list 4|8 the value 08 is accepted.
      return !p.words || IsListedNumber(p.words, n);
    }
    case ValueType::kBool:
    case ValueType::kString:
    case ValueType::kStringList:
      if (p.words) return IsListedWord(p.words, v);
      return !v.empty() && (!p.form || p.form(v));
  }
  return false;
}

// A positional word is held to its words, range or form when it has one
// and the verb does not answer an other value itself; any other is the verb's.
bool ChecksPositional(const Param &p) {
  return !p.verbTells && (p.words || p.form || (p.type == ValueType::kInt && p.low <= p.high));
}

// The command being run and whether it named a refusal.
std::string gVerb = "?";
bool gNamed = false;

// Each line goes to the trace, but just the first of a command reaches standard error, so the user
// sees the first cause and not what follows from it. BeginCommand opens the way for the next
// command.
void Line(const char *className, const std::string &text) {
  TraceLogLevel(1, "%s::%s", className, text.c_str());
  if (gNamed) return;
  gNamed = true;
  fprintf(stderr, "%s\n", text.c_str());
}

// Puts the parts in the order verb, reason, word, as in: list: unknown option: "-x".
void Report(const char *className, const char *verb, const std::string &word, const std::string &reason) {
  Line(className, std::string(verb) + ": " + reason + ": \"" + word + "\"");
}

}  // namespace

void ReportRefusedWord(const char *className, const char *verb, const std::string &word, const char *reason) {
  Report(className, verb, word, reason);
}

// Takes the verb from the last BeginCommand, for callers that do not have its name;
// ReportRefusedWord is given it.
void ReportRefusal(const char *className, const std::string &word, const std::string &reason) {
  Report(className, gVerb.c_str(), word, reason);
}

void ReportCause(const char *className, const std::string &cause) { Line(className, gVerb + ": " + cause); }

// Names the first positional word that is absent or empty and returns true. False means that it
// reported nothing. FindRefusedWord lets missing positional words pass, so this is where they get
// a text.
bool ReportMissingWord(const char *className, const grammar::Verb &verb, const CmdWords &words) {
  size_t at = verb.id == grammar::IdKind::kNone ? 0 : 1;
  for (size_t i = 0; i < verb.paramCount; ++i) {
    const Param &p = verb.params[i];
    // A parameter with a long form is an option and takes no place among the positional words.
    if (p.longForm) continue;
    if (at >= words.size() || words[at].empty()) {
      // The search ends here without a text, and later parameters are not looked at.
      if (p.undeclared) return false;
      std::string cause = std::string("the ") + p.name + " is missing";
      if (p.words) {
        std::string listed = p.words;
        // Turns the bars of the grammar into commas: for a parameter named state with the words
        // on|off the cause ends as the state is missing (on, off). The inserted text has no bar,
        // so the loop ends.
        for (size_t bar; (bar = listed.find('|')) != std::string::npos;) listed.replace(bar, 1, ", ");
        cause += " (" + listed + ")";
      }
      ReportCause(className, cause);
      return true;
    }
    ++at;
  }
  return false;
}

// Has to run before a command's first report. Without it the text would carry the previous verb,
// and a refusal already named would keep the new one off standard error.
void BeginCommand(const std::string &verb) {
  gVerb = verb.empty() ? "?" : verb;
  gNamed = false;
}

bool RefusalNamed() { return gNamed; }

// Words the three ways an identifier can fail. form describes the expected shape and is used for
// the missing and malformed cases; asWritten is used when nothing matches, and if it is not empty
// the text shows the spelling that would have matched.
void ReportIdentifier(const char *className, const char *kind, const std::string &identifier, IdFault fault,
                      const char *form, const std::string &asWritten) {
  const std::string k = kind;
  switch (fault) {
    case IdFault::kMissing:
      ReportCause(className, "the " + k + " identifier is missing (" + form + ")");
      return;
    case IdFault::kMalformed:
      // The article follows the first letter: an adapter identifier, but a port identifier.
      ReportRefusal(className, identifier, "not " + std::string(k[0] == 'a' ? "an " : "a ") + k + " identifier (" +
                                               form + ")");
      return;
    case IdFault::kNamesNothing:
      ReportRefusal(className, identifier,
                    asWritten.empty() ? "no " + k + " of this host has this identifier"
                                      : "no " + k + " of this host has this identifier (names are matched as "
                                                    "written: the " + k + "'s is " + asWritten + ")");
      return;
  }
}

// Accepts digits alone: a sign, a blank or empty text is refused, while leading zeros pass. *out
// is written just on success, so a caller's preset value survives a refusal.
bool IsWholeDecimal(const std::string &text, uint32_t low, uint32_t high, uint32_t *out) {
  if (text.empty()) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
    // Checked at every digit, so n is at most 4294967295 before the next step and its tenfold fits
    // 64 bits. With that limit 4294967296 is refused at its last digit instead of wrapping to 0.
    if (n > high) return false;
  }
  if (n < low) return false;
  if (out) *out = static_cast<uint32_t>(n);
  return true;
}

// Compares whole entries and ignores case: in on|off, OFF is found and of is not. An empty word is
// refused at the start, so an empty entry in the list can never match it.
bool IsListedWord(const char *words, const std::string &word) {
  if (!words || word.empty()) return false;
  for (const char *at = words;;) {
    const char *end = strchr(at, '|');
    const std::string listed = end ? std::string(at, end) : std::string(at);
    if (CompareNoCase(listed.c_str(), word.c_str()) == 0) return true;
    if (!end) return false;
    at = end + 1;
  }
}

// Entries are read as numbers before the comparison, and one that is not a whole decimal is passed
// over.
bool IsListedNumber(const char *words, uint32_t n) {
  if (!words) return false;
  for (const char *at = words; *at;) {
    const char *end = strchr(at, '|');
    const std::string listed = end ? std::string(at, end) : std::string(at);
    uint32_t m = 0;
    if (IsWholeDecimal(listed, 0, UINT32_MAX, &m) && m == n) return true;
    if (!end) break;
    at = end + 1;
  }
  return false;
}

// Keeps the address of the parameter, so the grammar entry has to live as long as this object.
void GivenWords::Add(const grammar::Param &param, const std::string &value) { given_.emplace_back(&param, value); }

// Names are compared with case, and the first entry of that name is returned. The pointer leads
// into this object and must not outlive it.
const std::string *GivenWords::Find(const char *name) const {
  for (const auto &g : given_)
    if (strcmp(g.first->name, name) == 0) return &g.second;
  return nullptr;
}

bool GivenWords::Has(const char *name) const { return Find(name) != nullptr; }

// The empty text stands for a word not given, but a flag that was given also has it; Has tells the
// two apart.
const std::string &GivenWords::Value(const char *name) const {
  // Static because a reference to it is returned.
  static const std::string kNone;
  const std::string *v = Find(name);
  return v ? *v : kNone;
}

int GivenWords::WordIndex(const char *name) const {
  for (const auto &g : given_)
    if (strcmp(g.first->name, name) == 0) return grammar::WordIndex(*g.first, g.second);
  return -1;
}

// Asks the verb's grammar and not the words given, so it also answers for a parameter the user
// left out. Empty without a verb or such a parameter.
std::string GivenWords::WordAt(const char *name, size_t place) const {
  const grammar::Param *p = verb_ ? grammar::FindParam(*verb_, name) : nullptr;
  return p ? grammar::WordAt(*p, place) : "";
}

// Empty for a positional word as well as for an option that was not given.
const char *GivenWords::LongForm(const char *name) const {
  for (const auto &g : given_)
    if (strcmp(g.first->name, name) == 0 && g.first->longForm) return g.first->longForm;
  return "";
}

// 0 is the answer for a word not given, for one that is no 32-bit number and for a real 0; ask Has
// where that matters.
uint32_t GivenWords::Number(const char *name) const {
  uint32_t n = 0;
  const std::string *v = Find(name);
  return v && IsWholeDecimal(*v, 0, UINT32_MAX, &n) ? n : 0;
}

// Reads the positional words first and the options after them, and stops at the first word that
// does not fit. True means refused, with *word and *reason set, so neither may be null. given may
// be null and is filled just when the whole line was understood.
bool FindRefusedWord(const grammar::Verb &verb, const CmdWords &words, std::string *word, std::string *reason,
                     GivenWords *given) {
  GivenWords read(&verb);
  const size_t positional = grammar::PositionalCount(verb);
  // The positional words in order, after the identifier.
  size_t at = verb.id == grammar::IdKind::kNone ? 0 : 1;
  // Ends when the words run out, so a missing positional word is no refusal here.
  for (size_t i = 0; i < verb.paramCount && at < words.size(); ++i) {
    const Param &p = verb.params[i];
    if (p.longForm) continue;
    if (ChecksPositional(p) && !Accepts(p, words[at])) {
      *word = words[at];
      *reason = "word not understood";
      return true;
    }
    read.Add(p, words[at++]);
  }
  std::vector<const Param *> seen;
  for (size_t i = positional; i < words.size(); ++i) {
    const Param *o = grammar::FindOption(verb, words[i].c_str());
    if (!o) {
      *word = words[i];
      *reason = LooksLikeOption(words[i]) ? "unknown option" : "word not understood";
      return true;
    }
    // Compares the grammar entries and not the spelling, so two spellings that lead to the same
    // entry count as given twice.
    for (const Param *s : seen)
      if (s == o) {
        *word = words[i];
        *reason = "option given twice";
        return true;
      }
    seen.push_back(o);
    if (o->type == ValueType::kFlag) {
      read.Add(*o, "");
      continue;
    }
    // The value is the next word; another option of the verb in its place
    // leaves this one without.
    if (i + 1 >= words.size() || grammar::FindOption(verb, words[i + 1].c_str())) {
      *word = words[i];
      *reason = "option without its value";
      return true;
    }
    // Steps onto the value, so the loop goes on after it: with an option at place 1 its value is
    // at 2 and the next option is looked for at 3. words[i - 1] below is then the option as typed.
    const std::string &v = words[++i];
    if (!Accepts(*o, v)) {
      *word = v;
      *reason = std::string("value not accepted for ") + words[i - 1];
      return true;
    }
    read.Add(*o, v);
  }
  if (given) *given = read;
  return false;
}

// Joins the check and its report. True tells the caller that the refusal has been reported; on
// false, given holds the words read.
bool RefuseWords(const char *className, const grammar::Verb &verb, const CmdWords &words, GivenWords *given) {
  std::string word, reason;
  if (!FindRefusedWord(verb, words, &word, &reason, given)) return false;
  Report(className, *verb.verb ? verb.verb : "?", word, reason);
  return true;
}

// For words checked without a grammar. The first word is not looked at, help words pass, and the
// first other option ends the search, so one call reports one option at most.
bool RefuseStrayOptions(const char *className, const char *verb, const CmdWords &words) {
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string &w = words[i];
    // "-x" or "--xyz"; "-1" and a lone "-" stay words.
    const bool option = w.size() > 1 && w[0] == '-' &&
                        (isalpha(static_cast<unsigned char>(w[1])) || (w[1] == '-' && w.size() > 2));
    if (!option || IsHelpWord(w.c_str())) continue;
    Report(className, verb, words[i], "unknown option");
    return true;
  }
  return false;
}

}  // namespace optwords
