// The framework's extension file against the program, played as the
// framework plays it (framework.h): every command of the installed file,
// given on a framework command line with its required parameters, runs on
// the built-in fleet and prints the document it declares, shown through its
// formatter; every optional parameter alone, in its long and its short
// form, is understood; every word a change verb does not take is refused;
// the twins' usage lines' word lists are the grammar's; the read-me staged.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plugin/runtime/VerbGrammar.h"
#include "tests/platform/esxcli/esxcli_runs.h"
#include "tests/support/sandbox.h"

namespace {

using esxcli_test::Invocation;
using esxcli_test::ReadFile;
using esxcli_test::RunAll;
using esxfw::Command;
using esxfw::Framework;
using esxfw::Values;

const grammar::Verb *GrammarVerb(const Command &c) {
  const std::string path = c.path.substr(strlen("zendarfc."), c.path.rfind('.') - strlen("zendarfc."));
  const std::string verb = c.path.substr(c.path.rfind('.') + 1);
  for (size_t i = 0; i < grammar::kVerbCount; ++i) {
    const grammar::Verb &v = grammar::kVerbs[i];
    if (path == v.path && verb == v.verb) return &v;
  }
  return nullptr;
}

const grammar::Param *GrammarParam(const grammar::Verb &v, const std::string &name) {
  for (size_t i = 0; i < v.paramCount; ++i)
    if (name == v.params[i].name) return &v.params[i];
  return nullptr;
}

std::string TwinName(const grammar::Verb &v) { return v.cliVerb ? v.cliVerb : std::string(v.verb) + "cli"; }

// The program's words of a verb's twin with its identifier and its
// positional words' samples.
std::vector<std::string> TwinWords(const grammar::Verb &v) {
  std::vector<std::string> words = {"/opt/PelgFcEsxcliPlugin/bin/hbaplugin"};
  std::istringstream in(grammar::NamespaceWords(v.path));
  for (std::string w; in >> w;) words.push_back(w);
  words.push_back(TwinName(v));
  if (v.id != grammar::IdKind::kNone) words.push_back(esxcli_test::SampleId(v));
  for (size_t i = 0; i < v.paramCount; ++i)
    if (!v.params[i].longForm && !v.params[i].undeclared) words.push_back(v.params[i].sample);
  return words;
}

class EsxcliDescriptor : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file of the installation, as a host's framework reads it.
    const std::string text = ReadFile(HBA_STAGED_EXTENSION);
    ASSERT_TRUE(hbatest::xmlWellFormed(text));
    std::string error;
    ASSERT_TRUE(framework_.Load(text, &error)) << error;
    ASSERT_TRUE(Framework::InOwnForm(text, &error)) << error;
    for (const Command &c : framework_.commands()) {
      ASSERT_TRUE(GrammarVerb(c)) << c.path << " is no verb of the grammar";
      commands_.push_back(&c);
    }
  }

  // The required parameters' sample values of a command.
  static Values Required(const Command &c) {
    const grammar::Verb &v = *GrammarVerb(c);
    Values values;
    for (const esxfw::Parameter &p : c.params) {
      if (p.name == "identifier") {
        values[p.name] = esxcli_test::SampleId(v);
      } else if (p.required) {
        values[p.name] = GrammarParam(v, p.name)->sample;
      }
    }
    return values;
  }

  // The program's words of a command line: the framework's parse of the
  // line, then its execute line; a refusal fails the test.
  std::vector<std::string> ThroughFramework(const std::vector<std::string> &line) const {
    const Command *c = nullptr;
    Values values;
    std::string error;
    std::vector<std::string> words;
    EXPECT_TRUE(framework_.Parse(line, &c, &values, &error) && Framework::ProgramWords(*c, values, &words, &error))
        << esxcli_test::Joined(line) << ": " << error;
    return words;
  }

  // The program's words of a command with these values, past the
  // framework's checks (as a user types them by hand).
  static std::vector<std::string> Program(const Command &c, const Values &values) {
    std::vector<std::string> words;
    std::string error;
    EXPECT_TRUE(Framework::ProgramWords(c, values, &words, &error)) << c.path << ": " << error;
    return words;
  }

  Framework framework_;
  std::vector<const Command *> commands_;
};

