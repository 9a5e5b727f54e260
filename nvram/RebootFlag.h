// Whether the last NVRAM change of the process took effect without a reboot.
#pragma once

#include <cstdint>

extern "C" {

// 1: the last NVRAM change was activated on the adapter without a reboot;
// 0: a reboot is required (or nothing was changed yet).
extern int32_t bNoRebootReq;
int32_t IsNoRebootRequired(void);
void SetNoRebootRequired(int32_t value);

}  // extern "C"
