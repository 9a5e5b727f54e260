// The framework descriptor against the program: every command of it run as
// the framework runs it (its program line, each parameter given a sample
// value) on the built-in fleet, each XML document checked against the
// command's declared output; every option a command declares accepted
// with a valid value; the usage lines' word lists those of the grammar; the
// read-me staged.
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/runtime/VerbGrammar.h"
#include "tests/support/sandbox.h"

namespace {

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// --- a small reader of the XML the descriptor and the program write -------

struct Node {
  std::string tag;
  std::map<std::string, std::string> attrs;
  std::string text;
  std::vector<std::unique_ptr<Node>> children;
  const Node *child(const std::string &t) const {
    for (const auto &c : children)
      if (c->tag == t) return c.get();
    return nullptr;
  }
};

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

class XmlReader {
 public:
  explicit XmlReader(const std::string &s) : s_(s) {}
  // The document's root element, or null.
  std::unique_ptr<Node> Root() {
    Skip();
    auto n = Element();
    return ok_ ? std::move(n) : nullptr;
  }

 private:
  void Skip() {
    for (;;) {
      while (at_ < s_.size() && isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
      if (s_.compare(at_, 2, "<?") == 0) {
        at_ = s_.find("?>", at_) + 2;
      } else if (s_.compare(at_, 4, "<!--") == 0) {
        at_ = s_.find("-->", at_) + 3;
      } else {
        return;
      }
    }
  }
  std::unique_ptr<Node> Element() {
    auto n = std::make_unique<Node>();
    if (s_[at_] != '<') return Fail();
    size_t end = s_.find_first_of(" />", ++at_);
    n->tag = s_.substr(at_, end - at_);
    at_ = end;
    for (;;) {
      while (s_[at_] == ' ') ++at_;
      if (s_.compare(at_, 2, "/>") == 0) {
        at_ += 2;
        return n;
      }
      if (s_[at_] == '>') break;
      const size_t eq = s_.find('=', at_);
      const size_t close = s_.find('"', eq + 2);
      if (eq == std::string::npos || close == std::string::npos) return Fail();
      n->attrs[s_.substr(at_, eq - at_)] = Unescaped(s_.substr(eq + 2, close - eq - 2));
      at_ = close + 1;
    }
    ++at_;
    for (;;) {
      const size_t lt = s_.find('<', at_);
      if (lt == std::string::npos) return Fail();
      n->text += Unescaped(s_.substr(at_, lt - at_));
      at_ = lt;
      if (s_.compare(at_, 2, "</") == 0) {
        at_ = s_.find('>', at_) + 1;
        return n;
      }
      if (s_.compare(at_, 4, "<!--") == 0) {
        at_ = s_.find("-->", at_) + 3;
        continue;
      }
      n->children.push_back(Element());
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

// --- the descriptor's commands ----------------------------------------------

struct Command {
  std::string ns, name, execute;
  const Node *output = nullptr;  // the declared output
  std::string formatter;
  std::vector<std::string> params, options;  // all parameter names; the optional ones
};

const grammar::Verb *GrammarVerb(const Command &c) {
  const std::string path = c.ns == "zendarfc" ? "" : c.ns.substr(strlen("zendarfc."));
  for (size_t i = 0; i < grammar::kVerbCount; ++i) {
    const grammar::Verb &v = grammar::kVerbs[i];
    const std::string twin = v.cliVerb ? v.cliVerb : std::string(v.verb) + "cli";
    if (path == v.path && (c.name == v.verb || c.name == twin)) return &v;
  }
  return nullptr;
}

const grammar::Param *GrammarParam(const grammar::Verb &v, const std::string &name) {
  for (size_t i = 0; i < v.paramCount; ++i)
    if (name == v.params[i].name) return &v.params[i];
  return nullptr;
}

// Identifiers of the built-in fleet: a 32 Gb port with an FCP target.
std::string SampleId(grammar::IdKind id) {
  const std::string port = "FC_21:00:00:1d:7a:32:00:00", target = port + "_Target_50:0a:1d:00:32:00:00:00";
  switch (id) {
    case grammar::IdKind::kAdapter: return "Adapter_HX3222_ZSA32C0003";
    case grammar::IdKind::kPort: return port;
    case grammar::IdKind::kTarget: return target;
    case grammar::IdKind::kLun: return target + "_LUN_0";
    case grammar::IdKind::kNone: break;
  }
  return "";
}

std::string Quoted(const std::string &word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The program line as the framework makes it: $val{name} the parameter's
// value, $if{name, text} the text when the parameter is given. values holds
// the parameters given.
std::vector<std::string> Expand(const std::string &line, const std::map<std::string, std::string> &values,
                                std::string *error) {
  std::string text;
  for (size_t i = 0; i < line.size();) {
    if (line.compare(i, 4, "$if{") == 0) {
      const size_t comma = line.find(',', i), close = line.find("}}", i);
      const std::string name = line.substr(i + 4, comma - i - 4);
      if (values.count(name)) text += line.substr(comma + 1, close + 1 - comma - 1);
      i = close + 2;
    } else {
      text += line[i++];
    }
  }
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    if (w.compare(0, 5, "$val{") == 0) {
      const std::string name = w.substr(5, w.size() - 6);
      auto it = values.find(name);
      if (it == values.end()) {
        *error = "no value for " + name;
        return {};
      }
      w = it->second;
    }
    words.push_back(w);
  }
  return words;
}

// --- documents against their declared output ---------------------------

// Checks a value of the document (an element under a field, or the
// document's top element) against the declared output's element.
void CheckValue(const Node &doc, const Node &spec, const std::string &where, bool complete,
                std::vector<std::string> &faults);

// complete: the document answered Success, so every declared field is there.
void CheckStructure(const Node &doc, const Node &spec, const std::string &where, bool complete,
                    std::vector<std::string> &faults) {
  const std::string type = doc.attrs.count("typeName") ? doc.attrs.at("typeName") : "";
  if (doc.tag != "structure" || type != spec.attrs.at("typeName")) {
    faults.push_back(where + ": a " + doc.tag + " " + type + " where the declared output has the structure " +
                     spec.attrs.at("typeName"));
    return;
  }
  for (const auto &f : doc.children)
    if (f->attrs["name"] == "Message" && !f->children.empty()) complete = f->children[0]->text == "Success";
  std::set<std::string> seen;
  for (const auto &f : doc.children) {
    const std::string name = f->attrs["name"];
    seen.insert(name);
    const Node *declared = nullptr;
    for (const auto &d : spec.children)
      if (d->attrs["name"] == name) declared = d.get();
    if (!declared) {
      faults.push_back(where + "." + type + ": the field \"" + name + "\" is not declared");
      continue;
    }
    if (f->children.size() != 1 || declared->children.size() != 1) {
      faults.push_back(where + "." + type + "." + name + ": not one value");
      continue;
    }
    CheckValue(*f->children[0], *declared->children[0], where + "." + type + "." + name, complete, faults);
  }
  // A document that answers Success holds every field it declares; a
  // failure may stop after its message.
  if (complete)
    for (const auto &d : spec.children)
      if (!seen.count(d->attrs["name"]))
        faults.push_back(where + "." + type + ": the declared field \"" + d->attrs["name"] + "\" is missing");
}

void CheckValue(const Node &doc, const Node &spec, const std::string &where, bool complete,
                std::vector<std::string> &faults) {
  if (spec.tag == "structure") return CheckStructure(doc, spec, where, complete, faults);
  if (spec.tag == "list") {
    if (doc.tag != "list" || doc.attrs.count("type") == 0 || doc.attrs.at("type") != "structure") {
      faults.push_back(where + ": a " + doc.tag + " where the declared output has a list of structures");
      return;
    }
    for (const auto &item : doc.children) {
      const Node *match = nullptr;
      for (const auto &s : spec.children)
        if (s->attrs["typeName"] == item->attrs["typeName"]) match = s.get();
      if (!match) {
        faults.push_back(where + ": a list item " + item->attrs["typeName"] + " the declared output does not name");
        continue;
      }
      CheckStructure(*item, *match, where + "[]", complete, faults);
    }
    return;
  }
  if (doc.tag != spec.tag) faults.push_back(where + ": a " + doc.tag + " where the declared output has a " + spec.tag);
  if (doc.tag == "int" && !std::regex_match(doc.text, std::regex("-?[0-9]+")))
    faults.push_back(where + ": the int \"" + doc.text + "\"");
  if (doc.tag == "bool" && doc.text != "true" && doc.text != "false")
    faults.push_back(where + ": the bool \"" + doc.text + "\"");
}

std::vector<std::string> CheckDocument(const std::string &text, const Node &spec) {
  std::vector<std::string> faults;
  XmlReader reader(text);
  auto root = reader.Root();
  if (!root || root->tag != "output") return {"not an XML document: " + text.substr(0, 200)};
  if (root->children.size() != 1 || spec.children.size() != 1) return {"not one document value"};
  CheckValue(*root->children[0], *spec.children[0], "", false, faults);
  return faults;
}

// --- running commands ---------------------------------------------------------

struct Invocation {
  std::string what;
  std::vector<std::string> words;
  std::string out, err;
};

// Runs every command in one sandbox run, in order; fills out and err.
void RunAll(hbatest::Sandbox &sb, std::vector<Invocation> &runs) {
  sb.setEnv("HBACORE_NO_SLEEP=1");
  const std::string out = sb.workDir() + "/out";
  std::string script = "#!/bin/bash\nO=" + Quoted(out) + "\nmkdir -p \"$O\"\n";
  for (size_t i = 0; i < runs.size(); ++i) {
    script += "timeout -k 1 20";
    for (const auto &w : runs[i].words) script += " " + Quoted(w);
    script += " >\"$O/" + std::to_string(i) + ".out\" 2>\"$O/" + std::to_string(i) + ".err\" </dev/null\n";
  }
  script += "exit 0\n";
  const std::string path = sb.workDir() + "/descriptor.sh";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << script;
  const hbatest::RunResult r = sb.run({"/bin/bash", path});
  ASSERT_EQ(r.status, 0) << r.err;
  for (size_t i = 0; i < runs.size(); ++i) {
    runs[i].out = ReadFile(out + "/" + std::to_string(i) + ".out");
    runs[i].err = ReadFile(out + "/" + std::to_string(i) + ".err");
  }
}

class EsxcliDescriptor : public ::testing::Test {
 protected:
  void SetUp() override {
    text_ = ReadFile(std::string(HBA_SOURCE_DIR) + "/platform/esxcli/zendar-fc.xml");
    ASSERT_TRUE(hbatest::xmlWellFormed(text_));
    XmlReader reader(text_);
    root_ = reader.Root();
    ASSERT_TRUE(root_);
    ASSERT_EQ(root_->tag, "plugin");
    EXPECT_EQ(root_->attrs["xmlns"], "http://www.vmware.com/Products/ESX/5.0/esxcli/");
    ASSERT_TRUE(root_->child("version"));
    const Node *commands = root_->child("commands");
    ASSERT_TRUE(commands);
    for (const auto &c : commands->children) {
      Command cmd;
      cmd.ns = c->attrs["namespace"];
      cmd.name = c->attrs["name"];
      ASSERT_TRUE(c->child("execute") && c->child("output-spec") && c->child("format-parameters")) << cmd.name;
      cmd.execute = c->child("execute")->text;
      cmd.output = c->child("output-spec");
      cmd.formatter = c->child("format-parameters")->child("formatter")->text;
      for (const auto &p : c->child("input-spec")->children) {
        cmd.params.push_back(p->attrs["name"]);
        if (p->attrs["required"] == "false") cmd.options.push_back(p->attrs["name"]);
      }
      commands_.push_back(cmd);
    }
  }

  // The required parameters' sample values of a command.
  static std::map<std::string, std::string> Required(const Command &c, const grammar::Verb *v) {
    std::map<std::string, std::string> values;
    for (const std::string &p : c.params) {
      if (p == "identifier") {
        values[p] = v->sampleId ? v->sampleId : SampleId(v->id);
      } else if (const grammar::Param *g = GrammarParam(*v, p)) {
        if (g->required) values[p] = g->sample;
      }
    }
    return values;
  }

  std::string text_;
  std::unique_ptr<Node> root_;
  std::vector<Command> commands_;
};

// Every namespace of the descriptor is one the program lists, and every
// command one it runs; every XML command's document (each run of the
// built-in fleet) has the structures, fields and lists its declared output
// declares.
TEST_F(EsxcliDescriptor, EveryCommandRunsAndPrintsTheDocumentItDeclares) {
  std::vector<Invocation> runs;
  std::vector<const Command *> of;
  for (const Command &c : commands_) {
    const grammar::Verb *v = GrammarVerb(c);
    if (c.name != "help") {
      ASSERT_TRUE(v) << c.ns << " " << c.name << " is no verb of the grammar";
      for (const std::string &p : c.params)
        EXPECT_TRUE(p == "identifier" || GrammarParam(*v, p)) << c.ns << " " << c.name << " " << p;
    }
    std::string error;
    const std::vector<std::string> words =
        Expand(c.execute, v ? Required(c, v) : std::map<std::string, std::string>{}, &error);
    ASSERT_TRUE(error.empty()) << c.ns << " " << c.name << ": " << error;
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0], "/opt/PelgFcEsxcliPlugin/bin/hbaplugin");
    runs.push_back({c.ns + " " + c.name, words, "", ""});
    of.push_back(&c);
  }
  hbatest::Sandbox sb("esxcli_descriptor_runs");
  RunAll(sb, runs);
  int xml = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Command &c = *of[i];
    SCOPED_TRACE(runs[i].what);
    std::string line;
    for (const auto &w : runs[i].words) line += w + " ";
    EXPECT_EQ(runs[i].out.find("Unknown command"), std::string::npos) << line;
    EXPECT_FALSE(runs[i].out.empty()) << line;
    if (c.formatter == "none") {
      ASSERT_TRUE(c.output->child("string")) << "a text command's output is a string";
      EXPECT_EQ(runs[i].out.find("<?xml"), std::string::npos) << line;
      continue;
    }
    ++xml;
    EXPECT_EQ(c.formatter, "simple");
    for (const std::string &fault : CheckDocument(runs[i].out, *c.output)) ADD_FAILURE() << line << "\n  " << fault;
  }
  EXPECT_GT(xml, 0);
}

// Each option a command declares, given alone with a valid value, is
// understood: the command may refuse it for the board, but never as a
// word it does not take.
TEST_F(EsxcliDescriptor, EveryDeclaredOptionIsAccepted) {
  std::vector<Invocation> runs;
  for (const Command &c : commands_) {
    const grammar::Verb *v = GrammarVerb(c);
    if (!v || c.formatter == "none") continue;
    for (const std::string &o : c.options) {
      std::map<std::string, std::string> values = Required(c, v);
      values[o] = GrammarParam(*v, o)->sample;
      std::string error;
      runs.push_back({c.ns + " " + c.name + " " + o, Expand(c.execute, values, &error), "", ""});
      ASSERT_TRUE(error.empty()) << error;
      // The same with the short form, as a user types it.
      const grammar::Param *p = GrammarParam(*v, o);
      std::vector<std::string> shortWords = runs.back().words;
      for (auto &w : shortWords)
        if (w == p->longForm) w = p->shortForm;
      runs.push_back({c.ns + " " + c.name + " " + p->shortForm, shortWords, "", ""});
    }
  }
  ASSERT_FALSE(runs.empty());
  hbatest::Sandbox sb("esxcli_descriptor_options");
  RunAll(sb, runs);
  for (const Invocation &r : runs) {
    std::string line;
    for (const auto &w : r.words) line += w + " ";
    EXPECT_EQ(r.out.find("Failed, Invalid parameter"), std::string::npos) << r.what << "\n  " << line << "\n" << r.out;
    EXPECT_TRUE(hbatest::xmlWellFormed(r.out)) << line;
  }
}

// Every word a change verb is given is understood or refused: an option
// it does not declare, a declared option without its value or given twice,
// a value outside its words or range draw the parameter error, with one
// line on standard error naming the word (or, for an option the board or
// the boot mode does not allow, that refusal).
// Disabled until the option parsers refuse such words.
TEST_F(EsxcliDescriptor, AWordAChangeVerbDoesNotTakeIsRefused) {
  std::vector<Invocation> runs;
  // A run of the command's program line with its required values, values
  // changed as given, then the extra words; named is the word refused.
  auto add = [&](const Command &c, std::map<std::string, std::string> values, const std::vector<std::string> &extra,
                 const std::string &named) {
    std::string error;
    std::vector<std::string> words = Expand(c.execute, values, &error);
    ASSERT_TRUE(error.empty()) << error;
    words.insert(words.end(), extra.begin(), extra.end());
    runs.push_back({c.ns + " " + c.name + ": " + named, words, "", ""});
  };
  for (const Command &c : commands_) {
    const grammar::Verb *v = GrammarVerb(c);
    // The change verbs (the diagnostic runs change nothing), in their XML form.
    if (!v || !v->effect || std::string(v->verb) == "run" || c.formatter == "none") continue;
    const std::map<std::string, std::string> required = Required(c, v);
    if (!c.options.empty()) {
      add(c, required, {"--bogus", "1"}, "--bogus");
      add(c, required, {"-0", "1"}, "-0");
    }
    // The words after a file (an update's kind, a save's mode) are read
    // only once the file is there, and an unknown one fails the update or
    // the save with its own text: they are not asked here.
    const bool takesFile = GrammarParam(*v, "file") != nullptr;
    for (size_t p = 0; p < v->paramCount; ++p) {
      const grammar::Param &o = v->params[p];
      if (!o.longForm && takesFile) continue;
      std::vector<std::string> outside;
      if (o.words) outside.push_back("banana");
      if (o.low <= o.high) {
        outside.push_back(std::to_string(o.high + 1));
        outside.push_back("1x");
      }
      for (const std::string &bad : outside) {
        std::map<std::string, std::string> values = required;
        values[o.name] = bad;
        add(c, values, {}, bad);
      }
      if (!o.longForm) continue;
      // Without its value (the last word), and twice.
      add(c, required, {o.longForm}, o.longForm);
      std::map<std::string, std::string> values = required;
      values[o.name] = o.sample;
      add(c, values, {o.shortForm, o.sample}, o.shortForm);
    }
  }
  ASSERT_FALSE(runs.empty());
  hbatest::Sandbox sb("esxcli_descriptor_refused");
  RunAll(sb, runs);
  for (const Invocation &r : runs) {
    const std::string word = r.what.substr(r.what.rfind(' ') + 1);
    const bool parameterError = r.out.find("<string>Failed, Invalid parameter</string>") != std::string::npos;
    // An option the verb does not have is the parameter error; a bad value
    // of an option the board or the boot mode does not allow may be refused
    // for that first, but never answered with Success.
    if (word == "--bogus" || word == "-0" || parameterError) {
      EXPECT_TRUE(parameterError) << r.what << "\n" << r.out;
      EXPECT_NE(r.err.find(word), std::string::npos) << r.what << ": " << r.err;
    } else {
      EXPECT_NE(r.out.find("<string>Failed, "), std::string::npos) << r.what << "\n" << r.out;
    }
  }
}

// Every change verb checks its words against its own row of the grammar:
// given, after its required words, a word its row lacks, it answers the
// parameter error and names the word on standard error. A worker that does
// not run the check, or runs it with another verb's row, fails here or in
// the two tests above.
TEST_F(EsxcliDescriptor, EveryChangeVerbRefusesAWordPastItsGrammar) {
  std::vector<Invocation> runs;
  for (const Command &c : commands_) {
    const grammar::Verb *v = GrammarVerb(c);
    if (!v || !v->effect || std::string(v->verb) == "run" || c.formatter == "none") continue;
    std::string error;
    std::vector<std::string> words = Expand(c.execute, Required(c, v), &error);
    ASSERT_TRUE(error.empty()) << error;
    words.push_back("--bogus");
    runs.push_back({c.ns + " " + c.name, words, "", ""});
  }
  ASSERT_FALSE(runs.empty());
  hbatest::Sandbox sb("esxcli_descriptor_past");
  RunAll(sb, runs);
  for (const Invocation &r : runs) {
    EXPECT_NE(r.out.find("<string>Failed, Invalid parameter</string>"), std::string::npos) << r.what << "\n" << r.out;
    EXPECT_NE(r.err.find("\"--bogus\""), std::string::npos) << r.what << ": " << r.err;
  }
}

// A usage line that lists words lists those of one of the verb's words in
// the grammar: "[MBI|BrdCfg|FWPreload|PEPCfg]" is the update kind's.
TEST_F(EsxcliDescriptor, UsageWordListsAreTheGrammars) {
  std::vector<Invocation> runs;
  std::vector<const grammar::Verb *> of;
  for (const Command &c : commands_) {
    const grammar::Verb *v = GrammarVerb(c);
    if (!v || c.formatter != "none") continue;
    // The command words alone (the line up to its first parameter), then "?".
    std::vector<std::string> asked;
    std::istringstream in(c.execute.substr(0, c.execute.find('$')));
    for (std::string w; in >> w;) asked.push_back(w);
    asked.push_back("?");
    runs.push_back({c.ns + " " + c.name, asked, "", ""});
    of.push_back(v);
  }
  hbatest::Sandbox sb("esxcli_descriptor_usage");
  RunAll(sb, runs);
  const std::regex list("\\[([^\\]| ]+(\\|[^\\]| ]+)+)\\]");
  int lists = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const std::string &usage = runs[i].out;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), list); it != std::sregex_iterator(); ++it) {
      ++lists;
      bool found = false;
      for (size_t p = 0; p < of[i]->paramCount; ++p)
        found = found || (of[i]->params[p].words && (*it)[1] == of[i]->params[p].words);
      EXPECT_TRUE(found) << runs[i].what << ": " << usage;
    }
  }
  // updatecli, stats getcli and iidma setcli name the words they require.
  EXPECT_GE(lists, 3);
}

