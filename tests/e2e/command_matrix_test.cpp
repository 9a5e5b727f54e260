// Every namespace and verb of the program on the built-in fleet, as a user
// meets them on a fresh installation (the rows: command_matrix_rows.h): each
// read verb and its text twin on every adapter, port, target and LUN, then
// each changing verb once in a sensible form on a fresh copy of the built-in
// state. Each row expects success or the exact refusal the program gives for
// that board. A row fails on any other outcome, a crash, a run that hangs (a
// minute, see hbatest::hangSeconds) or an XML document that does not parse.
// All rows of a table run in one sandbox (the reads of each board in order,
// the boards side by side; the changes in order): a script writes each
// command's output and status into the work directory, and one xmllint run
// parses every XML document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/command_matrix_rows.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;
using matrix::Row;

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string Quoted(const std::string &word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Joined(const std::vector<std::string> &args) {
  std::string s;
  for (const auto &a : args) s += (s.empty() ? "" : " ") + a;
  return s;
}

struct Tally {
  int success = 0, refusal = 0;
};

// What one row's command printed.
struct Outcome {
  std::string doc;  // standard output, without carriage returns
  std::string shown;  // standard output as printed
  std::string err, rc;
  bool parses = true;  // an XML row's document parses
};

// Runs every row in one sandbox run, its sequences in parallel.
std::vector<Outcome> RunRows(Sandbox &sb, const std::vector<Row> &rows) {
  sb.setEnv("HBACORE_NO_SLEEP=1");  // the library's waits
  const std::string out = sb.workDir() + "/out";
  std::string script =
      "#!/bin/bash\n"
      "export LC_ALL=C\n"
      "P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin\n"
      "O=" + Quoted(out) + "\n"
      "mkdir -p \"$O\"\n"
      "run() {\n"
      "  local i=$1; shift\n"
      "  timeout -k 1 " + std::to_string(hbatest::hangSeconds()) + " \"$P\" \"$@\" >\"$O/$i.out\" 2>\"$O/$i.err\" </dev/null\n"
      "  echo $? >\"$O/$i.rc\"\n"
      "}\n";
  size_t lanes = 1;
  for (const Row &r : rows) lanes = std::max(lanes, r.lane + 1);
  std::vector<std::string> lane(lanes);
  std::string xmlFiles;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string &l = lane[rows[i].lane];
    l += "  run " + std::to_string(i);
    for (const auto &a : rows[i].args) l += " " + Quoted(a);
    l += "\n";
    if (rows[i].xml) xmlFiles += " \"$O/" + std::to_string(i) + ".out\"";
  }
  for (const std::string &l : lane) script += "{\n" + l + "} &\n";
  script += "wait\n";
  // One parse of every XML document; the parser names each bad file.
  script += "xmllint --noout" + xmlFiles + " 2>\"$O/xmllint.err\"\nexit 0\n";
  const std::string path = sb.workDir() + "/matrix.sh";
  matrix::WriteFile(path, script);
  const hbatest::RunResult run = sb.run({"/bin/bash", path});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string xmllint = ReadFile(out + "/xmllint.err");
  std::vector<Outcome> outcomes;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string base = out + "/" + std::to_string(i);
    Outcome o;
    o.shown = ReadFile(base + ".out");
    o.doc = o.shown;
    o.doc.erase(std::remove(o.doc.begin(), o.doc.end(), '\r'), o.doc.end());
    o.err = ReadFile(base + ".err");
    o.rc = ReadFile(base + ".rc");
    o.parses = !rows[i].xml || xmllint.find(base + ".out:") == std::string::npos;
    if (!o.parses) o.err += "\nxmllint: " + xmllint;
    outcomes.push_back(o);
  }
  return outcomes;
}

