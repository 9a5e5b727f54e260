// The framework's side of the extension file: the installed file loads in
// the framework's form with one command for each XML verb of the grammar;
// a file out of that form is refused; a framework command line is checked
// against what the file declares and becomes the program's words as the
// execute line gives them (a value with a blank stays one word); documents
// show through their formatters.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "plugin/runtime/VerbGrammar.h"
#include "tests/platform/esxcli/esxcli_runs.h"
#include "tests/support/sandbox.h"

namespace {

using esxcli_test::Joined;
using esxcli_test::ReadFile;
using esxfw::Command;
using esxfw::Framework;
using esxfw::Values;

const char kPort[] = "FC_21:00:00:1d:7a:32:00:00";
const char kProgram[] = "/opt/PelgFcEsxcliPlugin/bin/hbaplugin";

// The file as the staged tree places it, in the framework's extension folder.
std::string InstalledFile() { return ReadFile(HBA_STAGED_EXTENSION); }

std::vector<std::string> Words(const std::string &line) {
  std::vector<std::string> words;
  std::string w;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

class FrameworkPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(framework_.Load(InstalledFile(), &error)) << error;
  }
  // The framework's answer to a command line: the program's words, or the
  // refusal after "refused: ".
  std::string Answer(const std::string &line) const {
    const Command *c = nullptr;
    Values values;
    std::string error;
    std::vector<std::string> words;
    if (!framework_.Parse(Words(line), &c, &values, &error) || !Framework::ProgramWords(*c, values, &words, &error))
      return "refused: " + error;
    std::string joined;
    for (const std::string &w : words) joined += "[" + w + "]";
    return joined;
  }
  const Command &Find(const std::string &path) const {
    for (const Command &c : framework_.commands())
      if (c.path == path) return c;
    ADD_FAILURE() << "no command " << path;
    return framework_.commands().front();
  }
  Framework framework_;
};

// The installed file is the source's, in the framework's form (Load refuses
// anything else), of the extension syntax 1.0.0, with exactly one command
// for each verb of the grammar, none for the text twins or help; a number
// with a range has it as a constraint, an option of one value word is a
// flag; every number has a range; every document declares the text field
// that tells its outcome.
TEST_F(FrameworkPlay, TheInstalledFileHasOneCommandForEachXmlVerb) {
  EXPECT_EQ(InstalledFile(), ReadFile(std::string(HBA_SOURCE_DIR) + "/platform/esxcli/zendar-fc.xml"));
  EXPECT_EQ(framework_.version(), "1.0.0");
  std::set<std::string> expected, found;
  for (size_t i = 0; i < grammar::kVerbCount; ++i) {
    const grammar::Verb &v = grammar::kVerbs[i];
    const std::string path = std::string("zendarfc.") + v.path + "." + v.verb;
    expected.insert(path);
    const Command &c = Find(path);
    for (size_t p = 0; p < v.paramCount; ++p) {
      const grammar::Param &g = v.params[p];
      const esxfw::Parameter *declared = c.param(g.name);
      if (g.undeclared) {
        EXPECT_FALSE(declared) << path << " " << g.name;
        continue;
      }
      ASSERT_TRUE(declared) << path << " " << g.name;
      EXPECT_EQ(declared->required, g.required) << path << " " << g.name;
      EXPECT_EQ(declared->shortname, g.shortForm ? g.shortForm + 1 : "") << path << " " << g.name;
      const bool ranged = g.type == grammar::ValueType::kInt;
      EXPECT_EQ(declared->ranged, ranged) << path << " " << g.name;
      if (ranged) {
        EXPECT_EQ(declared->min, g.low) << path << " " << g.name;
        EXPECT_EQ(declared->max, g.high) << path << " " << g.name;
      }
      const bool oneWord = g.longForm && g.words && !strchr(g.words, '|');
      EXPECT_EQ(declared->type == "flag", oneWord) << path << " " << g.name;
    }
    EXPECT_EQ(c.param("identifier") != nullptr, v.id != grammar::IdKind::kNone) << path;
    // Where a run that ends before the command's work says why: a text
    // field of the first structure.
    const esxfw::Node *top = c.output->tag == "list" ? c.output->children.at(0).get() : c.output;
    bool outcome = false;
    for (const auto &f : top->children)
      outcome = outcome || (f->attr("name") == grammar::OutcomeField(v) && f->children.at(0)->tag == "string");
    EXPECT_TRUE(outcome) << path << " declares no text field " << grammar::OutcomeField(v);
  }
  for (const Command &c : framework_.commands()) found.insert(c.path);
  EXPECT_EQ(found, expected);
  EXPECT_EQ(framework_.commands().size(), grammar::kVerbCount);
}

