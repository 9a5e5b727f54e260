// The host command framework as the tests play it (see framework.h).
#include "tests/platform/esxcli/framework.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>

namespace esxfw {

namespace {

// The framework's XML namespaces of an extension file: the first one's form
// and a later one's; this project's file names the first.
const char kFrameworkNamespace[] = "http://www.vmware.com/Products/ESX/5.0/esxcli/";
const char kLaterFrameworkNamespace[] = "http://www.vmware.com/Products/ESX/6.0/esxcli/";

// The rules a file is held to: the framework's, or this project's own form
// of its file, stricter than what the framework and public files take.
struct Rules {
  // When true, a file must also name the first namespace, declare each namespace of its paths,
  // give all five parts of a command, quote its values and ask for a table's header.
  bool own;
};

// Decodes the five named entities in one pass, so a decoded ampersand is not read again:
// "&amp;lt;" gives "&lt;". Another entity, a numeric one included, becomes "?".
std::string Unescaped(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const size_t semi = s.find(';', i);
    const std::string e = s.substr(i + 1, semi - i - 1);
    out += e == "amp" ? "&" : e == "lt" ? "<" : e == "gt" ? ">" : e == "quot" ? "\"" : e == "apos" ? "'" : "?";
    i = semi;
  }
  return out;
}

// A small reader of the XML the extension file and the program write:
// elements, attributes in double quotes, text, comments, the declaration.
class XmlReader {
 public:
  // The reader keeps a reference, so the string must outlive it. One reader serves one text, since
  // at_ moves only forward.
  explicit XmlReader(const std::string &s) : s_(s) {}
  std::unique_ptr<Node> Root() {
    Skip();
    auto n = Element();
    if (ok_) Skip();
    // The whole text must be used up: a second element or stray text after the root gives null,
    // while white space and comments there are passed over.
    return ok_ && at_ == s_.size() ? std::move(n) : nullptr;
  }

