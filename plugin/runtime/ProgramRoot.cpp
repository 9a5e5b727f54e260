// The program's root namespace: the entry's root hook answered by the root
// of the command tree. Part of the program only, so that a test of the
// entry may bring a root of its own.
#include "plugin/runtime/MainCmdsProcessor.h"
#include "plugin/runtime/RootHook.h"

MultipleCmdsProcessor *GetMainCmdsProcessor() { return MainCmdsProcessor::Instance(); }

void DeleteMainCmdsProcessor() { MainCmdsProcessor::DeleteInstance(); }