// Every command of the file, on a framework command line with its required
// parameters, runs and prints the document it declares (each run of the
// built-in fleet has the structures, fields and lists its declared output
// has), which its formatter shows; and every twin prints text.
TEST_F(EsxcliDescriptor, EveryCommandRunsAndPrintsTheDocumentItDeclares) {
  std::vector<Invocation> runs;
  for (const Command *c : commands_) {
    const std::vector<std::string> line = esxcli_test::FrameworkLine(*c, Required(*c));
    runs.push_back({esxcli_test::Joined(line), ThroughFramework(line), "", ""});
    ASSERT_FALSE(runs.back().words.empty());
    EXPECT_EQ(runs.back().words[0], "/opt/PelgFcEsxcliPlugin/bin/hbaplugin");
  }
  const size_t xml = runs.size();
  for (size_t i = 0; i < grammar::kVerbCount; ++i)
    runs.push_back({"twin", TwinWords(grammar::kVerbs[i]), "", ""});
  hbatest::Sandbox sb("esxcli_descriptor_runs");
  RunAll(sb, runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].what + "\n  " + esxcli_test::Joined(runs[i].words));
    EXPECT_EQ(runs[i].out.find("Unknown command"), std::string::npos);
    EXPECT_FALSE(runs[i].out.empty());
    if (i >= xml) {
      EXPECT_EQ(runs[i].out.find("<?xml"), std::string::npos) << "a twin printed XML";
      continue;
    }
    const Command &c = *commands_[i];
    for (const std::string &fault : Framework::CheckDocument(runs[i].out, c)) ADD_FAILURE() << fault;
    EXPECT_NE(Framework::Render(runs[i].out, c), "") << runs[i].out;
  }
}

// Every answer of every command carries each field its declared output
// names, the failures too: the command given an identifier that names
// nothing of its kind, and a run that ends before the command's work (a user
// other than root; the library's access lock held by another process).
TEST_F(EsxcliDescriptor, EveryAnswerCarriesEveryDeclaredField) {
  const std::map<grammar::IdKind, std::string> nothing = {
      {grammar::IdKind::kAdapter, "Adapter_HX9999_ZSX0000000"},
      {grammar::IdKind::kPort, "FC_21:00:00:1d:7a:09:00:00"},
      {grammar::IdKind::kTarget, "FC_21:00:00:1d:7a:09:00:00_Target_50:0a:1d:00:32:00:00:00"},
      {grammar::IdKind::kLun, "FC_21:00:00:1d:7a:09:00:00_Target_50:0a:1d:00:32:00:00:00_LUN_0"}};
  // The first run makes the access lock's file.
  std::vector<Invocation> runs = {{"", {"/opt/PelgFcEsxcliPlugin/bin/hbaplugin", "-t", "adapter", "listcli"}, "", ""}};
  struct Expected {
    const Command *command;
    std::string says;  // the text the document tells
  };
  std::vector<Expected> expected = {{nullptr, ""}};
  for (const Command *c : commands_) {
    const std::vector<std::string> words = Program(*c, Required(*c));
    const grammar::Verb &v = *GrammarVerb(*c);
    if (v.id != grammar::IdKind::kNone) {
      Values values = Required(*c);
      values["identifier"] = nothing.at(v.id);
      runs.push_back({c->path + ": nothing of its kind", Program(*c, values), "", ""});
      expected.push_back({c, ">Failed, "});
    }
    std::vector<std::string> nobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    nobody.insert(nobody.end(), words.begin(), words.end());
    runs.push_back({c->path + ": not root", nobody, "", ""});
    expected.push_back({c, ">Error: You must be root to use this program.<"});
    // flock holds the lock (on a descriptor of its own) while the program runs.
    std::vector<std::string> busy = {"/bin/sh", "-c", "exec flock -o /run/hbacore/access.*.lock \"$@\"", "busy"};
    busy.insert(busy.end(), words.begin(), words.end());
    runs.push_back({c->path + ": the access lock held", busy, "", ""});
    expected.push_back({c, ">Failed, Another command holds the library's access lock; nothing was changed<"});
  }
  hbatest::Sandbox sb("esxcli_descriptor_fields");
  sb.setEnv("HBACORE_ACCESS_LOCK_SECONDS=0");
  RunAll(sb, runs);
  for (size_t i = 1; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].what + "\n  " + esxcli_test::Joined(runs[i].words));
    std::string told = runs[i].out;
    for (size_t at = 0; (at = told.find("&apos;", at)) != std::string::npos;) told.replace(at, 6, "'");
    EXPECT_NE(told.find(expected[i].says), std::string::npos) << runs[i].out;
    for (const std::string &fault : Framework::CheckDocument(runs[i].out, *expected[i].command)) ADD_FAILURE() << fault;
  }
}

