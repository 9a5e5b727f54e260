// The host command framework as the tests play it: it loads an extension
// file (refusing one that is not in the framework's form), takes a
// framework command line ("zendarfc port hbaparams setFile --identifier X
// -d 16_Gbps"), checks its parameters against their declaration, builds the
// program's words from the command's execute line, checks the program's
// document against the declared output and shows it through the formatter.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace esxfw {

// An element of an XML document: its tag, attributes, text and children.
struct Node {
  std::string tag;
  std::map<std::string, std::string> attrs;
  std::string text;
  std::vector<std::unique_ptr<Node>> children;
  const Node *child(const std::string &t) const;
  std::string attr(const std::string &name) const;
};

// The root element of a document, or null when it does not parse.
std::unique_ptr<Node> ParseXml(const std::string &text);

struct Parameter {
  std::string name, type, shortname, description;
  bool required = false;
  bool ranged = false;
  long min = 0, max = 0;
};

struct Command {
  std::string path;                // "zendarfc.port.hbaparams.setFile"
  std::vector<std::string> words;  // the path's words
  std::vector<Parameter> params;
  const Node *output = nullptr;  // the output-spec's value
  std::string formatter;
  std::map<std::string, std::string> formatParams;  // "fields:AdapterList" -> "Adapters"
  std::string execute;
  const Parameter *param(const std::string &name) const;
};

// The parameters given: name -> value ("" for a flag).
using Values = std::map<std::string, std::string>;

class Framework {
 public:
  // Loads an extension file as the framework does, in the forms public
  // extension files use too (the later framework namespace, a value pasted
  // without quotes, command paths in the framework's own namespaces, a
  // command without parameters or format parameters, a table without
  // show-header); false with what the framework refuses in *error.
  bool Load(const std::string &text, std::string *error);
  // Whether a file is in this project's own form of its extension file,
  // stricter than the framework: the first framework namespace, every value
  // in single quotes, every namespace of a command path declared, every
  // command of all five parts, every table with show-header true.
  static bool InOwnForm(const std::string &text, std::string *error);
  const std::vector<Command> &commands() const { return commands_; }
  const std::string &version() const { return version_; }

  // A command line of the framework: the command it names and the values of
  // its parameters; false with the refusal in *error (no such command, a
  // parameter the command does not declare, a value missing, of the wrong
  // type or outside its constraint, a required parameter left out).
  bool Parse(const std::vector<std::string> &line, const Command **command, Values *values, std::string *error) const;

  // The program's words: the execute line with $if{name, text} the text when
  // the parameter is given and $val{name} its value, split as a shell does
  // (blanks between words, single quotes keep what they hold as it is).
  static bool ProgramWords(const Command &c, const Values &values, std::vector<std::string> *words,
                           std::string *error);

  // What in a document does not fit the command's declared output (empty
  // when it fits): each structure holds every field its declaration names
  // and no other, each value of its declared type.
  static std::vector<std::string> CheckDocument(const std::string &document, const Command &c);

  // The document as the command's formatter shows it: simple, a structure
  // field by field ("Name: value", nested ones indented); table, a list of
  // structures as rows of the columns its fields name, under their header.
  static std::string Render(const std::string &document, const Command &c);

 private:
  bool LoadWith(const std::string &text, bool own, std::string *error);
  std::unique_ptr<Node> root_;
  std::string version_;
  std::vector<Command> commands_;
};

}  // namespace esxfw