// Every option a parser of the program reads (a long form and its short
// form side by side in its source) is an option of the grammar with those
// two forms.
TEST(EsxcliGrammar, EveryOptionAParserReadsIsDeclared) {
  const std::regex pair("\"(--[a-z0-9-]+)\",\\s*\"(-[a-zA-Z0-9])\"");
  std::set<std::pair<std::string, std::string>> declared;
  for (size_t i = 0; i < grammar::kVerbCount; ++i)
    for (size_t p = 0; p < grammar::kVerbs[i].paramCount; ++p) {
      const grammar::Param &o = grammar::kVerbs[i].params[p];
      if (o.longForm) declared.insert({o.longForm, o.shortForm});
    }
  int found = 0;
  for (const auto &e : std::filesystem::recursive_directory_iterator(std::string(HBA_SOURCE_DIR) + "/plugin")) {
    const std::string path = e.path().string();
    if (e.path().extension() != ".cpp" || e.path().filename() == "VerbGrammar.cpp") continue;
    const std::string source = ReadFile(path);
    for (auto it = std::sregex_iterator(source.begin(), source.end(), pair); it != std::sregex_iterator(); ++it) {
      ++found;
      EXPECT_TRUE(declared.count({(*it)[1], (*it)[2]})) << path << ": " << (*it)[0] << " is in no verb's grammar";
    }
  }
  EXPECT_GT(found, 0);
}