// Each optional parameter a command declares, given alone in its long and
// in its short form with a valid value (a flag without one), is understood:
// the command may refuse it for the board, but never as a word it does not
// take, and it answers with its document.
TEST_F(EsxcliDescriptor, EveryDeclaredOptionIsAccepted) {
  std::vector<Invocation> runs;
  std::vector<const Command *> of;
  for (const Command *c : commands_) {
    const grammar::Verb &v = *GrammarVerb(*c);
    for (const esxfw::Parameter &p : c->params) {
      if (p.required) continue;
      Values values = Required(*c);
      values[p.name] = p.type == "flag" ? "" : GrammarParam(v, p.name)->sample;
      // The custom pattern goes with the data pattern Custom.
      if (p.name == "custom-pattern") values["data-pattern"] = "Custom";
      for (bool shortForm : {false, true}) {
        const std::vector<std::string> line = esxcli_test::FrameworkLine(*c, values, shortForm ? p.name : "");
        runs.push_back({esxcli_test::Joined(line), ThroughFramework(line), "", ""});
        of.push_back(c);
      }
    }
  }
  ASSERT_FALSE(runs.empty());
  hbatest::Sandbox sb("esxcli_descriptor_options");
  RunAll(sb, runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    const Invocation &r = runs[i];
    SCOPED_TRACE(r.what + "\n  " + esxcli_test::Joined(r.words));
    EXPECT_EQ(r.out.find("Failed, Invalid parameter"), std::string::npos) << r.out;
    for (const std::string &fault : Framework::CheckDocument(r.out, *of[i])) ADD_FAILURE() << fault;
  }
}