 private:
  void Skip() {
    // Loops because white space, declarations and comments may follow one another in any number.
    // Comparing at the very end of the text is allowed and matches nothing.
    for (;;) {
      while (at_ < s_.size() && isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
      const char *end = s_.compare(at_, 2, "<?") == 0 ? "?>" : s_.compare(at_, 4, "<!--") == 0 ? "-->" : nullptr;
      if (!end) return;
      const size_t close = s_.find(end, at_);
      if (close == std::string::npos) {
        ok_ = false;
        return;
      }
      at_ = close + strlen(end);
    }
  }
  // Expects at_ on the "<" of an element and leaves it just past that element's end. Attributes
  // are read first, then text and children by turns; children are read by recursion.
  std::unique_ptr<Node> Element() {
    auto n = std::make_unique<Node>();
    if (at_ >= s_.size() || s_[at_] != '<') return Fail();
    const size_t end = s_.find_first_of(" \n/>", ++at_);
    if (end == std::string::npos) return Fail();
    n->tag = s_.substr(at_, end - at_);
    at_ = end;
    for (;;) {
      while (at_ < s_.size() && isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
      // An element closed in its own tag has neither text nor children, so the content loop is
      // passed by.
      if (s_.compare(at_, 2, "/>") == 0) {
        at_ += 2;
        return n;
      }
      if (at_ >= s_.size()) return Fail();
      if (s_[at_] == '>') break;
      const size_t eq = s_.find('=', at_);
      // The value must follow the equals sign at once and in double quotes; single quotes or a
      // space between them fail the whole document.
      if (eq == std::string::npos || s_.compare(eq + 1, 1, "\"") != 0) return Fail();
      const size_t close = s_.find('"', eq + 2);
      if (close == std::string::npos) return Fail();
      n->attrs[s_.substr(at_, eq - at_)] = Unescaped(s_.substr(eq + 2, close - eq - 2));
      at_ = close + 1;
    }
    ++at_;
    for (;;) {
      const size_t lt = s_.find('<', at_);
      if (lt == std::string::npos) return Fail();
      // The pieces of text around children are joined and nothing is trimmed. Callers compare text
      // exactly, so " simple " would not be the formatter "simple".
      n->text += Unescaped(s_.substr(at_, lt - at_));
      at_ = lt;
      if (s_.compare(at_, 2, "</") == 0) {
        const size_t close = s_.find('>', at_);
        if (close == std::string::npos || s_.substr(at_ + 2, close - at_ - 2) != n->tag) return Fail();
        at_ = close + 1;
        return n;
      }
      // Skip takes the comment and the white space behind it, so neither joins the element's text.
      if (s_.compare(at_, 4, "<!--") == 0) {
        Skip();
        continue;
      }
      n->children.push_back(Element());
      // ok_ is shared by the whole recursion, so one failed child ends each element around it and
      // the tree is dropped.
      if (!ok_) return nullptr;
    }
  }
  std::unique_ptr<Node> Fail() {
    ok_ = false;
    return nullptr;
  }
  const std::string &s_;
  size_t at_ = 0;
  bool ok_ = true;
};

bool IsWhole(const std::string &v, long *out) {
  // Eighteen digits at most keep stol within a 64-bit long, whose largest value has nineteen. An
  // empty string, a plus sign or a space does not match, and *out then stays as it was.
  if (!std::regex_match(v, std::regex("-?[0-9]{1,18}"))) return false;
  *out = std::stol(v);
  return true;
}

// The fields a structure of the declared output names.
std::set<std::string> DeclaredFields(const Node &structure) {
  std::set<std::string> names;
  for (const auto &f : structure.children) names.insert(f->attr("name"));
  return names;
}

// --- the form of an extension file ---------------------------------------

bool Refuse(std::string *error, const std::string &why) {
  *error = why;
  // The constant result lets a check give its reason and end in one return statement.
  return false;
}

// Fills out as it reads, so after a refusal it may be partly set and must not be used.
bool ReadParameter(const Node &p, Parameter *out, std::string *error) {
  static const std::set<std::string> kTypes = {"string", "int", "long", "bool", "flag"};
  static const std::set<std::string> kAttrs = {"name", "type", "required", "shortname"};
  for (const auto &a : p.attrs)
    if (!kAttrs.count(a.first)) return Refuse(error, "the parameter attribute " + a.first);
  out->name = p.attr("name");
  out->type = p.attr("type");
  out->shortname = p.attr("shortname");
  const std::string required = p.attr("required");
  if (p.tag != "parameter" || out->name.empty() || !kTypes.count(out->type))
    return Refuse(error, "a parameter " + out->name + " of type \"" + out->type + "\"");
  // The attribute has to be written out: a missing one reads as an empty string and is refused,
  // not taken as false.
  if (required != "true" && required != "false") return Refuse(error, out->name + ": required=\"" + required + "\"");
  out->required = required == "true";
  // attr() gives an empty string for a missing attribute too, so attrs is asked whether the short
  // name was written. Leaving it out is allowed, writing an empty one is not.
  if (p.attrs.count("shortname") && out->shortname.size() != 1)
    return Refuse(error, out->name + ": the short name \"" + out->shortname + "\"");
  // A flag carries its meaning by being given or not, so one that must be given could say nothing.
  if (out->type == "flag" && out->required) return Refuse(error, out->name + ": a required flag");
  if (p.children.empty() || p.children[0]->tag != "description")
    return Refuse(error, out->name + ": no description first");
  out->description = p.children[0]->text;
  // What follows the description can only be one range constraint; ranged, once set, refuses a
  // second. The condition also stores the limits through IsWhole: min="0" max="255" leaves 0 and
  // 255, while min="9" max="3" is refused. The null test of range must stay ahead of the calls
  // that use it.
  for (size_t i = 1; i < p.children.size(); ++i) {
    const Node &c = *p.children[i];
    const Node *range = c.child("range");
    if (c.tag != "constraint" || c.attr("type") != "range" || !range || c.children.size() != 1 ||
        (out->type != "int" && out->type != "long") || out->ranged || !IsWhole(range->attr("min"), &out->min) ||
        !IsWhole(range->attr("max"), &out->max) || out->min > out->max)
      return Refuse(error, out->name + ": the element " + c.tag + " is no range constraint of a number");
    out->ranged = true;
  }
  return true;
}

// $val{name} and $if{name, text} of an execute line, in order, with where
// each lies; $val inside an $if is the $if's.
struct Use {
  bool isIf;
  std::string name, body;  // body: the text of an $if
  bool quoted;             // a $val written '$val{name}'
  // The quotes around a value lie outside these bounds. In "run '$val{id}'" the use begins at 5
  // and ends at 13, with the quotes at 4 and 13, so replacing the use keeps them.
  size_t begin, end;       // where it lies in the line (end: one past it)
};

// Appends to uses without clearing it, and passes over all other text. It serves the execute line
// as well as the body of an $if.
bool ReadUses(const std::string &line, std::vector<Use> *uses, std::string *error) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 4, "$if{") == 0) {
      const size_t comma = line.find(',', i);
      size_t end = comma, depth = 1;
      // Counts braces from the comma on, so the brace that closes an inner $val does not end the
      // $if. In "$if{a,-a $val{a}}" the comma is at 5, depth goes to 2 at 13, to 1 at 15 and to 0
      // at 16; end stops at 17, one past the last brace, and the body is "-a $val{a}".
      while (end != std::string::npos && ++end < line.size() && depth > 0) {
        if (line[end] == '{') ++depth;
        if (line[end] == '}') --depth;
      }
      if (comma == std::string::npos || depth != 0) return Refuse(error, "an $if without its end: " + line.substr(i));
      uses->push_back(
          {true, line.substr(i + 4, comma - i - 4), line.substr(comma + 1, end - 1 - comma - 1), false, i, end});
      // Resumes behind the whole $if, so a $val in its body is not listed a second time as a use
      // of its own.
      i = end - 1;
    } else if (line.compare(i, 5, "$val{") == 0) {
      const size_t close = line.find('}', i);
      if (close == std::string::npos) return Refuse(error, "a $val without its end");
      // Both quotes must touch the $val. One inside a longer quoted string, such as 'id=$val{id}',
      // does not count as quoted.
      const bool quoted = i > 0 && line[i - 1] == '\'' && close + 1 < line.size() && line[close + 1] == '\'';
      uses->push_back({false, line.substr(i + 5, close - i - 5), "", quoted, i, close + 1});
      i = close;
    }
  }
  return true;
}

