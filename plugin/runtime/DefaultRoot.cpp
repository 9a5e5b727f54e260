// Weak default of the root namespace: a root without namespaces that answers
// every command as an unknown one. The root's own unit overrides both
// functions by defining them.
#include <cstdio>

#include "plugin/runtime/CmdProcessor.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/RootHook.h"
#include "plugin/runtime/VexoTimer.h"

namespace {

class EmptyRootCmdsProcessor : public MultipleCmdsProcessor {
 public:
  EmptyRootCmdsProcessor()
      : MultipleCmdsProcessor(nullptr, "main", "", "the main commands processor", false, 0, 0) {
    FunctionTimer timer("EmptyRootCmdsProcessor::EmptyRootCmdsProcessor()");
  }
  ~EmptyRootCmdsProcessor() override { FunctionTimer timer("EmptyRootCmdsProcessor::~EmptyRootCmdsProcessor()"); }

  CmdStatus Initialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Uninitialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Check(CmdWords &) override { return CMD_SUCCESS; }

  CmdStatus Execute(CmdWords &words) override {
    CmdProcessor *found = FindCmd(this, words);
    if (found) return ExecuteCmd(this, found, words);
    OutputText(OUT_ERROR, "Unknown command or invalid target identifier!\r\n");
    return CMD_UNKNOWN_COMMAND;
  }
};

EmptyRootCmdsProcessor *gRoot = nullptr;

}  // namespace

__attribute__((weak)) MultipleCmdsProcessor *GetMainCmdsProcessor() {
  if (!gRoot) gRoot = new EmptyRootCmdsProcessor();
  return gRoot;
}

__attribute__((weak)) void DeleteMainCmdsProcessor() {
  delete gRoot;
  gRoot = nullptr;
}