// The other way round: every option of the grammar is read by a parser, so
// none is accepted by the check only to be ignored. A parser names it by
// its long form, or by the stem of a numbered family ("--drive-" with the
// number after it).
TEST(EsxcliGrammar, EveryDeclaredOptionIsReadByAParser) {
  const std::regex literal("\"(--[a-z0-9-]+)\"");
  std::set<std::string> read;
  for (const auto &e : std::filesystem::recursive_directory_iterator(std::string(HBA_SOURCE_DIR) + "/plugin")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".cpp" || name == "VerbGrammar.cpp" || name == "write_esxcli_files.cpp") continue;
    const std::string source = ReadFile(e.path().string());
    for (auto it = std::sregex_iterator(source.begin(), source.end(), literal); it != std::sregex_iterator(); ++it)
      read.insert((*it)[1]);
  }
  for (size_t i = 0; i < grammar::kVerbCount; ++i)
    for (size_t p = 0; p < grammar::kVerbs[i].paramCount; ++p) {
      const grammar::Param &o = grammar::kVerbs[i].params[p];
      if (!o.longForm) continue;
      const std::string form = o.longForm, stem = form.substr(0, form.find_last_not_of("0123456789") + 1);
      EXPECT_TRUE(read.count(form) || (stem != form && stem.back() == '-' && read.count(stem)))
          << grammar::kVerbs[i].path << " " << grammar::kVerbs[i].verb << " " << form << " is read by no parser";
    }
}

