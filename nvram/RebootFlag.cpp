#include "nvram/RebootFlag.h"

extern "C" {

int32_t bNoRebootReq = 0;

int32_t IsNoRebootRequired(void) { return bNoRebootReq; }

void SetNoRebootRequired(int32_t value) { bNoRebootReq = value; }

}  // extern "C"
