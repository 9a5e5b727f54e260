// Test support for the engine's command line: argument vectors the engine
// may blank in place, the word list after a pass, and a private installation
// directory with a preference file of the test's.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli/CommandSelection.h"
#include "cli/EngineRun.h"
#include "cli/FirstPass.h"
#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "output/EngineServices.h"
#include "tests/cli/cli_fixture.h"

namespace clitest {

// argv of a run: the program name and the words, as private copies.
class Argv {
 public:
  explicit Argv(const std::vector<std::string> &words) : store_{"engine"} {
    store_.insert(store_.end(), words.begin(), words.end());
    for (std::string &s : store_) ptrs_.push_back(&s[0]);
    ptrs_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(store_.size()); }
  char **argv() { return ptrs_.data(); }
  // Word i as it stands now (the first pass blanks what it consumed).
  std::string word(size_t i) const { return ptrs_[i]; }

 private:
  std::vector<std::string> store_;
  std::vector<char *> ptrs_;
};

inline std::vector<std::string> WordList() {
  std::vector<std::string> out;
  for (int i = 0; i < argumentCount; ++i) out.emplace_back(argumentList[i]);
  return out;
}

// Lines the sink receives while fn runs.
inline std::vector<std::string> Capture(const std::function<void()> &fn) {
  std::vector<std::string> saved;
  saved.swap(Lines());
  fn();
  std::vector<std::string> got;
  got.swap(Lines());
  Lines().swap(saved);
  return got;
}

// A fresh engine state per test and a private installation directory (its
// data/ holds the supported-adapter list so the directory is taken as it is).
struct CommandLineTest : SinkTest {
  void SetUp() override {
    SinkTest::SetUp();
    char tmpl[] = "/tmp/engine-line-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    hbatest::runCommand({"/bin/mkdir", "-p", dir_ + "/data"});
    std::ofstream(dir_ + "/data/adapters_adapter_provider.properties") << "";
    SetAppPath(dir_.c_str());
    InitializeParameters();
    bSilent = 0;
    Lines().clear();
  }
  void TearDown() override {
    CleanUpArgumentList();
    PADMUnInitializeLogFile();
    InitializeParameters();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    SinkTest::TearDown();
  }
  // A fresh engine state; the words of an earlier pass are released first.
  static void Reset() {
    CleanUpArgumentList();
    InitializeParameters();
  }
  // Both passes of the command line over the words, from a fresh engine
  // state; the lines printed go to printed.
  static int ParseLine(const std::vector<std::string> &words, std::vector<std::string> &printed) {
    Reset();
    Argv a(words);
    int status = -1;
    printed = Capture([&] {
      status = FirstPassParseArg(a.argc(), a.argv(), 0);
      if (status == 0 && argumentCount) status = SecondPassParseArg();
    });
    return status;
  }
  std::string path(const std::string &name) const { return dir_ + "/" + name; }
  void writeFile(const std::string &name, const std::string &data) const {
    std::ofstream(path(name), std::ios::binary | std::ios::trunc) << data;
  }
  void writePreferences(const std::string &text) const { writeFile("pfadm.properties", text); }
  std::string dir_;
};

}  // namespace clitest
