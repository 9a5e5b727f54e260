// The check of the words a verb is given against its grammar (its leading
// positional words and its options, VerbGrammar.h). A change verb runs it
// before it reads or changes anything, with its own verb's grammar, so a
// word the verb does not take never passes as part of a success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plugin/runtime/CmdProcessor.h"
#include "plugin/runtime/VerbGrammar.h"

namespace optwords {

// A verb's words as its grammar reads them: each of its positional words
// and options that the words give, with the value given. A worker reads
// its options here by their names in the verb's row ("data-rate"), and a
// value of words by its place among them, so that the row stays the only
// place an option, its forms and its words are written.
class GivenWords {
 public:
  // Whether the words give the word or option of the row of that name (a
  // flag or a positional word that is there).
  bool Has(const char *name) const;
  // The value given, as typed ("" when not given, and for a flag).
  const std::string &Value(const char *name) const;
  // The place of the value among the words of its parameter (0 the first;
  // compared without regard to case), -1 when not given or none of them.
  int WordIndex(const char *name) const;
  // The word at a place among the words of the verb's parameter of that
  // name, given or not ("" when it has none there).
  std::string WordAt(const char *name, size_t place) const;
  // The value as the whole decimal number it is (0 when not given).
  uint32_t Number(const char *name) const;
  // Whether the value of a switch (words "true|false", either case) is
  // its first word.
  bool IsTrue(const char *name) const { return WordIndex(name) == 0; }
  // The long form of a given option ("--data-rate"); "" when not given.
  const char *LongForm(const char *name) const;

  // The verb whose words these are (null before they are read).
  const grammar::Verb *verb() const { return verb_; }

  // Read by FindRefusedWord.
  explicit GivenWords(const grammar::Verb *verb = nullptr) : verb_(verb) {}
  void Add(const grammar::Param &param, const std::string &value);

 private:
  const std::string *Find(const char *name) const;
  const grammar::Verb *verb_;
  std::vector<std::pair<const grammar::Param *, std::string>> given_;
};

// The first word of words the verb does not take: after its positional
// words (the identifier first; a word that is there must be one of the
// word's words, when it has them), only its options, each at most once
// (long and short forms are one option) with its value; a value outside
// the option's words, range or form. A positional word may be missing (the
// verb tells). False when every word is understood, with what they give in
// *given when it is asked; else true with the word and a short reason in
// *word and *reason.
bool FindRefusedWord(const grammar::Verb &verb, const CmdWords &words, std::string *word, std::string *reason,
                     GivenWords *given = nullptr);

// As FindRefusedWord; a refused word is named on standard error (one line)
// and in the trace of className. True when the verb must refuse its words.
bool RefuseWords(const char *className, const grammar::Verb &verb, const CmdWords &words,
                 GivenWords *given = nullptr);

// A read verb that takes no options keeps every positional word it reads
// today; only a word that looks like an option ("-x", "--xyz") and is none
// of its own is refused (a lone "-" is a word, not an option).
bool RefuseStrayOptions(const char *className, const char *verb, const CmdWords &words);

// Names a refused word on standard error (one line) and in the trace:
// `<verb>: <reason>: "<word>"`. A command names one refusal, its first: a
// later one of the same command prints nothing.
void ReportRefusedWord(const char *className, const char *verb, const std::string &word, const char *reason);
// The same for the command being run (its verb as the user typed it).
void ReportRefusal(const char *className, const std::string &word, const std::string &reason);
// Names a refusal that no one word explains (a left-out word, a board the
// command does not serve): `<verb>: <cause>`, once per command as above.
void ReportCause(const char *className, const std::string &cause);

// Names the first of the verb's positional words (after its identifier)
// that the words leave out or give empty: `<verb>: the <name> is missing
// (<its words>)`; false, naming nothing, when none is missing.
bool ReportMissingWord(const char *className, const grammar::Verb &verb, const CmdWords &words);

// The framework starts each command with its verb; RefusalNamed then tells
// whether the command has named a refusal since.
void BeginCommand(const std::string &verb);
bool RefusalNamed();

// What an identifier of a kind ("port", "target", ...) is refused for:
// missing, not of the kind's form (`form` says what the form is), or
// naming nothing the host has; `asWritten` is the one the host has that
// differs from it in letter case only ("" none).
enum class IdFault { kMissing, kMalformed, kNamesNothing };
void ReportIdentifier(const char *className, const char *kind, const std::string &identifier, IdFault fault,
                      const char *form, const std::string &asWritten = "");

// Value checks the verbs share.
bool IsWholeDecimal(const std::string &text, uint32_t low, uint32_t high, uint32_t *out = nullptr);
bool IsListedWord(const char *words, const std::string &word);
// n is one of the numbers of words ('|' between them).
bool IsListedNumber(const char *words, uint32_t n);

}  // namespace optwords
