// Output switches and small accessors of the stand-alone engine's state that
// the rest of the library reads.
#pragma once

#include <cstdint>

extern "C" {
// 1 silences the engine's console echo (PrintMessage, debugPrint).
extern int bSilent;
// The engine's log goes to the system log file; PrintMessage prints although
// bSilent is set.
extern int bSysLog;
// XML output of the engine: PrintMessage passes only errors and type-0 texts.
extern int bXmlOutPut;
extern int bXmlOutPut2;
// Interactive menu mode of the engine.
extern int bMenu;
// The engine's force flag (set only by its option parser).
extern uint8_t g_ForceUpdate;
// A parse error was found by an option parser of the engine.
extern int bParseErr;
// Operation code of the chosen command (-1 = none).
extern int g_CmdOperation;
// Target port name parsed from the command line.
extern uint8_t targetWWPortName[8];

// bSilent = 1 for mode 1, 0 for any other mode.
void SetDisplayMode(int mode);
int GetDisplayMode(void);
uint8_t GetForceUpdateOption(void);
}
