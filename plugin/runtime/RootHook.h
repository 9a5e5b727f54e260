// The root of the command tree as the program's entry sees it. The root's
// own unit defines both functions; until then a weak default stands in.
#pragma once

class MultipleCmdsProcessor;

// The process-wide root namespace, created on the first call.
MultipleCmdsProcessor *GetMainCmdsProcessor();
// Destroys the root and forgets it.
void DeleteMainCmdsProcessor();
