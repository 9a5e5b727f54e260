// The engine's build information and its exit-code table as XML.
#pragma once

#include <cstddef>

extern "C" {

// The VersionInfo element; with the main flag also the main header first and
// the status block (status 0) with the main footer last. Returns 0.
int XML_EmitAppBuildInfo(int main);
int XML_2_EmitAppBuildInfo(int main);
// A whole document: header, VersionInfo, AppReturnCodes with one ReturnCode
// per line of the exit-code table file, status block, footer. 0; 1 with the
// status "Unable to open file '<name>' for reading!" when the file has no
// name or cannot be opened.
int XML_DisplayAppExitCodes(void);
}

namespace hbacore {

// One line of the exit-code table file ("code=name,description"): split at
// '=', ',', line feed and carriage return; the first field is the code, the
// second the name, each later field replaces the description; name and
// description lose their leading white space and are cut to size - 1
// characters. False for a line to skip (comment '#', rule '-', or no field).
bool ParseExitCodeLine(const char *line, int *code, char *name, char *description, size_t size);

// The exit-code document for the named table file.
int EmitAppExitCodes(const char *fileName);

}  // namespace hbacore