// The words of a change verb are checked by its own worker against its own
// row: every grammar row named in the program's sources
// (grammar::VerbOf("<path>", "<verb>")) is a verb of the grammar; a check
// of words (optwords::RefuseWords with such a row) stands in the worker of
// that verb (Cmd<Verb>Common of the namespace's class), and every change
// verb but the diagnostic runs (which check their words by position as they
// read them, from their rows) is checked exactly once.
TEST(EsxcliGrammar, EveryChangeVerbsWorkerChecksItsOwnRow) {
  const std::regex call("(RefuseWords\\([^,()]*,\\s*grammar::)?VerbOf\\(\"([^\"]*)\",\\s*\"([^\"]*)\"\\)");
  const std::regex worker("\\b([A-Za-z]+)CmdsProcessor::Cmd([A-Za-z]+)Common\\(");
  auto lower = [](std::string t) {
    for (char &c : t) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return t;
  };
  std::map<const grammar::Verb *, int> named;
  for (const auto &e : std::filesystem::recursive_directory_iterator(std::string(HBA_SOURCE_DIR) + "/plugin")) {
    const std::string path = e.path().string();
    if (e.path().extension() != ".cpp" || e.path().filename() == "VerbGrammar.cpp") continue;
    const std::string source = ReadFile(path);
    for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it) {
      const std::string where = path + ": " + (*it)[0].str();
      const grammar::Verb *v = grammar::FindVerb((*it)[2].str().c_str(), (*it)[3].str().c_str());
      ASSERT_TRUE(v && v->verb == (*it)[3].str()) << where << " names no verb of the grammar";
      if (!(*it)[1].matched) continue;
      ++named[v];
      // The worker the call stands in: the last one defined before it.
      std::string cls, fn;
      const std::string before = source.substr(0, static_cast<size_t>(it->position()));
      for (auto w = std::sregex_iterator(before.begin(), before.end(), worker); w != std::sregex_iterator(); ++w) {
        cls = lower((*w)[1]);
        fn = lower((*w)[2]);
      }
      EXPECT_EQ(fn, lower(v->verb)) << where << " stands in the worker of " << fn;
      // The class of the namespace: PhysicalPortBootConfigExt for port.bootconfigext.
      const std::string p = v->path, dot = p.substr(0, p.find('.')), last = p.substr(p.rfind('.') + 1);
      const bool ofPath = cls.size() >= last.size() && cls.compare(cls.size() - last.size(), last.size(), last) == 0 &&
                          cls.find(dot) != std::string::npos;
      EXPECT_TRUE(ofPath) << where << " stands in a worker of " << cls;
    }
  }
  for (size_t i = 0; i < grammar::kVerbCount; ++i) {
    const grammar::Verb &v = grammar::kVerbs[i];
    if (!v.effect || std::string(v.verb) == "run") continue;
    EXPECT_EQ(named[&v], 1) << v.path << " " << v.verb << ": its worker does not check its words against its row";
  }
}