// Ties the execute line to the declared parameters in both directions: each use names a parameter,
// and each parameter is used. c.params must be filled before this is called.
bool CheckExecute(const Command &c, const Rules &rules, std::string *error) {
  std::vector<Use> uses;
  if (!ReadUses(c.execute, &uses, error)) return false;
  std::set<std::string> used;
  for (const Use &u : uses) {
    const Parameter *p = c.param(u.name);
    if (!p) return Refuse(error, "the execute line names " + u.name + ", which is not declared");
    used.insert(u.name);
    if (!u.isIf) {
      // Without an $if the value would be needed even when the user left the option out, and
      // ProgramWords would find none.
      if (!p->required) return Refuse(error, u.name + " is optional but passed without $if");
      // The framework pastes a value as it is; this file quotes every one.
      if (rules.own && !u.quoted) return Refuse(error, u.name + ": its value is not in single quotes");
      continue;
    }
    if (p->required) return Refuse(error, u.name + " is required but passed with $if");
    std::vector<Use> inner;
    if (!ReadUses(u.body, &inner, error)) return false;
    // The text of an $if may pass the value of its own parameter and no other, because another
    // optional one might not have been given.
    const bool passesItsValue = inner.size() == 1 && !inner[0].isIf && inner[0].name == u.name &&
                                (inner[0].quoted || !rules.own);
    // A flag has no value, so "$if{v,-v}" is right for a flag v and a $val in it is refused. A
    // parameter of another type needs exactly one, as in "$if{n,-n '$val{n}'}".
    if (p->type == "flag" ? !inner.empty() : !passesItsValue)
      return Refuse(error, u.name + ": the $if passes \"" + u.body + "\"");
  }
  // A parameter that is never passed would be accepted from the user and then have no effect.
  for (const Parameter &p : c.params)
    if (!used.count(p.name)) return Refuse(error, p.name + " is declared but never passed");
  return true;
}

// The structures of a declared output by type name, nested ones too.
void Structures(const Node &spec, std::map<std::string, const Node *> &out) {
  // The pointers lead into the parsed tree and last as long as it does. If a type name occurs
  // twice, the structure met later replaces the earlier one.
  if (spec.tag == "structure") out[spec.attr("typeName")] = &spec;
  for (const auto &c : spec.children) Structures(*c, out);
}

