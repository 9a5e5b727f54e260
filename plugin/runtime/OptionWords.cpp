// The check of a verb's words against its table.
#include "plugin/runtime/OptionWords.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace optwords {

namespace {

bool Named(const char *name, const std::string &word) {
  return name && name[0] && CompareNoCase(word.c_str(), name) == 0;
}

const Option *FindOption(const Grammar &g, const std::string &word) {
  for (size_t i = 0; i < g.optionCount; ++i)
    if (Named(g.options[i].longName, word) || Named(g.options[i].shortName, word)) return &g.options[i];
  return nullptr;
}

bool LooksLikeOption(const std::string &word) { return word.size() > 1 && word[0] == '-'; }

bool Accepts(const Option &o, const std::string &v) {
  switch (o.value) {
    case Value::kNone: return true;
    case Value::kWord: return IsListedWord(o.words, v);
    case Value::kSwitch: return CompareNoCase(v.c_str(), "true") == 0 || CompareNoCase(v.c_str(), "false") == 0;
    case Value::kNumber: {
      uint32_t n = 0;
      if (!IsWholeDecimal(v, o.low, o.high, &n)) return false;
      if (!o.words) return true;
      // The listed numbers: the value as a number is one of them.
      for (const char *at = o.words; *at;) {
        const char *end = strchr(at, '|');
        const std::string listed = end ? std::string(at, end) : std::string(at);
        uint32_t m = 0;
        if (IsWholeDecimal(listed, 0, UINT32_MAX, &m) && m == n) return true;
        if (!end) break;
        at = end + 1;
      }
      return false;
    }
    case Value::kText: return !v.empty() && (!o.form || o.form(v));
  }
  return false;
}

void Report(const char *className, const char *verb, const std::string &word, const std::string &reason) {
  fprintf(stderr, "%s: %s: \"%s\"\n", verb, reason.c_str(), word.c_str());
  TraceLogLevel(1, "%s::%s: %s: %s", className, verb, reason.c_str(), word.c_str());
}

const Registration *g_first = nullptr;

}  // namespace

Registration::Registration(const char *p, const Grammar &g) : path(p), grammar(&g), next(g_first) { g_first = this; }

const Registration *Registered() { return g_first; }

const Grammar *FindGrammar(const std::string &path, const std::string &verb) {
  for (const Registration *r = g_first; r; r = r->next)
    if (path == r->path && verb == r->grammar->verb) return r->grammar;
  return nullptr;
}

void ReportRefusedWord(const char *className, const char *verb, const std::string &word, const char *reason) {
  Report(className, verb, word, reason);
}

bool IsWholeDecimal(const std::string &text, uint32_t low, uint32_t high, uint32_t *out) {
  if (text.empty()) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
    if (n > high) return false;
  }
  if (n < low) return false;
  if (out) *out = static_cast<uint32_t>(n);
  return true;
}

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

bool FindRefusedWord(const Grammar &g, const CmdWords &words, std::string *word, std::string *reason) {
  if (g.positionalWords)
    for (size_t i = 0; i < g.positional && i < words.size(); ++i)
      if (g.positionalWords[i] && !IsListedWord(g.positionalWords[i], words[i])) {
        *word = words[i];
        *reason = "word not understood";
        return true;
      }
  std::vector<const Option *> seen;
  for (size_t i = g.positional; i < words.size(); ++i) {
    const Option *o = FindOption(g, words[i]);
    if (!o) {
      *word = words[i];
      *reason = LooksLikeOption(words[i]) ? "unknown option" : "word not understood";
      return true;
    }
    for (const Option *s : seen)
      if (s == o) {
        *word = words[i];
        *reason = "option given twice";
        return true;
      }
    seen.push_back(o);
    if (o->value == Value::kNone) continue;
    // The value is the next word; another option of the verb in its place
    // leaves this one without.
    if (i + 1 >= words.size() || FindOption(g, words[i + 1])) {
      *word = words[i];
      *reason = "option without its value";
      return true;
    }
    const std::string &v = words[++i];
    if (!Accepts(*o, v)) {
      *word = v;
      *reason = std::string("value not accepted for ") + words[i - 1];
      return true;
    }
  }
  return false;
}

bool RefuseWords(const char *className, const Grammar &grammar, const CmdWords &words) {
  std::string word, reason;
  if (!FindRefusedWord(grammar, words, &word, &reason)) return false;
  Report(className, grammar.verb, word, reason);
  return true;
}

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
