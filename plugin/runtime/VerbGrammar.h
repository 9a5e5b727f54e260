// The grammar of every verb of hbaplugin, as data: the namespace it lives in,
// the identifier it takes, its positional words and its options (long and
// short form, value type, value words or range, required or not), what it
// changes and when that takes effect, and the XML document its plain entry
// prints. One row per verb; the "cli" twin and "help" of each namespace take
// the grammar of their verb and namespace. The framework descriptor
// (platform/esxcli/zendar-fc.xml) and the read-me's command list
// (data/ZFC_ESXCLI_Readme.txt) are written from these rows by
// plugin/tools/write_esxcli_files.cpp, and tests/platform/esxcli checks the
// program against them.
//
// Plain constant data: nothing here runs when the program starts.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace grammar {

// What the first word after the verb names.
enum class IdKind { kNone, kAdapter, kPort, kTarget, kLun };

// What of the targets and LUNs a verb's answer and its checks read.
enum class Targets {
  kNone,        // none
  kListed,      // the targets of the named port (of every port for a verb that names none), none of them probed
  kOneProbed,   // those, the one the verb names (its identifier, or its target-wwpn word) probed with its LUNs
  kPortProbed,  // every target of the named port, each probed with its LUNs
  kAll,         // every target and LUN of every port
};
// What a verb reads of what the library discovers at its start: the program
// asks for that much (VerbDiscovery.h).
struct Reads {
  Targets targets;
  bool multiboot = false;  // the adapters' multiboot version
};

// The framework's value types of a parameter.
enum class ValueType { kString, kInt, kBool, kFlag, kStringList };

struct Param {
  const char *name;       // the descriptor's parameter name ("data-rate", "file")
  const char *longForm;   // "--data-rate"; null for a positional word
  const char *shortForm;  // "-d"; null for a positional word
  ValueType type;
  const char *words;  // the accepted value words, '|' between them (compared without regard
                      // to case unless the description says otherwise); null: see the range
                      // or the description
  long low, high;     // the range of a number (low > high: no range); every number has one,
                      // a number of words from its least to its greatest word (only the
                      // words are taken)
  bool required;
  const char *description;  // what the value sets
  const char *sample;       // a valid value on the built-in fleet (its examples)
  // A text value without words: which texts are of the value's form (null:
  // any word that is not empty).
  bool (*form)(const std::string &value) = nullptr;
  // A value outside the words or the range is refused by the verb itself,
  // with its own answer (the word check lets it pass).
  bool verbTells = false;
  // A positional word the verb takes and ignores (users type it by habit):
  // the word check accepts it, the descriptor and the read-me do not offer it.
  bool undeclared = false;
};

struct Namespace {
  const char *path;             // "port.hbaparams": the namespace words "-t port -s hbaparams"
  const char *description;      // as its parent's help lists it
  const char *helpDescription;  // of its "help" verb
};

struct Verb {
  const char *path;     // the namespace's path
  const char *verb;     // the plain entry; its twin is cliVerb or "<verb>cli"
  const char *cliVerb;  // null: "<verb>cli"
  const char *description;
  const char *cliDescription;  // null: the plain one
  IdKind id;
  Reads reads;
  const Param *params;  // the positional words in order, then the options
  size_t paramCount;
  const char *effect;  // what it changes and when that takes effect; null for a read
  // The document of the plain entry, every field of which each answer
  // carries (a failure too): nested structures and lists, written
  // Type{Field:type,...}, a list of structures [Type{...}], a field's type
  // one of string, bool, int or such a list.
  const char *output;
  const char *shows = nullptr;     // what a read prints, in words
  const char *sampleId = nullptr;  // an identifier of the built-in fleet the verb suits (its example and its
                                   // test); null: the usual one of its kind
  // The field of the first structure that tells the outcome; null: Message.
  // A run that ends before the verb's work (the library not started, a user
  // other than root) prints the first structure once, this field holding
  // the cause and every other field false, 0, "Unknown" or an empty list.
  const char *outcome = nullptr;
};