// Runs every row and checks each outcome.
Tally RunMatrix(Sandbox &sb, const std::vector<Row> &rows) {
  const std::vector<Outcome> outcomes = RunRows(sb, rows);
  Tally tally;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row &row = rows[i];
    const Outcome &o = outcomes[i];
    const std::string &doc = o.doc;
    const std::string what = Joined(row.args);
    const std::string expected = row.message ? std::string("refusal \"") + row.message + "\" (" + row.reason + ")"
                                             : std::string("success");
    // What the document says: its first message, in either form.
    std::string said;
    for (const char *mark : {"Message: ", "<string>Failed"}) {
      const size_t at = doc.find(mark);
      if (at != std::string::npos && said.empty()) said = doc.substr(at, doc.find_first_of("\n<", at + 9) - at);
    }
    SCOPED_TRACE(what + "\n  expected " + expected + "\n  said: " + said);
    if (o.rc.empty() || std::atoi(o.rc.c_str()) != 0) {
      ADD_FAILURE() << "exit status " << o.rc << " (124: killed as hung after " << hbatest::hangSeconds()
                    << " s; 128+N: signal N)\n"
                    << o.shown << o.err;
      continue;
    }
    EXPECT_TRUE(o.parses) << "XML does not parse: " << o.err;
    if (doc.empty() || doc.rfind("Unknown command", 0) == 0) {
      ADD_FAILURE() << "no document: " << o.shown;
      continue;
    }
    const bool failed = doc.find("Message: Failed") != std::string::npos || doc.find("<string>Failed") != std::string::npos;
    if (!row.message) {
      EXPECT_FALSE(failed) << "unexpected failure";
      ++tally.success;
      continue;
    }
    const std::string want = row.xml ? std::string("<string>") + row.message + "</string>"
                                     : std::string("Message: ") + row.message + "\n";
    EXPECT_NE(doc.find(want), std::string::npos) << "not the expected refusal";
    ++tally.refusal;
  }
  return tally;
}

TEST(CommandMatrix, EveryReadVerbOnEveryIdentifierOfTheBuiltInFleet) {
  Sandbox sb("command_matrix_reads");
  const std::string files = sb.workDir() + "/files";
  ASSERT_EQ(hbatest::runCommand({"/bin/mkdir", "-p", files}).status, 0);
  const std::vector<Row> rows = matrix::ReadRows(files);
  const Tally t = RunMatrix(sb, rows);
  RecordProperty("success", t.success);
  RecordProperty("refusal", t.refusal);
}

// The changing verbs, each once, in an order in which each leaves the next
// a sensible state (a staged file before its set, for example).
TEST(CommandMatrix, EveryChangingVerbOnceOnACopyOfTheBuiltInState) {
  Sandbox sb("command_matrix_changes");
  const std::string files = sb.workDir() + "/files";
  ASSERT_EQ(hbatest::runCommand({"/bin/mkdir", "-p", files}).status, 0);
  const std::vector<Row> rows = matrix::ChangeRows(files);
  const Tally t = RunMatrix(sb, rows);
  RecordProperty("success", t.success);
  RecordProperty("refusal", t.refusal);
}

// The play of refused words (matrix::PlayRows): every row of both tables
// with an identifier that names nothing (in the other letter case too),
// malformed or left out, a word of no verb in place of each word after it and
// after the last, the words from each one on left out, every data rate and
// frame size on every port. Every answer "Failed, Invalid parameter" comes
// with one line on standard error that names the word it refused, in quotes,
// and why (left-out words: what is missing); every run ends with status 0
// and its document.
TEST(CommandMatrix, EveryParameterErrorOfThePlayNamesItsWordAndCause) {
  Sandbox sb("command_matrix_play");
  const std::string files = sb.workDir() + "/files";
  ASSERT_EQ(hbatest::runCommand({"/bin/mkdir", "-p", files}).status, 0);
  const std::vector<Row> rows = matrix::PlayRows(files);
  const std::vector<Outcome> outcomes = RunRows(sb, rows);
  int refused = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row &row = rows[i];
    const Outcome &o = outcomes[i];
    SCOPED_TRACE(Joined(row.args));
    EXPECT_EQ(std::atoi(o.rc.c_str()), 0) << o.rc;
    EXPECT_TRUE(o.parses) << o.err;
    EXPECT_FALSE(o.doc.empty());
    const bool parameterError = o.doc.find("Message: Failed, Invalid parameter\n") != std::string::npos ||
                                o.doc.find("<string>Failed, Invalid parameter</string>") != std::string::npos;
    if (!parameterError) continue;
    ++refused;
    // One line that names the word and says more than the word; for words
    // left out, one that says what is missing.
    const std::vector<std::string> marks = row.named.empty() ? std::vector<std::string>{"missing", "without its value"}
                                                             : std::vector<std::string>{"\"" + row.named + "\""};
    bool told = false;
    std::istringstream lines(o.err);
    for (std::string line; std::getline(lines, line);)
      for (const std::string &mark : marks)
        told = told || (line.find(mark) != std::string::npos && line.size() > mark.size() + 4);
    EXPECT_TRUE(told) << "standard error names no " << marks[0] << " with its cause:\n" << o.err;
  }
  RecordProperty("refused", refused);
  EXPECT_GT(refused, 0);
}

}  // namespace
