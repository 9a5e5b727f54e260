// Output switches of the stand-alone engine and their accessors. All zero at
// load; only the engine's option parser and the library's initialisation
// change them.
#include "cli/EngineServices.h"

extern "C" {

int bSilent = 0;
int bSysLog = 0;
int bXmlOutPut = 0;
int bXmlOutPut2 = 0;
int bMenu = 0;
uint8_t g_ForceUpdate = 0;
int bParseErr = 0;
int g_CmdOperation = -1;
uint8_t targetWWPortName[8] = {0};

void SetDisplayMode(int mode) { bSilent = (mode == 1) ? 1 : 0; }

int GetDisplayMode(void) { return bSilent; }

uint8_t GetForceUpdateOption(void) { return g_ForceUpdate; }

}  // extern "C"