// The component "framework" installs the extension file alone, into the
// framework's extension folder under the prefix, read-only for all; the
// staged tree has it at the same place, the same way.
TEST(FrameworkInstall, TheComponentPutsTheFileInTheExtensionFolder) {
  const std::string source = ReadFile(std::string(HBA_SOURCE_DIR) + "/platform/esxcli/zendar-fc.xml");
  hbatest::Sandbox sb("esxcli_framework_install");
  const std::string prefix = sb.workDir() + "/prefix";
  const hbatest::RunResult r = hbatest::runCommand(
      {HBA_CMAKE_COMMAND, "--install", HBA_BUILD_DIR, "--component", "framework", "--prefix", prefix});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string installed = prefix + "/" + HBA_FRAMEWORK_EXT_DIR + "/zendar-fc.xml";
  EXPECT_EQ(hbatest::runCommand({"/usr/bin/find", prefix, "-type", "f"}).out, installed + "\n");
  for (const std::string &path : {installed, std::string(HBA_STAGED_EXTENSION)}) {
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mode & 07777, 0444u) << path;
    EXPECT_EQ(ReadFile(path), source) << path;
  }
  EXPECT_EQ(std::string(HBA_FRAMEWORK_EXT_DIR), "usr/lib/vmware/esxcli/ext");
}

