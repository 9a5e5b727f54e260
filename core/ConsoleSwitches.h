// The display switches that the console and the log of core/ honour. They
// belong to the engine's run state (output/EngineServices.h) and are set by
// its option parser and reset; their storage lives here, beside their
// readers.
#pragma once

extern "C" {
// 1 silences the engine's console echo (PrintMessage, debugPrint).
extern int bSilent;
// The engine's log goes to the system log file; PrintMessage prints although
// bSilent is set.
extern int bSysLog;
// XML output of the engine: PrintMessage passes only errors and type-0 texts.
extern int bXmlOutPut;
}
