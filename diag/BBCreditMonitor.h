// The stand-alone engine's lost credit monitor: polls a port's firmware
// private statistics and shows the buffer-to-buffer credits lost on
// transmit and receive, with its settings and header lines.
#pragma once

#include <cstdint>
#include <string>

#include "core/SdmDevice.h"

extern "C" {

// The outcome of the monitor: -1 before any run, 0 after a successful
// read, 115 no memory, 1 the log file could not be opened.
extern int32_t gBBCreditStatus;

// The monitor's settings: AutoPoll and SetRate of the statistics table.
void PrintUserDataForBBCredit(void);
void PrintHBABBCRHeader(void);
// The port header, the monitor header and, with a record, one line of the
// lost credits; nothing without a device.
void PrintHBABBCreditStats(SDMDevice *device, uint32_t portIndex, const uint8_t *record);
// The monitor: AutoPoll reads SetRate seconds apart (AutoPoll 0: until the
// abort key or the end of the input). The last read's result; 8 no device;
// 66 maintenance mode; 136 not a credit recovery board; 115 no memory; 4
// the log file was not closed.
int StartAdapterGetBBCRStats(SDMDevice *device);
// Runs the monitor on the worker thread and waits for it; gBBCreditStatus.
int CreateGetBBCreditStatsThread(SDMDevice *device);

}  // extern "C"

namespace hbacore {
// The monitor's log file for a LogToFile value: "" for "N/A" (any case);
// the value's first word when its extension is "csv" (any case), else that
// word with its extension, if any, replaced by ".csv".
std::string BBCreditLogName(const char *value);
}  // namespace hbacore
