// The check of the words a verb is given against its grammar (its leading
// positional words and its options, VerbGrammar.h). A change verb runs it
// before it reads or changes anything, with its own verb's grammar, so a
// word the verb does not take never passes as part of a success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/runtime/CmdProcessor.h"
#include "plugin/runtime/VerbGrammar.h"

namespace optwords {

// The first word of words the verb does not take: after its positional
// words (the identifier first; a word that is there must be one of the
// word's words, when it has them), only its options, each at most once
// (long and short forms are one option) with its value; a value outside
// the option's words, range or form. A positional word may be missing (the
// verb tells). False when every word is understood; else true with the word
// and a short reason in *word and *reason.
bool FindRefusedWord(const grammar::Verb &verb, const CmdWords &words, std::string *word, std::string *reason);

// As FindRefusedWord; a refused word is named on standard error (one line)
// and in the trace of className. True when the verb must refuse its words.
bool RefuseWords(const char *className, const grammar::Verb &verb, const CmdWords &words);

// A read verb that takes no options keeps every positional word it reads
// today; only a word that looks like an option ("-x", "--xyz") and is none
// of its own is refused (a lone "-" is a word, not an option).
bool RefuseStrayOptions(const char *className, const char *verb, const CmdWords &words);

// Names a refused word on standard error (one line) and in the trace.
void ReportRefusedWord(const char *className, const char *verb, const std::string &word, const char *reason);

// Value checks the verbs share.
bool IsWholeDecimal(const std::string &text, uint32_t low, uint32_t high, uint32_t *out = nullptr);
bool IsListedWord(const char *words, const std::string &word);
// n is one of the numbers of words ('|' between them).
bool IsListedNumber(const char *words, uint32_t n);

}  // namespace optwords
