// Writes the host framework's descriptor (platform/esxcli/zendar-fc.xml) and
// the command list of the read-me (data/ZFC_ESXCLI_Readme.txt, between its
// "Commands" heading and its "Files" heading) from the verbs' grammar
// (plugin/runtime/VerbGrammar.cpp). With --check it writes nothing and
// fails, naming the file, when a file is not what the grammar makes.
//
//   write_esxcli_files [--check] SOURCE_DIR VERSION
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/runtime/VerbGrammar.h"

namespace {

using grammar::IdKind;
using grammar::Namespace;
using grammar::Param;
using grammar::ValueType;
using grammar::Verb;

const char kProgram[] = "/opt/PelgFcEsxcliPlugin/bin/hbaplugin";
const char kRootPath[] = "zendarfc";
const char kFrameworkNamespace[] = "http://www.vmware.com/Products/ESX/5.0/esxcli/";

std::string Escaped(const std::string &text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string FrameworkPath(const std::string &path) {
  return path.empty() ? kRootPath : std::string(kRootPath) + "." + path;
}

const char *TypeName(ValueType t) {
  switch (t) {
    case ValueType::kString: return "string";
    case ValueType::kInt: return "int";
    case ValueType::kBool: return "bool";
    case ValueType::kFlag: return "flag";
    case ValueType::kStringList: return "string-list";
  }
  return "string";
}

const char *IdName(IdKind id) {
  switch (id) {
    case IdKind::kAdapter: return "adapter identifier";
    case IdKind::kPort: return "port identifier";
    case IdKind::kTarget: return "target identifier";
    case IdKind::kLun: return "LUN identifier";
    case IdKind::kNone: break;
  }
  return "";
}

const char *IdHelp(IdKind id) {
  switch (id) {
    case IdKind::kAdapter: return "the adapter, as `-t adapter list` prints it: Adapter_<model>_<serial number>";
    case IdKind::kPort: return "the port, as `-t port list` prints it: FC_<port WWPN>";
    case IdKind::kTarget: return "the target, as `-t target list` prints it: FC_<port WWPN>_Target_<target WWPN>";
    case IdKind::kLun:
      return "the LUN or namespace, as `-t lun list` prints it: <target identifier>_LUN_<n> or _NSID_<n>";
    case IdKind::kNone: break;
  }
  return "";
}

// Identifiers of the built-in fleet for the read-me's examples.
const char *IdExample(IdKind id) {
  switch (id) {
    case IdKind::kAdapter: return "Adapter_HX3222_ZSA32C0003";
    case IdKind::kPort: return "FC_21:00:00:1d:7a:32:00:00";
    case IdKind::kTarget: return "FC_21:00:00:1d:7a:32:00:00_Target_50:0a:1d:00:32:00:00:00";
    case IdKind::kLun: return "FC_21:00:00:1d:7a:32:00:00_Target_50:0a:1d:00:32:00:00:00_LUN_0";
    case IdKind::kNone: break;
  }
  return "";
}

std::string Replace(std::string text, const std::string &from, const std::string &to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// "one of A, B, C" / "0 to 255" / "".
std::string Values(const Param &p) {
  if (p.words) return "one of " + Replace(p.words, "|", ", ");
  if (p.low <= p.high) return std::to_string(p.low) + " to " + std::to_string(p.high);
  return "";
}

std::string ParamHelp(const Param &p) {
  std::string help = p.description;
  const std::string values = Values(p);
  if (!values.empty()) help += " (" + values + ")";
  return help;
}

std::string TwinName(const Verb &v) { return v.cliVerb ? v.cliVerb : std::string(v.verb) + "cli"; }

// --- the declared output -------------------------------------------------

// Parses the grammar's document text into the XML lines of a command's
// declared output (its output-spec): Type{Field:type,...}, [Type{...}], types string, bool, int.
class OutputWriter {
 public:
  OutputWriter(const char *text, std::string &out, const std::string &indent) : s_(text), out_(out), indent_(indent) {}
  bool Write() {
    Value(indent_);
    return ok_ && *s_ == '\0';
  }

 private:
  void Value(const std::string &in) {
    if (*s_ == '[') {
      ++s_;
      out_ += in + "<list type=\"structure\">\n";
      while (ok_ && *s_ != ']') {
        Structure(in + "  ");
        if (*s_ == '|') ++s_;
      }
      if (*s_ == ']')
        ++s_;
      else
        ok_ = false;
      out_ += in + "</list>\n";
    } else if (std::isupper(static_cast<unsigned char>(*s_))) {
      Structure(in);
    } else {
      const char *start = s_;
      while (std::isalpha(static_cast<unsigned char>(*s_))) ++s_;
      const std::string t(start, s_);
      if (t != "string" && t != "bool" && t != "int") ok_ = false;
      out_ += in + "<" + t + "/>\n";
    }
  }
  void Structure(const std::string &in) {
    const char *start = s_;
    while (*s_ && *s_ != '{') ++s_;
    if (*s_ != '{') {
      ok_ = false;
      return;
    }
    out_ += in + "<structure typeName=\"" + Escaped(std::string(start, s_)) + "\">\n";
    ++s_;
    while (ok_ && *s_ != '}') {
      const char *name = s_;
      while (*s_ && *s_ != ':') ++s_;
      if (*s_ != ':') {
        ok_ = false;
        return;
      }
      const std::string field(name, s_);
      ++s_;
      const bool nested = *s_ == '[';
      out_ += in + "  <field name=\"" + Escaped(field) + "\">" + (nested ? "\n" : "");
      const size_t mark = out_.size();
      Value(nested ? in + "    " : "");
      if (!nested) {
        // A scalar stays on the field's line.
        std::string scalar = out_.substr(mark);
        out_.erase(mark);
        out_ += scalar.substr(0, scalar.size() - 1) + "</field>\n";
      } else {
        out_ += in + "  </field>\n";
      }
      if (*s_ == ',') ++s_;
    }
    ++s_;
    out_ += in + "</structure>\n";
  }
  const char *s_;
  std::string &out_;
  std::string indent_;
  bool ok_ = true;
};

// --- the descriptor -------------------------------------------------------

// An option of one value word ("--reset reset") is a flag to the framework:
// given, it passes the option with that word.
bool IsFlag(const Param &p) { return p.type == ValueType::kFlag || (p.longForm && p.words && !strchr(p.words, '|')); }

const char *FrameworkType(const Param &p) { return IsFlag(p) ? "flag" : TypeName(p.type); }

// A value as one word of the program line, whatever blanks it holds.
std::string QuotedValue(const char *name) { return std::string("'$val{") + name + "}'"; }

std::string ProgramLine(const Verb &v) {
  std::string line = std::string(kProgram) + " " + grammar::NamespaceWords(v.path) + " " + v.verb;
  if (v.id != IdKind::kNone) line += " " + QuotedValue("identifier");
  for (size_t i = 0; i < v.paramCount; ++i) {
    const Param &p = v.params[i];
    if (p.undeclared) continue;
    if (!p.longForm) {
      line += " " + QuotedValue(p.name);
    } else if (IsFlag(p)) {
      line += std::string(" $if{") + p.name + ", " + p.longForm + (p.words ? std::string(" ") + p.words : "") + "}";
    } else {
      // An option the user left out is not passed at all.
      line += std::string(" $if{") + p.name + ", " + p.longForm + " " + QuotedValue(p.name) + "}";
    }
  }
  return line;
}

void WriteParameter(const std::string &name, const char *type, bool required, const char *shortForm,
                    const std::string &help, const Param *p, std::string &x) {
  x += "        <parameter name=\"" + Escaped(name) + "\" type=\"" + type + "\" required=\"" +
       (required ? "true" : "false") + "\"";
  if (shortForm) x += std::string(" shortname=\"") + (shortForm + 1) + "\"";
  x += ">\n          <description>" + Escaped(help) + "</description>\n";
  if (p && p->type == ValueType::kInt && p->low <= p->high)
    x += "          <constraint type=\"range\"><range min=\"" + std::to_string(p->low) + "\" max=\"" +
         std::to_string(p->high) + "\"/></constraint>\n";
  x += "        </parameter>\n";
}

// One parameter of the formatter: its value is the element's text.
std::string FormatParameter(const std::string &name, const std::string &value) {
  return "        <format-parameter name=\"" + Escaped(name) + "\">" + Escaped(value) + "</format-parameter>\n";
}

// A list of structures is shown as a table of its fields, a structure
// field by field.
void WriteFormat(const std::string &type, const std::vector<grammar::DocumentField> &fields, bool list,
                 std::string &x) {
  x += "      <format-parameters>\n";
  if (list) {
    // The columns: every field of the rows, each in every row.
    std::string columns;
    for (const grammar::DocumentField &f : fields) columns += (columns.empty() ? "" : ",") + f.name;
    x += "        <formatter>table</formatter>\n";
    x += FormatParameter("fields:" + type, columns);
    x += FormatParameter("show-header:" + type, "true");
  } else {
    x += "        <formatter>simple</formatter>\n";
  }
  x += "      </format-parameters>\n";
}

bool WriteCommand(const Verb &v, std::string &x) {
  x += "    <command path=\"" + Escaped(FrameworkPath(v.path) + "." + v.verb) + "\">\n";
  x += "      <description>" + Escaped(v.description) + "</description>\n";
  if (v.id == IdKind::kNone && v.paramCount == 0) {
    x += "      <input-spec/>\n";
  } else {
    x += "      <input-spec>\n";
    // The list that prints identifiers, as the framework's user runs it.
    if (v.id != IdKind::kNone)
      WriteParameter("identifier", "string", true, nullptr, Replace(IdHelp(v.id), "`-t ", "`esxcli zendarfc "),
                     nullptr, x);
    for (size_t i = 0; i < v.paramCount; ++i) {
      const Param &p = v.params[i];
      if (p.undeclared) continue;
      // The framework checks a number against its range before the program runs.
      if (p.type == ValueType::kInt && p.low > p.high) {
        fprintf(stderr, "write_esxcli_files: %s %s: the number %s has no range\n", v.path, v.verb, p.name);
        return false;
      }
      // A flag has no value to describe.
      const std::string help = IsFlag(p) ? p.description : ParamHelp(p);
      WriteParameter(p.name, FrameworkType(p), p.required, p.shortForm, help, &p, x);
    }
    x += "      </input-spec>\n";
  }
  x += "      <output-spec>\n";
  OutputWriter w(v.output, x, "        ");
  if (!w.Write()) {
    fprintf(stderr, "write_esxcli_files: the document of %s %s does not parse: %s\n", v.path, v.verb, v.output);
    return false;
  }
  x += "      </output-spec>\n";
  // An answer that ends early tells its cause in a text field of the document.
  std::string type;
  std::vector<grammar::DocumentField> fields;
  bool list = false, outcome = false;
  if (grammar::FirstStructure(v.output, &type, &fields, &list))
    for (const grammar::DocumentField &f : fields)
      outcome = outcome || (f.name == grammar::OutcomeField(v) && f.kind == 's');
  if (!outcome) {
    fprintf(stderr, "write_esxcli_files: the document of %s %s has no text field %s\n", v.path, v.verb,
            grammar::OutcomeField(v));
    return false;
  }
  WriteFormat(type, fields, list, x);
  x += "      <execute>" + Escaped(ProgramLine(v)) + "</execute>\n";
  x += "    </command>\n";
  return true;
}

bool Descriptor(const std::string &version, std::string &x) {
  x = "<?xml version=\"1.0\"?>\n";
  x += "<!--\n"
       "  The host command framework's extension file of hbaplugin " +
       Escaped(version) +
       ": every namespace of the program and every command\n"
       "  that prints the framework's XML, the parameters of each and the document it prints (the version below is\n"
       "  the extension file's syntax). Written from the verbs' grammar (plugin/runtime/VerbGrammar.cpp) by\n"
       "  plugin/tools/write_esxcli_files.cpp; do not edit by hand.\n"
       "-->\n";
  x += std::string("<plugin xmlns=\"") + kFrameworkNamespace + "\">\n";
  x += "  <version>1.0.0</version>\n";
  x += "  <namespaces>\n";
  for (size_t i = 0; i < grammar::kNamespaceCount; ++i) {
    const Namespace &n = grammar::kNamespaces[i];
    x += "    <namespace path=\"" + FrameworkPath(n.path) + "\">\n";
    x += "      <description>" + Escaped(n.description) + "</description>\n";
    x += "    </namespace>\n";
  }
  x += "  </namespaces>\n  <commands>\n";
  // The commands of each namespace in the order of its help listing.
  for (size_t i = 0; i < grammar::kNamespaceCount; ++i)
    for (size_t j = 0; j < grammar::kVerbCount; ++j)
      if (grammar::kNamespaces[i].path == std::string(grammar::kVerbs[j].path) && !WriteCommand(grammar::kVerbs[j], x))
        return false;
  x += "  </commands>\n</plugin>\n";
  return true;
}

// --- the read-me ------------------------------------------------------------

// Words wrapped at 78 columns, every line indented.
std::string Wrapped(const std::string &text, const std::string &indent, const std::string &first = "") {
  std::istringstream in(text);
  std::string out, line = first.empty() ? indent : first;
  bool empty = true;
  for (std::string w; in >> w;) {
    if (!empty && line.size() + 1 + w.size() > 78) {
      out += line + "\n";
      line = indent;
      empty = true;
    }
    line += (empty ? "" : " ") + w;
    empty = false;
  }
  return out + line + "\n";
}

std::string Example(const Verb &v, bool twin) {
  std::string e = "hbaplugin " + grammar::NamespaceWords(v.path) + " " + (twin ? TwinName(v) : std::string(v.verb));
  if (v.id != IdKind::kNone) e += std::string(" ") + (v.sampleId ? v.sampleId : IdExample(v.id));
  bool option = false;
  for (size_t i = 0; i < v.paramCount; ++i) {
    const Param &p = v.params[i];
    if (p.undeclared) continue;
    if (p.longForm) {
      // A change shows its first option; a test's options only refine its words.
      if (option || !strcmp(v.verb, "run")) continue;
      option = true;
      e += std::string(" ") + p.shortForm + " " + p.sample;
    } else {
      e += std::string(" ") + p.sample;
    }
  }
  return e;
}

std::string CommandList() {
  std::string r;
  for (size_t n = 0; n < grammar::kNamespaceCount; ++n) {
    const Namespace &ns = grammar::kNamespaces[n];
    if (!*ns.path) continue;
    const std::string words = grammar::NamespaceWords(ns.path);
    r += words + "\n" + std::string(words.size(), '~') + "\n";
    r += Wrapped(ns.description, "");
    r += Wrapped(std::string("hbaplugin ") + words + " help: " + ns.helpDescription + ".", "  ");
    r += "\n";
    for (size_t i = 0; i < grammar::kVerbCount; ++i) {
      const Verb &v = grammar::kVerbs[i];
      if (ns.path != std::string(v.path)) continue;
      std::string head = words + " " + v.verb + "|" + TwinName(v);
      if (v.id != IdKind::kNone) head += std::string(" <") + IdName(v.id) + ">";
      bool options = false;
      for (size_t p = 0; p < v.paramCount; ++p) {
        if (v.params[p].undeclared) continue;
        if (v.params[p].longForm) {
          options = true;
          continue;
        }
        head += std::string(" <") + v.params[p].name + ">";
      }
      if (options) head += " [options]";
      r += Wrapped(head, "      ", "  ");
      r += Wrapped(v.description, "      ");
      if (v.id != IdKind::kNone)
        r += Wrapped(std::string("<") + IdName(v.id) + ">: " + IdHelp(v.id), "        ", "      ");
      for (size_t p = 0; p < v.paramCount; ++p) {
        const Param &w = v.params[p];
        if (w.longForm || w.undeclared) continue;
        r += Wrapped(std::string("<") + w.name + ">: " + ParamHelp(w), "        ", "      ");
      }
      if (options) {
        r += "      Options (each at most once, each with its value):\n";
        for (size_t p = 0; p < v.paramCount; ++p) {
          const Param &o = v.params[p];
          if (!o.longForm) continue;
          const std::string form = std::string(o.shortForm) + ", " + o.longForm + " <" + TypeName(o.type) + ">";
          r += Wrapped(form, "            ", "        ");
          // The framework's command names the parameter by its own name
          // where that is not the long form's.
          const bool renamed = std::string("--") + o.name != o.longForm;
          r += Wrapped(ParamHelp(o) + (renamed ? std::string(" (in the command framework: --") + o.name + ")" : ""),
                       "            ");
        }
      }
      if (v.shows) r += Wrapped(std::string("Shows: ") + v.shows + ".", "        ", "      ");
      r += Wrapped(std::string("Changes: ") + (v.effect ? std::string(v.effect) + "." : "nothing (it only reads)."),
                   "        ", "      ");
      r += "      Example: " + Example(v, true) + "\n\n";
    }
  }
  return r;
}

const char kListHeading[] = "Commands\n--------\n";
const char kFilesHeading[] = "Files\n-----\n";

bool Readme(const std::string &current, std::string &out) {
  const size_t start = current.find(kListHeading);
  const size_t end = current.find(kFilesHeading);
  if (start == std::string::npos || end == std::string::npos || end < start) {
    fprintf(stderr, "write_esxcli_files: the read-me has no \"Commands\" heading before its \"Files\" heading\n");
    return false;
  }
  const size_t body = start + strlen(kListHeading);
  // The hand-written lead of the section ends at its first blank line.
  const size_t lead = current.find("\n\n", body);
  const size_t from = lead == std::string::npos || lead > end ? body : lead + 2;
  out = current.substr(0, from) + CommandList() + current.substr(end);
  return true;
}

bool ReadFile(const std::string &path, std::string &out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string &path, const std::string &text) {
  const std::string tmp = path + ".new";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  bool check = argc > 1 && strcmp(argv[1], "--check") == 0;
  if (argc != (check ? 4 : 3)) {
    fprintf(stderr, "usage: write_esxcli_files [--check] SOURCE_DIR VERSION\n");
    return 2;
  }
  const std::string source = argv[check ? 2 : 1], version = argv[check ? 3 : 2];
  const std::string descriptorPath = source + "/platform/esxcli/zendar-fc.xml";
  const std::string readmePath = source + "/data/ZFC_ESXCLI_Readme.txt";
  std::string descriptor, readme, currentReadme, currentDescriptor;
  if (!ReadFile(readmePath, currentReadme)) {
    fprintf(stderr, "write_esxcli_files: cannot read %s\n", readmePath.c_str());
    return 1;
  }
  if (!Descriptor(version, descriptor) || !Readme(currentReadme, readme)) return 1;
  if (check) {
    int stale = 0;
    ReadFile(descriptorPath, currentDescriptor);
    for (const auto &f : {std::make_pair(descriptorPath, descriptor == currentDescriptor),
                          std::make_pair(readmePath, readme == currentReadme)}) {
      if (f.second) continue;
      fprintf(stderr,
              "write_esxcli_files: %s is not what the verbs' grammar makes; run the build target esxcli_files\n",
              f.first.c_str());
      ++stale;
    }
    return stale ? 1 : 0;
  }
  for (const auto &f : {std::make_pair(descriptorPath, &descriptor), std::make_pair(readmePath, &readme)}) {
    if (!WriteFile(f.first, *f.second)) {
      fprintf(stderr, "write_esxcli_files: cannot write %s\n", f.first.c_str());
      return 1;
    }
  }
  return 0;
}
