// A root of its own replaces the default one: the program's run calls its
// Initialize, Execute and Uninitialize with the command words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/runtime/CmdProcessor.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/RootHook.h"

namespace {

std::vector<std::string> gEvents;

class HookRoot : public MultipleCmdsProcessor {
 public:
  HookRoot() : MultipleCmdsProcessor(nullptr, "main", "", "the main commands processor", false, 0, 0) {}
  ~HookRoot() override { gEvents.push_back("destroyed"); }
  CmdStatus Initialize(CmdWords &words) override {
    gEvents.push_back("init:" + std::to_string(words.size()));
    return failInit ? 19 : 0;
  }
  CmdStatus Execute(CmdWords &words) override {
    std::string e = "execute";
    for (const auto &w : words) e += " " + w;
    gEvents.push_back(e);
    return 7;
  }
  CmdStatus Uninitialize(CmdWords &) override {
    gEvents.push_back("uninit");
    return 0;
  }
  static bool failInit;
};
bool HookRoot::failInit = false;

HookRoot *gHookRoot = nullptr;

}  // namespace

MultipleCmdsProcessor *GetMainCmdsProcessor() {
  if (!gHookRoot) gHookRoot = new HookRoot();
  return gHookRoot;
}

void DeleteMainCmdsProcessor() {
  delete gHookRoot;
  gHookRoot = nullptr;
}

namespace {

int RunProgram(std::vector<const char *> argv) {
  gEvents.clear();
  ClearProgramFlags(0xFFFFFFFFu);
  return PluginMain(static_cast<int>(argv.size()), const_cast<char **>(argv.data()));
}

TEST(RuntimeRootHook, ProgramRunsTheRootItIsGiven) {
  EXPECT_EQ(RunProgram({"hbaplugin", "-eng", "-t", "adapter", "list"}), 0);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"init:3", "execute -t adapter list", "uninit", "destroyed"}));
  EXPECT_EQ(GetProgramFlags() & (PROGRAM_FLAG_ONE_SHOT | PROGRAM_FLAG_ENGINEERING),
            PROGRAM_FLAG_ONE_SHOT | PROGRAM_FLAG_ENGINEERING);
  // No words: the interactive way, without the one-shot flag.
  EXPECT_EQ(RunProgram({"hbaplugin", "-debug"}), 0);
  EXPECT_EQ(GetProgramFlags() & PROGRAM_FLAG_ONE_SHOT, 0u);
  // A failed initialisation skips the run but still uninitialises.
  HookRoot::failInit = true;
  EXPECT_EQ(RunProgram({"hbaplugin", "x"}), 0);
  HookRoot::failInit = false;
  EXPECT_EQ(gEvents, (std::vector<std::string>{"init:1", "uninit", "destroyed"}));
}

}  // namespace
