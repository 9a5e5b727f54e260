// The words a verb takes, as data: its leading positional words and its
// options (long and short name, the kind of value with its words or range).
// Each verb keeps its table beside its parser; the check below runs before
// the verb reads or changes anything, so a word the verb does not take never
// passes as part of a success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/runtime/CmdProcessor.h"

namespace optwords {

enum class Value {
  kNone,    // a word of its own, no value follows
  kWord,    // one of `words` ('|' between them), compared without regard to case
  kNumber,  // a whole decimal number from low to high; one of `words` when given
  kSwitch,  // "true" or "false", without regard to case
  kText,    // any one word; `form`, when given, says which are accepted
};

struct Option {
  const char *longName;   // "--login-retry-count"
  const char *shortName;  // "-u"
  Value value;
  const char *words = nullptr;
  uint32_t low = 0, high = 0;
  bool (*form)(const std::string &value) = nullptr;
};

struct Grammar {
  const char *verb;       // of the refusal line
  size_t positional;      // leading words the verb reads itself (the identifier first)
  const Option *options;  // then only these, each at most once with its value
  size_t optionCount;
  // Per leading word, null or its words ('|' between them, without regard
  // to case); a word that is there must be one of them (whether it must be
  // there the verb tells).
  const char *const *positionalWords = nullptr;
};

template <size_t N>
constexpr Grammar MakeGrammar(const char *verb, size_t positional, const Option (&options)[N],
                              const char *const *positionalWords = nullptr) {
  return Grammar{verb, positional, options, N, positionalWords};
}
constexpr Grammar MakeGrammar(const char *verb, size_t positional, const char *const *positionalWords = nullptr) {
  return Grammar{verb, positional, nullptr, 0, positionalWords};
}

// The first word of words[positional..] the grammar does not take: an
// unknown word, an option without its value or given a second time (long
// and short forms are one option), a value outside its words or range.
// False when every word is understood; else true with the word and a short
// reason in *word and *reason.
bool FindRefusedWord(const Grammar &grammar, const CmdWords &words, std::string *word, std::string *reason);

// As FindRefusedWord; a refused word is named on standard error (one line)
// and in the trace of className. True when the verb must refuse its words.
bool RefuseWords(const char *className, const Grammar &grammar, const CmdWords &words);

// A read verb that takes no options keeps every positional word it reads
// today; only a word that looks like an option ("-x", "--xyz") and is none
// of its own is refused (a lone "-" is a word, not an option).
bool RefuseStrayOptions(const char *className, const char *verb, const CmdWords &words);

// Names a refused word on standard error (one line) and in the trace.
void ReportRefusedWord(const char *className, const char *verb, const std::string &word, const char *reason);

// Every verb's table, listed by its namespace path ("port hbaparams") at
// start-up, so that a test can hold them against the verbs' descriptions.
struct Registration {
  Registration(const char *path, const Grammar &grammar);
  const char *path;
  const Grammar *grammar;
  const Registration *next;
};
// The table of a verb of a namespace, or null.
const Grammar *FindGrammar(const std::string &path, const std::string &verb);
// The first of the list (then ->next).
const Registration *Registered();

// Value checks the tables share.
bool IsWholeDecimal(const std::string &text, uint32_t low, uint32_t high, uint32_t *out = nullptr);
bool IsListedWord(const char *words, const std::string &word);

}  // namespace optwords
