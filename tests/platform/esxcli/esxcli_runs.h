// What the extension file's tests share: framework command lines of a
// command, the built-in fleet's identifiers, and runs of many commands in
// one sandbox run.
#pragma once

#include <string>
#include <vector>

#include "plugin/runtime/VerbGrammar.h"
#include "tests/platform/esxcli/framework.h"
#include "tests/support/sandbox.h"

namespace esxcli_test {

std::string ReadFile(const std::string &path);
std::string Joined(const std::vector<std::string> &words);

// An identifier of the built-in fleet that suits the verb: its own sample,
// else a 32 Gb port (with an FCP target) or what it holds.
std::string SampleId(const grammar::Verb &v);

// The framework command line of a command with these values: its path's
// words, then "--name value" for each (a flag "--name" alone); the
// parameter named shortFor by its short name.
std::vector<std::string> FrameworkLine(const esxfw::Command &c, const esxfw::Values &values,
                                       const std::string &shortFor = "");

struct Invocation {
  std::string what;
  std::vector<std::string> words;
  std::string out, err;
};

// Runs every command in one sandbox run, in order; fills out and err.
void RunAll(hbatest::Sandbox &sb, std::vector<Invocation> &runs);

}  // namespace esxcli_test