// Each verb's words are told apart: names, long and short forms unique
// within the verb; each sample is one of its words or in its range.
TEST(EsxcliGrammar, EachVerbsWordsAreDistinctAndItsSamplesValid) {
  for (size_t i = 0; i < grammar::kVerbCount; ++i) {
    const grammar::Verb &v = grammar::kVerbs[i];
    SCOPED_TRACE(std::string(v.path) + " " + v.verb);
    std::set<std::string> names = {"identifier"}, forms;
    for (size_t p = 0; p < v.paramCount; ++p) {
      const grammar::Param &o = v.params[p];
      EXPECT_TRUE(names.insert(o.name).second) << o.name;
      EXPECT_EQ(!o.longForm, !o.shortForm) << o.name;
      if (o.longForm) {
        EXPECT_FALSE(o.required) << o.name << ": an option is never required";
        EXPECT_TRUE(forms.insert(o.longForm).second) << o.longForm;
        EXPECT_TRUE(forms.insert(o.shortForm).second) << o.shortForm;
        EXPECT_EQ(strlen(o.shortForm), 2u) << o.shortForm;
      }
      ASSERT_TRUE(o.sample && *o.sample) << o.name;
      if (o.words) {
        bool listed = false;
        std::istringstream in(o.words);
        for (std::string w; std::getline(in, w, '|');) listed = listed || strcasecmp(w.c_str(), o.sample) == 0;
        EXPECT_TRUE(listed) << o.name << " " << o.sample;
      } else if (o.low <= o.high) {
        ASSERT_TRUE(std::regex_match(o.sample, std::regex("[0-9]+"))) << o.name;
        EXPECT_TRUE(atol(o.sample) >= o.low && atol(o.sample) <= o.high) << o.name << " " << o.sample;
      }
    }
  }
}