// The formatter's parameters each name a structure of the declared output:
// fields:TYPE (its columns, fields of TYPE), show-header:TYPE (true or
// false), header:TYPE (a title) and units:TYPE.FIELD (the unit of a field
// of TYPE). A table shows a list of one structure, its columns named and
// its header shown; simple shows a structure.
bool CheckFormat(const Command &c, const Rules &rules, std::string *error) {
  std::map<std::string, const Node *> structures;
  Structures(*c.output, structures);
  for (const auto &p : c.formatParams) {
    const size_t colon = p.first.find(':');
    const std::string key = p.first.substr(0, colon), of = colon == std::string::npos ? "" : p.first.substr(colon + 1);
    // A unit's name goes one step further than the others: "units:Disk.Size" gives the key units,
    // the type Disk and the field Size, while "fields:Disk" gives fields and Disk.
    const std::string type = key == "units" ? of.substr(0, of.find('.')) : of;
    auto s = structures.find(type);
    if ((key != "fields" && key != "show-header" && key != "header" && key != "units") || s == structures.end())
      return Refuse(error, "the format parameter " + p.first);
    const std::set<std::string> declared = DeclaredFields(*s->second);
    if (key == "units" && (of.find('.') == std::string::npos || !declared.count(of.substr(of.find('.') + 1))))
      return Refuse(error, "the format parameter " + p.first + " names no field");
    if (key == "show-header" && p.second != "true" && p.second != "false")
      return Refuse(error, p.first + " is \"" + p.second + "\"");
    // The values of header and units are free text; the value of fields is a list of names that
    // must be declared.
    if (key != "fields") continue;
    std::istringstream in(p.second);
    // Splits at commas and trims nothing, so "A, B" asks for a field named " B" with its leading
    // space.
    for (std::string f; std::getline(in, f, ',');)
      if (!declared.count(f)) return Refuse(error, "the column " + f + " is no field of " + type);
  }
  if (c.formatter == "simple") {
    if (c.output->tag != "structure" && c.output->tag != "string")
      return Refuse(error, "simple shows a structure, not a " + c.output->tag);
    return true;
  }
  if (c.formatter != "table") return Refuse(error, "the formatter \"" + c.formatter + "\"");
  // Render takes the first child of the output as the table's row type without looking again, so
  // this check has to hold for each table command.
  if (c.output->tag != "list" || c.output->attr("type") != "structure" || c.output->children.size() != 1)
    return Refuse(error, "table shows a list of one structure");
  const std::string type = c.output->children[0]->attr("typeName");
  // Render fetches this entry with at(), which throws if it is missing.
  if (!c.formatParams.count("fields:" + type)) return Refuse(error, "table names no fields:" + type);
  // The framework shows a table's header unless told not to; this file says so.
  auto header = c.formatParams.find("show-header:" + type);
  if (rules.own && (header == c.formatParams.end() || header->second != "true"))
    return Refuse(error, "table names no show-header:" + type);
  return true;
}

// Expects a new Command, since words and params are appended to. A refusal inside a part gets the
// command's path put before it, so the message tells where it arose.
bool ReadCommand(const Node &n, const std::set<std::string> &namespaces, const Rules &rules, Command *c,
                 std::string *error) {
  c->path = n.attr("path");
  if (n.attrs.size() != 1 || c->path.empty()) return Refuse(error, "a command without its one attribute, path");
  std::istringstream in(c->path);
  for (std::string w; std::getline(in, w, '.');) c->words.push_back(w);
  // A command path may lie in namespaces of the framework's own, which the
  // file does not declare; this file declares every namespace of its paths.
  std::string ns;
  // Checks each proper prefix of the path: for a.b.c these are "a" and "a.b". The last word is the
  // command itself and needs no namespace. Without the own rules the loop does not run.
  for (size_t i = 0; rules.own && i + 1 < c->words.size(); ++i) {
    ns += (i ? "." : "") + c->words[i];
    if (!namespaces.count(ns)) return Refuse(error, c->path + ": the namespace " + ns + " is not declared");
  }
  if (c->words.size() < 2) return Refuse(error, c->path + ": no namespace");
  // The parts of a command in their order; a command without parameters may
  // leave out its input-spec, and one shown by the simple formatter its
  // format-parameters. This file gives all five.
  static const std::vector<std::string> kOrder = {"description", "input-spec", "output-spec", "format-parameters",
                                                  "execute"};
  std::map<std::string, const Node *> parts;
  size_t next = 0;
  for (const auto &child : n.children) {
    while (next < kOrder.size() && kOrder[next] != child->tag) ++next;
    if (next == kOrder.size()) return Refuse(error, c->path + ": " + child->tag + " out of order");
    parts[kOrder[next++]] = child.get();
  }
  if (rules.own && parts.size() != kOrder.size()) return Refuse(error, c->path + ": not the five parts of a command");
  for (const char *required : {"description", "output-spec", "execute"})
    if (!parts.count(required)) return Refuse(error, c->path + ": no " + required);
  // Used where the file leaves out the input-spec or the format-parameters, so the code below
  // reads a node either way. They are static because references to them are taken.
  static const Node kNoParameters, kSimple = [] {
    Node format;
    auto formatter = std::make_unique<Node>();
    formatter->tag = "formatter";
    formatter->text = "simple";
    format.children.push_back(std::move(formatter));
    return format;
  }();
  const Node &input = parts.count("input-spec") ? *parts["input-spec"] : kNoParameters;
  std::set<std::string> names, shorts;
  for (const auto &p : input.children) {
    Parameter param;
    if (!ReadParameter(*p, &param, error)) return Refuse(error, c->path + ": " + *error);
    // Parse finds a parameter by either name, so both must be unique within the command. A missing
    // short name is not entered, or two parameters without one would clash.
    if (!names.insert(param.name).second || (!param.shortname.empty() && !shorts.insert(param.shortname).second))
      return Refuse(error, c->path + ": " + param.name + " declared twice");
    c->params.push_back(param);
  }
  if (parts["output-spec"]->children.size() != 1) return Refuse(error, c->path + ": not one output value");
  // Points into the parsed tree and owns nothing: the command is usable only while that tree
  // lives.
  c->output = parts["output-spec"]->children[0].get();
  // The formatter, then its parameters, each <format-parameter name="...">
  // with its value as the element's text.
  const Node &format = parts.count("format-parameters") ? *parts["format-parameters"] : kSimple;
  if (!format.attrs.empty() || format.children.empty() || format.children[0]->tag != "formatter" ||
      !format.children[0]->attrs.empty() || !format.children[0]->children.empty())
    return Refuse(error, c->path + ": the format parameters do not begin with the formatter");
  c->formatter = format.children[0]->text;
  for (size_t i = 1; i < format.children.size(); ++i) {
    const Node &p = *format.children[i];
    const std::string name = p.attr("name");
    if (p.tag != "format-parameter" || p.attrs.size() != 1 || name.empty() || !p.children.empty())
      return Refuse(error, c->path + ": a " + p.tag + " among the format parameters");
    // emplace leaves an entry that is already there unchanged and reports it, so a repeated name
    // is refused instead of replacing the first value.
    if (!c->formatParams.emplace(name, p.text).second) return Refuse(error, c->path + ": " + name + " twice");
  }
  c->execute = parts["execute"]->text;
  // Both checks read what was stored above, so they come last: the format needs the output and the
  // formatter's parameters, the execute line needs the declared parameters.
  if (!CheckFormat(*c, rules, error) || !CheckExecute(*c, rules, error)) return Refuse(error, c->path + ": " + *error);
  return true;
}

