/*
 * Builds framework command lines for the tests and runs many of them together. FrameworkLine turns
 * a command and its values into words, and RunAll quotes such words into a single bash script,
 * runs it in the sandbox and reads each run's output back from files numbered by its index. A
 * run's exit status is not kept, just its two output streams.
 */
#include "tests/platform/esxcli/esxcli_runs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace esxcli_test {

namespace {

std::string Quoted(const std::string &word) {
  std::string q = "'";
  // A quote inside the word closes the string, adds an escaped quote and opens it again: it's
  // becomes 'it'\''s'.
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Joined(const std::vector<std::string> &words) {
  std::string line;
  for (const std::string &w : words) line += (line.empty() ? "" : " ") + w;
  return line;
}

std::string SampleId(const grammar::Verb &v) {
  if (v.sampleId) return v.sampleId;
  const std::string port = "FC_21:00:00:1d:7a:32:00:00", target = port + "_Target_50:0a:1d:00:32:00:00:00";
  switch (v.id) {
    case grammar::IdKind::kAdapter: return "Adapter_HX3222_ZSA32C0003";
    case grammar::IdKind::kPort: return port;
    case grammar::IdKind::kTarget: return target;
    case grammar::IdKind::kLun: return target + "_LUN_0";
    case grammar::IdKind::kNone: break;
  }
  return "";
}

std::vector<std::string> FrameworkLine(const esxfw::Command &c, const esxfw::Values &values,
                                       const std::string &shortFor) {
  std::vector<std::string> line = c.words;
  for (const auto &v : values) {
    const esxfw::Parameter *p = c.param(v.first);
    line.push_back(p && v.first == shortFor ? "-" + p->shortname : "--" + v.first);
    if (!p || p->type != "flag") line.push_back(v.second);
  }
  return line;
}

void RunAll(hbatest::Sandbox &sb, std::vector<Invocation> &runs) {
  sb.setEnv("HBACORE_NO_SLEEP=1");
  const std::string out = sb.workDir() + "/out";
  std::string script = "#!/bin/bash\nO=" + Quoted(out) + "\nmkdir -p \"$O\"\n";
  for (size_t i = 0; i < runs.size(); ++i) {
    script += "timeout -k 1 " + std::to_string(hbatest::hangSeconds());
    for (const auto &w : runs[i].words) script += " " + Quoted(w);
    script += " >\"$O/" + std::to_string(i) + ".out\" 2>\"$O/" + std::to_string(i) + ".err\" </dev/null\n";
  }
  // A failing or timed-out command must not become the script's status, so the assertion below
  // tests the script and not the runs.
  script += "exit 0\n";
  const std::string path = sb.workDir() + "/runs.sh";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << script;
  const hbatest::RunResult r = sb.run({"/bin/bash", path});
  // A failed assertion leaves this function alone; the caller goes on with out and err unfilled.
  ASSERT_EQ(r.status, 0) << r.err;
  for (size_t i = 0; i < runs.size(); ++i) {
    runs[i].out = ReadFile(out + "/" + std::to_string(i) + ".out");
    runs[i].err = ReadFile(out + "/" + std::to_string(i) + ".err");
  }
}

}  // namespace esxcli_test