// Every word a change verb is given by hand is understood or refused: an
// option it does not declare, a declared option without its value or given
// twice, a value outside its words or range (or in the range of a number of
// words but none of them) draw the parameter error, with
// one line on standard error naming the word (or, for an option the board
// or the boot mode does not allow, that refusal).
TEST_F(EsxcliDescriptor, AWordAChangeVerbDoesNotTakeIsRefused) {
  std::vector<Invocation> runs;
  std::vector<const Command *> of;
  // A run of the command's program line with its required values, values
  // changed as given, then the extra words; named is the word refused.
  auto add = [&](const Command &c, const Values &values, const std::vector<std::string> &extra,
                 const std::string &named) {
    std::vector<std::string> words = Program(c, values);
    words.insert(words.end(), extra.begin(), extra.end());
    runs.push_back({c.path + ": " + named, words, "", ""});
    of.push_back(&c);
  };
  for (const Command *cp : commands_) {
    const Command &c = *cp;
    const grammar::Verb *v = GrammarVerb(c);
    // The change verbs (the diagnostic runs change nothing).
    if (!v->effect || std::string(v->verb) == "run") continue;
    const Values required = Required(c);
    bool options = false;
    for (const esxfw::Parameter &p : c.params) options = options || !p.required;
    if (options) {
      add(c, required, {"--bogus", "1"}, "--bogus");
      add(c, required, {"-0", "1"}, "-0");
    }
    // The words after a file (an update's kind, a save's mode) are read
    // only once the file is there, and an unknown one fails the update or
    // the save with its own text: they are not asked here.
    const bool takesFile = GrammarParam(*v, "file") != nullptr;
    for (size_t p = 0; p < v->paramCount; ++p) {
      const grammar::Param &o = v->params[p];
      if (o.undeclared || (!o.longForm && takesFile)) continue;
      // A flag passes its word itself: a wrong one is typed after it.
      const bool flag = c.param(o.name)->type == "flag";
      std::vector<std::string> outside;
      if (o.words) outside.push_back("banana");
      if (o.low <= o.high) {
        outside.push_back(std::to_string(o.high + 1));
        outside.push_back("1x");
      }
      // A number of words: one in its range that is none of them.
      for (long n = o.low; o.words && n <= o.high; ++n)
        if (("|" + std::string(o.words) + "|").find("|" + std::to_string(n) + "|") == std::string::npos) {
          outside.push_back(std::to_string(n));
          break;
        }
      for (const std::string &bad : outside) {
        Values values = required;
        if (flag) {
          add(c, values, {o.longForm, bad}, bad);
          continue;
        }
        values[o.name] = bad;
        add(c, values, {}, bad);
      }
      if (!o.longForm) continue;
      // Without its value (the last word), and twice.
      add(c, required, {o.longForm}, o.longForm);
      Values values = required;
      values[o.name] = flag ? "" : o.sample;
      add(c, values, {o.shortForm, o.sample}, o.shortForm);
    }
  }
  ASSERT_FALSE(runs.empty());
  hbatest::Sandbox sb("esxcli_descriptor_refused");
  RunAll(sb, runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    const Invocation &r = runs[i];
    for (const std::string &fault : Framework::CheckDocument(r.out, *of[i])) ADD_FAILURE() << r.what << ": " << fault;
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
  for (const Command *c : commands_) {
    const grammar::Verb *v = GrammarVerb(*c);
    if (!v->effect || std::string(v->verb) == "run") continue;
    std::vector<std::string> words = Program(*c, Required(*c));
    words.push_back("--bogus");
    runs.push_back({c->path, words, "", ""});
  }
  ASSERT_FALSE(runs.empty());
  hbatest::Sandbox sb("esxcli_descriptor_past");
  RunAll(sb, runs);
  for (const Invocation &r : runs) {
    EXPECT_NE(r.out.find("<string>Failed, Invalid parameter</string>"), std::string::npos) << r.what << "\n" << r.out;
    EXPECT_NE(r.err.find("\"--bogus\""), std::string::npos) << r.what << ": " << r.err;
  }
}

// A twin's usage line that lists words lists those of one of the verb's
// words in the grammar: "[MBI|BrdCfg|FWPreload|PEPCfg]" is the update kind's.
TEST(EsxcliGrammar, UsageWordListsAreTheGrammars) {
  std::vector<Invocation> runs;
  std::vector<const grammar::Verb *> of;
  for (size_t i = 0; i < grammar::kVerbCount; ++i) {
    const grammar::Verb &v = grammar::kVerbs[i];
    // The command words alone, then "?".
    std::vector<std::string> asked = {"/opt/PelgFcEsxcliPlugin/bin/hbaplugin"};
    std::istringstream in(grammar::NamespaceWords(v.path));
    for (std::string w; in >> w;) asked.push_back(w);
    asked.push_back(TwinName(v));
    asked.push_back("?");
    runs.push_back({std::string(v.path) + " " + TwinName(v), asked, "", ""});
    of.push_back(&v);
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

// The plug-in's sources outside the grammar, each line with its comment cut.
std::vector<std::pair<std::string, std::string>> WorkerSources() {
  std::vector<std::pair<std::string, std::string>> sources;
  for (const auto &e : std::filesystem::recursive_directory_iterator(std::string(HBA_SOURCE_DIR) + "/plugin")) {
    const std::string name = e.path().filename().string(), ext = e.path().extension().string();
    if ((ext != ".cpp" && ext != ".h") || name.rfind("VerbGrammar.", 0) == 0 || name == "write_esxcli_files.cpp")
      continue;
    std::istringstream in(ReadFile(e.path().string()));
    std::string code;
    for (std::string line; std::getline(in, line);) {
      const size_t comment = line.find("//");
      code += (comment == std::string::npos ? line : line.substr(0, comment)) + "\n";
    }
    sources.emplace_back(e.path().string(), code);
  }
  return sources;
}

// The grammar is the only place an option's forms are written: no worker
// matches a word against "--<name>" of its own; it reads the options the
// check understood by their names in the row (optwords::GivenWords).
TEST(EsxcliGrammar, NoWorkerSpellsAnOptionsForm) {
  const std::regex form("\"--[a-z][a-z0-9-]*\"");
  for (const auto &source : WorkerSources())
    for (auto it = std::sregex_iterator(source.second.begin(), source.second.end(), form);
         it != std::sregex_iterator(); ++it)
      ADD_FAILURE() << source.first << ": " << (*it)[0] << " is an option's form outside the grammar";
}

// Every name a worker reads among the words understood is a word or an
// option of the grammar.
TEST(EsxcliGrammar, EveryNameAWorkerReadsIsDeclared) {
  std::set<std::string> declared;
  for (size_t i = 0; i < grammar::kVerbCount; ++i)
    for (size_t p = 0; p < grammar::kVerbs[i].paramCount; ++p) declared.insert(grammar::kVerbs[i].params[p].name);
  const std::regex read("\\.(Has|Value|WordIndex|WordAt|Number|IsTrue|LongForm)\\(\"([a-z][a-z0-9-]*)\"[,)]");
  int found = 0;
  for (const auto &source : WorkerSources())
    for (auto it = std::sregex_iterator(source.second.begin(), source.second.end(), read);
         it != std::sregex_iterator(); ++it) {
      ++found;
      EXPECT_TRUE(declared.count((*it)[2])) << source.first << ": " << (*it)[0] << " reads no word of the grammar";
    }
  EXPECT_GT(found, 0);
}

// The other way round: every option of the grammar is named by a worker,
// so none is accepted by the check only to be ignored. A worker names it
// by its name, or by the stem of a numbered family ("drive-" with the
// number after it).
TEST(EsxcliGrammar, EveryDeclaredOptionIsReadByAWorker) {
  const std::regex literal("\"([a-z][a-z0-9-]*)\"");
  std::set<std::string> named;
  for (const auto &source : WorkerSources())
    for (auto it = std::sregex_iterator(source.second.begin(), source.second.end(), literal);
         it != std::sregex_iterator(); ++it)
      named.insert((*it)[1]);
  for (size_t i = 0; i < grammar::kVerbCount; ++i)
    for (size_t p = 0; p < grammar::kVerbs[i].paramCount; ++p) {
      const grammar::Param &o = grammar::kVerbs[i].params[p];
      if (!o.longForm) continue;
      const std::string name = o.name, stem = name.substr(0, name.find_last_not_of("0123456789") + 1);
      EXPECT_TRUE(named.count(name) || (stem != name && stem.back() == '-' && named.count(stem)))
          << grammar::kVerbs[i].path << " " << grammar::kVerbs[i].verb << " " << name << " is read by no worker";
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
// within the verb; each sample is one of its words or in its range; a
// number of words has the range of its words.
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
      if (o.type == grammar::ValueType::kInt && o.words) {
        // The range of a number of words runs from its least to its greatest word.
        long least = LONG_MAX, greatest = LONG_MIN;
        std::istringstream in(o.words);
        for (std::string w; std::getline(in, w, '|');) {
          least = std::min(least, atol(w.c_str()));
          greatest = std::max(greatest, atol(w.c_str()));
        }
        EXPECT_EQ(o.low, least) << o.name;
        EXPECT_EQ(o.high, greatest) << o.name;
      }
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