// --- documents --------------------------------------------------------------

void CheckValue(const Node &doc, const Node &spec, const std::string &where, std::vector<std::string> &faults);

// Every field of a structure is one its declaration names, and every field
// the declaration names is there.
void CheckStructure(const Node &doc, const Node &spec, const std::string &where, std::vector<std::string> &faults) {
  // Collects faults instead of stopping at the first, so one run shows all it finds. A structure
  // of the wrong type ends the comparison here, as its fields have nothing to be held against.
  const std::string type = doc.attr("typeName");
  if (doc.tag != "structure" || type != spec.attr("typeName")) {
    faults.push_back(where + ": a " + doc.tag + " " + type + " where the declared output has the structure " +
                     spec.attr("typeName"));
    return;
  }
  std::set<std::string> seen;
  for (const auto &f : doc.children) {
    const std::string name = f->attr("name");
    if (!seen.insert(name).second) faults.push_back(where + "." + type + ": the field \"" + name + "\" twice");
    const Node *declared = nullptr;
    for (const auto &d : spec.children)
      if (d->attr("name") == name) declared = d.get();
    if (!declared) {
      faults.push_back(where + "." + type + ": the field \"" + name + "\" is not declared");
      continue;
    }
    // A field is a wrapper around exactly one value element, in the document and in the
    // declaration; the recursion below relies on both.
    if (f->children.size() != 1 || declared->children.size() != 1) {
      faults.push_back(where + "." + type + "." + name + ": not one value");
      continue;
    }
    // The place grows with the descent. For a list of Disk at the top, where goes from an empty
    // string to "[]", and a fault in Size is reported at "[].Disk.Size".
    CheckValue(*f->children[0], *declared->children[0], where + "." + type + "." + name, faults);
  }
  // A field counts as seen even if its value was faulty, so it is not reported as missing as well.
  for (const auto &d : spec.children)
    if (!seen.count(d->attr("name")))
      faults.push_back(where + "." + type + ": the declared field \"" + d->attr("name") + "\" is missing");
}

