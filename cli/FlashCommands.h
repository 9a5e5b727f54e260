// The grammars of the engine's flash, NVRAM, configuration-table and dump
// commands.
#pragma once

#include <cstddef>

namespace hbacore {

int ParseFlashCommand(void);        // "-b"
int ParseRawNvramCommand(void);     // "-r"
int ParseGlobalNvramCommand(void);  // "-gnvl"
int ParseFwTableCommand(void);      // "-u"
int ParseSerdesTableCommand(void);  // "-sp"
int ParsePepConfigCommand(void);    // "-pcl"
int ParseMbiVersionCommand(void);   // "-mbiv"
int ParseDmiCommand(void);          // "-dm"
int ParseSfpDumpCommand(void);      // "-sfpdump"
int ParseHexDumpCommand(void);      // "-hexdump"
int ParseFwDumpCommand(void);       // "-fwdump"
int ParseFceTraceCommand(void);     // "-trace", "-fcetrace"
int ParseMpiDumpCommand(void);      // "-mpidump"

// Copies the file word (at most 259 characters) into out with its
// extension replaced by ext, or ".ext" appended when the file name has no
// extension; a "." in a directory name is not an extension.
void ReplaceFileExtension(const char *word, const char *ext, char *out, size_t size);

}  // namespace hbacore