// The install line of the READMEs, run as written after scripts/setup-and-run
// (its build folder build-install/ being this build's, and the host's root a
// folder of the test's own through DESTDIR), puts the file alone at the
// framework's path, /usr/lib/vmware/esxcli/ext/zendar-fc.xml.
TEST(FrameworkInstall, TheReadmesInstallLinePutsTheFileAtTheFrameworksPath) {
  const std::string source = ReadFile(std::string(HBA_SOURCE_DIR) + "/platform/esxcli/zendar-fc.xml");
  std::string line;
  for (const char *readme : {"/README.md", "/platform/esxcli/README.md"}) {
    const std::string text = ReadFile(std::string(HBA_SOURCE_DIR) + readme);
    const size_t at = text.find("    cmake --install build-install --component framework");
    ASSERT_NE(at, std::string::npos) << readme << " gives no install line";
    const std::string found = text.substr(at + 4, text.find('\n', at) - at - 4);
    if (line.empty()) line = found;
    EXPECT_EQ(found, line) << readme;
  }
  std::vector<std::string> words = Words(line);
  ASSERT_GE(words.size(), 3u);
  ASSERT_EQ(words[0], "cmake");
  ASSERT_EQ(words[2], "build-install");
  words[0] = HBA_CMAKE_COMMAND;
  words[2] = HBA_BUILD_DIR;
  hbatest::Sandbox sb("esxcli_framework_readme_install");
  const std::string root = sb.workDir() + "/root";
  words.insert(words.begin(), {"/usr/bin/env", "DESTDIR=" + root});
  const hbatest::RunResult r = hbatest::runCommand(words);
  ASSERT_EQ(r.status, 0) << line << "\n" << r.out << r.err;
  const std::string installed = root + "/usr/lib/vmware/esxcli/ext/zendar-fc.xml";
  EXPECT_EQ(hbatest::runCommand({"/usr/bin/find", root, "-type", "f"}).out, installed + "\n") << line;
  struct stat st;
  ASSERT_EQ(stat(installed.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(ReadFile(installed), source);
}

// A file out of the framework's form is refused: each change below, made to
// the installed file, is one the framework does not load. What public files
// do besides is taken by the framework and refused by the file's own form
// only, which the installed file keeps.
TEST(FrameworkLoad, RefusesAFileOutOfTheFrameworksForm) {
  const std::string text = InstalledFile();
  std::string error;
  Framework framework;
  ASSERT_TRUE(framework.Load(text, &error)) << error;
  const char kFields[] = "<format-parameter name=\"fields:AdapterList\">Adapters</format-parameter>";
  const struct {
    std::string what, from, to;
  } cases[] = {
      {"the product's version", "<version>1.0.0</version>", "<version>1.5.5</version>"},
      {"another root", "<plugin xmlns=\"http://www.vmware.com/Products/ESX/5.0/esxcli/\">", "<plugin>"},
      {"namespace and name attributes", "<command path=\"zendarfc.adapter.list\">",
       "<command namespace=\"zendarfc.adapter\" name=\"list\">"},
      {"the formatter none", "<formatter>simple</formatter>", "<formatter>none</formatter>"},
      {"a table without its columns", kFields, ""},
      {"a column that is no field", kFields,
       "<format-parameter name=\"fields:AdapterList\">Adapters,Model</format-parameter>"},
      {"the columns as a param element", kFields, "<param name=\"fields:AdapterList\" value=\"Adapters\"/>"},
      {"the columns with a value attribute", kFields,
       "<format-parameter name=\"fields:AdapterList\" value=\"Adapters\">Adapters</format-parameter>"},
      {"an element of its own among the format parameters", kFields,
       "<format-param name=\"fields:AdapterList\">Adapters</format-param>"},
      {"a format parameter before the formatter", "<formatter>table</formatter>\n        " + std::string(kFields),
       std::string(kFields) + "\n        <formatter>table</formatter>"},
      {"a format parameter of no structure", kFields,
       std::string(kFields) + "<format-parameter name=\"fields:Adapter\">Adapters</format-parameter>"},
      {"a format parameter of its own", kFields,
       std::string(kFields) + "<format-parameter name=\"sort:AdapterList\">Adapters</format-parameter>"},
      {"a header shown or not, nothing else", "show-header:AdapterList\">true<", "show-header:AdapterList\">yes<"},
      {"units of no field", kFields,
       std::string(kFields) + "<format-parameter name=\"units:AdapterList.Size\">MB</format-parameter>"},
      {"an optional value passed always", "$if{data-rate, --data-rate '$val{data-rate}'}",
       "--data-rate '$val{data-rate}'"},
      {"a parameter never passed", " $if{data-rate, --data-rate '$val{data-rate}'}", ""},
      {"a flag with a value", "$if{reset, --reset reset}", "$if{reset, --reset '$val{reset}'}"},
      {"an undeclared name", "setFile '$val{identifier}'", "setFile '$val{port}'"},
      {"a type of its own", "type=\"flag\"", "type=\"switch\""},
      {"a constraint on a text", "<parameter name=\"hard-loop-id\" type=\"int\"",
       "<parameter name=\"hard-loop-id\" type=\"string\""},
      {"parts out of order",
       "      <description>Discover list of Zendar adapters</description>\n      <input-spec/>\n",
       "      <input-spec/>\n      <description>Discover list of Zendar adapters</description>\n"},
      {"a param element among the parts of a command", "      <execute>" + std::string(kProgram) + " -t adapter list",
       "      <param name=\"identifier\"/>\n      <execute>" + std::string(kProgram) + " -t adapter list"},
      {"a command without its execute line", "      <execute>" + std::string(kProgram) + " -t adapter list</execute>\n",
       ""},
  };
  for (const auto &c : cases) {
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    std::string changed = text;
    changed.replace(at, c.from.size(), c.to);
    EXPECT_FALSE(framework.Load(changed, &error)) << c.what;
    EXPECT_FALSE(Framework::InOwnForm(changed, &error)) << c.what;
  }
  // What public files do and this file does not: the framework takes it,
  // the file's own form does not.
  const struct {
    std::string what, from, to;
  } publicForms[] = {
      {"the later framework namespace", "http://www.vmware.com/Products/ESX/5.0/esxcli/",
       "http://www.vmware.com/Products/ESX/6.0/esxcli/"},
      {"a namespace not declared", "    <namespace path=\"zendarfc.port.fec\">\n"
                                   "      <description>use this command to get/set Zendar Fibre Channel Port's FEC "
                                   "info</description>\n    </namespace>\n", ""},
      {"a value not quoted", "setFile '$val{identifier}'", "setFile $val{identifier}"},
      {"an optional value not quoted", "$if{data-rate, --data-rate '$val{data-rate}'}",
       "$if{data-rate, --data-rate $val{data-rate}}"},
      {"a command without its input-spec",
       "      <description>Discover list of Zendar adapters</description>\n      <input-spec/>\n",
       "      <description>Discover list of Zendar adapters</description>\n"},
      {"a table without show-header", "<format-parameter name=\"show-header:AdapterList\">true</format-parameter>", ""},
  };
  for (const auto &c : publicForms) {
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    std::string changed = text;
    changed.replace(at, c.from.size(), c.to);
    EXPECT_TRUE(framework.Load(changed, &error)) << c.what << ": " << error;
    EXPECT_FALSE(Framework::InOwnForm(changed, &error)) << c.what;
  }
  EXPECT_TRUE(Framework::InOwnForm(text, &error)) << error;
  // The public form's other parameters, each of a structure the command
  // declares, load.
  const std::string echo = "<formatter>simple</formatter>\n      </format-parameters>\n      <execute>" +
                           std::string(kProgram) + " -t port -s fcecho run";
  const std::string parameters[] = {
      "<format-parameter name=\"header:FCEchoResult\">FC echo</format-parameter>",
      "<format-parameter name=\"units:FCEchoTestResultList.Response Length\">bytes</format-parameter>",
      "<format-parameter name=\"fields:FCEchoTestResultList\">Destination WWN,Echo Status</format-parameter>"};
  for (const std::string &p : parameters) {
    const size_t at = text.find(echo);
    ASSERT_NE(at, std::string::npos);
    std::string changed = text;
    changed.insert(at + strlen("<formatter>simple</formatter>"), p);
    EXPECT_TRUE(framework.Load(changed, &error)) << p << ": " << error;
  }
}

// Small extension files written in the forms public extension files use
// (tests/platform/esxcli/public-forms): each loads as the framework loads it
// and runs as it declares, and none is in this project's own form, which
// tells why; a param element among its parts or its format parameters is
// refused as in any file.
TEST(FrameworkLoad, TakesTheFormsOfPublicExtensionFiles) {
  const std::string dir = std::string(HBA_SOURCE_DIR) + "/tests/platform/esxcli/public-forms/";
  const struct {
    const char *file;
    const char *ownRefusal;
  } files[] = {
      {"later-namespace.xml", "the root is not the framework's plugin element"},
      {"unquoted-value.xml", "id: its value is not in single quotes"},
      {"framework-namespace.xml", "the namespace hardware is not declared"},
      {"command-parts.xml", "not the five parts of a command"},
      {"table-fields-only.xml", "table names no show-header:SampleAdapter"},
  };
  for (const auto &f : files) {
    SCOPED_TRACE(f.file);
    const std::string text = ReadFile(dir + f.file);
    ASSERT_FALSE(text.empty());
    Framework framework;
    std::string error;
    EXPECT_TRUE(framework.Load(text, &error)) << error;
    EXPECT_FALSE(Framework::InOwnForm(text, &error));
    EXPECT_NE(error.find(f.ownRefusal), std::string::npos) << error;
    // A param element is no part of any file.
    for (const char *before : {"<execute>", "<format-parameter "}) {
      std::string changed = text;
      const size_t at = changed.find(before);
      if (at == std::string::npos) continue;
      changed.insert(at, "<param name=\"fields:SampleAdapter\" value=\"Name\"/>");
      EXPECT_FALSE(framework.Load(changed, &error)) << before;
    }
  }
  // Each runs as it declares: the parse of a line, the program's words (a
  // value pasted without quotes is split by the shell as the framework's line
  // is) and the document shown by its formatter.
  Framework framework;
  std::string error;
  const Command *c = nullptr;
  Values values;
  std::vector<std::string> words;
  ASSERT_TRUE(framework.Load(ReadFile(dir + "unquoted-value.xml"), &error)) << error;
  ASSERT_TRUE(framework.Parse({"sample", "card", "set", "-i", "a b", "--speed", "8"}, &c, &values, &error)) << error;
  ASSERT_TRUE(Framework::ProgramWords(*c, values, &words, &error)) << error;
  EXPECT_EQ(words, (std::vector<std::string>{"/opt/sample/bin/sampletool", "set", "-i", "a", "b", "-s", "8"}));
  ASSERT_TRUE(framework.Parse({"sample", "card", "set", "-i", "x"}, &c, &values, &error)) << error;
  ASSERT_TRUE(Framework::ProgramWords(*c, values, &words, &error)) << error;
  EXPECT_EQ(words, (std::vector<std::string>{"/opt/sample/bin/sampletool", "set", "-i", "x"}));
  EXPECT_FALSE(framework.Parse({"sample", "card", "set", "-i", "x", "-s", "65"}, &c, &values, &error));

  ASSERT_TRUE(framework.Load(ReadFile(dir + "command-parts.xml"), &error)) << error;
  ASSERT_EQ(framework.commands().size(), 2u);
  EXPECT_EQ(framework.commands()[0].words, (std::vector<std::string>{"sample", "version"}));
  EXPECT_EQ(framework.commands()[1].words.size(), 6u);
  EXPECT_EQ(framework.commands()[0].formatter, "simple");
  ASSERT_TRUE(framework.Parse({"sample", "version"}, &c, &values, &error)) << error;
  EXPECT_EQ(Framework::Render("<?xml version=\"1.0\"?><output><string>2.1</string></output>", *c), "2.1\n");
  EXPECT_FALSE(framework.Parse({"sample", "version", "--port", "p"}, &c, &values, &error));

  ASSERT_TRUE(framework.Load(ReadFile(dir + "table-fields-only.xml"), &error)) << error;
  ASSERT_TRUE(framework.Parse({"sample", "list"}, &c, &values, &error)) << error;
  EXPECT_EQ(Framework::Render("<?xml version=\"1.0\"?><output><list type=\"structure\"><structure "
                              "typeName=\"SampleAdapter\"><field name=\"Name\"><string>one</string></field>"
                              "<field name=\"Speed\"><int>16</int></field></structure></list></output>",
                              *c),
            "Name  Speed\n----  -----\none   16\n");
}

// A command line is held to what its command declares: long and short
// names, a flag alone, a value with a blank as one word; anything the
// command does not declare, a value missing, of the wrong type or outside
// its constraint is refused before the program runs.
TEST_F(FrameworkPlay, HoldsACommandLineToItsDeclarationAndBuildsTheProgramLine) {
  const std::string program = std::string("[") + kProgram + "]";
  const std::string setFile = program + "[-t][port][-s][hbaparams][setFile][" + kPort + "]";
  const std::string hba = std::string("zendarfc port hbaparams setFile --identifier ") + kPort;
  const struct {
    std::string line, answer;
  } cases[] = {
      {hba + " --data-rate 16_Gbps", setFile + "[--data-rate][16_Gbps]"},
      {hba + " -d 16_Gbps -u 8", setFile + "[--data-rate][16_Gbps][--login-retry-count][8]"},
      {hba + " --login-retry-count=8 -b false", setFile + "[--login-retry-count][8][--enable-bios][false]"},
      {hba, setFile},
      {"zendarfc adapter list", program + "[-t][adapter][list]"},
      {std::string("zendarfc port fec set -i ") + kPort + " -r", "refused: Invalid option -i"},
      {std::string("zendarfc port fec set --identifier ") + kPort + " -r",
       program + "[-t][port][-s][fec][set][" + kPort + "][--reset][reset]"},
      {std::string("zendarfc port hbaparams save --identifier ") + kPort + " --file \"/tmp/my params.txt\"",
       program + "[-t][port][-s][hbaparams][save][" + kPort + "][/tmp/my params.txt]"},
      {std::string("zendarfc port loopback run --identifier ") + kPort +
           " --count 2 --increment 1 --data-size 8 --on-error Stop --loopback-type Internal --data-pattern Custom -d "
           "1-2-3-4-5-6-7-8",
       program + "[-t][port][-s][loopback][run][" + kPort +
           "][2][1][8][Stop][Internal][Custom][--data-pattern][1-2-3-4-5-6-7-8]"},
      // A single quote in a value ends its quoted word: the line no longer parses.
      {std::string("zendarfc port hbaparams save --identifier ") + kPort + " --file \"/tmp/it's.txt\"",
       std::string("refused: an unclosed quote in ") + kProgram + " -t port -s hbaparams save '" + kPort +
           "' '/tmp/it's.txt'"},
      {hba + " --bogus 1", "refused: Invalid option --bogus"},
      {hba + " -u 256", "refused: The value of login-retry-count is outside 0 to 255: 256"},
      {hba + " -u 2x", "refused: Invalid int value for login-retry-count: 2x"},
      {hba + " -u -1", "refused: The value of login-retry-count is outside 0 to 255: -1"},
      {hba + " -z 4096", "refused: The value of frame-size is outside 512 to 2112: 4096"},
      // Inside the range the program refuses what is none of its words.
      {hba + " -z 1000", setFile + "[--frame-size][1000]"},
      {hba + " -b maybe", "refused: Invalid bool value for enable-bios: maybe"},
      {hba + " -u", "refused: Missing value for login-retry-count"},
      {hba + " -u 8 --login-retry-count 9", "refused: Option login-retry-count given twice"},
      {"zendarfc port hbaparams setFile -d Auto", "refused: Missing required parameter identifier"},
      {std::string("zendarfc port fec set --identifier ") + kPort + " --reset=reset",
       "refused: The flag reset takes no value"},
      {"zendarfc port hbaparams setFileX --identifier x", "refused: Unknown command or namespace"},
      {"zendarfc adapter list --identifier x", "refused: Invalid option --identifier"},
  };
  for (const auto &c : cases) EXPECT_EQ(Answer(c.line), c.answer) << c.line;
}

// A file value with a blank reaches the program as one word: the save
// writes that very file.
TEST_F(FrameworkPlay, AFileValueWithABlankIsOneWord) {
  const Command *c = nullptr;
  Values values;
  std::string error;
  std::vector<std::string> words;
  const std::string line =
      std::string("zendarfc port hbaparams save --identifier ") + kPort + " --file \"/tmp/my params.txt\"";
  ASSERT_TRUE(framework_.Parse(Words(line), &c, &values, &error)) << error;
  ASSERT_TRUE(Framework::ProgramWords(*c, values, &words, &error)) << error;
  hbatest::Sandbox sb("esxcli_framework_blank");
  std::vector<esxcli_test::Invocation> runs = {{line, words, "", ""},
                                              {"the file", {"/bin/grep", "-c", "", "/tmp/my params.txt"}, "", ""}};
  esxcli_test::RunAll(sb, runs);
  EXPECT_TRUE(Framework::CheckDocument(runs[0].out, *c).empty()) << runs[0].out;
  EXPECT_EQ(Framework::Render(runs[0].out, *c), "Message: Success\n") << runs[0].out;
  EXPECT_NE(runs[1].out, "0\n") << runs[1].err;
  EXPECT_FALSE(runs[1].out.empty()) << runs[1].err;
}

// A list shows as a table of the columns its fields name, under a header;
// a structure field by field, its lists below their field.
TEST_F(FrameworkPlay, ShowsDocumentsThroughTheirFormatters) {
  const Command &list = Find("zendarfc.adapter.list");
  const Command &get = Find("zendarfc.port.bbcr.get");
  hbatest::Sandbox sb("esxcli_framework_formatters");
  std::vector<esxcli_test::Invocation> runs = {{"list", {kProgram, "-t", "adapter", "list"}, "", ""},
                                              {"get", {kProgram, "-t", "port", "-s", "bbcr", "get", kPort}, "", ""}};
  esxcli_test::RunAll(sb, runs);
  EXPECT_EQ(Framework::Render(runs[0].out, list),
            "Adapters\n"
            "--------------------------\n"
            "Adapter_HX0822_ZSA08A0001\n"
            "Adapter_HX1622_ZSA16B0002\n"
            "Adapter_HX3222_ZSA32C0003\n"
            "Adapter_HX6422_ZSA64D0004\n"
            "Adapter_CX1022_ZSC10E0005\n"
            "Adapter_HX3212U_ZSE32F0006\n");
  const std::string shown = Framework::Render(runs[1].out, get);
  EXPECT_EQ(shown.compare(0, 36, "Message: Success\nBBCR:\n   BBCRList:\n"), 0) << shown;
  EXPECT_NE(shown.find("\n      Data: "), std::string::npos) << shown;
}

}  // namespace