// The declaration decides how the value is read: a structure, a list, or else a scalar. Lists and
// structures call back into CheckStructure, so nesting may go to any depth the declaration has.
void CheckValue(const Node &doc, const Node &spec, const std::string &where, std::vector<std::string> &faults) {
  if (spec.tag == "structure") return CheckStructure(doc, spec, where, faults);
  if (spec.tag == "list") {
    if (doc.tag != "list" || doc.attr("type") != spec.attr("type")) {
      faults.push_back(where + ": a " + doc.tag + " where the declared output has a list of " + spec.attr("type"));
      return;
    }
    for (const auto &item : doc.children) {
      if (spec.attr("type") != "structure") {
        if (item->tag != spec.attr("type")) faults.push_back(where + ": a list item " + item->tag);
        continue;
      }
      // A list may declare several structures, so each item is matched by its type name.
      // CheckStructure then also tests that the item really is a structure.
      const Node *match = nullptr;
      for (const auto &s : spec.children)
        if (s->attr("typeName") == item->attr("typeName")) match = s.get();
      if (!match) {
        faults.push_back(where + ": a list item " + item->attr("typeName") + " the declared output does not name");
        continue;
      }
      CheckStructure(*item, *match, where + "[]", faults);
    }
    return;
  }
  if (doc.tag != spec.tag) faults.push_back(where + ": a " + doc.tag + " where the declared output has a " + spec.tag);
  long n = 0;
  // The text is judged by the tag the document used, so a value of the wrong type can give two
  // faults. n is there because IsWhole needs a place to write.
  if (doc.tag == "int" && !IsWhole(doc.text, &n)) faults.push_back(where + ": the int \"" + doc.text + "\"");
  if (doc.tag == "bool" && doc.text != "true" && doc.text != "false")
    faults.push_back(where + ": the bool \"" + doc.text + "\"");
}

// The text of a scalar value; a list or structure is shown below its field.
bool Scalar(const Node &v) { return v.tag == "string" || v.tag == "int" || v.tag == "bool"; }

// Appends to out, one line for each scalar field. For a list of structures the type name is set in
// by 3 spaces and its fields by 6, and each further level adds 6 more.
void RenderStructure(const Node &s, const std::string &indent, std::string &out) {
  for (const auto &f : s.children) {
    // A field without a value prints nothing, not even its name.
    if (f->children.empty()) continue;
    const Node &v = *f->children[0];
    if (Scalar(v)) {
      out += indent + f->attr("name") + ": " + v.text + "\n";
      continue;
    }
    out += indent + f->attr("name") + ":\n";
    for (const auto &item : v.children) {
      if (Scalar(*item)) {
        out += indent + "      " + item->text + "\n";
      } else {
        out += indent + "   " + item->attr("typeName") + ":\n";
        RenderStructure(*item, indent + "      ", out);
      }
    }
  }
}

}  // namespace

// Looks at direct children only and gives the first match. The node keeps ownership of what is
// returned.
const Node *Node::child(const std::string &t) const {
  for (const auto &c : children)
    if (c->tag == t) return c.get();
  return nullptr;
}

std::string Node::attr(const std::string &name) const {
  auto it = attrs.find(name);
  // A missing attribute and an empty one look the same here; a caller that must tell them apart
  // asks attrs.
  return it == attrs.end() ? "" : it->second;
}

// Null means the text could not be read as a whole; no partial tree is handed out.
std::unique_ptr<Node> ParseXml(const std::string &text) { return XmlReader(text).Root(); }

// The pointer leads into params, so it must not be kept while parameters are still being added.
const Parameter *Command::param(const std::string &name) const {
  for (const Parameter &p : params)
    if (p.name == name) return &p;
  return nullptr;
}

bool Framework::Load(const std::string &text, std::string *error) { return LoadWith(text, false, error); }

bool Framework::InOwnForm(const std::string &text, std::string *error) {
  // Reads the file into a Framework of its own that is dropped afterwards, so the check leaves no
  // commands behind.
  Framework own;
  return own.LoadWith(text, true, error);
}

bool Framework::LoadWith(const std::string &text, bool own, std::string *error) {
  const Rules rules{own};
  // The commands go before the tree is replaced, since their output pointers lead into the old
  // one. A refusal further down can leave some commands already stored, so the result must be
  // tested before they are used.
  commands_.clear();
  root_ = ParseXml(text);
  if (!root_) return Refuse(error, "not an XML document");
  const std::string xmlns = root_->attr("xmlns");
  if (root_->tag != "plugin" || (xmlns != kFrameworkNamespace && (own || xmlns != kLaterFrameworkNamespace)))
    return Refuse(error, "the root is not the framework's plugin element");
  const Node *version = root_->child("version");
  const Node *namespaces = root_->child("namespaces");
  const Node *commands = root_->child("commands");
  if (!version || !namespaces || !commands) return Refuse(error, "no version, namespaces or commands");
  version_ = version->text;
  if (version_ != "1.0.0") return Refuse(error, "the extension syntax version " + version_);
  std::set<std::string> declared;
  // Namespaces are read before the commands because ReadCommand looks up the prefixes of its path
  // among them. The insert stands last in the condition, so a namespace refused for another reason
  // is not entered.
  for (const auto &n : namespaces->children) {
    const std::string path = n->attr("path");
    if (n->tag != "namespace" || path.empty() || !n->child("description") || !declared.insert(path).second)
      return Refuse(error, "the namespace \"" + path + "\"");
  }
  std::set<std::string> paths;
  for (const auto &n : commands->children) {
    Command c;
    if (n->tag != "command") return Refuse(error, "a " + n->tag + " among the commands");
    if (!ReadCommand(*n, declared, rules, &c, error)) return false;
    if (!paths.insert(c.path).second) return Refuse(error, c.path + " declared twice");
    commands_.push_back(std::move(c));
  }
  return true;
}