// How a parser finds its verb and an option of it in the grammar.
TEST(EsxcliGrammar, FindsAVerbByItsOrItsTwinsNameAndAnOptionByEitherForm) {
  const struct {
    const char *path, *verb;
    const char *found;  // the verb found, null none
  } verbs[] = {
      {"port.hbaparams", "setFile", "setFile"},
      {"port.hbaparams", "SETFILECLI", "setFile"},
      {"port.rdp", "runcli", "get"},
      {"port.rdp", "getcli", nullptr},
      {"port.hbaparams", "setcl", nullptr},
      {"port", "setFile", nullptr},
      {"", "help", nullptr},
  };
  for (const auto &c : verbs) {
    const grammar::Verb *v = grammar::FindVerb(c.path, c.verb);
    EXPECT_EQ(std::string(v ? v->verb : ""), std::string(c.found ? c.found : "")) << c.path << " " << c.verb;
  }
  const grammar::Verb *setFile = grammar::FindVerb("port.hbaparams", "setFile");
  ASSERT_TRUE(setFile);
  const struct {
    const char *word, *name;
  } options[] = {{"-u", "login-retry-count"},    {"--LOGIN-RETRY-COUNT", "login-retry-count"},
                 {"-U", "login-retry-count"},    {"--bogus", nullptr},
                 {"login-retry-count", nullptr}, {"-", nullptr}};
  for (const auto &c : options) {
    const grammar::Param *p = grammar::FindOption(*setFile, c.word);
    EXPECT_EQ(std::string(p ? p->name : ""), std::string(c.name ? c.name : "")) << c.word;
  }
}

