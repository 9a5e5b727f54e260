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

// bSilent = 1 for mode 1, 0 for any other mode.
void SetDisplayMode(int mode);
int GetDisplayMode(void);
uint8_t GetForceUpdateOption(void);
}