// A field of the first structure of a document.
struct DocumentField {
  std::string name;
  char kind;  // 's' string, 'b' bool, 'i' int, 'l' a list
};
// The first structure of a document text (Verb::output): its type name and
// its fields in order, and whether the document is a list of it; false when
// the text does not begin with a structure.
bool FirstStructure(const char *output, std::string *type, std::vector<DocumentField> *fields, bool *list);
// The field of a verb's first structure that tells the outcome.
inline const char *OutcomeField(const Verb &v) { return v.outcome ? v.outcome : "Message"; }

// The main namespace (path ""), then every namespace in the order of the
// help listings: a namespace before its sub-namespaces.
extern const Namespace kNamespaces[];
extern const size_t kNamespaceCount;
// Every verb, in the order of its namespace's table.
extern const Verb kVerbs[];
extern const size_t kVerbCount;

// The namespace of a path ("port.hbaparams", "" the main one); null when
// the grammar has none.
const Namespace *FindNamespace(const char *path);
// The verb of a namespace path ("port.hbaparams", "setFile"), its twin's
// name accepted too; null when the grammar has none.
const Verb *FindVerb(const char *path, const char *verb);
// As FindVerb, for a worker that checks its words against its verb: a verb
// the grammar lacks is one that takes no word at all, so a misspelt name
// refuses every command rather than let one word pass.
const Verb &VerbOf(const char *path, const char *verb);
// The words a verb reads by position: the identifier (when it takes one),
// then its positional words. The options follow them.
size_t PositionalCount(const Verb &verb);
// The option of a verb that a word names (its long or short form, compared
// without regard to case); null when the verb declares no such option.
const Param *FindOption(const Verb &verb, const char *word);
// The parameter of a verb by its name ("count"); null when it has none.
const Param *FindParam(const Verb &verb, const char *name);
// The place of a value among a parameter's words (0 the first; compared
// without regard to the case of ASCII letters), -1 when it is none of them.
int WordIndex(const Param &param, const std::string &value);
// The same for the verb's parameter of that name; -1 when it has none.
int WordIndex(const Verb &verb, const char *name, const std::string &value);
// The parameter's word at a place; "" past its last.
std::string WordAt(const Param &param, size_t index);
// The parameter's words with a separator between them ("ON, OFF" for ", ").
std::string JoinedWords(const Param &param, const char *separator);

// The forms of text values: a port name, eight bytes of one or two
// hexadecimal digits separated by ':' (into out when it is given); a boot
// drive, a port name with an optional "-<LUN>" (0 to 65535).
bool ReadPortName(const std::string &text, unsigned char out[8]);
bool IsPortName(const std::string &text);
bool IsBootDrive(const std::string &text);

// The program's option and name of a namespace path's last part:
// "port.hbaparams" is "-s" and "hbaparams" (-s under adapter and port, -v
// under target and lun), "port" is "-t" and "port"; "" and "" for "".
inline const char *NamespaceOption(const char *path) {
  const char *dot = strchr(path, '.');
  if (!*path) return "";
  if (!dot) return "-t";
  const size_t top = static_cast<size_t>(dot - path);
  return (top == 7 && strncmp(path, "adapter", 7) == 0) || (top == 4 && strncmp(path, "port", 4) == 0) ? "-s" : "-v";
}
inline const char *NamespaceLastName(const char *path) {
  const char *dot = strchr(path, '.');
  return dot ? dot + 1 : path;
}

// The program's option and name pairs of a namespace path, in order:
// "port.hbaparams" is ("-t", "port"), ("-s", "hbaparams"); none for "".
inline std::vector<std::pair<std::string, std::string>> NamespacePairs(const std::string &path) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (path.empty()) return pairs;
  const size_t dot = path.find('.');
  pairs.emplace_back("-t", path.substr(0, dot));
  if (dot != std::string::npos) pairs.emplace_back(NamespaceOption(path.c_str()), path.substr(dot + 1));
  return pairs;
}

// The same pairs as the program's words: "-t port -s hbaparams"; "" none.
inline std::string NamespaceWords(const std::string &path) {
  std::string words;
  for (const auto &pair : NamespacePairs(path)) words += (words.empty() ? "" : " ") + pair.first + " " + pair.second;
  return words;
}

}  // namespace grammar