// Every namespace's help listing is the grammar's: its verbs with their
// descriptions, help, the twins, then its sub-namespaces; so no verb of the
// program is missing from the grammar (and from the descriptor).
TEST(EsxcliGrammar, EveryHelpListingIsTheGrammars) {
  std::vector<Invocation> runs;
  for (size_t n = 0; n < grammar::kNamespaceCount; ++n) {
    std::vector<std::string> words = {"/opt/PelgFcEsxcliPlugin/bin/hbaplugin"};
    std::istringstream in(grammar::NamespaceWords(grammar::kNamespaces[n].path));
    for (std::string w; in >> w;) words.push_back(w);
    words.push_back("help");
    runs.push_back({grammar::kNamespaces[n].path, words, "", ""});
  }
  hbatest::Sandbox sb("esxcli_grammar_help");
  RunAll(sb, runs);
  for (size_t n = 0; n < grammar::kNamespaceCount; ++n) {
    const grammar::Namespace &ns = grammar::kNamespaces[n];
    const std::string path = ns.path;
    std::string expected;
    auto line = [&](const std::string &name, const std::string &description) {
      char buf[512];
      snprintf(buf, sizeof buf, "%-12s: %s\r\n", name.c_str(), description.c_str());
      expected += buf;
    };
    if (path.empty()) {
      line("q", "quit the program");
      line("log", "log all command input and output to a file");
      line("version", "display version of this program");
    }
    std::string twins;
    for (size_t i = 0; i < grammar::kVerbCount; ++i) {
      const grammar::Verb &v = grammar::kVerbs[i];
      if (path != v.path) continue;
      line(v.verb, v.description);
    }
    line("help", ns.helpDescription);
    for (size_t i = 0; i < grammar::kVerbCount; ++i) {
      const grammar::Verb &v = grammar::kVerbs[i];
      if (path != v.path) continue;
      line(v.cliVerb ? v.cliVerb : std::string(v.verb) + "cli", v.cliDescription ? v.cliDescription : v.description);
    }
    for (size_t c = 0; c < grammar::kNamespaceCount; ++c) {
      const std::string child = grammar::kNamespaces[c].path;
      const size_t dot = child.rfind('.');
      if (child.empty() || (dot == std::string::npos ? std::string() : child.substr(0, dot)) != path) continue;
      line(child.substr(dot == std::string::npos ? 0 : dot + 1), grammar::kNamespaces[c].description);
    }
    const std::string &out = runs[n].out;
    // The listing follows the header lines; the main one ends with a pointer to the read-me.
    const size_t at = out.find("All commands are case insensitive.\r\n\r\n");
    ASSERT_NE(at, std::string::npos) << path << ": " << out;
    std::string listing = out.substr(at + strlen("All commands are case insensitive.\r\n\r\n"));
    if (path.empty()) listing = listing.substr(0, listing.find("\nFor a complete help"));
    EXPECT_EQ(listing, expected) << "namespace \"" << path << "\"";
  }
}

TEST(EsxcliReadme, IsStagedAndNamesTheCommands) {
  // Beside the program, where the one-shot help points.
  const std::string readme = ReadFile(hbatest::stageDir() + "/bin/ZFC_ESXCLI_Readme.txt");
  for (const char *words : {"-t adapter list", "-t port list", "-t target list", "-t lun list", "log [<filename>]"})
    EXPECT_NE(readme.find(words), std::string::npos) << words;
  // Every verb with its twin, under its namespace's words.
  for (size_t i = 0; i < grammar::kVerbCount; ++i) {
    const grammar::Verb &v = grammar::kVerbs[i];
    const std::string heading = "  " + grammar::NamespaceWords(v.path) + " " + v.verb + "|" +
                                (v.cliVerb ? v.cliVerb : std::string(v.verb) + "cli");
    EXPECT_NE(readme.find(heading), std::string::npos) << heading;
  }
}

}  // namespace
