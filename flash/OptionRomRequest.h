// The pending option-ROM update request of the process: which region to
// write, from which image file, and whether to activate the new firmware.
#pragma once

#include <cstdint>

extern "C" {

struct UserOptionROMRequest {
  uint32_t Region;
  char FileName[260];
  uint32_t FileSize;
  uint8_t ActivateFirmware;
};
extern UserOptionROMRequest *g_ptrOptionROMRequest;

// Creates the request on first use and applies one keyword ("all", "fw",
// "fw7500", "fw9700fc", "fw7700", "fw9700fcoe", "boot", "sp", "edc", "act",
// "region"). 0; 1 or 13 the file cannot be opened or positioned (1 also for
// a path longer than 259 characters); 30 firmware file too large; 31 boot
// code file too large; 19 unknown keyword; 115 no memory. A refused request
// leaves the record unchanged.
uint32_t addUserOptionROMRequest(const char *keyword, const char *argument);
UserOptionROMRequest *getUserOptionROMReq(void);
void freeUserOptionROMReq(void);

}  // extern "C"
