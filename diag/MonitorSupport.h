// What the statistics and link status monitors share: the names of their
// CSV files, the keys they read between polls and the terminal modes they
// leave behind.
#pragma once

#include <cstdio>
#include <string>

#include "core/SdmDevice.h"

namespace hbacore {

// The LogToFile setting as a file base: "" for "N/A" (any case); else its
// first word (at most 259 characters) without its extension.
std::string MonitorLogBase(const char *value);
// Characters that may stand in a file name: letters, digits, '-', '.' and
// '_'; every other byte becomes '_' (no '/' or ".." can come from the
// adapter's texts).
std::string FileNamePart(const std::string &text);
// "<base>_<model>_<serial>_port_<index>_<stamp>.csv" for the device, with
// model and serial made safe for a file name.
std::string MonitorCsvName(const std::string &base, const SDMDevice *device, const char *stamp);
// The adapter serial number of the device (adapter list, else its record).
std::string MonitorSerial(SDMDevice *device);
// Opens a CSV file for appending and writes the host header lines and the
// column line; false when it cannot be opened.
bool StartCsvFile(const std::string &path, SDMDevice *device, const char *columns);
// A key waiting on standard input: its code; -1 when none is waiting; 0 at
// the end of the input or when it cannot be polled (no key can come any more).
int MonitorKey();
// Drops what waits on standard input.
void FlushMonitorInput();
// Puts standard input back into canonical mode with echo.
void RestoreMonitorTerminal();
// The monitor's closing status element in XML mode (outside the all-
// information report).
void MonitorXmlEnd(bool fileNameFailed);

// Runs monitor(device) on the library's worker thread with the terminal's
// modes saved before and restored after (name heads the log lines); the
// monitor's result, or -1 when the thread could not be started.
int RunMonitorThread(int (*monitor)(SDMDevice *), SDMDevice *device, const char *name);
// A monitor's text: an XML status element in XML mode (error flag set for
// errors; wrapped in the document unless the all-information report runs),
// else the print sink.
void MonitorShow(bool error, const std::string &text);
// The polls of a run (AutoPoll, 10 when unset, at most 256; 0 polls until
// stopped) and the seconds between them (SetRate, 5 when unset).
void MonitorPollSettings(int *polls, int *interval);
// True, with the refusal shown, for a port in maintenance mode.
bool MonitorRefusesPort(SDMDevice *device);

}  // namespace hbacore
