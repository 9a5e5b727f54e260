// The engine's EDC chip commands for one port: the firmware update from a
// hex record file through the chip's boot loader, and the version and
// status displays.
#pragma once

#include <cstdint>

struct SDMDevice;

extern "C" {

// 0; 1 a file cannot be opened; 3 no temporary file; 8 no port; 15 the
// file cannot be copied; 66 maintenance mode; 115 no memory; 286 virtual
// port; 430 malformed line or a record left open; 431 bad image size; 432
// bad checksum; 433 a chip access failed or its status counts errors; 434
// not the EDC board; 441 adapter library too old. Nothing is sent to the
// chip before the whole file has been parsed and checked.
int UpdateAdapterEDCChipset(SDMDevice *port, uint16_t address, const char *path, uint32_t fileSize);
// 0; 8; 286; 434; 439 a version read failed.
int DisplayAdapterEDCChipsetVersion(SDMDevice *port, uint16_t address);
// 0; 8; 66; 286; 434; 435 error count stays above 0; 440 a read failed.
int DisplayAdapterEDCChipsetStatus(SDMDevice *port, uint16_t address);

}  // extern "C"

extern "C" {

// The EDC commands over every port of the host that carries the chip, with
// the user's EDC request (device address, file). 0 when at least one port
// was done (or no port needed it); 8 no port in the host; 34 none was done.
int UpdateEDCChipsetAllHBAs(void);
int DisplayEDCChipsetVersiontAllHBAs(void);
int DisplayEDCChipsetStatusAllHBAs(void);

}  // extern "C"
