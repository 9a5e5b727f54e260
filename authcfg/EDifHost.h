// What the encryption-configuration commands need around the file: the text
// output of the engine (one line per call), the report of an edit (a text
// line or an XML status block), the debug log without secrets, and the
// key-exchange service reload.
#pragma once

#include <cstdint>

namespace edif {

// Every output line also goes to this sink when one is set (nullptr: none).
using LineSink = void (*)(const char *line);
void SetLineSink(LineSink sink);

// One output line, formatted into 256 bytes (cut at 255 characters).
void PrintLine(const char *format, ...) __attribute__((format(printf, 1, 2)));

bool XmlMode();

// The report of an edit command: a failure (status != 0 and != 201) shows
// its message; a success shows the reload outcome.
void ReportFailure(const char *message);
void ReportSuccess(bool reloaded);
// Reload after a successful write and report it: 0 or 201.
int ReloadAndReport();

// Absolute path of the key-exchange control program.
const char *SwanctlPath();
// Runs program with the single argument "--reload-settings": its exit status
// (0 success), -1 when it cannot be run or ends by a signal.
int RunReload(const char *program);

}  // namespace edif