// Sets *command only on success, and the pointer leads into commands_, so it lasts until the next
// load. values may be partly filled after a refusal.
bool Framework::Parse(const std::vector<std::string> &line, const Command **command, Values *values,
                      std::string *error) const {
  const Command *found = nullptr;
  // The longest matching path wins: with the commands a.b and a.b.c, the line "a b c" is the
  // second one, not a.b with a stray word.
  for (const Command &c : commands_)
    if (line.size() >= c.words.size() && std::equal(c.words.begin(), c.words.end(), line.begin()) &&
        (!found || c.words.size() > found->words.size()))
      found = &c;
  if (!found) return Refuse(error, "Unknown command or namespace");
  values->clear();
  for (size_t i = found->words.size(); i < line.size(); ++i) {
    const std::string &w = line[i];
    std::string name = w, value;
    bool inlineValue = false;
    const Parameter *p = nullptr;
    if (w.compare(0, 2, "--") == 0) {
      name = w.substr(2);
      // Only the first equals sign separates, so "--id=a=b" gives id the value "a=b".
      const size_t eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
        inlineValue = true;
      }
      p = found->param(name);
    } else if (w.size() == 2 && w[0] == '-') {
      // A short option is exactly two characters, so its value must be the next word: "-n5" and
      // "-n=5" are refused as invalid options.
      for (const Parameter &q : found->params)
        if (q.shortname == w.substr(1)) p = &q;
    }
    // A bare word that is not an option's value ends here too, as p is still null.
    if (!p) return Refuse(error, "Invalid option " + w);
    // Values are kept under the long name, so giving an option once by its long and once by its
    // short name counts as twice.
    if (values->count(p->name)) return Refuse(error, "Option " + p->name + " given twice");
    // A flag is stored with an empty value; that its name is in values is what ProgramWords looks
    // at.
    if (p->type == "flag") {
      if (inlineValue) return Refuse(error, "The flag " + p->name + " takes no value");
      (*values)[p->name] = "";
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= line.size()) return Refuse(error, "Missing value for " + p->name);
      // The next word is taken whatever it looks like, so "-5" can be a value. The increment keeps
      // it from being read as an option.
      value = line[++i];
    }
    long n = 0;
    if ((p->type == "int" || p->type == "long") && !IsWhole(value, &n))
      return Refuse(error, "Invalid " + p->type + " value for " + p->name + ": " + value);
    // ReadParameter allows a range on numbers only, so whenever this applies n holds the number
    // parsed just above.
    if (p->ranged && (n < p->min || n > p->max))
      return Refuse(error, "The value of " + p->name + " is outside " + std::to_string(p->min) + " to " +
                               std::to_string(p->max) + ": " + value);
    // Letter case does not matter here, but the value is kept as typed: TRUE reaches the program
    // as TRUE.
    if (p->type == "bool" && strcasecmp(value.c_str(), "true") != 0 && strcasecmp(value.c_str(), "false") != 0)
      return Refuse(error, "Invalid bool value for " + p->name + ": " + value);
    (*values)[p->name] = value;
  }
  // Runs after the whole line is read because options may come in any order.
  for (const Parameter &p : found->params)
    if (p.required && !values->count(p.name)) return Refuse(error, "Missing required parameter " + p.name);
  *command = found;
  return true;
}

// Works in three steps: choose the $if texts, put in the values, split into words. With id "A B"
// and the flag v, "prog -i '$val{id}'$if{v, -v}" becomes "prog -i '$val{id}' -v", then "prog -i 'A
// B' -v", then the words prog, -i, A B and -v.
bool Framework::ProgramWords(const Command &c, const Values &values, std::vector<std::string> *words,
                             std::string *error) {
  // Each $if becomes its text or nothing, each $val (its own or one in an
  // $if's text) the value.
  std::vector<Use> uses;
  if (!ReadUses(c.execute, &uses, error)) return false;
  std::string text;
  size_t at = 0;
  for (const Use &u : uses) {
    text += c.execute.substr(at, u.begin - at);
    at = u.end;
    if (!u.isIf) {
      // A plain $val is copied unchanged for now; its value goes in with those from the $if texts
      // below.
      text += c.execute.substr(u.begin, u.end - u.begin);
    } else if (values.count(u.name)) {
      text += u.body;
    }
  }
  text += c.execute.substr(at);
  std::vector<Use> vals;
  // The text has to be read again since dropping or opening an $if shifted the positions. The uses
  // are found before any value goes in, so a value that itself contains "$val{x}" is not expanded.
  if (!ReadUses(text, &vals, error)) return false;
  std::string expanded;
  at = 0;
  for (const Use &u : vals) {
    auto it = values.find(u.name);
    if (it == values.end()) return Refuse(error, "no value for " + u.name);
    expanded += text.substr(at, u.begin - at) + it->second;
    at = u.end;
  }
  expanded += text.substr(at);
  words->clear();
  std::string word;
  // inWord is kept apart from the word's text so that '' gives an empty word while a run of spaces
  // gives none.
  bool inWord = false, quoted = false;
  for (char ch : expanded) {
    if (quoted) {
      if (ch == '\'')
        quoted = false;
      else
        word += ch;
    } else if (ch == '\'') {
      // Quotes do not end a word: --id='A B' is the one word "--id=A B". Spaces and single quotes
      // alone are special; a backslash or a double quote is an ordinary character.
      quoted = inWord = true;
    } else if (ch == ' ') {
      if (inWord) words->push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += ch;
      inWord = true;
    }
  }
  if (quoted) return Refuse(error, "an unclosed quote in " + expanded);
  // The last word has no space behind it and is stored here.
  if (inWord) words->push_back(word);
  return true;
}

// An empty result means the document fits the declared output. If it cannot be read or has not
// exactly one value, that is the only fault returned; the excerpt is cut at 200 bytes to keep the
// message short.
std::vector<std::string> Framework::CheckDocument(const std::string &document, const Command &c) {
  std::vector<std::string> faults;
  auto root = ParseXml(document);
  if (!root || root->tag != "output") return {"not an XML document: " + document.substr(0, 200)};
  if (root->children.size() != 1) return {"not one document value"};
  CheckValue(*root->children[0], *c.output, "", faults);
  return faults;
}

std::string Framework::Render(const std::string &document, const Command &c) {
  auto root = ParseXml(document);
  // Gives an empty string for a document that cannot be read. The document is not compared with
  // the declaration here; CheckDocument does that.
  if (!root || root->children.size() != 1) return "";
  const Node &value = *root->children[0];
  std::string out;
  if (c.formatter == "simple") {
    if (Scalar(value))
      out = value.text + "\n";
    else
      RenderStructure(value, "", out);
    return out;
  }
  // A table: the columns its fields name, each as wide as its widest cell.
  const std::string type = c.output->children[0]->attr("typeName");
  std::vector<std::string> columns;
  std::istringstream in(c.formatParams.at("fields:" + type));
  for (std::string f; std::getline(in, f, ',');) columns.push_back(f);
  std::vector<std::vector<std::string>> rows;
  for (const auto &item : value.children) {
    std::vector<std::string> row;
    for (const std::string &col : columns) {
      // A column the item has no value for stays an empty cell, so each row has as many cells as
      // there are columns; the width loop below indexes rows on that ground.
      std::string cell;
      for (const auto &f : item->children)
        if (f->attr("name") == col && !f->children.empty()) cell = f->children[0]->text;
      row.push_back(cell);
    }
    rows.push_back(row);
  }
  std::vector<size_t> width;
  for (size_t i = 0; i < columns.size(); ++i) {
    // The heading counts as a cell, so a column is at least as wide as its name. Widths are in
    // bytes.
    width.push_back(columns[i].size());
    for (const auto &r : rows) width[i] = std::max(width[i], r[i].size());
  }
  // Reads width by reference, so it may be called only once the widths are complete; the padding
  // cannot go below zero because width is the maximum. For Name and Size with the row a and 1024,
  // both widths are 4 and the row is "a", five spaces, "1024".
  auto line = [&](const std::vector<std::string> &cells) {
    std::string l;
    for (size_t i = 0; i < cells.size(); ++i)
      l += (i ? "  " : "") + cells[i] + std::string(width[i] - cells[i].size(), ' ');
    // Padding behind the last visible cell is cut. If all cells are blank the search finds
    // nothing, the sum wraps to 0 and an empty line is written.
    out += l.substr(0, l.find_last_not_of(' ') + 1) + "\n";
  };
  std::vector<std::string> rules;
  for (size_t w : width) rules.push_back(std::string(w, '-'));
  // The heading and the dashes are written even when the list is empty.
  line(columns);
  line(rules);
  for (const auto &r : rows) line(r);
  return out;
}

}  // namespace esxfw
